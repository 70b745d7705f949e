/*
 * Paints the welcome page's own small pictures with QPainter, in code rather than from image
 * files, the product logo's icon excepted. Each public function builds a new image on every call
 * and keeps nothing, so a caller that needs a picture often should hold on to it. Coordinates are
 * pixels of a fixed-size canvas. Canvas supplies it transparent, and RoundedPlate and UiFont hold
 * the drawing steps that several pictures share.
 */
#include "pages/welcome/WelcomePictures.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace welcome {
namespace pictures {

namespace {

const QColor kBlue(0x3A, 0x8E, 0xE6);
const QColor kBlueDeep(0x2A, 0x6F, 0xC4);
const QColor kInk(0x2B, 0x4A, 0x6B);

QImage Canvas(int w, int h)
{
    // A new QImage holds uninitialised pixels, so the transparent fill has to come before any
    // drawing.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont UiFont(qreal pixels, bool bold = false)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Qt refuses a pixel size of zero or less, so a request that rounds down to 0, such as 0.4,
    // still gives 1.
    font.setPixelSize(qMax(1, int(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

// A soft shadow under a rounded body: stacked translucent outlines growing outwards.
void SoftShadow(QPainter& p, const QRectF& body, qreal radius, int blur, qreal drop, int alpha)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Each layer lies inside the one before and overlaps it, so the shade deepens towards the
    // body. BoxBackground passes blur 8 and alpha 70: 70 / 8 gives 8 per layer, and the eight
    // layers together come to roughly 22 % black right beside the body. A blur of 0 skips the
    // loop, and with it the division.
    for (int i = blur; i >= 1; --i) {
        QPainterPath path;
        const QRectF r = body.adjusted(-i, -i + drop, i, i + drop);
        path.addRoundedRect(r, radius + i, radius + i);
        p.setBrush(QColor(0, 0, 0, alpha / blur));
        p.drawPath(path);
    }
    p.restore();
}

// A w × h canvas holding one rounded plate `r` filled with `fill`.
QImage RoundedPlate(int w, int h, const QRectF& r, double radius, const QBrush& fill)
{
    QImage image = Canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, fill);
    return image;
}

} // namespace

QImage WindowGlyph(int index)
{
    QImage image = Canvas(30, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Only 0 gives the bar; any other index, 1 included, gives the cross.
    if (index == 0) {
        p.drawLine(QPointF(10, 16), QPointF(20, 16));
    } else {
        p.drawLine(QPointF(10, 10), QPointF(20, 20));
        p.drawLine(QPointF(20, 10), QPointF(10, 20));
    }
    return image;
}

QImage PressPlate()
{
    return RoundedPlate(30, 60, QRectF(1, 1, 28, 58), 3, Qt::white);
}

QImage MarkerBar()
{
    // The radius is half the bar's height of 3, which makes both ends half circles.
    return RoundedPlate(65, 10, QRectF(4, 3.5, 57, 3), 1.5, Qt::white);
}

QImage BoxBackground()
{
    QImage image = Canvas(404, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The body ends at y = 44 of 64. The widest shadow layer reaches 8 + 2.5 pixels further, to
    // 54.5, and still fits; at the sides the canvas cuts it off.
    const QRectF body(2, 2, 400, 42);
    SoftShadow(p, body, 8, 8, 2.5, 70);
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(QColor(0xD5, 0xE3, 0xF2), 1));
    // Only the outline is drawn: SoftShadow restored the painter, so its shadow brush is gone and
    // no brush is set.
    p.drawPath(path);
    // The search glass at the right end says what the box is for.
    p.setPen(QPen(kBlue, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(372, 21), 7, 7);
    p.drawLine(QPointF(377.2, 26.2), QPointF(382, 31));
    return image;
}

QImage HighlightBar()
{
    QLinearGradient fill(0, 0, 0, 37);
    fill.setColorAt(0, QColor(0x80, 0xB1, 0xE8));
    fill.setColorAt(1, kBlue);
    return RoundedPlate(375, 37, QRectF(1, 2, 373, 33), 6, fill);
}

QImage ClockIcon()
{
    QImage image = Canvas(41, 36);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(20.5, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5A, 0xA8, 0xF5));
    p.drawEllipse(centre, 11, 11);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(centre, centre + QPointF(0, -6.5));
    p.drawLine(centre, centre + QPointF(4.5, 3));
    return image;
}

QImage GoHomeButton()
{
    QImage image = Canvas(53, 53);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(26.5, 26.5);
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(centre, 23, 23);
    // The house: a roof and a body with a door, on whole pixels.
    QPainterPath house;
    house.moveTo(15, 27);
    house.lineTo(26.5, 16);
    house.lineTo(38, 27);
    // The circle's translucent brush is still set here; without clearing it, drawPath would also
    // fill the open roof and walls.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(house);
    QPainterPath body;
    body.moveTo(19, 25);
    body.lineTo(19, 37);
    body.lineTo(34, 37);
    body.lineTo(34, 25);
    p.drawPath(body);
    p.drawLine(QPointF(24.5, 37), QPointF(24.5, 31));
    p.drawLine(QPointF(24.5, 31), QPointF(28.5, 31));
    p.drawLine(QPointF(28.5, 31), QPointF(28.5, 37));
    return image;
}

QImage HomeTip()
{
    QImage image = Canvas(62, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 55, 23), 4, 4);
    // A small pointer towards the button on the right.
    path.moveTo(55.5, 8);
    path.lineTo(61.5, 12);
    path.lineTo(55.5, 16);
    path.closeSubpath();
    p.fillPath(path.simplified(), QColor(0x1A, 0x25, 0x2F, 200));
    p.setPen(Qt::white);
    p.setFont(UiFont(12));
    // The text is centred on the plate alone, without the pointer's width.
    p.drawText(QRectF(0, 0, 56, 24), Qt::AlignCenter, QStringLiteral("打开主页"));
    return image;
}

QImage ProductLogo()
{
    QImage image = Canvas(190, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The program's icon (the one logo of every window), then the name and a quiet English line.
    const QPixmap icon = QIcon(QStringLiteral(":/res/ICO/ICO")).pixmap(QSize(44, 44));
    // An icon that cannot be loaded leaves a null pixmap; the words then keep their place and the
    // left part stays empty.
    if (!icon.isNull())
        p.drawPixmap(QRect(6, 8, 44, 44), icon);
    p.setPen(Qt::white);
    p.setFont(UiFont(23, true));
    p.drawText(QRectF(58, 6, 132, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("星澜浏览器"));
    p.setFont(UiFont(11));
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(QRectF(60, 38, 130, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("轻快 · 安全 · 流畅"));
    return image;
}

QImage YearPicture(int year)
{
    QImage image = Canvas(45, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    QFont font = UiFont(13, true);
    p.setFont(font);
    p.drawText(QRectF(1, 0, 36, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::number(year));
    return image;
}

QImage BuiltInWallpaper()
{
    // Canvas and its transparent fill are not needed here, because the opaque sky overwrites every
    // pixel first.
    QImage image(900, 563, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 563);
    sky.setColorAt(0, QColor(0x2A, 0x6F, 0xC4));
    sky.setColorAt(0.6, QColor(0x5A, 0xA8, 0xF5));
    sky.setColorAt(1, QColor(0xA9, 0xD2, 0xF7));
    p.fillRect(image.rect(), sky);
    // Two soft hills along the bottom.
    for (int i = 0; i < 2; ++i) {
        QPainterPath hill;
        hill.moveTo(0, 563);
        // For i = 0 the curve ends at y = 430 with opacity 40, for i = 1 at y = 480 with 65, so
        // the hill painted last is the whiter one.
        hill.cubicTo(200 + i * 120, 400 + i * 40, 600 - i * 80, 520 - i * 30, 900, 430 + i * 50);
        hill.lineTo(900, 563);
        hill.closeSubpath();
        p.fillPath(hill, QColor(255, 255, 255, 40 + i * 25));
    }
    return image;
}

} // namespace pictures
} // namespace welcome
