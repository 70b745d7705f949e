/*
 * Picks the largest picture in an icon file, encodes it as PNG in memory, and only then touches
 * the disk, so a decoding or encoding failure cannot harm an existing file.
 */
#include "installer/DesktopIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace installer {

bool WriteIconPng(const QString& file, const QByteArray& icoBytes)
{
    QBuffer buffer;
    buffer.setData(icoBytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, "ico");
    QImage best;
    // One picture per size; the largest looks best in a menu.
    for (int i = 0, n = qMax(1, reader.imageCount()); i < n; ++i) {
        // A failed jump to picture 0 is tolerated, since the reader may still deliver its first
        // picture.
        if (!reader.jumpToImage(i) && i > 0)
            break;
        const QImage image = reader.read();
        if (!image.isNull() && (best.isNull() || image.width() * image.height() > best.width() * best.height()))
            best = image;
    }
    if (best.isNull())
        return false;
    QByteArray png;
    QBuffer out(&png);
    if (!out.open(QIODevice::WriteOnly) || !best.save(&out, "PNG"))
        return false;
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile saved(file);
    // A short write counts as failure; the target is replaced only by commit.
    if (!saved.open(QIODevice::WriteOnly) || saved.write(png) != png.size()) {
        saved.cancelWriting();
        return false;
    }
    return saved.commit();
}

} // namespace installer
