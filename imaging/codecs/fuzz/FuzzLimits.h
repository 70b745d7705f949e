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
