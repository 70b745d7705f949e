/*
 * Forwards each PngZlib call to the linked zlib and holds no state of its own, so one object can
 * serve several decodes.
 */
#pragma once

#include "imaging/codecs/PngZlib.h"
#include "imaging/codecs/ZlibInflateStream.h"

#include <zlib.h>


namespace imaging {

// The PNG reader's zlib calls bound straight to the linked library (tests and benchmarks).
class LinkedZlib : public PngZlib
{
public:
    uint32_t Crc32(const uint8_t* data, size_t length) override
    {
        return uint32_t(crc32(0, data, uInt(length)));
    }
    bool Uncompress(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength) override
    {
        // zlib reads len as the room in the output and writes back the bytes produced. The local
        // is needed because uLongf and size_t can differ in width.
        uLongf len = uLongf(outLength);
        const int status = uncompress(out, &len, in, uLong(inLength));
        outLength = size_t(len);
        return status == Z_OK;
    }
    bool CompressBest(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength) override
    {
        uLongf len = uLongf(outLength);
        // Level 9 is zlib's strongest and slowest compression.
        const int status = compress2(out, &len, in, uLong(inLength), 9);
        outLength = size_t(len);
        return status == Z_OK;
    }

    StreamResult InflateStream(const uint8_t* in, size_t inLength, size_t limit, const Sink& sink) override
    {
        return InflateWithLinkedZlib(in, inLength, limit, sink);
    }
};

} // namespace imaging
