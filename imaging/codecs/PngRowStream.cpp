#include "imaging/codecs/PngRowStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace imaging {

const PngRowStream::Pass PngRowStream::kPasses[8] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                                     {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}, {0, 0, 1, 1}};

uint64_t PngRowStream::PassCount(int32_t size, int start, int step)
{
    return uint64_t(size / step) + ((size % step) > start ? 1 : 0);
}

namespace {

using Pass = PngRowStream::Pass;

int BitsPerPixel(const PngImageState& s)
{
    switch (s.colorType) {
    case 2: return 3 * s.sampleDepth;
    case 4: return 2 * s.sampleDepth;
    case 6: return 4 * s.sampleDepth;
    default: return s.sampleDepth;
    }
}

int FilterStep(const PngImageState& s) { return std::max(1, BitsPerPixel(s) / 8); }

uint64_t RowBytesOf(const PngImageState& s, uint64_t pixels) { return (pixels * uint64_t(BitsPerPixel(s)) + 7) / 8; }

inline uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Reverses one row's filter in place; `prev` is the unfiltered row above (null for the first
// row of a pass, which then counts as zeros).
void Unfilter(int type, uint8_t* row, const uint8_t* prev, size_t length, size_t step)
{
    switch (type) {
    case 1:
        for (size_t i = step; i < length; ++i)
            row[i] = uint8_t(row[i] + row[i - step]);
        break;
    case 2:
        if (prev)
            for (size_t i = 0; i < length; ++i)
                row[i] = uint8_t(row[i] + prev[i]);
        break;
    case 3:
        if (prev) {
            for (size_t i = 0; i < std::min(step, length); ++i)
                row[i] = uint8_t(row[i] + (prev[i] >> 1));
            for (size_t i = step; i < length; ++i)
                row[i] = uint8_t(row[i] + ((row[i - step] + prev[i]) >> 1));
        } else {
            for (size_t i = step; i < length; ++i)
                row[i] = uint8_t(row[i] + (row[i - step] >> 1));
        }
        break;
    case 4:
        if (prev) {
            for (size_t i = 0; i < std::min(step, length); ++i)
                row[i] = uint8_t(row[i] + prev[i]); // Paeth(0, up, 0) = up
            for (size_t i = step; i < length; ++i)
                row[i] = uint8_t(row[i] + Paeth(row[i - step], prev[i], prev[i - step]));
        } else {
            for (size_t i = step; i < length; ++i)
                row[i] = uint8_t(row[i] + row[i - step]); // Paeth(left, 0, 0) = left
        }
        break;
    default:
        break;
    }
}

inline void Store(uint8_t* dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    if (a == 0)
        return; // stays 0, 0, 0, 0
    if (a == 255) {
        dst[0] = uint8_t(b);
        dst[1] = uint8_t(g);
        dst[2] = uint8_t(r);
        dst[3] = 255;
        return;
    }
    dst[0] = uint8_t(b * a / 255);
    dst[1] = uint8_t(g * a / 255);
    dst[2] = uint8_t(r * a / 255);
    dst[3] = uint8_t(a);
}

// Converts row d of a pass (its unfiltered bytes after the filter-type byte) into the picture.
bool ConvertRow(const PngImageState& s, const Pass& pass, uint64_t d, uint64_t cols, const uint8_t* src,
                uint8_t* bits)
{
    const int32_t width = s.imageWidth;
    const int32_t height = s.imageHeight;
    const size_t paletteEntries = s.paletteBytes.size() / 3;
    const bool keyed = s.transparentKey != -1;
    const uint8_t* pal = s.paletteBytes.data();
    const uint8_t* alpha = s.alphaBytes.data();
    const int depth = s.sampleDepth;

    {
        const uint64_t y = pass.rowStart + d * pass.rowStep;
        uint8_t* out = bits + size_t(height - 1 - int64_t(y)) * size_t(width) * 4;
        uint64_t x = pass.colStart;
        const uint64_t step = pass.colStep;

        if (depth == 8 || depth == 16) {
            // Bytes per sample; 16-bit samples are shown by their high byte, but a colour key
            // is compared on all 16 bits.
            const int w = depth / 8;
            switch (s.colorType) {
            case 6:
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 4 * w)
                    Store(out + x * 4, src[0], src[w], src[2 * w], src[3 * w]);
                return true;
            case 4:
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 2 * w)
                    Store(out + x * 4, src[0], src[0], src[0], src[w]);
                return true;
            case 2:
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 3 * w) {
                    bool transparent = false;
                    if (keyed) {
                        if (w == 1)
                            transparent = src[0] == ((s.transparentKey >> 16) & 0xff)
                                && src[1] == ((s.transparentKey >> 8) & 0xff)
                                && src[2] == (s.transparentKey & 0xff);
                        else
                            transparent = std::memcmp(src, alpha, 6) == 0; // all 16 bits of each sample
                    }
                    Store(out + x * 4, src[0], src[w], src[2 * w], transparent ? 0 : 255);
                }
                return true;
            default:
                break;
            }
            if (depth == 16) { // colour type 0
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 2) {
                    if (keyed && src[0] == alpha[0] && src[1] == alpha[1])
                        continue;
                    Store(out + x * 4, src[0], src[0], src[0], 255);
                }
                return true;
            }
        }

        // Colour types 0 and 3 at depths 1, 2, 4 and 8: packed samples, high bits first.
        const unsigned mask = (1u << depth) - 1;
        int shift = 8 - depth;
        for (uint64_t i = 0; i < cols; ++i, x += step) {
            const unsigned sample = (*src >> shift) & mask;
            if (shift == 0) {
                ++src;
                shift = 8 - depth;
            } else {
                shift -= depth;
            }
            if (sample >= paletteEntries)
                return false;
            const uint8_t* entry = pal + sample * 3;
            if (s.colorType == 3) {
                Store(out + x * 4, entry[0], entry[1], entry[2], keyed ? alpha[sample] : 255);
            } else {
                if (keyed && int32_t(sample) == s.transparentKey)
                    continue;
                Store(out + x * 4, entry[0], entry[0], entry[0], 255);
            }
        }
    }
    return true;
}

} // namespace

