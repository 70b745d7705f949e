/*
 * Converts and examines pictures held as four-byte pixels in blue, green, red, alpha order.
 * ClassifyAlphaChannel judges raw rows by their values, whereas ImageToDIB goes by the format a
 * QImage declares; both bring straight colours into premultiplied form through Premultiply.
 * RegionFromAlpha then needs only the alpha byte of a finished picture. The other functions do not
 * depend on one another.
 */
#include "imaging/core/ImageRoutines.h"

#include "imaging/core/c32bppDIB.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QRect>
#include <QVector>
#include <cstring>
#include <dlfcn.h>

namespace imaging {

// Scans the pixels for a verdict, then rewrites them in a second pass if asked. Blue 200 with
// alpha 100 cannot be premultiplied, so one such pixel settles on straight alpha and ends the
// scan.
bool ClassifyAlphaChannel(
    uchar* bits, qint32 width, qint32 rows, qint32 rowBytes, bool fix, qint32& imageType)
{
    // The row length is compared in 64 bits so that a huge width cannot wrap. A negative row
    // length is refused too, and no pixel is touched.
    if (!bits || width <= 0 || rows <= 0 || qint64(rowBytes) < qint64(width) * 4) {
        imageType = ImageTypeBitmap;
        return false;
    }
    qint32 verdict = ImageTypeBitmap;
    // With -1 the scan is skipped and the verdict stays at no alpha, so fix then makes every pixel
    // opaque.
    if (imageType != -1) {
        bool anyZero = false;
        bool anyFull = false;
        bool anyPartial = false;
        bool zeroWithColour = false; // proves straight alpha unless every alpha is 0
        bool straight = false; // a partial pixel with a colour above its alpha
        for (qint32 r = 0; r < rows && !straight; ++r) {
            const uchar* p = bits + qint64(r) * rowBytes;
            for (qint32 x = 0; x < width; ++x, p += 4) {
                const uchar a = p[3];
                if (a == 0) {
                    anyZero = true;
                    if (p[0] | p[1] | p[2])
                        zeroWithColour = true;
                } else if (a == 255) {
                    anyFull = true;
                } else {
                    anyPartial = true;
                    if (p[0] > a || p[1] > a || p[2] > a) {
                        straight = true;
                        break;
                    }
                }
            }
        }
        // This must be tested first: the scan stopped early, so the other flags may be incomplete.
        // Alpha 0 throughout counts as no alpha even when colours are present, which is why that
        // case comes before zeroWithColour.
        if (straight)
            verdict = ImageTypeStraightAlpha;
        else if (!anyPartial && !(anyZero && anyFull))
            verdict = ImageTypeBitmap; // every alpha 0 or every alpha 255
        else if (zeroWithColour)
            verdict = ImageTypeStraightAlpha;
        else
            verdict = ImageTypePremultiplied;
    }
    if (fix) {
        for (qint32 r = 0; r < rows; ++r) {
            uchar* p = bits + qint64(r) * rowBytes;
            for (qint32 x = 0; x < width; ++x, p += 4) {
                if (verdict == ImageTypeBitmap) {
                    // A picture whose alpha bytes are all 0 would otherwise be drawn as invisible.
                    p[3] = 255;
                } else if (verdict == ImageTypeStraightAlpha) {
                    const quint32 a = p[3];
                    if (a == 0) {
                        // Premultiplied colour may not exceed its alpha, so an invisible pixel
                        // must be black.
                        p[0] = p[1] = p[2] = 0;
                    } else if (a != 255) {
                        // For example, colour 200 with alpha 100 becomes 20000 / 255, truncated to
                        // 78.
                        p[0] = Premultiply(p[0], a);
                        p[1] = Premultiply(p[1], a);
                        p[2] = Premultiply(p[2], a);
                    }
                }
            }
        }
    }
    imageType = verdict;
    return verdict != ImageTypeBitmap;
}

// Every set except the one for -1 adds up to about 1, which keeps the gray value in byte range.
// BlendOntoTarget takes -1 as no grayscale and leaves those weights unused. Unlisted numbers, 0
// included, get the default set.
GrayWeights GrayWeightsForMethod(qint32 method)
{
    switch (method) {
    case -1:
        return { 1.0f, 1.0f, 1.0f };
    case 1:
        return { 0.213f, 0.715f, 0.072f };
    case 2:
        return { 0.333f, 0.334f, 0.333f };
    case 3:
        return { 0.8f, 0.1f, 0.1f };
    case 4:
        return { 0.1f, 0.8f, 0.1f };
    case 5:
        return { 0.1f, 0.1f, 0.8f };
    case 6:
        return { 0.45f, 0.45f, 0.1f };
    case 7:
        return { 0.1f, 0.45f, 0.45f };
    default:
        return { 0.299f, 0.587f, 0.114f };
    }
}

QRegion RegionFromAlpha(const c32bppDIB& picture, qint32 style)
{
    const qint32 w = picture.Width();
    const qint32 h = picture.Height();
    if (!picture.handle())
        return {};
    // Comes before the style check, so a picture without alpha gives its full rectangle even for
    // an unknown style.
    if (!picture.Alpha())
        return QRegion(0, 0, w, h);
    if (w <= 0 || h <= 0 || style < 0 || style > 2)
        return {};

    if (style == 0) {
        // Starting values no pixel can produce: right stays -1 when nothing is visible, and top is
        // set once, by the first visible row.
        qint32 left = w, right = -1, top = -1, bottom = -1;
        for (qint32 y = 0; y < h; ++y) {
            const uchar* row = picture.ScanLine(y);
            for (qint32 x = 0; x < w; ++x) {
                if (row[4 * x + 3]) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
        }
        if (right < 0)
            return {};
        // Both edges are inclusive, hence the + 1: columns 2 to 5 make a width of 4.
        return QRegion(left, top, right - left + 1, bottom - top + 1);
    }

    // Rectangles of one row never overlap and rows are added top to bottom, which QRegion
    // stores without re-sorting work; setRects builds the whole region in one go.
    QVector<QRect> rects;
    rects.reserve(3 * w);
    for (qint32 y = 0; y < h; ++y) {
        const uchar* row = picture.ScanLine(y);
        if (style == 1) {
            qint32 first = -1;
            for (qint32 x = 0; x < w; ++x) {
                if (row[4 * x + 3]) {
                    first = x;
                    break;
                }
            }
            if (first < 0)
                continue;
            qint32 last = w - 1;
            // Needs no bounds test, because the visible pixel at first stops it at the latest.
            while (!row[4 * last + 3])
                --last;
            rects.append(QRect(first, y, last - first + 1, 1));
        } else {
            // Alpha values 0, 9, 9, 0, 5 give two runs: x 1 with width 2, and x 4 with width 1.
            qint32 x = 0;
            while (x < w) {
                while (x < w && !row[4 * x + 3])
                    ++x;
                if (x >= w)
                    break;
                const qint32 start = x;
                while (x < w && row[4 * x + 3])
                    ++x;
                rects.append(QRect(start, y, x - start, 1));
            }
        }
    }
    if (rects.isEmpty())
        return {};
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

qint64 DibRowBytes(qint32 bitsPerPixel, qint32 width)
{
    if (width <= 0)
        return 0;
    const qint64 bits = qint64(bitsPerPixel & 0xFF) * width;
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, rounded to 128, so 16
    // bytes.
    return ((bits + 31) & ~qint64(31)) / 8;
}

quint32 SwapLongBytes(quint32 value)
{
    // Reverses the byte order, so 0x11223344 becomes 0x44332211.
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

quint32 OffsetPointerSafe(quint32 address, qint32 offset)
{
    if (offset == 0)
        return address;
    // Summed in 64 bits so that leaving the range shows instead of wrapping: 0xFFFFFFF0 + 0x20
    // gives 0x100000010 and returns 0.
    const qint64 sum = qint64(address) + offset;
    if (sum < 1 || sum > qint64(0xFFFFFFFFu))
        return 0;
    return quint32(sum);
}

bool OpenFileForImage(QFile& file, const QString& fileName)
{
    // Only a regular file: a pipe in a picture's place would keep the reader waiting for good.
    return platform::OpenRegularFile(file, fileName);
}

bool ProbeDllExport(const QString& libraryName, const char* exportName)
{
    // RTLD_NOW resolves the library's symbols while loading, so one with unresolved references
    // counts as not loadable. Loading also runs the library's initialisers.
    void* library = dlopen(QFile::encodeName(libraryName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    const bool found = dlsym(library, exportName) != nullptr;
    dlclose(library);
    return found;
}

QImage BytesToStdPicture(const QByteArray& bytes, qint32 start, qint32 count)
{
    // The 64-bit sum keeps a large start plus count from wrapping past the size test.
    if (start < 0 || count <= 0 || qint64(start) + count > bytes.size())
        return {};
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.constData()) + start, count);
}

bool ImageToDIB(const QImage& image, c32bppDIB& target)
{
    if (image.isNull())
        return false;
    const bool premultipliedSource = image.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
    const bool hasAlpha = image.hasAlphaChannel();
    // Straight sources stay straight here so that Premultiply does the truncating division itself;
    // Qt's own conversion rounds differently.
    const QImage source = image.convertToFormat(
        premultipliedSource ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (source.isNull() || !target.InitializeDIB(source.width(), source.height()))
        return false;
    const qint32 w = target.Width();
    bool allOpaque = true;
    for (qint32 y = 0; y < target.Height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = target.ScanLine(y);
        for (qint32 x = 0; x < w; ++x, out += 4) {
            const QRgb px = in[x];
            const quint32 a = hasAlpha ? quint32(qAlpha(px)) : 255u;
            quint32 r = quint32(qRed(px)), g = quint32(qGreen(px)), b = quint32(qBlue(px));
            if (a != 255) {
                allOpaque = false;
                if (a == 0) {
                    r = g = b = 0;
                } else if (!premultipliedSource) {
                    r = Premultiply(r, a);
                    g = Premultiply(g, a);
                    b = Premultiply(b, a);
                } else {
                    // Holds each colour to its alpha, the limit for premultiplied pixels: 200 with
                    // alpha 100 becomes 100.
                    r = qMin(r, a);
                    g = qMin(g, a);
                    b = qMin(b, a);
                }
            }
            out[0] = uchar(b);
            out[1] = uchar(g);
            out[2] = uchar(r);
            out[3] = uchar(a);
        }
    }
    // A format with an alpha channel still ends up as a plain bitmap when every pixel is opaque.
    if (allOpaque) {
        target.SetAlpha(false);
        target.SetImageType(ImageTypeBitmap);
    } else {
        target.SetAlpha(true);
        // The type records the form of the source; the stored pixels are premultiplied in both
        // cases.
        target.SetImageType(premultipliedSource ? ImageTypePremultiplied : ImageTypeStraightAlpha);
    }
    return true;
}

} // namespace imaging
