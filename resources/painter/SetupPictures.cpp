/*
 * Turns a picture name into a finished image: PaintSetupPicture compares it with fixed names and
 * hands size, scale, text and colours to a drawing routine. Each routine works on a canvas of its
 * own, so no state passes between pictures. Width and height set the canvas and the backgrounds,
 * but many positions and font sizes are fixed logical units, so a new picture size may need new
 * coordinates too. An unknown name gives a null image, which the build's main program counts as a
 * failure.
 */
#include "resources/painter/SetupPictures.h"

#include "resources/painter/PaintKit.h"
#include "resources/painter/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

using paintkit::DrawSoftShadow;
using paintkit::DrawText;
using paintkit::NewCanvas;
using paintkit::UiFont;

namespace {

// The light sky of the welcome and finish pictures: pale blue, soft waves, a few stars.
void PaintSky(QPainter& p, int width, int height)
{
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(0xF4, 0xF8, 0xFE));
    sky.setColorAt(1, palette::kBluePale);
    p.fillRect(QRectF(0, 0, width, height), sky);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // The bases lie 62, 72 and 82 percent down the height while alpha rises through 40, 65 and
        // 90, so the overlapping waves grow denser towards the bottom.
        const qreal base = height * (0.62 + 0.1 * i);
        wave.moveTo(0, base);
        // The crest is a chain of segments 6 units wide. The divisor grows from 70 to 120 and the
        // added i shifts the phase, so the three waves do not run parallel.
        for (int x = 0; x <= width; x += 6)
            wave.lineTo(x, base + 14 * std::sin(x / (70.0 + 25 * i) + i));
        wave.lineTo(width, height);
        wave.lineTo(0, height);
        wave.closeSubpath();
        QColor c = palette::kBlueLight;
        c.setAlpha(40 + 25 * i);
        p.fillPath(wave, c);
    }
    // A fixed seed and wrapping 32-bit arithmetic give the same stars on every run for a given
    // size. One draw more or less would move all the stars after it.
    quint32 seed = 4013;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 26; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest, so they are shifted out. Width must be
        // above zero and height at least 2, or a remainder here would divide by zero.
        const qreal x = (seed >> 8) % width;
        seed = seed * 1664525u + 1013904223u;
        const qreal y = (seed >> 8) % int(height * 0.55);
        QColor c = palette::kBlueLight;
        c.setAlpha(90 + int((seed >> 4) % 120));
        p.setBrush(c);
        // The remainder is taken before the product, so the radius is 1, 1.6 or 2.2.
        const qreal r = 1 + (seed >> 12) % 3 * 0.6;
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

QImage PaintWelcome(int width, int height, qreal scale, bool finished)
{
    QImage image = NewCanvas(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintSky(p, width, height);
    if (finished) {
        // The tick and both lines stand at fixed places whatever the picture's size. The text
        // boxes reach to x = 382 and y = 130, so a smaller picture could cut them off.
        const QPointF centre(70, 92);
        QPainterPath disc;
        disc.addEllipse(centre, 34, 34);
        DrawSoftShadow(p, disc, 6, 0.25, QPointF(0, 3));
        p.fillPath(disc, QColor(0x2E, 0x9D, 0x62));
        p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(54, 93), QPointF(66, 105), QPointF(88, 80)}));
        DrawText(p, QRectF(120, 58, 260, 44), QStringLiteral("安装完成"), UiFont(32, true), palette::kInk,
            Qt::AlignLeft | Qt::AlignVCenter);
        DrawText(p, QRectF(122, 104, 260, 26), QStringLiteral("星澜浏览器已经安装到您的计算机"), UiFont(15),
            palette::kInkSoft, Qt::AlignLeft | Qt::AlignVCenter);
    }
    return image;
}

