#include "imaging/codecs/SystemZlib.h"

#include <algorithm>

#include <zlib.h>

namespace imaging {

uint32_t SystemZlib::Crc32(const uint8_t* data, size_t length)
{
    // crc32 takes 32-bit lengths; longer data is fed in pieces.
    uint32_t crc = 0;
    while (length) {
        const quint32 piece = quint32(std::min<size_t>(length, 0x40000000u));
        crc = m_library.Crc32(crc, data, piece);
        data += piece;
        length -= piece;
    }
    return crc;
}

bool SystemZlib::Uncompress(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength)
{
    quint64 length = outLength;
    const int status = m_library.Uncompress(out, &length, in, inLength);
    outLength = size_t(length);
    return status == 0;
}

bool SystemZlib::CompressBest(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength)
{
    quint64 length = outLength;
    const int status = m_library.CompressBest(out, &length, in, inLength);
    outLength = size_t(length);
    return status == 0;
}

PngZlib::StreamResult SystemZlib::InflateStream(const uint8_t* in, size_t inLength, size_t limit,
                                                const Sink& sink)
{
    if (!m_library.IsLoaded())
        return StreamResult::Unsupported;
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

} // namespace imaging
