#pragma once

// Truncating division by 255 in 16-bit vector lanes, exact for every lane value 0 .. 65535:
// floor(x / 255) = (x * 0x8081) >> 23, the high half of the product taken by one multiply and
// the remaining 7 bits by one shift. The blend kernels rely on it being exact to the bit.

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELTRANA_HAVE_AVX2_KERNEL 1

namespace imaging {

__attribute__((target("avx2"))) inline __m256i ExactDivide255(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(0x8081))), 7);
}

} // namespace imaging
#endif
