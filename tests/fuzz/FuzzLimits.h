#pragma once

#include <cstddef>
#include <cstdint>

// Keeps the fuzzers fast: inputs whose PNG header asks for a huge picture are valid, but
// spend the run zero-filling memory instead of exercising the readers.
inline bool HugePngHeader(const uint8_t* data, size_t size)
{
    if (size < 24)
        return false;
    const uint64_t w = (uint64_t(data[16]) << 24) | (data[17] << 16) | (data[18] << 8) | data[19];
    const uint64_t h = (uint64_t(data[20]) << 24) | (data[21] << 16) | (data[22] << 8) | data[23];
    return w * h > (uint64_t(1) << 22);
}

// The same for a bitmap's header (BITMAPFILEHEADER, then the info header's width and height).
// Bitmaps the own reader leaves to the system loader are filled pixel by pixel there, so the
// bound is lower: a million pixels.
inline bool HugeBmpHeader(const uint8_t* data, size_t size)
{
    if (size < 26 || data[0] != 'B' || data[1] != 'M')
        return false;
    const int32_t w = int32_t(uint32_t(data[18]) | (uint32_t(data[19]) << 8) | (uint32_t(data[20]) << 16) | (uint32_t(data[21]) << 24));
    const int32_t h = int32_t(uint32_t(data[22]) | (uint32_t(data[23]) << 8) | (uint32_t(data[24]) << 16) | (uint32_t(data[25]) << 24));
    const uint64_t rows = h < 0 ? uint64_t(-int64_t(h)) : uint64_t(h);
    return w > 0 && uint64_t(w) * rows > (uint64_t(1) << 20);
}
