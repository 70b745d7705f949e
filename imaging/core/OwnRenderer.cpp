





#include "imaging/core/OwnRenderer.h"

#include "imaging/core/DeviceContext.h"
#include "imaging/core/ExactDivide255.h"
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/c32bppDIB.h"

#include <QImage>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging {

bool PreparedCopy::Allocate(qint32 w, qint32 h)
{
    Erase();
    if (w <= 0 || h <= 0 || qint64(w) * h > c32bppDIB::MaxPixelBytes / 4)
        return false;
    try {
        bytes.assign(size_t(qint64(w) * h * 4), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width = w;
    rows = h;
    return true;
}

PixelSource PixelSource::Of(const c32bppDIB& picture)
{
    return { picture.BitsPointer(), picture.Width(), picture.Height() };
}

PixelSource PixelSource::Of(const PreparedCopy& copy)
{
    return { copy.bits(), copy.width, copy.rows };
}

namespace {

#if defined(__SSE2__)
// floor(t / 255) for 16-bit lanes holding t <= 65025 (exact in that range).
inline __m128i Div255(__m128i t)
{
    // ((t + 1) * 257) >> 16
    return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// Each pixel's alpha in all four of its 16-bit lanes (two pixels per register).
inline __m128i SpreadAlpha(__m128i px16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Two pixels (16-bit lanes) of the host blend; the result is still 16-bit, not yet clamped.
inline __m128i BlendTwo(__m128i s16, __m128i d16, __m128i o16, bool opaqueOpacity)
{
    const __m128i full = _mm_set1_epi16(255);
    const __m128i a16 = SpreadAlpha(s16);
    if (opaqueOpacity) {
        // d = s + d * (255 - a) / 255, the alpha lane included
        return _mm_add_epi16(s16, Div255(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a16))));
    }
    // c = 255 - a * o / 255; d = (d * c + s * o) / 255, split so that 16 bits suffice:
    // X / 255 + Y / 255 + (X mod 255 + Y mod 255 >= 255)
    const __m128i c16 = _mm_sub_epi16(full, Div255(_mm_mullo_epi16(a16, o16)));
    const __m128i x = _mm_mullo_epi16(d16, c16);
    const __m128i y = _mm_mullo_epi16(s16, o16);
    const __m128i qx = Div255(x), qy = Div255(y);
    const __m128i rx = _mm_sub_epi16(x, _mm_mullo_epi16(qx, full));
    const __m128i ry = _mm_sub_epi16(y, _mm_mullo_epi16(qy, full));
    const __m128i carry = _mm_cmpgt_epi16(_mm_add_epi16(rx, ry), _mm_set1_epi16(254));
    return _mm_sub_epi16(_mm_add_epi16(qx, qy), carry);
}
#endif

#if defined(VELTRANA_HAVE_AVX2_KERNEL)
// Pixels stay packed: the blue and red bytes of each pixel sit in the low bytes of its two 16-bit
// lanes (`& 0x00FF`), green and alpha come down with `>> 8`, and each pixel's weight fills both
// of its lanes, so no bytes are unpacked or packed again.

// floor(v * k / 255) for bytes v and weights k < 255 as the high half of v * (257 * k + 1): that
// product over 65536 lies above v * k / 255 by less than 1/255, the smallest distance of any
// other fraction of 255 to the next whole number, so the two floors are the same.
__attribute__((target("avx2"))) inline __m256i ByteTimesWeight(__m256i v, __m256i weight257Plus1)
{
    return _mm256_mulhi_epu16(v, weight257Plus1);
}

// Each pixel's alpha byte in all four bytes of the pixel.
#define VELTRANA_ALPHA_EVERY_BYTE                                                                      \
    _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11, \
        11, 11, 11, 15, 15, 15, 15)
// Each pixel's alpha byte in the low byte of both its 16-bit lanes.
#define VELTRANA_ALPHA_LOW_BYTES                                                                       \
    _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7, -1, 7,   \
        -1, 11, -1, 11, -1, 15, -1, 15, -1)

// Eight pixels `sv` blended onto the eight at `d`.
template <bool OpaqueOpacity>
__attribute__((target("avx2"))) inline void BlendEightAvx2(__m256i sv, uchar* d, __m256i o16, __m256i oTimes257Plus1)
{
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i dBR = _mm256_and_si256(dv, low), dGA = _mm256_srli_epi16(dv, 8);
    __m256i out;
    if constexpr (OpaqueOpacity) {
        // s + d * (255 - a) / 255, the alpha lane included; adding s with byte saturation is
        // qMin(255, ...). 255 - a is the inverted alpha byte; where it is 255 (a = 0) the weight
        // wraps to 0, and those pixels keep the target below.
        const __m256i inverted = _mm256_xor_si256(sv, _mm256_set1_epi8(-1));
        const __m256i weight
            = _mm256_add_epi16(_mm256_shuffle_epi8(inverted, VELTRANA_ALPHA_EVERY_BYTE), _mm256_set1_epi16(1));
        const __m256i kept = _mm256_or_si256(
            ByteTimesWeight(dBR, weight), _mm256_slli_epi16(ByteTimesWeight(dGA, weight), 8));
        out = _mm256_adds_epu8(kept, sv);
    } else {
        // c = 255 - a * o / 255; (d * c + s * o) / 255, held at 255. Well-formed pixels keep the
        // sum below 65535; a sum that saturates there divides to 257, held at 255 just as the
        // exact quotient of any larger sum would be.
        const __m256i full = _mm256_set1_epi16(255);
        const __m256i a16 = _mm256_shuffle_epi8(sv, VELTRANA_ALPHA_LOW_BYTES);
        const __m256i c16 = _mm256_sub_epi16(full, ByteTimesWeight(a16, oTimes257Plus1));
        const __m256i sBR = _mm256_and_si256(sv, low), sGA = _mm256_srli_epi16(sv, 8);
        const __m256i br = _mm256_min_epu16(full,
            ExactDivide255(_mm256_adds_epu16(_mm256_mullo_epi16(dBR, c16), _mm256_mullo_epi16(sBR, o16))));
        const __m256i ga = _mm256_min_epu16(full,
            ExactDivide255(_mm256_adds_epu16(_mm256_mullo_epi16(dGA, c16), _mm256_mullo_epi16(sGA, o16))));
        out = _mm256_or_si256(br, _mm256_slli_epi16(ga, 8));
    }
    // Pixels with alpha 0 leave the target as it was.
    const __m256i transparent
        = _mm256_cmpeq_epi32(_mm256_and_si256(sv, _mm256_set1_epi32(int(0xFF000000u))), _mm256_setzero_si256());
    out = _mm256_blendv_epi8(out, dv, transparent);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
}

// Eight pixels: none visible leaves the target alone, all opaque at full opacity are copied as
// they are (alpha 255 included), any other mix is blended.
template <bool OpaqueOpacity>
__attribute__((target("avx2"))) inline void EightAvx2(__m256i sv, uchar* d, __m256i o16, __m256i oTimes257Plus1)
{
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    if (_mm256_testz_si256(sv, alphaMask))
        return;
    if (OpaqueOpacity && _mm256_testc_si256(sv, alphaMask)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), sv);
        return;
    }
    BlendEightAvx2<OpaqueOpacity>(sv, d, o16, oTimes257Plus1);
}

