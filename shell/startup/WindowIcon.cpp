/*
 * Produces the bytes of the program's icon file, keeps a copy of them in the program folder and
 * loads the window icon from that copy. SetMainWindowIcon gets the bytes from IconResourceBytes,
 * which falls back to DrawnIconFile. That one paints every size with DrawMark, packs each picture
 * with DibEntry and puts the directory that locates them in front.
 */
#include "shell/startup/WindowIcon.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QtEndian>

#include <cmath>

namespace shell {

namespace {

// The browser's mark, for a program that carries no icon file: the drawing of the icon file's
// own source (resources/svg/ICO/ICO.svg) on its 256-unit grid, so that it is the same logo.
QImage DrawMark(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in grid units: at 64 pixels the scale is 0.25, so the 16-unit
    // pen of the upper wave comes out 4 pixels wide.
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient fill(12, 12, 244, 244);
    fill.setColorAt(0, QColor(0x66, 0xB4, 0xF7));
    fill.setColorAt(1, QColor(0x27, 0x63, 0xBC));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(12, 12, 232, 232), 56, 56);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 64), 4));
    p.drawRoundedRect(QRectF(14, 14, 228, 228), 54, 54);

    // Eight points 45 degrees apart, on the outer and inner radius in turn, make a four-pointed
    // star. The first stands straight above the centre because y grows downwards: star(124, 90,
    // 52, 14) starts at (124, 38).
    auto star = [](qreal cx, qreal cy, qreal outer, qreal inner) {
        QPainterPath path;
        for (int i = 0; i < 8; ++i) {
            const qreal radius = i % 2 == 0 ? outer : inner;
            const qreal angle = -M_PI / 2 + i * M_PI / 4;
            const QPointF point(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
            i ? path.lineTo(point) : path.moveTo(point);
        }
        path.closeSubpath();
        return path;
    };
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(star(124, 90, 52, 14));
    p.setBrush(QColor(255, 255, 255, 204));
    p.drawPath(star(184, 62, 17, 5));

    QPainterPath wave;
    wave.moveTo(48, 176);
    wave.cubicTo(80, 150, 108, 150, 128, 166);
    wave.cubicTo(148, 182, 176, 182, 208, 156);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 16, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);
    QPainterPath low;
    low.moveTo(64, 206);
    low.cubicTo(90, 188, 112, 188, 128, 198);
    low.cubicTo(146, 210, 168, 210, 192, 192);
    p.setPen(QPen(QColor(255, 255, 255, 153), 12, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(low);
    return image;
}

void Put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// One icon image: a 32-bit bottom-up DIB (height doubled for the mask) and its AND mask.
QByteArray DibEntry(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    QByteArray out;
    // The 40-byte bitmap header. The six zeros at its end mean no compression and leave the
    // optional fields unset.
    Put32(out, 40);
    Put32(out, quint32(w));
    Put32(out, quint32(h * 2));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // Lowest row first, each pixel as blue, green, red, alpha. Reading a row as QRgb relies on the
    // 32-bit ARGB format that DrawMark chooses.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x];
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(qAlpha(c)));
        }
    }
    // One bit per pixel, each row padded to a multiple of 4 bytes: 16 pixels take 4 bytes, 48 take
    // 8.
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        out += mask;
    }
    return out;
}

} // namespace

QByteArray DrawnIconFile()
{
    const int sizes[] = {16, 24, 32, 48, 64};
    const int count = int(sizeof sizes / sizeof sizes[0]);
    QList<QByteArray> entries;
    for (int size : sizes)
        entries << DibEntry(DrawMark(size));

    QByteArray out;
    Put16(out, 0);
    Put16(out, 1); // icon
    Put16(out, quint16(count));
    // Picture data start after the 6-byte header and 16 bytes per entry, so at 86 for five sizes.
    // The 16-pixel picture takes 40 + 1024 + 64 = 1128 bytes, which puts the next one at 1214.
    quint32 offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        // Width and height have one byte each, so a size above 255 would not fit here as it is.
        out.append(char(sizes[i]));
        out.append(char(sizes[i]));
        out.append('\0'); // no palette
        out.append('\0');
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, quint32(entries[i].size()));
        Put32(out, offset);
        offset += quint32(entries[i].size());
    }
    for (const QByteArray& entry : entries)
        out += entry;
    return out;
}

QByteArray IconResourceBytes()
{
    QFile resource(QStringLiteral(":/res/ICO/ICO"));
    if (resource.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = resource.readAll();
        // An empty resource counts as a missing one.
        if (!bytes.isEmpty())
            return bytes;
    }
    return DrawnIconFile();
}

QIcon SetMainWindowIcon(QWidget* frame)
{
    const QString file = platform::AppPath() + QStringLiteral("VeltranaIcon.ico");
    const QByteArray bytes = IconResourceBytes();
    // Written at every start; a file that already holds these bytes is left as it is, so that
    // the start does not wait for the disk to take the same file again.
    QFile present;
    if (!platform::OpenRegularFile(present, file) || present.size() != bytes.size() || present.readAll() != bytes) {
        // Closed first, so that no handle of ours is open on the file while it is being replaced.
        present.close();
        platform::WriteFileAtomic(file, bytes);
    }
    QIcon icon(file);
    // What could be loaded decides, not whether the write worked.
    if (icon.availableSizes().isEmpty())
        return {};
    if (frame)
        frame->setWindowIcon(icon);
    return icon;
}

} // namespace shell
