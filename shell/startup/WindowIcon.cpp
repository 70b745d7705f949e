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

// The browser's mark: a blue disc with a white star above a light wave.
QImage DrawMark(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(0x4f, 0xa3, 0xf7));
    fill.setColorAt(1, QColor(0x1c, 0x5f, 0xc9));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));

    QPainterPath star;
    const QPointF centre(s * 0.5, s * 0.44);
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? s * 0.30 : s * 0.12;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(star);

    if (size >= 24) {
        QPainterPath wave;
        wave.moveTo(s * 0.2, s * 0.78);
        wave.cubicTo(s * 0.38, s * 0.68, s * 0.62, s * 0.88, s * 0.8, s * 0.76);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 200), qMax(1.0, s / 16), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wave);
    }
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
    quint32 offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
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
        if (!bytes.isEmpty())
            return bytes;
    }
    return DrawnIconFile();
}

QIcon SetMainWindowIcon(QWidget* frame)
{
    const QString file = platform::AppPath() + QStringLiteral("VeltranaIcon.ico");
    platform::WriteFileAtomic(file, IconResourceBytes());
    QIcon icon(file);
    if (icon.availableSizes().isEmpty())
        return {};
    if (frame)
        frame->setWindowIcon(icon);
    return icon;
}

} // namespace shell