// Returns how many pixels it blended. Skins are mostly runs of opaque and of fully transparent
// pixels with antialiased edges between them: thirty-two pixels are looked at together first, so
// that a run costs one test per 128 bytes and its copy goes at the speed of memory.
template <bool OpaqueOpacity>
__attribute__((target("avx2"))) qint64 BlendRowHostAvx2(const uchar* s, uchar* d, qint64 n, qint32 o)
{
    const __m256i o16 = _mm256_set1_epi16(short(o));
    // Only used below full opacity, where o < 255 keeps it within 16 bits.
    const __m256i oTimes257Plus1 = _mm256_set1_epi16(short(OpaqueOpacity ? 0 : 257 * o + 1));
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    qint64 i = 0;
    // Target stores on a 32-byte boundary never straddle two cache lines.
    for (; i < n && (reinterpret_cast<quintptr>(d + 4 * i) & 31) != 0; ++i)
        OwnRenderer::BlendPixel(s + 4 * i, d + 4 * i, o, true, false, 0, 0, 0);
    for (; i + 32 <= n; i += 32) {
        const auto* p = reinterpret_cast<const __m256i*>(s + 4 * i);
        auto* q = reinterpret_cast<__m256i*>(d + 4 * i);
        const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1);
        const __m256i c = _mm256_loadu_si256(p + 2), e = _mm256_loadu_si256(p + 3);
        if (_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, e)), alphaMask))
            continue;
        if (OpaqueOpacity
            && _mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, e)), alphaMask)) {
            _mm256_storeu_si256(q, a);
            _mm256_storeu_si256(q + 1, b);
            _mm256_storeu_si256(q + 2, c);
            _mm256_storeu_si256(q + 3, e);
            continue;
        }
        EightAvx2<OpaqueOpacity>(a, d + 4 * i, o16, oTimes257Plus1);
        EightAvx2<OpaqueOpacity>(b, d + 4 * i + 32, o16, oTimes257Plus1);
        EightAvx2<OpaqueOpacity>(c, d + 4 * i + 64, o16, oTimes257Plus1);
        EightAvx2<OpaqueOpacity>(e, d + 4 * i + 96, o16, oTimes257Plus1);
    }
    for (; i + 8 <= n; i += 8)
        EightAvx2<OpaqueOpacity>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i)), d + 4 * i, o16, oTimes257Plus1);
    return i;
}

