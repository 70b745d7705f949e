#pragma once

// Routines the image toolkit's parts share: premultiplication, the alpha classifier, region
// building from alpha, grayscale weights, DIB row lengths, byte order, library probing and the
// bridges between byte arrays / QImage and the toolkit's pictures. They keep no state.

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QtGlobal>

class QFile;

namespace imaging {

class c32bppDIB;

// (c * a) / 255, truncated: the toolkit's premultiplication of one colour byte.
inline quint8 Premultiply(quint32 c, quint32 a)
{
    return quint8((c * a) / 255u);
}

// Image type codes of the classifier: 1 no alpha, 6 straight alpha, 7 premultiplied alpha.
// `bits` are `rows` rows of `rowBytes` bytes holding `width` BGRA pixels each.
// imageType in: -1 = take the pixels as without alpha, anything else = examine them.
// fix = true puts the pixels into the toolkit's form (opaque / premultiplied).
// Result: true for types 6 and 7.
bool ClassifyAlphaChannel(
    uchar* bits, qint32 width, qint32 rows, qint32 rowBytes, bool fix, qint32& imageType);

struct GrayWeights
{
    float red;
    float green;
    float blue;
};
GrayWeights GrayWeightsForMethod(qint32 method);

// Region of the picture's visible pixels (alpha != 0), top-left origin.
// style 0: bounding box; 1: one span per row; 2: every run of visible pixels.
// A picture with Alpha() false gives its whole rectangle; no visible pixel, no picture or an
// unknown style gives an empty region.
QRegion RegionFromAlpha(const c32bppDIB& picture, qint32 style);

// Row length of a DIB: ((bits * width + 31) & ~31) / 8 (only the low 8 bits of `bits` count).
// Negative widths give 0; the result is 64-bit so that no width overflows it.
qint64 DibRowBytes(qint32 bitsPerPixel, qint32 width);

quint32 SwapLongBytes(quint32 value);

inline bool ArrayHasBounds(const QByteArray& bytes)
{
    return !bytes.isEmpty();
}

// address + offset, or 0 when the sum would leave 1 .. 0xFFFFFFFF.
quint32 OffsetPointerSafe(quint32 address, qint32 offset);

// Opens a regular file for reading; false when it cannot be opened or is no regular file (a pipe,
// a device). Names are UTF-8/Unicode on Linux,
// so the wide/code-page choice of other platforms does not arise.
bool OpenFileForImage(QFile& file, const QString& fileName);

// True when the shared library loads and exports `exportName` (the library is not kept).
bool ProbeDllExport(const QString& libraryName, const char* exportName);

// Picture bytes decoded by Qt's own readers (BMP, JPEG, GIF, ICO ...); null image on failure.
QImage BytesToStdPicture(const QByteArray& bytes, qint32 start, qint32 count);

// Fills `target` from any QImage: premultiplied BGRA, bottom-up; the image type follows the
// alpha classification (1, 6 or 7; formats without alpha give 1). False for a null image or a
// size the bitmap refuses.
bool ImageToDIB(const QImage& image, c32bppDIB& target);

} // namespace imaging
