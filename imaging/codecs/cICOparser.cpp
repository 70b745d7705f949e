/*
 * Brings icons and cursors into the host, either from file bytes or from a QImage. LoadStream
 * checks the range and leaves the choice of entry to the decoder, which writes bitmap entries
 * through a DibPixelTarget and hands PNG entries to a callback. The decoder is a member, so its
 * entry queries can be asked after a load.
 */
#include "imaging/codecs/cICOparser.h"

#include "imaging/codecs/DibPixelTarget.h"
#include "imaging/codecs/cPNGparser.h"
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/c32bppDIB.h"

#include <cstring>

namespace imaging {

bool cICOparser::LoadStream(const QByteArray& source, qint32 desiredWidth, qint32 desiredHeight,
                            c32bppDIB* cHost, qint32 streamOffset, qint32& byteCount,
                            qint32& icoBitDepth, qint32& GlobalToken)
{
    if (streamOffset < 0 || streamOffset > source.size() || byteCount < 0)
        return false;
    if (byteCount == 0)
        byteCount = qint32(source.size() - streamOffset);
    if (qint64(streamOffset) + byteCount > source.size())
        return false;
    const auto* data = reinterpret_cast<const uint8_t*>(source.constData()) + streamOffset;

    // Without a host the file is parsed for its entries alone. The depth goes in as a local copy,
    // so the caller's icoBitDepth keeps its value.
    if (!cHost) {
        qint32 depth = icoBitDepth;
        return m_decoder.Load(data, size_t(byteCount), desiredWidth, desiredHeight, depth, nullptr, nullptr);
    }
    DibPixelTarget target(*cHost);
    // A PNG entry goes to the PNG reader: "GDI+" first, then the own decoder.
    const IcoDecoder::PngEntryReader pngReader = [&](const uint8_t* png, size_t size) {
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(png), int(size));
        cPNGparser reader;
        // The PNG reader fills the host directly, not through the target, and its result goes back
        // to the decoder.
        return reader.LoadStream(view, *cHost, 0, int(size), GlobalToken);
    };
    return m_decoder.Load(data, size_t(byteCount), desiredWidth, desiredHeight, icoBitDepth, &target,
                          nullptr, pngReader);
}

bool cICOparser::ConvertstdPicTo32bpp(const QImage& icon, c32bppDIB& cHost, bool cursor)
{
    if (icon.isNull())
        return false;
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    if (!cHost.InitializeDIB(argb.width(), argb.height()))
        return false;
    bool anyAlpha = false;
    for (int y = 0; y < argb.height(); ++y) {
        const uchar* src = argb.constScanLine(y);
        std::memcpy(cHost.ScanLine(y), src, size_t(argb.width()) * 4);
        // The search stops at the first non-zero alpha byte, while the rows go on being copied.
        for (int x = 0; x < argb.width() && !anyAlpha; ++x)
            anyAlpha = src[x * 4 + 3] != 0;
    }
    if (anyAlpha) {
        qint32 type = 0;
        // Called for what it does to the pixels, such as premultiplying them; the type it reports
        // is dropped for the icon or cursor type.
        ClassifyAlphaChannel(cHost.BitsPointer(), cHost.Width(), cHost.Height(), cHost.scanWidth(), true, type);
        cHost.SetImageType(cursor ? ImageTypeAlphaCursor : ImageTypeAlphaIcon);
        cHost.SetAlpha(true);
    } else {
        for (qint64 i = 0; i < cHost.byteCount(); i += 4)
            cHost.BitsPointer()[i + 3] = 255;
        cHost.SetImageType(cursor ? ImageTypeCursor : ImageTypeIcon);
        cHost.SetAlpha(false);
    }
    return true;
}

} // namespace imaging