std::atomic<bool> wideKernelsEnabled { true };

bool RendererHasAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have && wideKernelsEnabled.load(std::memory_order_relaxed);
}
#endif

// One row of the plain (no grayscale) blend into a host bitmap, alpha included.
void BlendRowHost(const uchar* s, uchar* d, qint64 n, qint32 o)
{
    qint64 i = 0;
#if defined(VELTRANA_HAVE_AVX2_KERNEL)
    if (RendererHasAvx2())
        i = o >= 255 ? BlendRowHostAvx2<true>(s, d, n, o) : BlendRowHostAvx2<false>(s, d, n, o);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i o16 = _mm_set1_epi16(short(o));
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const bool opaqueOpacity = o >= 255;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i lo
            = BlendTwo(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), o16, opaqueOpacity);
        const __m128i hi
            = BlendTwo(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), o16, opaqueOpacity);
        const __m128i blended = _mm_packus_epi16(lo, hi); // saturates at 255
        // Pixels with alpha 0 leave the target as it was.
        const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), zero);
        const __m128i out
            = _mm_or_si128(_mm_and_si128(transparent, dv), _mm_andnot_si128(transparent, blended));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), out);
    }
#endif
    for (; i < n; ++i)
        OwnRenderer::BlendPixel(s + 4 * i, d + 4 * i, o, true, false, 0, 0, 0);
}


// One target column of the bilinear scale: byte offsets of the two source pixels read and
// their weights. A second pixel of weight 0 is the first again.
struct BilinearColumn
{
    qint64 off0;
    qint64 off1;
    double w0;
    double w1;
};

// One target row of the bilinear scale: byte x row weight x column weight, summed in this
// order, the whole-number part stored (at most 255).
void BilinearRow(const uchar* rowA, const uchar* rowB, double wa, double wb, const BilinearColumn* cols,
    qint64 n, uchar* dst)
{
    for (qint64 i = 0; i < n; ++i, dst += 4) {
        const BilinearColumn& c = cols[i];
        const uchar* p00 = rowA + c.off0;
        const uchar* p01 = rowA + c.off1;
        const uchar* p10 = rowB + c.off0;
        const uchar* p11 = rowB + c.off1;
        for (int b = 0; b < 4; ++b) {
            double sum = double(p00[b]) * wa * c.w0;
            sum += double(p01[b]) * wa * c.w1;
            sum += double(p10[b]) * wb * c.w0;
            sum += double(p11[b]) * wb * c.w1;
            dst[b] = uchar(qMin(255.0, sum));
        }
    }
}

#if defined(VELTRANA_HAVE_AVX2_KERNEL)
// The four bytes of a pixel as doubles.
__attribute__((target("avx2"))) inline __m256d PixelChannels(const uchar* p)
{
    qint32 v;
    std::memcpy(&v, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(v)));
}

// The same row with the four channels of a pixel side by side in one register of doubles:
// the same multiplications and additions in the same order (no fused multiply-add, which
// would round differently), so every byte is the scalar one. Returns how many pixels it made.
__attribute__((target("avx2"))) qint64 BilinearRowAvx2(const uchar* rowA, const uchar* rowB, double wa,
    double wb, const BilinearColumn* cols, qint64 n, uchar* dst)
{
    const __m256d vwa = _mm256_set1_pd(wa), vwb = _mm256_set1_pd(wb), top = _mm256_set1_pd(255.0);
    for (qint64 i = 0; i < n; ++i, dst += 4) {
        const BilinearColumn& c = cols[i];
        const __m256d w0 = _mm256_set1_pd(c.w0), w1 = _mm256_set1_pd(c.w1);
        __m256d sum = _mm256_mul_pd(_mm256_mul_pd(PixelChannels(rowA + c.off0), vwa), w0);
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(PixelChannels(rowA + c.off1), vwa), w1));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(PixelChannels(rowB + c.off0), vwb), w0));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(PixelChannels(rowB + c.off1), vwb), w1));
        // qMin(255.0, sum), then the whole-number part (sums are never negative)
        const __m128i whole = _mm256_cvttpd_epi32(_mm256_min_pd(top, sum));
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(whole, whole), _mm_setzero_si128());
        const qint32 v = _mm_cvtsi128_si32(bytes);
        std::memcpy(dst, &v, 4);
    }
    return n;
}

// One target pixel's four sums from the weighted source rows (see below).
__attribute__((target("avx2"))) inline __m256d WeightedPixel(const double* weighted, const BilinearColumn& c)
{
    const __m256d w0 = _mm256_set1_pd(c.w0), w1 = _mm256_set1_pd(c.w1);
    const double* p0 = weighted + 2 * c.off0; // 4 bytes per pixel -> 8 doubles
    const double* p1 = weighted + 2 * c.off1;
    __m256d sum = _mm256_mul_pd(_mm256_loadu_pd(p0), w0);
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(p1), w1));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(p0 + 4), w0));
    return _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(p1 + 4), w1));
}

