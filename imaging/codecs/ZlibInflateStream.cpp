/*
 * Runs zlib's inflate over the input with a 32 KiB stack buffer and passes each filled piece to
 * the sink. Pieces go out before the stream's checksum is tested, so what the sink received counts
 * only once the result is Ok.
 */
#include "imaging/codecs/ZlibInflateStream.h"

#include <zlib.h>

#include <algorithm>

namespace imaging {

PngZlib::StreamResult InflateWithLinkedZlib(const uint8_t* in, size_t inLength, size_t limit,
                                            const PngZlib::Sink& sink)
{
    using StreamResult = PngZlib::StreamResult;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return StreamResult::Failed;
    uint8_t piece[32768];
    size_t total = 0;
    StreamResult result = StreamResult::Failed;
    zs.next_in = const_cast<Bytef*>(in);
    size_t left = inLength;
    for (;;) {
        // avail_in is 32 bits wide, hence portions of at most 1 GiB; next_in moves on by itself.
        if (zs.avail_in == 0 && left) {
            const uInt take = uInt(std::min<size_t>(left, 1u << 30));
            zs.avail_in = take;
            left -= take;
        }
        zs.next_out = piece;
        zs.avail_out = sizeof piece;
        const int status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = sizeof piece - zs.avail_out;
        // total never exceeds limit, so the subtraction cannot wrap.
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
