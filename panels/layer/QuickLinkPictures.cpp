/*
 * Paints the quick-link bitmaps in code with QPainter, at the sizes the layout expects or the
 * caller asks for, and keeps no state between calls. The editor's card and its content box both go
 * through DrawFace, which differs only in its origin, so text and bands match when the box lies on
 * the card. Most of the other functions start from a blank picture and lay antialiased strokes or
 * shapes on it; the two flat shades are plain fills.
 */
#include "panels/layer/QuickLinkPictures.h"
#include "panels/common/PictureKit.h"

#include "controls/common/SkinCommon.h"
#include "panels/layer/CardPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace panels::pictures {

namespace {

const QColor kHeader(232, 242, 252);
const QColor kLinkBlue(46, 134, 222);
const QColor kBand(62, 128, 196);
const QColor kLabel(70, 80, 96);

// The inner face, drawn at `origin` so that the card and the content box share it.
void DrawFace(QPainter& p, const QPointF& origin)
{
    // The caller's painter gets its transform and render hints back at the restore below, so a
    // caller may go on drawing in its own coordinates.
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 356, 146), kHeader);
    // The list area starts where the tab band ends: 146 + 42 = 188, and 188 + 206 = 394 is the
    // full height of the face.
    p.fillRect(QRectF(0, 188, 356, 206), Qt::white);
    // A ribbon (a bookmark shape) beside the heading.
    QPainterPath ribbon;
    ribbon.moveTo(18, 12);
    ribbon.lineTo(32, 12);
    ribbon.lineTo(32, 34);
    // The notch of the ribbon: midway between the edges at 18 and 32, and 6 above the two lower
    // tips at 34.
    ribbon.lineTo(25, 28);
    ribbon.lineTo(18, 34);
    ribbon.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kLinkBlue);
    p.drawPath(ribbon);
    DrawText(p, QRectF(42, 8, 200, 30), 12, QColor(30, 60, 100), QStringLiteral("编辑快速链接"),
        Qt::AlignVCenter | Qt::AlignLeft, true);
    p.fillRect(QRectF(14, 46, 328, 1), QColor(200, 216, 234));
    DrawText(p, QRectF(10, 60, 126, 35), 9, kLabel, QStringLiteral("修改快速链接名称："),
        Qt::AlignVCenter | Qt::AlignLeft);
    DrawText(p, QRectF(10, 100, 126, 35), 9, kLabel, QStringLiteral("修改快速链接地址："),
        Qt::AlignVCenter | Qt::AlignLeft);
    p.fillRect(QRectF(0, 146, 356, 42), kBand);
    // The divider stands at half the width, 356 / 2 = 178, where the two tab labels meet, and
    // stays 8 clear of the band's top and bottom.
    p.fillRect(QRectF(178, 154, 1, 26), QColor(255, 255, 255, 70));
    DrawText(p, QRectF(0, 146, 178, 42), 10, Qt::white, QStringLiteral("最近访问"));
    DrawText(p, QRectF(178, 146, 178, 42), 10, Qt::white, QStringLiteral("书签"));
    p.restore();
}

} // namespace

QImage EditorCard()
{
    QImage img = CardBackground(384, 422, 10, 6);
    QPainter p(&img);
    // At (14, 10) the 356 x 394 face leaves 14 free on the left and right, 10 above and 18 below.
    DrawFace(p, QPointF(14, 10));
    return img;
}

QImage EditorFace()
{
    QImage img(356, 394, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be filled before anything is painted on it.
    img.fill(Qt::white);
    QPainter p(&img);
    DrawFace(p, QPointF(0, 0));
    return img;
}

QImage CheckMark(int size)
{
    QImage img = Blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the size but at least 2: size 30 gives 3, size 16 gives 2 instead
    // of 1.6.
    p.setPen(QPen(Qt::black, qMax(2.0, size / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    // The corners are fractions of the size, so the tick scales with it; at 30 it runs (7.2,
    // 15.6), (12.9, 21), (23.1, 9.6).
    tick.moveTo(size * 0.24, size * 0.52);
    tick.lineTo(size * 0.43, size * 0.70);
    tick.lineTo(size * 0.77, size * 0.32);
    p.drawPath(tick);
    return img;
}

QImage BrownCross(int size)
{
    QImage img = Blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(132, 60, 12), qMax(2.0, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    // The margin keeps the arms off the edge: at size 30 they run from 8.4 to 21.6.
    const double m = size * 0.28;
    p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
    p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    return img;
}

QImage TabShade()
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 0, 64));
    return img;
}

QImage TabPointer()
{
    QImage img = Blank(359, 57);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath tip;
    tip.moveTo(87, 8.5);
    tip.lineTo(93, 2);
    tip.lineTo(99, 8.5);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Painted after the tip, whose base reaches down to 8.5, so the line covers that base and runs
    // unbroken across the full width, with the white area joining it at row 9.
    p.fillRect(QRect(0, 8, 359, 1), QColor(217, 217, 217));
    p.fillRect(QRect(0, 9, 359, 48), Qt::white);
    return img;
}

QImage TileMenuCard()
{
    QImage img = Blank(168, 147);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 10, 10, 148));
    // The pointer's base points at x = 10 lie 1 inside the card's left edge at 9, while its tip
    // reaches out to x = 3.
    p.drawPath(PointedCard(QRectF(9, 4, 156, 140), 8, { 10, 21 }, { 3, 29 }, { 10, 37 }));
    return img;
}