// The same row with byte x row weight made first for every pixel of the two source rows
// (`weighted`: srcWidth x 8 doubles, per source pixel its four row-A products, then its four
// row-B products); each column then multiplies those by its weights: the same products, in the
// same order, as above.
__attribute__((target("avx2"))) qint64 BilinearRowWeightedAvx2(const uchar* rowA, const uchar* rowB,
    double wa, double wb, qint64 srcWidth, double* weighted, const BilinearColumn* cols, qint64 n, uchar* dst)
{
    const __m256d vwa = _mm256_set1_pd(wa), vwb = _mm256_set1_pd(wb), top = _mm256_set1_pd(255.0);
    for (qint64 x = 0; x < srcWidth; ++x) {
        _mm256_storeu_pd(weighted + 8 * x, _mm256_mul_pd(PixelChannels(rowA + 4 * x), vwa));
        _mm256_storeu_pd(weighted + 8 * x + 4, _mm256_mul_pd(PixelChannels(rowB + 4 * x), vwb));
    }
    for (qint64 i = 0; i < n; ++i, dst += 4) {
        const __m128i whole = _mm256_cvttpd_epi32(_mm256_min_pd(top, WeightedPixel(weighted, cols[i])));
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(whole, whole), _mm_setzero_si128());
        const qint32 v = _mm_cvtsi128_si32(bytes);
        std::memcpy(dst, &v, 4);
    }
    return n;
}
#endif

// The bilinear mix of one turned-picture pixel at (px, py), inside the rectangle. Terms of weight
// 0 are skipped: each would add exactly +0.
inline void RotatedPixel(const PixelSource& src, qint64 stride, uchar* out, double px, double py, qint64 right)
{
    const qint64 iy = qint64(std::floor(py));
    const qint64 ix = qint64(std::floor(px));
    const double f = py - double(iy);
    const double g = px - double(ix);
    double sum[4] = { 0, 0, 0, 0 };
    const bool singleRow = iy == 0;
    const bool singleCol = ix == right - 1;
    const double wr0 = singleRow ? 1.0 : f, wr1 = singleRow ? 0.0 : 1.0 - f;
    const double wc0 = singleCol ? 1.0 : 1.0 - g, wc1 = singleCol ? 0.0 : g;
    // byte x row weight x column weight; a pixel of combined weight 0 is not read
    auto add = [&](qint64 row, qint64 col, double wr, double wc) {
        if (wr * wc == 0.0)
            return;
        const uchar* p = src.bits + row * stride + col * 4;
        for (int b = 0; b < 4; ++b)
            sum[b] += double(p[b]) * wr * wc;
    };
    add(iy, ix, wr0, wc0);
    add(iy, ix + 1, wr0, wc1);
    if (!singleRow) {
        add(iy - 1, ix, wr1, wc0);
        add(iy - 1, ix + 1, wr1, wc1);
    }
    for (int b = 0; b < 4; ++b)
        out[b] = uchar(qMin(255.0, sum[b]));
}

#if defined(VELTRANA_HAVE_AVX2_KERNEL)
// The same pixel with its four channels side by side. A term of weight 0 reads a pixel already
// in use and adds exactly +0 (weights are never negative, and no product of two non-zero
// weights here comes near underflow), so the sum is the one above.
__attribute__((target("avx2"))) inline void RotatedPixelAvx2(
    const PixelSource& src, qint64 stride, uchar* out, double px, double py, qint64 right)
{
    const qint64 iy = qint64(std::floor(py));
    const qint64 ix = qint64(std::floor(px));
    const double f = py - double(iy);
    const double g = px - double(ix);
    const bool singleRow = iy == 0;
    const bool singleCol = ix == right - 1;
    const double wr0 = singleRow ? 1.0 : f, wr1 = singleRow ? 0.0 : 1.0 - f;
    const double wc0 = singleCol ? 1.0 : 1.0 - g, wc1 = singleCol ? 0.0 : g;
    const uchar* row0 = src.bits + iy * stride;
    const uchar* row1 = singleRow ? row0 : row0 - stride;
    const qint64 c0 = ix * 4, c1 = singleCol ? c0 : c0 + 4;
    const __m256d r0 = _mm256_set1_pd(wr0), r1 = _mm256_set1_pd(wr1);
    const __m256d k0 = _mm256_set1_pd(wc0), k1 = _mm256_set1_pd(wc1);
    __m256d sum = _mm256_mul_pd(_mm256_mul_pd(PixelChannels(row0 + c0), r0), k0);
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(PixelChannels(row0 + c1), r0), k1));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(PixelChannels(row1 + c0), r1), k0));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(PixelChannels(row1 + c1), r1), k1));
    const __m128i whole = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_set1_pd(255.0), sum));
    const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(whole, whole), _mm_setzero_si128());
    const qint32 v = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &v, 4);
}

