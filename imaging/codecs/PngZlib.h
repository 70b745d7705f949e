#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// The zlib calls of the PNG reader and writer, behind an interface so that the reader can run with
// the system library, without it (own inflate, no CRC tests), or under a fuzzer.
class PngZlib
{
public:
    virtual ~PngZlib() = default;
    virtual uint32_t Crc32(const uint8_t* data, size_t length) = 0;
    // `outLength` in: room; out: bytes written. True on zlib's status 0.
    virtual bool Uncompress(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength) = 0;
    // compress2 at level 9 (plain compress when the library lacks compress2); `outLength` as above.
    virtual bool CompressBest(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength) = 0;
};

} // namespace imaging