QImage TileMenuBand()
{
    QImage img(150, 41, QImage::Format_ARGB32);
    img.fill(QColor(91, 155, 213));
    return img;
}

QImage TileMenuRows()
{
    QImage img = Blank(139, 110);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Row centres in this picture: the band stands at -6, 35 and 74, 41 high.
    const double rows[] = { 14.5, 55.5, 94.5 };
    // A pencil.
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath pencil;
    // The pencil spans 7 above and below the row centre: 7.5 to 21.5 for a centre of 14.5.
    const double y0 = rows[0];
    pencil.moveTo(10, y0 + 7);
    pencil.lineTo(11, y0 + 2);
    pencil.lineTo(20, y0 - 7);
    pencil.lineTo(24, y0 - 3);
    pencil.lineTo(15, y0 + 6);
    pencil.closeSubpath();
    p.drawPath(pencil);
    // A circled plus and a circled cross.
    for (int i = 1; i < 3; ++i) {
        // Row 0 has the pencil, so i = 1 draws the plus and i = 2 the cross. The white pen and the
        // empty brush set for the pencil still apply, which leaves the circles hollow.
        const QPointF c(17, rows[i]);
        p.drawEllipse(c, 8, 8);
        const double a = 4;
        if (i == 1) {
            p.drawLine(c + QPointF(-a, 0), c + QPointF(a, 0));
            p.drawLine(c + QPointF(0, -a), c + QPointF(0, a));
        } else {
            // Diagonal arms of 3 by 3 are about 4.2 long, close to the plus's 4, so both signs
            // look equally large.
            p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
            p.drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
        }
    }
    // The order must follow the rows and their icons. The literals are read as UTF-8, so the
    // source has to be compiled with that encoding.
    const char* labels[] = { "编辑", "在后台打开", "删除" };
    for (int i = 0; i < 3; ++i)
        DrawText(p, QRectF(36, rows[i] - 12, 100, 24), 10, Qt::white, QString::fromUtf8(labels[i]),
            Qt::AlignVCenter | Qt::AlignLeft);
    return img;
}

QImage GestureDiamond(int width, int height, const QString& text)
{
    QImage img = Blank(width, height);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = width / 2.0, cy = height / 2.0;
    // The distance from the centre to an unrounded corner, with 3 kept free at the edge: a 100 x
    // 80 picture gives 37.
    const double r = qMin(width, height) / 2.0 - 3;
    // A square turned by 45 degrees, its corners rounded.
    QPainterPath diamond;
    // A square with half diagonal r has the side r * 1.414, so r = 37 gives a side of about 52.3,
    // centred on the origin for the rotation.
    diamond.addRoundedRect(QRectF(-r / 1.414, -r / 1.414, r * 1.414, r * 1.414), 9, 9);
    // The move must come before the rotation, or the centre would be shifted along the turned
    // axes.
    p.translate(cx, cy);
    p.rotate(45);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(QColor(28, 32, 40, 225));
    p.drawPath(diamond);
    // Without this the text would be turned by 45 degrees too, and its box would be measured from
    // the centre.
    p.resetTransform();
    // Four characters on one line keep size 9.5; a fifth character or a line break takes 8.5.
    const bool small = text.contains(QLatin1Char('\n')) || text.size() > 4;
    DrawText(p, QRectF(0, 0, width, height), small ? 8.5 : 9.5, Qt::white, text);
    return img;
}

} // namespace panels::pictures