template <bool Bilinear>
__attribute__((target("avx2"))) void RotateRowAvx2(const PixelSource& src, uchar* out, qint64 count, double px,
    double py, double stepX, double stepY, qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    const qint64 stride = qint64(src.width) * 4;
    for (qint64 x = 0; x < count; ++x, out += 4, px += stepX, py -= stepY) {
        if (!(py >= double(top) && py < double(bottom) && px >= double(left) && px < double(right)))
            continue;
        const qint64 iy = qint64(std::floor(py));
        const qint64 ix = qint64(std::floor(px));
        if (iy < 0 || iy >= src.rows || ix < 0 || ix >= src.width)
            continue;
        if constexpr (Bilinear)
            RotatedPixelAvx2(src, stride, out, px, py, right);
        else
            std::memcpy(out, src.bits + iy * stride + ix * 4, 4);
    }
}
#endif
} // namespace

bool OwnRenderer::MirrorCopy(const c32bppDIB& picture, qint32& SrcX, qint32& SrcY, qint32 srcWidth,
    qint32 srcHeight, qint32& destWidth, qint32& destHeight, PreparedCopy& copy, c32bppDIB* destination,
    float& LightAdjustment)
{
    if (destWidth >= 1 && destHeight >= 1)
        return false;
    const qint32 w = picture.Width();
    const qint32 h = picture.Height();
    if (!picture.handle() || SrcX < 0 || SrcY < 0 || srcWidth < 1 || srcHeight < 1
        || qint64(SrcX) + srcWidth > w || qint64(SrcY) + srcHeight > h)
        return false;
    const bool flipX = destWidth < 0;
    const bool flipY = destHeight < 0;

    uchar* out;
    if (destination) {
        if (destination->Width() != srcWidth || destination->Height() != srcHeight)
            return false;
        out = destination->BitsPointer();
    } else {
        if (!copy.Allocate(srcWidth, srcHeight))
            return false;
        out = copy.bits();
    }
    const qint64 outStride = qint64(srcWidth) * 4;
    for (qint32 k = 0; k < srcHeight; ++k) {
        const qint32 pictureRow = flipY ? h - 1 - SrcY - k : SrcY + k;
        const uchar* in = picture.ScanLine(pictureRow);
        uchar* row = out + qint64(srcHeight - 1 - k) * outStride;
        if (flipX) {
            const uchar* p = in + qint64(w - 1 - SrcX) * 4;
            for (qint32 j = 0; j < srcWidth; ++j, p -= 4)
                std::memcpy(row + 4 * j, p, 4);
        } else {
            std::memcpy(row, in + qint64(SrcX) * 4, size_t(outStride));
        }
    }
    SrcX = 0;
    SrcY = 0;
    destWidth = qAbs(destWidth);
    destHeight = qAbs(destHeight);
    if (LightAdjustment != 0.0f) {
        if (destination) {
            PreparedCopy lit;
            ApplyLight(destination, LightAdjustment, lit);
            if (lit.hasBounds())
                std::memcpy(out, lit.bits(), lit.bytes.size());
        } else {
            ApplyLight(nullptr, LightAdjustment, copy);
        }
        LightAdjustment = 0.0f;
    }
    return true;
}

