#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace imaging {

class c32bppDIB;

// Reads PNG data into a c32bppDIB: first through the "GDI+" layer (cGDIPlus), and when that
// is absent or refuses, with the own decoder (PngDecoder) using zlib when it is found and the
// own inflate otherwise. The result says "this is PNG data" (or "GDI+ loaded it"), not that a
// picture came out: that shows on the host (handle() != 0, ImageType 10).
class cPNGparser
{
public:
    // Reads Stream[streamOffset, streamOffset + streamLength) in place.
    bool LoadStream(const QByteArray& Stream, c32bppDIB& dibClass, qint32 streamOffset,
                    qint32 streamLength, qint32 GlobalToken);
    // Reads the open file `FileHandle` (whose path is FileName, given to the "GDI+" layer).
    // A file of 56 bytes or less is not taken as PNG by the own decoder.
    bool LoadFile(QIODevice& FileHandle, const QString& FileName, c32bppDIB& dibClass,
                  qint32 GlobalToken);

private:
    void DecodeOwn(const uchar* data, qint64 size, c32bppDIB& host);
};

} // namespace imaging
