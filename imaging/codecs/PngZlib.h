#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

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

    // Unpacks a whole zlib stream piece by piece into `sink`, with uncompress's verdict: Ok
    // only when the stream ends (checksum tested) within `limit` bytes. Stopped when the sink
    // said no more. Unsupported when the library offers only the one-call form.
    enum class StreamResult { Unsupported, Ok, Failed, Stopped };
    using Sink = std::function<bool(const uint8_t* data, size_t length)>;
    virtual StreamResult InflateStream(const uint8_t* in, size_t inLength, size_t limit, const Sink& sink)
    {
        (void)in, (void)inLength, (void)limit, (void)sink;
        return StreamResult::Unsupported;
    }
};

} // namespace imaging