bool OwnRenderer::ScaleImage(PreparedCopy& out, PreparedCopy* source, const c32bppDIB& picture,
    c32bppDIB* destination, bool bilinear, qint32 SrcX, qint32 SrcY, qint32 srcWidth, qint32 srcHeight,
    qint32 destX, qint32 destY, qint32& destWidth, qint32& destHeight, float& LightAdjustment)
{
    const PixelSource in
        = (source && source->hasBounds()) ? PixelSource::Of(*source) : PixelSource::Of(picture);
    if (!in.isValid())
        return false;
    if (srcWidth == 0)
        srcWidth = picture.Width();
    if (srcHeight == 0)
        srcHeight = picture.Height();
    // The rectangle must lie inside the pixels read; anything else is refused, never read.
    if (SrcX < 0 || SrcY < 0 || srcWidth < 1 || srcHeight < 1 || qint64(SrcX) + srcWidth > in.width
        || qint64(SrcY) + srcHeight > in.rows)
        return false;

    qint64 w, h;
    double xr, yr;
    qint64 ox = 0;
    if (destination) {
        if (!destination->handle())
            return false;
        w = destination->Width();
        h = destination->Height();
        xr = double(srcWidth) / double(w);
        yr = double(srcHeight) / double(h);
    } else {
        w = qAbs(qint64(destWidth));
        h = qAbs(qint64(destHeight));
        if (w < 1 || h < 1)
            return false;
        xr = double(srcWidth) / double(w);
        yr = double(srcHeight) / double(h);
        if (destX < 0) {
            w += destX;
            ox = -qint64(destX);
        }
        if (destY < 0)
            h += destY;
    }
    if (w < 1 || h < 1)
        return false;

    uchar* target;
    if (destination) {
        target = destination->BitsPointer();
    } else {
        if (!out.Allocate(qint32(w), qint32(h)))
            return false;
        target = out.bits();
    }
    const qint64 sy0 = qint64(in.rows) - srcHeight - SrcY;
    const qint64 lastCol = qint64(SrcX) + srcWidth - 1;
    const qint64 lastRow = sy0 + srcHeight - 1;
    const qint64 inStride = qint64(in.width) * 4;

    if (!bilinear) {
        std::vector<qint64> colOffset(static_cast<size_t>(w));
        for (qint64 i = 0; i < w; ++i) {
            qint64 col = qint64(std::floor(SrcX + double(i + ox) * xr));
            colOffset[size_t(i)] = qBound(qint64(SrcX), col, lastCol) * 4;
        }
        for (qint64 r = 0; r < h; ++r) {
            qint64 row = qint64(std::floor(double(r) * yr)) + sy0;
            row = qBound(sy0, row, lastRow);
            const uchar* src = in.bits + row * inStride;
            quint32* dst = reinterpret_cast<quint32*>(target + r * w * 4);
            for (qint64 i = 0; i < w; ++i)
                std::memcpy(dst + i, src + colOffset[size_t(i)], 4);
        }
    } else {
        std::vector<BilinearColumn> cols(static_cast<size_t>(w));
        for (qint64 i = 0; i < w; ++i) {
            const double xs = SrcX + double(i + ox) * xr;
            qint64 ix = qint64(std::floor(xs));
            double g = xs - double(ix);
            // Terms of weight 0 point at a pixel already in use, so nothing outside the
            // source is read and each adds exactly +0 to its sum.
            if (ix >= lastCol) {
                ix = qMin(ix, lastCol);
                const qint64 off = (ix - SrcX) * 4;
                cols[size_t(i)] = { off, off, 1.0, 0.0 };
            } else {
                const qint64 off = (ix - SrcX) * 4;
                cols[size_t(i)] = { off, g != 0.0 ? off + 4 : off, 1.0 - g, g };
            }
        }
        // When the target row is about as wide as the rectangle or wider, each source byte's
        // product with its row weight is made once per row and shared by the columns reading it.
        std::vector<double> weighted;
#if defined(VELTRANA_HAVE_AVX2_KERNEL)
        if (RendererHasAvx2() && srcWidth <= 2 * w)
            weighted.resize(size_t(srcWidth) * 8);
#endif
        for (qint64 r = 0; r < h; ++r) {
            const double ys = double(r) * yr + double(sy0);
            qint64 iy = qint64(std::floor(ys));
            const double f = ys - double(iy);
            iy = qBound(qint64(0), iy, qint64(in.rows) - 1);
            const uchar* rowA; // weight wa
            const uchar* rowB = nullptr; // the row below, weight wb
            double wa, wb;
            if (iy == 0) {
                rowA = in.bits;
                wa = 1.0;
                wb = 0.0;
            } else {
                rowA = in.bits + iy * inStride;
                rowB = in.bits + (iy - 1) * inStride;
                wa = f;
                wb = 1.0 - f;
            }
            if (!rowB)
                rowB = rowA;
            // From here on, rows start at the rectangle's first column.
            rowA += qint64(SrcX) * 4;
            rowB += qint64(SrcX) * 4;
            uchar* dst = target + r * w * 4;
            qint64 done = 0;
#if defined(VELTRANA_HAVE_AVX2_KERNEL)
            if (RendererHasAvx2()) {
                done = weighted.empty()
                    ? BilinearRowAvx2(rowA, rowB, wa, wb, cols.data(), w, dst)
                    : BilinearRowWeightedAvx2(rowA, rowB, wa, wb, srcWidth, weighted.data(), cols.data(), w, dst);
            }
#endif
            BilinearRow(rowA, rowB, wa, wb, cols.data() + done, w - done, dst + done * 4);
        }
    }
    if (!destination) {
        destWidth = qint32(w);
        destHeight = qint32(h);
    }
    if (source)
        source->Erase();
    if (LightAdjustment != 0.0f) {
        if (destination) {
            PreparedCopy lit;
            ApplyLight(destination, LightAdjustment, lit);
            if (lit.hasBounds())
                std::memcpy(destination->BitsPointer(), lit.bits(), lit.bytes.size());
        } else {
            ApplyLight(nullptr, LightAdjustment, out);
        }
        LightAdjustment = 0.0f;
    }
    return true;
}

