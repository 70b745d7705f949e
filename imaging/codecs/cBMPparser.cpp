/*
 * Loads a bitmap from a range of a byte array into the host by one of two paths. LoadStream parses
 * the header itself and copies uncompressed 32-bit pixels straight across, after which
 * ClassifyAlphaChannel settles their alpha and the image type. Other input, unless its header
 * gives an empty size, goes to BytesToStdPicture, and ConvertstdPicTo32bpp draws the resulting
 * QImage into the host as opaque. The host stores its rows bottom-up, so the direct copy depends
 * on the sign of the height.
 */
#include "imaging/codecs/cBMPparser.h"

#include "imaging/core/ImageRoutines.h"
#include "imaging/core/c32bppDIB.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace imaging {

bool cBMPparser::LoadStream(const QByteArray& source, c32bppDIB& cHost, qint32 streamOffset,
                            qint32 byteCount)
{
    // The sum is taken in 64 bits: offset 10 with count 2147483647 would overflow a qint32 and
    // could slip past the test.
    if (streamOffset < 0 || byteCount < 0 || qint64(streamOffset) + byteCount > source.size())
        return false;
    const uchar* file = reinterpret_cast<const uchar*>(source.constData()) + streamOffset;
    qint32 bitCount = 0;
    if (byteCount >= 2 && file[0] == 'B' && file[1] == 'M') {
        // The header must be there to be read; a cut-short one goes to the system loader.
        if (byteCount >= 34) {
            bitCount = qFromLittleEndian<quint16>(file + 28);
            const qint32 width = qFromLittleEndian<qint32>(file + 18);
            const qint32 height = qFromLittleEndian<qint32>(file + 22);
            if (width < 1 || height == 0)
                return false;
            const quint32 pixelOffset = qFromLittleEndian<quint32>(file + 10);
            const quint32 compression = qFromLittleEndian<quint32>(file + 30);
            // 64-bit: a height of -2^31 has no 32-bit magnitude.
            const qint64 rows = std::llabs(qint64(height));
            const qint64 rowBytes = DibRowBytes(32, width);
            // A 2 x 2 picture with its pixels at offset 54 needs 54 + 8 * 2 = 70 bytes; with
            // fewer, the file falls through to the system loader.
            if (bitCount == 32 && compression == 0 && qint64(pixelOffset) + rowBytes * rows <= byteCount) {
                if (!cHost.InitializeDIB(width, qint32(rows)))
                    return false;
                const uchar* pixels = file + pixelOffset;
                uchar* bits = cHost.BitsPointer();
                if (height > 0) {
                    std::memcpy(bits, pixels, size_t(rowBytes * rows));
                } else {
                    // A negative height means the top row is stored first, so row 0 of the host
                    // takes the file's last row.
                    for (qint64 r = 0; r < rows; ++r)
                        std::memcpy(bits + r * rowBytes, pixels + (rows - 1 - r) * rowBytes, size_t(rowBytes));
                }
                qint32 type = 0;
                const bool alpha = ClassifyAlphaChannel(bits, width, qint32(rows), cHost.scanWidth(), true, type);
                cHost.SetAlpha(alpha);
                cHost.SetImageType(type);
                return true;
            }
        }
    }
    if (cHost.handle())
        return false;
    const QImage picture = BytesToStdPicture(source, streamOffset, byteCount);
    if (picture.isNull())
        return false;
    return ConvertstdPicTo32bpp(picture, cHost, bitCount);
}

bool cBMPparser::ConvertstdPicTo32bpp(const QImage& stdPic, c32bppDIB& cHost, qint32 bitCount)
{
    Q_UNUSED(bitCount);
    if (stdPic.isNull())
        return false;
    // Tested before the conversion, which would itself need a picture of this size.
    if (qint64(stdPic.width()) * stdPic.height() * 4 > c32bppDIB::MaxPixelBytes)
        return false;
    // Drawn onto cleared pixels and then made opaque, as a bitmap picture renders.
    const QImage premultiplied = stdPic.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!cHost.InitializeDIB(premultiplied.width(), premultiplied.height()))
        return false;
    for (int y = 0; y < premultiplied.height(); ++y) {
        uchar* row = cHost.ScanLine(y);
        std::memcpy(row, premultiplied.constScanLine(y), size_t(premultiplied.width()) * 4);
        // The colours stay premultiplied: half-transparent red 0x80800000 becomes 0xff800000,
        // which is red over black.
        for (int x = 0; x < premultiplied.width(); ++x)
            row[x * 4 + 3] = 255;
    }
    cHost.SetAlpha(false);
    cHost.SetImageType(ImageTypeBitmap);
    return true;
}

} // namespace imaging
