#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

namespace imaging {

class c32bppDIB;

// BMP files into a c32bppDIB. Uncompressed 32-bit bitmaps are read here so that their alpha
// survives; every other bitmap (and any other format Qt's readers know) goes through the
// system picture loader (Qt) and loads opaque.
class cBMPparser
{
public:
    // Reads source[streamOffset, streamOffset + byteCount). True when the host holds the picture.
    bool LoadStream(const QByteArray& source, c32bppDIB& cHost, qint32 streamOffset, qint32 byteCount);

    // A picture from the system loader drawn into the host: opaque, image type 1 (bitmap).
    bool ConvertstdPicTo32bpp(const QImage& stdPic, c32bppDIB& cHost, qint32 bitCount);
};

} // namespace imaging