void OwnRenderer::ApplyLight(const c32bppDIB* source, float LightAdjustment, PreparedCopy& copy)
{
    const uchar* in;
    if (source) {
        if (!source->handle())
            return;
        if (!copy.Allocate(source->Width(), source->Height()))
            return;
        in = source->BitsPointer();
    } else {
        if (!copy.hasBounds())
            return;
        in = copy.bits();
    }
    uchar* out = copy.bits();
    const float k = LightAdjustment / 100.0f * 255.0f;
    const size_t count = size_t(copy.width) * size_t(copy.rows);
    for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
        const qint32 a = in[3];
        if (a == 0) {
            if (source)
                std::memcpy(out, in, 4);
            continue;
        }
        const qint32 delta = qint32(std::nearbyint(float(a) * k)) / 255;
        for (int b = 0; b < 3; ++b) {
            qint32 v = qint32(in[b]) + delta;
            if (k > 0.0f)
                v = qMin(v, a);
            else
                v = qMax(v, 0);
            out[b] = uchar(qBound(0, v, 255));
        }
        out[3] = uchar(a);
    }
}

void OwnRenderer::SetWideKernelsEnabled(bool enabled)
{
    wideKernelsEnabled.store(enabled, std::memory_order_relaxed);
}

void OwnRenderer::RotateRow(const PixelSource& src, uchar* out, qint64 count, double px, double py,
    double stepX, double stepY, qint64 left, qint64 top, qint64 right, qint64 bottom, bool bilinear)
{
#if defined(VELTRANA_HAVE_AVX2_KERNEL)
    if (RendererHasAvx2()) {
        if (bilinear)
            RotateRowAvx2<true>(src, out, count, px, py, stepX, stepY, left, top, right, bottom);
        else
            RotateRowAvx2<false>(src, out, count, px, py, stepX, stepY, left, top, right, bottom);
        return;
    }
#endif
    const qint64 stride = qint64(src.width) * 4;
    for (qint64 x = 0; x < count; ++x, out += 4, px += stepX, py -= stepY) {
        if (!(py >= double(top) && py < double(bottom) && px >= double(left) && px < double(right)))
            continue;
        const qint64 iy = qint64(std::floor(py));
        const qint64 ix = qint64(std::floor(px));
        if (iy < 0 || iy >= src.rows || ix < 0 || ix >= src.width)
            continue;
        if (!bilinear)
            std::memcpy(out, src.bits + iy * stride + ix * 4, 4);
        else
            RotatedPixel(src, stride, out, px, py, right);
    }
}

void OwnRenderer::BlendPixel(
    const uchar* s, uchar* d, qint32 o, bool host, bool gray, float wR, float wG, float wB)
{
    const quint32 a = s[3];
    if (a == 0)
        return;
    if (!gray) {
        if (o >= 255) {
            if (a == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                if (host)
                    d[3] = 255;
            } else {
                const quint32 ia = 255 - a;
                d[0] = uchar(qMin(255u, s[0] + d[0] * ia / 255));
                d[1] = uchar(qMin(255u, s[1] + d[1] * ia / 255));
                d[2] = uchar(qMin(255u, s[2] + d[2] * ia / 255));
                if (host)
                    d[3] = uchar(qMin(255u, a + d[3] * ia / 255));
            }
        } else {
            const quint32 c = 255 - a * quint32(o) / 255;
            d[0] = uchar(qMin(255u, (d[0] * c + s[0] * quint32(o)) / 255));
            d[1] = uchar(qMin(255u, (d[1] * c + s[1] * quint32(o)) / 255));
            d[2] = uchar(qMin(255u, (d[2] * c + s[2] * quint32(o)) / 255));
            if (host)
                d[3] = uchar(qMin(255u, (d[3] * c + a * quint32(o)) / 255));
        }
        return;
    }
    const float grayValue = wB * float(s[0]) + wG * float(s[1]) + wR * float(s[2]);
    const qint64 rounded = qint64(std::nearbyint(grayValue));
    if (o >= 255) {
        if (a == 255) {
            const uchar g = uchar(qBound(qint64(0), rounded, qint64(255)));
            d[0] = d[1] = d[2] = g;
            if (host)
                d[3] = 255;
        } else {
            const quint32 g = quint32(rounded) & 0xFFu;
            const quint32 ia = 255 - a;
            for (int b = 0; b < 3; ++b)
                d[b] = uchar(qMin(255u, d[b] * ia / 255 + g));
            if (host)
                d[3] = uchar(qMin(255u, a + d[3] * ia / 255));
        }
    } else {
        const quint32 c = 255 - a * quint32(o) / 255;
        const quint32 g = (quint32(rounded) & 0xFFu) * quint32(o);
        for (int b = 0; b < 3; ++b)
            d[b] = uchar(qMin(255u, (d[b] * c + g) / 255));
        if (host)
            d[3] = uchar(qMin(255u, (d[3] * c + a * quint32(o)) / 255));
    }
}

