/*
 * Assembles an icon file in memory: a header, a directory with one record per image, then the
 * bitmaps in the same order. Every bitmap is encoded first, because the directory must state sizes
 * and offsets before the data appears. Numbers are written byte by byte in little-endian order,
 * whatever the host uses.
 */
#include "resources/painter/IconFile.h"

#include <QtEndian>

namespace {

void PutU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void PutU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// BITMAPINFOHEADER, bottom-up BGRA rows, then the 1-bit AND mask (rows padded to 4 bytes).
QByteArray BitmapEntry(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    QByteArray out;
    PutU32(out, 40);
    PutU32(out, quint32(size));
    PutU32(out, quint32(size * 2)); // colour rows plus mask rows
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0); // BI_RGB
    // Counts the colour bytes alone, without the mask.
    PutU32(out, quint32(size * size * 4));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            const QRgb c = line[x];
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(qAlpha(c)));
        }
    }
    // Rounds the row up to whole 32-bit words: 16 pixels need 4 bytes, 48 need 8.
    const int maskStride = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < size; ++x) {
            // A set bit marks a fully transparent pixel, the leftmost in the highest bit: x = 10
            // sets 0x20 in byte 1.
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

} // namespace

QByteArray BuildIconFile(const QList<QImage>& images)
{
    QList<QByteArray> entries;
    for (const QImage& image : images) {
        // One unsuitable image rejects the whole set, which also keeps entries and images matched
        // by index below.
        if (image.isNull() || image.width() != image.height() || image.width() > 256)
            return {};
        entries.append(BitmapEntry(image));
    }
    QByteArray out;
    PutU16(out, 0);
    PutU16(out, 1); // icon
    PutU16(out, quint16(entries.size()));
    // Data starts after the 6-byte header and 16 bytes per record, so at 38 for two images. A
    // first image of 16 pixels takes 40 + 1024 + 64 = 1128 bytes and puts the second at 1166.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const int size = images[i].width();
        // The size field is one byte, in which 0 stands for 256.
        out.append(char(size == 256 ? 0 : size));
        out.append(char(size == 256 ? 0 : size));
        out.append(char(0)); // no palette
        out.append(char(0));
        PutU16(out, 1);
        PutU16(out, 32);
        PutU32(out, quint32(entries[i].size()));
        PutU32(out, offset);
        offset += quint32(entries[i].size());
    }
    for (const QByteArray& entry : entries)
        out.append(entry);
    return out;
}
