/*
 * Adapts the picture codecs to the function signatures that the image core's registry takes.
 * RegisterCodecs stores the functions there, and a load or save then reaches a codec through the
 * registered function. The codec objects are locals of these functions, so no parsing state passes
 * from one load to the next. RegisterCodecs has to run before the first load or save that relies
 * on them.
 */
#include "imaging/codecs/CodecRegistration.h"

#include "imaging/codecs/IcoDecoder.h"
#include "imaging/codecs/cBMPparser.h"
#include "imaging/codecs/cGIFparser.h"
#include "imaging/codecs/cICOparser.h"
#include "imaging/codecs/cPNGparser.h"
#include "imaging/codecs/cPNGwriter.h"
#include "imaging/core/ImageReaders.h"
#include "imaging/core/c32bppDIB.h"

namespace imaging {

namespace {

bool ReadPng(c32bppDIB& host, ImageReadRequest& request)
{
    cPNGparser parser; // a fresh parser for every load
    return parser.LoadStream(*request.bytes, host, request.streamStart, request.streamLength,
                             request.gdiToken);
}

bool ReadGif(c32bppDIB& host, ImageReadRequest& request)
{
    cGIFparser parser;
    return parser.LoadStream(*request.bytes, host, request.streamStart, request.streamLength);
}

bool ReadIco(c32bppDIB& host, ImageReadRequest& request)
{
    cICOparser parser;
    // The parser works on local copies of these values, so a failed load leaves the request's
    // length and depth as they were.
    qint32 count = request.streamLength;
    qint32 depth = request.iconBitDepth;
    qint32 token = request.gdiToken;
    const bool result = parser.LoadStream(*request.bytes, request.iconCx, request.iconCy, &host,
                                          request.streamStart, count, depth, token);
    // After success the caller finds the length and colour depth the parser settled on in its own
    // request; the token is not handed back.
    if (result) {
        request.streamLength = count;
        request.iconBitDepth = depth;
    }
    return result;
}

bool ReadBmp(c32bppDIB& host, ImageReadRequest& request)
{
    cBMPparser parser;
    return parser.LoadStream(*request.bytes, host, request.streamStart, request.streamLength);
}

bool WritePng(const c32bppDIB& source, QByteArray& out)
{
    cPNGwriter writer;
    return writer.EncodePNG(source, out);
}

bool ListIcons(const QByteArray& bytes, QVector<IconSizeEntry>& entries)
{
    IcoDecoder decoder;
    qint32 depth = 32;
    // Cleared before decoding, so a failed load leaves an empty list and not the entries of an
    // earlier call.
    entries.clear();
    if (!decoder.Load(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0, 0,
                      depth, nullptr, nullptr))
        return false;
    // The decoder numbers its icons from 1, so the loop includes IconCount itself.
    for (int i = 1; i <= decoder.IconCount(); ++i) {
        IconSizeEntry e;
        e.width = decoder.Width(i);
        e.height = decoder.Height(i);
        e.bitDepth = decoder.bitDepth(i);
        entries.append(e);
    }
    return true;
}

} // namespace

// Registers plain functions, which hold no state and need no clean-up.
void RegisterCodecs()
{
    RegisterImageReader(ImageReaderKind::Png, ReadPng);
    RegisterImageReader(ImageReaderKind::Gif, ReadGif);
    RegisterImageReader(ImageReaderKind::Ico, ReadIco);
    RegisterImageReader(ImageReaderKind::Bmp, ReadBmp);
    RegisterPngEncoder(WritePng);
    RegisterIconDirectoryReader(ListIcons);
}

} // namespace imaging
