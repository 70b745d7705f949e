/*
 * Checks the range, then has GifDecoder write into the host through a DibPixelTarget; any result
 * but NotGif counts as success, so a caller must look at the host to know whether it holds a
 * picture.
 */
#include "imaging/codecs/cGIFparser.h"

#include "imaging/codecs/DibPixelTarget.h"
#include "imaging/codecs/GifDecoder.h"

namespace imaging {

bool cGIFparser::LoadStream(const QByteArray& inStream, c32bppDIB& cHost, qint32 streamOffset,
                            qint32 streamLength)
{
    if (streamOffset < 0 || streamLength < 0 || qint64(streamOffset) + streamLength > inStream.size())
        return false;
    DibPixelTarget target(cHost);
    const auto* data = reinterpret_cast<const uint8_t*>(inStream.constData()) + streamOffset;
    return GifDecoder::Decode(data, size_t(streamLength), target) != GifDecoder::Result::NotGif;
}

} // namespace imaging
