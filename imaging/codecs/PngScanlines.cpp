#include "imaging/codecs/PngScanlines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace imaging {

namespace {

struct Pass {
    int rowStart, colStart, rowStep, colStep;
};

// Passes 0..6 are Adam7's seven passes; pass 7 is the whole picture (plain layout).
const Pass kPasses[8] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                         {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}, {0, 0, 1, 1}};

uint64_t PassCount(int32_t size, int start, int step)
{
    return uint64_t(size / step) + ((size % step) > start ? 1 : 0);
}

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

// Converts `rows` unfiltered rows (each after its filter-type byte, `stride` bytes apart) of
// one pass into the picture.
bool ConvertPass(const PngImageState& s, const Pass& pass, const uint8_t* data, uint64_t rows,
                 uint64_t cols, size_t stride, uint8_t* bits)
{
    const int32_t width = s.imageWidth;
    const int32_t height = s.imageHeight;
    const size_t paletteEntries = s.paletteBytes.size() / 3;
    const bool keyed = s.transparentKey != -1;
    const uint8_t* pal = s.paletteBytes.data();
    const uint8_t* alpha = s.alphaBytes.data();
    const int depth = s.sampleDepth;

    for (uint64_t d = 0; d < rows; ++d) {
        const uint64_t y = pass.rowStart + d * pass.rowStep;
        uint8_t* out = bits + size_t(height - 1 - int64_t(y)) * size_t(width) * 4;
        const uint8_t* src = data + d * stride + 1;
        uint64_t x = pass.colStart;
        const uint64_t step = pass.colStep;

        if (depth == 8 || depth == 16) {
            const int w = depth / 8; // bytes per sample; 16-bit samples keep their high byte
            switch (s.colorType) {
            case 6:
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 4 * w)
                    Store(out + x * 4, src[0], src[w], src[2 * w], src[3 * w]);
                continue;
            case 4:
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 2 * w)
                    Store(out + x * 4, src[0], src[0], src[0], src[w]);
                continue;
            case 2:
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 3 * w) {
                    bool transparent = false;
                    if (keyed) {
                        if (w == 1)
                            transparent = src[0] == ((s.transparentKey >> 16) & 0xff)
                                && src[1] == ((s.transparentKey >> 8) & 0xff)
                                && src[2] == (s.transparentKey & 0xff);
                        else
                            transparent = src[0] == alpha[0] && src[2] == alpha[2] && src[4] == alpha[4];
                    }
                    Store(out + x * 4, src[0], src[w], src[2 * w], transparent ? 0 : 255);
                }
                continue;
            default:
                break;
            }
            if (depth == 16) { // colour type 0
                for (uint64_t i = 0; i < cols; ++i, x += step, src += 2) {
                    if (keyed && src[0] == alpha[0])
                        continue;
                    Store(out + x * 4, src[0], src[0], src[0], 255);
                }
                continue;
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

uint64_t PngScanlines::RowBytes(const PngImageState& state, uint64_t pixels)
{
    return (pixels * uint64_t(BitsPerPixel(state)) + 7) / 8;
}

uint64_t PngScanlines::ExpectedSize(const PngImageState& state)
{
    if (state.interlaceMethod != 1)
        return (RowBytes(state, uint64_t(state.imageWidth)) + 1) * uint64_t(state.imageHeight);
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const Pass& pass = kPasses[p];
        const uint64_t cols = PassCount(state.imageWidth, pass.colStart, pass.colStep);
        const uint64_t rows = PassCount(state.imageHeight, pass.rowStart, pass.rowStep);
        total += rows * (RowBytes(state, cols) + 1);
    }
    return total;
}

void PngScanlines::CompletePalette(PngImageState& state)
{
    if ((state.colorType != 0 && state.colorType != 3) || state.hasPalette)
        return;
    state.paletteBytes.assign(768, 0);
    state.hasPalette = true;
    if (state.colorType == 0 && state.sampleDepth <= 8) {
        const int n = (1 << state.sampleDepth) - 1;
        for (int i = 1; i <= n; ++i)
            std::memset(&state.paletteBytes[size_t(i) * 3], (255 / n) * i, 3);
    } else if (state.colorType == 3 && state.sampleDepth == 1) {
        std::memset(&state.paletteBytes[3], 255, 3);
    }
}

bool PngScanlines::ConvertScanlines(const PngImageState& state, uint8_t* data, size_t size,
                                    uint8_t* bits)
{
    const size_t step = size_t(FilterStep(state));
    if (state.interlaceMethod != 1) {
        const uint64_t rowBytes = RowBytes(state, uint64_t(state.imageWidth));
        const size_t stride = size_t(rowBytes + 1);
        const uint64_t rows = uint64_t(state.imageHeight);
        if (rows * stride > size)
            return false;
        for (uint64_t r = 0; r < rows; ++r) {
            uint8_t* row = data + r * stride;
            // An unknown filter type leaves its row as it is.
            Unfilter(row[0], row + 1, r ? row + 1 - stride : nullptr, size_t(rowBytes), step);
        }
        return ConvertPass(state, kPasses[7], data, rows, uint64_t(state.imageWidth), stride, bits);
    }

    uint64_t offset = 0;
    for (int p = 0; p < 7; ++p) {
        const Pass& pass = kPasses[p];
        const uint64_t cols = PassCount(state.imageWidth, pass.colStart, pass.colStep);
        const uint64_t rows = PassCount(state.imageHeight, pass.rowStart, pass.rowStep);
        if (cols < 1 || rows < 1)
            continue;
        const uint64_t rowBytes = RowBytes(state, cols);
        const size_t stride = size_t(rowBytes + 1);
        if (offset + rows * stride > size)
            return false;
        // The passes lie one after another in the data, so each is unfiltered where it lies.
        uint8_t* passData = data + offset;
        offset += rows * stride;
        for (uint64_t r = 0; r < rows; ++r) {
            uint8_t* row = passData + r * stride;
            if (row[0] > 4)
                return false;
            Unfilter(row[0], row + 1, r ? row + 1 - stride : nullptr, size_t(rowBytes), step);
        }
        if (!ConvertPass(state, pass, passData, rows, cols, stride, bits))
            return false;
    }
    return true;
}

} // namespace imaging