namespace {

// The pixel a painter target must receive so that source-over gives the toolkit's blend.
inline void PainterPixel(const uchar* s, uchar* out, qint32 o, bool gray, float wR, float wG, float wB)
{
    const quint32 a = s[3];
    if (a == 0) {
        std::memset(out, 0, 4);
        return;
    }
    const quint32 ao = o >= 255 ? a : a * quint32(o) / 255;
    quint32 c[3];
    if (!gray) {
        for (int b = 0; b < 3; ++b)
            c[b] = o >= 255 ? s[b] : s[b] * quint32(o) / 255;
    } else {
        const float grayValue = wB * float(s[0]) + wG * float(s[1]) + wR * float(s[2]);
        const quint32 g = quint32(qBound(qint64(0), qint64(std::nearbyint(grayValue)), qint64(255)));
        const quint32 v = o >= 255 ? g : g * quint32(o) / 255;
        c[0] = c[1] = c[2] = v;
    }
    for (int b = 0; b < 3; ++b)
        out[b] = uchar(qMin(c[b], ao));
    out[3] = uchar(ao);
}

} // namespace

bool OwnRenderer::BlendOntoTarget(const DeviceContext& target, const PixelSource& source, qint32 srcCol,
    qint32 srcRow, qint32 destX, qint32 destY, qint32 destWidth, qint32 destHeight, qint32 opacity,
    qint32 grayScale)
{
    if (!source.isValid() || target.isNull())
        return false;
    qint64 sx = srcCol, sy = srcRow, dx = destX, dy = destY;
    qint64 dw = destWidth, dh = destHeight;
    if (dx < 0) {
        sx -= dx;
        dw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        dh += dy;
        dy = 0;
    }
    if (sx < 0 || sy < 0)
        return false;
    // Never read past the source.
    dw = qMin(dw, qint64(source.width) - sx);
    dh = qMin(dh, qint64(source.rows) - sy);
    c32bppDIB* host = target.picture();
    if (host) {
        if (!host->handle())
            return false;
        dw = qMin(dw, qint64(host->Width()) - dx);
        dh = qMin(dh, qint64(host->Height()) - dy);
    }
    if (dw < 1 || dh < 1)
        return false;
    const qint32 o = qBound(0, opacity, 255);
    const bool gray = grayScale != -1;
    const GrayWeights wts = GrayWeightsForMethod(grayScale);
    const qint64 srcStride = qint64(source.width) * 4;

    if (host) {
        // Both pictures keep their rows bottom-up: the last picture row first is the order of
        // memory, which the processor's prefetching follows (a row of a wide picture is a page of
        // its own, and reading pages downwards makes it start over on every row). A source inside
        // the target's own memory keeps the picture's order, in which overlapping rows were
        // always read.
        const quintptr hostStart = reinterpret_cast<quintptr>(host->BitsPointer());
        const quintptr hostEnd = hostStart + quintptr(host->byteCount());
        const quintptr sourceStart = reinterpret_cast<quintptr>(source.bits);
        const quintptr sourceEnd = sourceStart + quintptr(srcStride * source.rows);
        const bool apart = sourceEnd <= hostStart || hostEnd <= sourceStart;
        for (qint64 n = 0; n < dh; ++n) {
            const qint64 k = apart ? dh - 1 - n : n;
            const uchar* s = source.bits + (qint64(source.rows) - 1 - (sy + k)) * srcStride + sx * 4;
            uchar* d = host->ScanLine(qint32(dy + k)) + dx * 4;
            if (!gray) {
                BlendRowHost(s, d, dw, o);
            } else {
                for (qint64 i = 0; i < dw; ++i, s += 4, d += 4)
                    BlendPixel(s, d, o, true, gray, wts.red, wts.green, wts.blue);
            }
        }
        return true;
    }

    QPainter* painter = target.painter();
    if (!painter || !painter->isActive())
        return false;
    QImage layer(int(dw), int(dh), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return false;
    for (qint64 k = 0; k < dh; ++k) {
        const uchar* s = source.bits + (qint64(source.rows) - 1 - (sy + k)) * srcStride + sx * 4;
        uchar* out = layer.scanLine(int(k));
        for (qint64 i = 0; i < dw; ++i, s += 4, out += 4)
            PainterPixel(s, out, o, gray, wts.red, wts.green, wts.blue);
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    painter->drawImage(QPoint(int(dx), int(dy)), layer);
    painter->restore();
    return true;
}

} // namespace imaging
