#include "imaging/codecs/PngRowStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELTRANA_PNG_AVX2 1
#endif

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

#if defined(__SSE2__)
// The filters that depend on the pixel to the left, one pixel of 3 or 4 bytes at a time with its
// bytes side by side in 16-bit lanes: the same sums, taken modulo 256, as byte by byte.
template <size_t Bpp>
inline __m128i LoadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

template <size_t Bpp>
inline void StorePixel(uint8_t* p, __m128i v16)
{
    const uint32_t v = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v16, v16)));
    std::memcpy(p, &v, Bpp);
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Sub (1), Average (3) and Paeth (4) against the row above; the left pixel of the first one is 0.
template <size_t Bpp>
void UnfilterPixels(int type, uint8_t* row, const uint8_t* prev, size_t length)
{
    const __m128i byte = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i + Bpp <= length; i += Bpp) {
        const __m128i x = LoadPixel<Bpp>(row + i);
        __m128i predictor;
        if (type == 1) {
            predictor = a;
        } else {
            const __m128i b = LoadPixel<Bpp>(prev + i);
            if (type == 3) {
                predictor = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
            } else {
                // p - a = b - c, p - b = a - c, p - c = the sum of both; the first smallest wins,
                // in the order a, b, c.
                const __m128i pa = Abs16(_mm_sub_epi16(b, c)), pb = Abs16(_mm_sub_epi16(a, c));
                const __m128i pc = Abs16(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
                const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
                predictor = Select(_mm_cmpeq_epi16(smallest, pa), a, Select(_mm_cmpeq_epi16(smallest, pb), b, c));
            }
            c = b;
        }
        a = _mm_and_si128(_mm_add_epi16(x, predictor), byte);
        StorePixel<Bpp>(row + i, a);
    }
}
#endif

// Reverses one row's filter in place; `prev` is the unfiltered row above (null for the first
// row of a pass, which then counts as zeros).
void Unfilter(int type, uint8_t* row, const uint8_t* prev, size_t length, size_t step)
{
#if defined(__SSE2__)
    if ((type == 1 || (prev && (type == 3 || type == 4))) && length % step == 0) {
        if (step == 4) {
            UnfilterPixels<4>(type, row, prev, length);
            return;
        }
        if (step == 3) {
            UnfilterPixels<3>(type, row, prev, length);
            return;
        }
    }
#endif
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

#if defined(VELTRANA_PNG_AVX2)
bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// Eight RGBA pixels at a time into premultiplied BGRA, as Store does it: floor(v * a / 255) is
// the high half of v * (257 * a + 1) for every byte v and alpha a below 255; alpha 255 keeps
// the colours and alpha 0 gives 0, 0, 0, 0. Returns how many pixels it converted.
__attribute__((target("avx2"))) uint64_t PremultiplyRgbaAvx2(const uint8_t* src, uint8_t* out, uint64_t count)
{
    const __m256i toBgra = _mm256_setr_epi8(
        2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256i alphaEveryByte = _mm256_setr_epi8(
        3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i low = _mm256_set1_epi16(0x00FF);
    uint64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i px = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i)), toBgra);
        // 257 * a + 1 in both 16-bit lanes of the pixel; alpha 255 wraps to 0 and is taken below.
        const __m256i weight = _mm256_add_epi16(_mm256_shuffle_epi8(px, alphaEveryByte), _mm256_set1_epi16(1));
        const __m256i br = _mm256_mulhi_epu16(_mm256_and_si256(px, low), weight);
        const __m256i ga = _mm256_mulhi_epu16(_mm256_srli_epi16(px, 8), weight);
        __m256i result = _mm256_or_si256(br, _mm256_slli_epi16(ga, 8));
        result = _mm256_or_si256(_mm256_andnot_si256(alphaMask, result), _mm256_and_si256(px, alphaMask));
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(px, alphaMask), alphaMask);
        result = _mm256_blendv_epi8(result, px, opaque);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), result);
    }
    return i;
}
#endif

// Converts row d of a pass (its unfiltered bytes after the filter-type byte) into the picture.
bool ConvertRow(const PngImageState& s, const std::vector<uint8_t>& colours, const Pass& pass, uint64_t d,
                uint64_t cols, const uint8_t* src, uint8_t* bits)
{
    const int32_t width = s.imageWidth;
    const int32_t height = s.imageHeight;
    const bool keyed = s.transparentKey != -1;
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
            case 6: {
                uint64_t i = 0;
#if defined(VELTRANA_PNG_AVX2)
                if (w == 1 && step == 1 && HaveAvx2()) {
                    i = PremultiplyRgbaAvx2(src, out + x * 4, cols);
                    x += i;
                    src += 4 * i;
                }
#endif
                for (; i < cols; ++i, x += step, src += 4 * w)
                    Store(out + x * 4, src[0], src[w], src[2 * w], src[3 * w]);
                return true;
            }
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

        // Colour types 0 and 3 at depths 1, 2, 4 and 8: packed samples, high bits first, each
        // an index into the prepared colours (entries that Store leaves alone are all zero, as
        // the picture already is there).
        const size_t entries = colours.size() / 4;
        if (depth == 8) {
            for (uint64_t i = 0; i < cols; ++i, x += step) {
                const unsigned sample = src[i];
                if (sample >= entries)
                    return false;
                std::memcpy(out + x * 4, colours.data() + sample * 4, 4);
            }
            return true;
        }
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
            if (sample >= entries)
                return false;
            std::memcpy(out + x * 4, colours.data() + sample * 4, 4);
        }
    }
    return true;
}

} // namespace

PngRowStream::PngRowStream(const PngImageState& state, uint8_t* bits)
    : state_(state), bits_(bits), step_(size_t(FilterStep(state)))
{
    pass_ = state.interlaceMethod == 1 ? -1 : 6; // the next pass is 0 (Adam7) or 7 (plain)
    if ((state.colorType == 0 || state.colorType == 3) && state.sampleDepth <= 8)
        PrepareColours();
    NextPass();
}

void PngRowStream::PrepareColours()
{
    // Each palette entry (or grey level) as the picture's bytes, made once by Store. A sample
    // has at most 8 bits, so entries past 256 are never shown.
    const size_t entries = std::min<size_t>(state_.paletteBytes.size() / 3, 256);
    const bool keyed = state_.transparentKey != -1;
    colours_.assign(entries * 4, 0);
    for (size_t e = 0; e < entries; ++e) {
        const uint8_t* entry = state_.paletteBytes.data() + e * 3;
        uint8_t* out = colours_.data() + e * 4;
        if (state_.colorType == 3)
            Store(out, entry[0], entry[1], entry[2], keyed ? state_.alphaBytes[e] : 255);
        else if (!(keyed && int32_t(e) == state_.transparentKey))
            Store(out, entry[0], entry[0], entry[0], 255);
    }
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
    if (!ConvertRow(state_, colours_, kPasses[pass_], row_, cols_, cur_.data() + 1, bits_)) {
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