QImage PaintVersion(int width, int height, qreal scale)
{
    QImage image = NewCanvas(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // White on a transparent canvas: these lines need a darker ground beneath them to be seen.
    DrawText(p, QRectF(62, 18, 110, 150), QStringLiteral("4"), UiFont(140, true), Qt::white,
        Qt::AlignLeft | Qt::AlignVCenter);
    DrawText(p, QRectF(66, 168, 140, 30), QStringLiteral("第四代"), UiFont(22, true), Qt::white,
        Qt::AlignLeft | Qt::AlignVCenter);
    DrawText(p, QRectF(66, 200, 140, 22), QStringLiteral("版本 4.0.1.3"), UiFont(13), QColor(0xE8, 0xF1, 0xFB),
        Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage PaintButton(int width, int height, qreal scale, const QString& caption, const QColor& top, const QColor& bottom)
{
    QImage image = NewCanvas(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The margins are 3 at the top and sides but 5 at the bottom, where the shadow falls 2 lower.
    // A corner radius of half the height makes a pill: a height of 40 gives a shape 32 tall with
    // radius 16.
    shape.addRoundedRect(QRectF(3, 3, width - 6, height - 8), (height - 8) / 2.0, (height - 8) / 2.0);
    DrawSoftShadow(p, shape, 3, 0.25, QPointF(0, 2));
    // The gradient spans the whole picture, so the pill, which ends 5 short of the bottom, stops
    // just before the pure end colour.
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(shape, fill);
    DrawText(p, QRectF(10, 3, width - 20, height - 8), caption, UiFont(17, true), Qt::white);
    return image;
}

// A line of text starting `indent` pixels in from the picture's left edge.
QImage PaintLine(int width, int height, qreal scale, const QString& text, qreal size, const QColor& color, int indent = 0)
{
    QImage image = NewCanvas(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The indent also comes off the box width, so text that is too long is narrowed to end at the
    // right edge instead of running past it. Sizes from 20 up are bold, which sets titles apart
    // from hints.
    DrawText(p, QRectF(indent, 0, width - indent, height), text, UiFont(size, size >= 20), color,
        Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage PaintEdit(int width, int height, qreal scale)
{
    QImage image = NewCanvas(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // The half-unit inset keeps the antialiased rim inside the picture.
    pill.addRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), height / 2.0, height / 2.0);
    p.fillPath(pill, palette::kBlueDeep);
    // A pencil.
    p.save();
    // The pencil is drawn lying along the x axis around its own origin. The turn by -45 degrees
    // points its tip to the upper right, about 6 units from the origin each way, which leaves it
    // clear of the caption at 28.
    p.translate(16, height / 2.0);
    p.rotate(-45);
    p.fillRect(QRectF(-7, -2.2, 11, 4.4), Qt::white);
    QPainterPath tip;
    tip.moveTo(4.5, -2.2);
    tip.lineTo(8.5, 0);
    tip.lineTo(4.5, 2.2);
    tip.closeSubpath();
    p.fillPath(tip, Qt::white);
    p.restore();
    DrawText(p, QRectF(28, 0, width - 34, height), QStringLiteral("更改"), UiFont(13, true), Qt::white,
        Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage PaintAgreementLine(int index, int width, int height, qreal scale)
{
    // The index is not checked here; the caller must keep it within 0 to 7.
    static const char* const lines[8] = {"欢迎使用星澜浏览器第四代", "安装前请阅读本协议", "本软件供个人免费使用",
        "我们不出售您的浏览记录与个人信息", "请勿用于违法用途", "软件按现状提供", "继续安装即表示同意",
        "感谢您选择星澜浏览器"};
    QImage image = NewCanvas(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = index % 2 ? palette::kBlue : palette::kInk;
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kBlueLight);
    p.drawRoundedRect(QRectF(2, height / 2.0 - 13, 5, 26), 2.5, 2.5);
    DrawText(p, QRectF(16, 2, width - 18, height - 4), QString::fromUtf8(lines[index]), UiFont(index ? 24 : 28, true),
        accent, Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

} // namespace

QImage PaintSetupPicture(const QString& name, int width, int height, qreal scale)
{
    if (name == QLatin1String("WELBJ1"))
        return PaintWelcome(width, height, scale, false);
    if (name == QLatin1String("FINBJ"))
        return PaintWelcome(width, height, scale, true);
    // The footer slides 42 pixels to the left with the welcome picture and stands 12 pixels in
    // from the window's edge before: its text starts far enough in to stay whole on both pages.
    if (name == QLatin1String("WELBJ3"))
        return PaintLine(width, height, scale, QStringLiteral("© Veltrana Team  ·  星澜浏览器"), 12, palette::kInkSoft, 48);
    if (name == QLatin1String("VERSION"))
        return PaintVersion(width, height, scale);
    if (name == QLatin1String("WELINSTALL"))
        return PaintButton(width, height, scale, QStringLiteral("开始安装"), palette::kBlue, palette::kBlueDeep);
    if (name == QLatin1String("FLDINSTALL"))
        return PaintButton(width, height, scale, QStringLiteral("立即安装"), palette::kBlue, palette::kBlueDeep);
    // Green sets this button apart from the blue ones; its lower colour is that of the tick's disc
    // on the finish picture.
    if (name == QLatin1String("FINRUN"))
        return PaintButton(width, height, scale, QStringLiteral("立即体验星澜浏览器"), QColor(0x3F, 0xB3, 0x74),
            QColor(0x2E, 0x9D, 0x62));
    if (name == QLatin1String("FLDTITLE"))
        // The title comes to rest 2 pixels from the window's edge: its text starts in line with
        // the hint beneath it (44 pixels in).
        return PaintLine(width, height, scale, QStringLiteral("选择安装位置"), 28, palette::kInk, 42);
    if (name == QLatin1String("FLDTIP"))
        return PaintLine(width, height, scale, QStringLiteral("星澜浏览器将安装到下面的文件夹，单击文件夹可以更改"), 15,
            palette::kText);
    // The fill replaces the transparent canvas, so every pixel is opaque.
    if (name == QLatin1String("FLDBJ")) {
        QImage image = NewCanvas(width, height, scale);
        image.fill(QColor(0x1F, 0x4E, 0x8C));
        return image;
    }
    if (name == QLatin1String("FLDEDIT"))
        return PaintEdit(width, height, scale);
    if (name.startsWith(QLatin1String("AG")) && name.size() == 3) {
        // digitValue gives -1 for a character that is no digit, so AGx fails the range check just
        // as AG8 does, and both end in the null image below.
        const int index = name.at(2).digitValue();
        if (index >= 0 && index < 8)
            return PaintAgreementLine(index, width, height, scale);
    }
    return {};
}
