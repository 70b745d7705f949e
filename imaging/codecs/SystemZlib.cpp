/*
 * Forwards the codecs' zlib calls to the run-time library, converting lengths and turning status 0
 * into true, while piecewise inflating goes to the linked zlib.
 */
#include "imaging/codecs/SystemZlib.h"

#include "imaging/codecs/ZlibInflateStream.h"

#include <algorithm>

#include <zlib.h>

namespace imaging {

uint32_t SystemZlib::Crc32(const uint8_t* data, size_t length)
{
    // crc32 takes 32-bit lengths; longer data is fed in pieces.
    uint32_t crc = 0;
    // Each call continues from the crc of the piece before, so the result equals one pass over all
    // the data; empty data gives 0.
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
    // Written back on failure too, so the caller's room value is gone after either outcome.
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
    return InflateWithLinkedZlib(in, inLength, limit, sink);
}

} // namespace imaging
