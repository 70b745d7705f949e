#pragma once

#include "imaging/codecs/PngZlib.h"

#include <zlib.h>

#include <algorithm>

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
        uLongf len = uLongf(outLength);
        const int status = uncompress(out, &len, in, uLong(inLength));
        outLength = size_t(len);
        return status == Z_OK;
    }
    bool CompressBest(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength) override
    {
        uLongf len = uLongf(outLength);
        const int status = compress2(out, &len, in, uLong(inLength), 9);
        outLength = size_t(len);
        return status == Z_OK;
    }

    StreamResult InflateStream(const uint8_t* in, size_t inLength, size_t limit, const Sink& sink) override
    {
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            return StreamResult::Failed;
        uint8_t piece[32768];
        size_t total = 0;
        StreamResult result = StreamResult::Failed;
        zs.next_in = const_cast<Bytef*>(in);
        size_t left = inLength;
        for (;;) {
            if (zs.avail_in == 0 && left) {
                const uInt take = uInt(std::min<size_t>(left, 1u << 30));
                zs.avail_in = take;
                left -= take;
            }
            zs.next_out = piece;
            zs.avail_out = sizeof piece;
            const int status = inflate(&zs, Z_NO_FLUSH);
            const size_t produced = sizeof piece - zs.avail_out;
            if (produced > limit - total)
                break; // more than the picture can hold: uncompress would fail too
            total += produced;
            if (produced && !sink(piece, produced)) {
                result = StreamResult::Stopped;
                break;
            }
            if (status == Z_STREAM_END) {
                result = StreamResult::Ok;
                break;
            }
            if (status != Z_OK && !(status == Z_BUF_ERROR && produced))
                break; // damaged, or the data ended before the stream did
        }
        inflateEnd(&zs);
        return result;
    }
};

} // namespace imaging
