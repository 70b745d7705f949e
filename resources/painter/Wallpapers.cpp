#include "resources/painter/Wallpapers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace {

struct Mood
{
    QColor light; // upper right
    QColor deep;  // lower left, where the date and weather stand in white
};

// Twelve blues of the theme, from morning sky to night, with a few teal and violet turns.
const Mood kMoods[kWallpaperCount] = {
    {QColor(0x6C, 0xB4, 0xF2), QColor(0x1F, 0x4F, 0x8F)},
    {QColor(0x7F, 0xC8, 0xE8), QColor(0x1D, 0x5C, 0x7E)},
    {QColor(0x8C, 0xA8, 0xF0), QColor(0x2A, 0x3D, 0x86)},
    {QColor(0x5E, 0xA0, 0xE8), QColor(0x15, 0x3A, 0x6E)},
    {QColor(0x86, 0xD0, 0xD8), QColor(0x17, 0x55, 0x6A)},
    {QColor(0xA2, 0xB8, 0xEC), QColor(0x33, 0x40, 0x7C)},
    {QColor(0x4F, 0x9C, 0xE0), QColor(0x12, 0x2F, 0x5A)},
    {QColor(0x9A, 0xC6, 0xF4), QColor(0x2B, 0x5B, 0x9A)},
    {QColor(0x6A, 0x8E, 0xD8), QColor(0x1B, 0x24, 0x52)},
    {QColor(0x70, 0xC0, 0xEA), QColor(0x10, 0x48, 0x72)},
    {QColor(0xB0, 0xC8, 0xF0), QColor(0x3A, 0x52, 0x8C)},
    {QColor(0x58, 0x7C, 0xC4), QColor(0x0F, 0x1A, 0x36)},
};

void PaintWave(QPainter& p, QRandomGenerator& rng, int width, int height, int alpha)
{
    const qreal base = height * (0.35 + rng.bounded(45) / 100.0);
    const qreal lift = height * (0.08 + rng.bounded(12) / 100.0);
    QPainterPath wave;
    wave.moveTo(0, base);
    wave.cubicTo(width * 0.3, base - lift, width * 0.55, base + lift, width, base - lift * 0.6);
    wave.lineTo(width, height);
    wave.lineTo(0, height);
    wave.closeSubpath();
    QLinearGradient fill(0, base - lift, 0, height);
    fill.setColorAt(0, QColor(255, 255, 255, alpha));
    fill.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(wave);
}

} // namespace

QImage PaintWallpaper(int index)
{
    const int width = 900;
    const int height = 563;
    const Mood& mood = kMoods[qBound(0, index, kWallpaperCount - 1)];
    QRandomGenerator rng(quint32(0x5EED0 + index));
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(width, 0, 0, height);
    sky.setColorAt(0, mood.light);
    sky.setColorAt(1, mood.deep);
    p.fillRect(image.rect(), sky);
    // Soft light from the upper right.
    QRadialGradient glow(QPointF(width * 0.78, height * 0.12), width * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 90));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    // Blurred discs of light.
    const int discs = 5 + int(rng.bounded(4));
    for (int i = 0; i < discs; ++i) {
        const QPointF centre(rng.bounded(width), rng.bounded(height * 2 / 3));
        const qreal radius = 30 + rng.bounded(110);
        QRadialGradient disc(centre, radius);
        const int alpha = 18 + int(rng.bounded(30));
        disc.setColorAt(0, QColor(255, 255, 255, alpha));
        disc.setColorAt(0.7, QColor(255, 255, 255, alpha / 2));
        disc.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(centre, radius, radius);
    }
    for (int i = 0; i < 3; ++i)
        PaintWave(p, rng, width, height, 22 + i * 8);
    // Keep the lower left dark enough for the white date and weather.
    QRadialGradient shade(QPointF(110, height - 60), 340);
    shade.setColorAt(0, QColor(0, 0, 0, 70));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(image.rect(), shade);
    return image;
}

QImage PaintBackPicture()
{
    // A quiet band of light-blue ribbons on white; the theme aligns it to the right.
    const int width = 640;
    const int height = 181;
    QImage image(width, height, QImage::Format_RGB32);
    // White like the page form under it, so that the picture shows no edge.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 5; ++i) {
        QPainterPath ribbon;
        const qreal y = 40 + i * 24;
        ribbon.moveTo(0, y + 40);
        ribbon.cubicTo(width * 0.35, y - 30, width * 0.65, y + 70, width, y - 10);
        QLinearGradient fade(0, 0, width, 0);
        fade.setColorAt(0, QColor(0x80, 0xB1, 0xE8, 0));
        fade.setColorAt(1, QColor(0x80, 0xB1, 0xE8, 70 - i * 10));
        p.setPen(QPen(QBrush(fade), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ribbon);
    }
    return image;
}