PngRowStream::PngRowStream(const PngImageState& state, uint8_t* bits)
    : state_(state), bits_(bits), step_(size_t(FilterStep(state)))
{
    pass_ = state.interlaceMethod == 1 ? -1 : 6; // the next pass is 0 (Adam7) or 7 (plain)
    NextPass();
}

bool PngRowStream::NextPass()
{
    const int last = state_.interlaceMethod == 1 ? 6 : 7;
    while (++pass_ <= last) {
        const Pass& p = kPasses[pass_];
        cols_ = PassCount(state_.imageWidth, p.colStart, p.colStep);
        rows_ = PassCount(state_.imageHeight, p.rowStart, p.rowStep);
        if (cols_ < 1 || rows_ < 1)
            continue; // a pass without pixels has no data
        row_ = 0;
        stride_ = size_t(RowBytesOf(state_, cols_) + 1);
        cur_.assign(stride_, 0);
        prev_.assign(stride_, 0);
        filled_ = 0;
        return true;
    }
    done_ = true;
    return false;
}

bool PngRowStream::EmitRow()
{
    const int type = cur_[0];
    if (type > 4 && state_.interlaceMethod == 1) {
        failed_ = true; // an unknown filter fails an interlaced picture; a plain one keeps the row
        return false;
    }
    Unfilter(type, cur_.data() + 1, row_ ? prev_.data() + 1 : nullptr, stride_ - 1, step_);
    if (!ConvertRow(state_, kPasses[pass_], row_, cols_, cur_.data() + 1, bits_)) {
        failed_ = true;
        return false;
    }
    cur_.swap(prev_);
    filled_ = 0;
    if (++row_ == rows_)
        NextPass();
    return true;
}

bool PngRowStream::Feed(const uint8_t* data, size_t length)
{
    while (length && !done_ && !failed_) {
        const size_t take = std::min(length, stride_ - filled_);
        std::memcpy(cur_.data() + filled_, data, take);
        filled_ += take;
        data += take;
        length -= take;
        if (filled_ == stride_ && !EmitRow())
            return false;
    }
    return !failed_;
}

bool PngRowStream::Finish()
{
    // Image data that end before the last row leave the picture unfinished: no picture,
    // rather than one with made-up black rows.
    return done_ && !failed_;
}

} // namespace imaging
