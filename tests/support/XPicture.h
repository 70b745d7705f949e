#pragma once

// An X server's image as a QImage. The tests read window and screen pictures many times a second
// while they wait for a change, so the usual 24-bit true-colour layout is copied row by row; other
// layouts are read pixel by pixel through their channel masks.
// Include it after the Qt headers: Xlib's macros clash with Qt's names.

#include <QImage>
#include <QtEndian>

#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

// The 8-bit value of the channel that `mask` selects in `pixel`.
inline int XChannel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long max = mask >> shift;
    return int(value * 255 / max);
}

inline QImage ToQImage(XImage* image)
{
    if (!image || image->width <= 0 || image->height <= 0)
        return {};
    QImage result(image->width, image->height, QImage::Format_RGB32);
    if (result.isNull())
        return {};
    const bool hostLsb = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool direct = image->format == ZPixmap && image->bits_per_pixel == 32 && image->red_mask == 0xff0000
        && image->green_mask == 0xff00 && image->blue_mask == 0xff
        && image->byte_order == (hostLsb ? LSBFirst : MSBFirst);
    for (int y = 0; y < image->height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        if (direct) {
            const char* from = image->data + qsizetype(y) * image->bytes_per_line;
            std::memcpy(row, from, size_t(image->width) * 4);
            for (int x = 0; x < image->width; ++x)
                row[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = qRgb(XChannel(pixel, image->red_mask), XChannel(pixel, image->green_mask),
                          XChannel(pixel, image->blue_mask));
        }
    }
    return result;
}

} // namespace testsupport
