/*
 * Decodes PNG data with cGDIPlus first and the own decoder second. LoadStream tests the signature
 * before either is tried, while LoadFile still offers a file too short for that test to cGDIPlus.
 * DecodeOwn reports nothing back, so both methods can return true with no picture in the host.
 */
#include "imaging/codecs/cPNGparser.h"

#include "imaging/codecs/DibPixelTarget.h"
#include "imaging/codecs/PngDecoder.h"
#include "imaging/codecs/SystemZlib.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"

#include <QIODevice>

namespace imaging {

void cPNGparser::DecodeOwn(const uchar* data, qint64 size, c32bppDIB& host)
{
    // The zlib probe fixes the mode for the rest of the call: with a library chunk CRCs are
    // tested and zlib unpacks; without one the own inflate does.
    SystemZlib zlib;
    // The decoder's result is dropped here; success shows on the host.
    DibPixelTarget target(host);
    PngDecoder::Decode(data, size_t(size), target, zlib.IsLoaded() ? &zlib : nullptr);
}

bool cPNGparser::LoadStream(const QByteArray& Stream, c32bppDIB& dibClass, qint32 streamOffset,
                            qint32 streamLength, qint32 GlobalToken)
{
    if (streamOffset < 0 || streamLength < 0 || qint64(streamOffset) + streamLength > Stream.size())
        return false;
    const uchar* data = reinterpret_cast<const uchar*>(Stream.constData()) + streamOffset;
    if (!PngDecoder::HasSignature(data, size_t(streamLength)))
        return false;
    // A view of the caller's bytes, not a copy.
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(data), streamLength);
    if (cGDIPlus::LoadGdiplusImage(QString(), view, dibClass, GlobalToken))
        return true;
    DecodeOwn(data, streamLength, dibClass);
    return true;
}

bool cPNGparser::LoadFile(QIODevice& FileHandle, const QString& FileName, c32bppDIB& dibClass,
                          qint32 GlobalToken)
{
    if (FileName.isEmpty() || !FileHandle.seek(0))
        return false;
    const qint64 size = FileHandle.size();
    bool result = false;
    if (size > 56) {
        const QByteArray head = FileHandle.read(58);
        // A 57-byte file gives 57 bytes here, not 58, so the length really read is passed on.
        if (!PngDecoder::HasSignature(reinterpret_cast<const uchar*>(head.constData()), size_t(head.size())))
            return false;
        result = true;
    }
    if (cGDIPlus::LoadGdiplusImage(FileName, QByteArray(), dibClass, GlobalToken))
        return true;
    // Reached with false when the file was too short for the signature test and cGDIPlus refused
    // it.
    if (!result)
        return false;
    // The signature was already found, so a failed seek still answers that this is PNG data.
    if (!FileHandle.seek(0))
        return true;
    const QByteArray bytes = FileHandle.read(size);
    DecodeOwn(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), dibClass);
    return true;
}

} // namespace imaging
