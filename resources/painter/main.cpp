// Skin painter: renders every picture of ResourceList.txt (SVG sources and painted pictures),
// the program icon file and the default theme's wallpapers. Run by the build.
//
//   veltrana_skin_painter --list ResourceList.txt --svg <svg dir> --out <dir>
//                         [--theme <Theme/default dir>] [--sheet <contact sheet.png>]

#include "resources/ResourceList.h"
#include "resources/painter/IconFile.h"
#include "resources/painter/SkinPainter.h"
#include "resources/painter/Wallpapers.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& Err()
{
    static QTextStream stream(stderr);
    return stream;
}

QImage RenderSvg(const QString& path, int width, int height, qreal scale)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, image.width(), image.height()));
    return image;
}

bool SavePng(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    plain.setDevicePixelRatio(1.0);
    return plain.save(path, "PNG");
}

bool SaveBytes(const QByteArray& bytes, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// One picture at `scale`, drawn from its SVG or by the painter.
QImage MakePicture(const resources::ResourceEntry& entry, const QString& svgDir, qreal scale)
{
    // The setup's emblem is the program's logo, drawn from the icon's own source.
    if (entry.type == QLatin1String("SETUP") && entry.name == QLatin1String("WELBJ2"))
        return RenderSvg(svgDir + QStringLiteral("/ICO/ICO.svg"), entry.width, entry.height, scale);
    if (entry.source == QLatin1String("svg"))
        return RenderSvg(svgDir + QLatin1Char('/') + entry.type + QLatin1Char('/') + entry.name + ".svg", entry.width,
            entry.height, scale);
    return SkinPainter().Paint(entry, scale);
}

QImage ContactSheet(const QVector<resources::ResourceEntry>& entries, const QString& outDir)
{
    const int sheetWidth = 1400;
    const int gap = 10;
    const int labelHeight = 14;
    QVector<QPair<QString, QImage>> tiles;
    for (const auto& entry : entries) {
        if (entry.type == QLatin1String("DATE") && entry.name.size() == 4 && entry.name != QLatin1String("2026")
            && entry.name != QLatin1String("2012"))
            continue; // two years stand for the series
        QImage image(outDir + QLatin1Char('/') + entry.type + QLatin1Char('/') + entry.name + ".png");
        tiles.append({entry.type + QLatin1Char('/') + entry.name, image});
    }
    // Small pictures are shown twice, on the light page colour and on the welcome page's navy,
    // so that white and dark glyphs both show; large ones get one cell split in two.
    auto cellWidth = [](const QImage& image) {
        return image.width() <= 120 ? 2 * image.width() + 2 : image.width();
    };
    QVector<QPoint> places;
    int x = gap;
    int y = gap;
    int rowHeight = 0;
    for (const auto& tile : tiles) {
        const int w = qMax(cellWidth(tile.second), 60);
        const int h = tile.second.height() + labelHeight;
        if (x + w + gap > sheetWidth) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places.append(QPoint(x, y));
        x += w + gap;
        rowHeight = qMax(rowHeight, h);
    }
    const QColor light(0xF8, 0xFA, 0xFC);
    const QColor dark(0x29, 0x3C, 0x4B);
    QImage sheet(sheetWidth, y + rowHeight + gap, QImage::Format_RGB32);
    sheet.fill(QColor(0x9A, 0xA8, 0xB8));
    QPainter p(&sheet);
    QFont font;
    font.setPixelSize(9);
    p.setFont(font);
    for (int i = 0; i < tiles.size(); ++i) {
        const QImage& image = tiles[i].second;
        const QRect area(places[i], image.size());
        if (image.width() <= 120) {
            const QRect second = area.translated(image.width() + 2, 0);
            p.fillRect(area, light);
            p.fillRect(second, dark);
            p.drawImage(area.topLeft(), image);
            p.drawImage(second.topLeft(), image);
        } else {
            p.fillRect(area, light);
            p.fillRect(QRect(area.x() + area.width() / 2, area.y(), area.width() - area.width() / 2, area.height()),
                dark);
            p.drawImage(area.topLeft(), image);
        }
        p.setPen(Qt::black);
        p.drawText(QPoint(area.x(), area.bottom() + labelHeight - 2), tiles[i].first);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // Text in the pictures needs the font database, which needs a GUI application; the build
    // machine has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"list", "ResourceList.txt", "file"});
    parser.addOption({"svg", "folder of the SVG sources", "dir"});
    parser.addOption({"out", "output folder", "dir"});
    parser.addOption({"theme", "Theme/default folder to write wallpapers into", "dir"});
    parser.addOption({"sheet", "write a contact sheet of all pictures", "png"});
    parser.process(app);
    const QString svgDir = parser.value("svg");
    const QString outDir = parser.value("out");
    QString error;
    const auto entries = resources::ReadResourceList(parser.value("list"), &error);
    if (entries.isEmpty()) {
        Err() << "skin painter: " << error << Qt::endl;
        return 1;
    }
    int failures = 0;
    for (const auto& entry : entries) {
        const QString base = outDir + QLatin1Char('/') + entry.type + QLatin1Char('/') + entry.name;
        const QImage picture = MakePicture(entry, svgDir, 1.0);
        if (picture.isNull() || picture.width() != entry.width || picture.height() != entry.height) {
            Err() << "skin painter: cannot make " << entry.type << '/' << entry.name << Qt::endl;
            ++failures;
            continue;
        }
        if (!SavePng(picture, base + ".png"))
            ++failures;
        // Exact pictures are read pixel by pixel at their own size; the others get a sharp
        // double-density copy for scaled screens.
        if (entry.source != QLatin1String("exact") && !SavePng(MakePicture(entry, svgDir, 2.0), base + "@2x.png"))
            ++failures;
    }
    // The program icon: eight sizes from the large and the small drawing.
    QList<QImage> icons;
    for (int size : {16, 24, 32, 48, 64, 96, 128, 256}) {
        const QString source = svgDir + (size <= 24 ? "/ICO/ICO_SMALL.svg" : "/ICO/ICO.svg");
        icons.append(RenderSvg(source, size, size, 1.0));
    }
    const QByteArray iconFile = BuildIconFile(icons);
    if (iconFile.isEmpty() || !SaveBytes(iconFile, outDir + "/ICO/ICO")) {
        Err() << "skin painter: cannot make the icon file" << Qt::endl;
        ++failures;
    }
    if (parser.isSet("theme")) {
        const QString themeDir = parser.value("theme");
        QDir().mkpath(themeDir);
        for (int i = 0; i < kWallpaperCount; ++i) {
            if (!PaintWallpaper(i).save(themeDir + QStringLiteral("/wallpaper%1.jpg").arg(i), "JPG", 90))
                ++failures;
        }
        if (!PaintBackPicture().save(themeDir + "/backpicture.jpg", "JPG", 92))
            ++failures;
    }
    if (parser.isSet("sheet") && !ContactSheet(entries, outDir).save(parser.value("sheet")))
        ++failures;
    if (failures > 0) {
        Err() << "skin painter: " << failures << " failures" << Qt::endl;
        return 1;
    }
    return 0;
}
