/*
 * Draws the history and bookmark pictures stroke by stroke, each call painting a new image from
 * Blank and keeping no state between calls. The two history corners share one disc and one centre
 * point, so their glyphs line up when one replaces the other. Coordinates are fixed pixels inside
 * each picture's own size; only the tall panel takes a height.
 */
#include "panels/address/AddressPictures.h"
#include "panels/common/PictureKit.h"

#include <QPainter>
#include <QPainterPath>

namespace panels::pictures {

namespace {

const QColor kInk(0x2B, 0x4A, 0x6B);
const QColor kBlue(0x3A, 0x8E, 0xE6);

const QPointF kCorner(34, 32);

// The pale disc the corner glyphs stand on; the rest of the corner stays clear for the heading.
void Disc(QPainter& p)
{
    // The disc is drawn without an outline and the painter is left with no pen, so callers must
    // set their pen after calling this, or their strokes would not show.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xF1, 0xFB));
    p.drawEllipse(kCorner, 23, 23);
}

} // namespace

QImage HistoryPanel(int height)
{
    const int w = 266;
    // A zero or negative height still gives a picture one pixel high, which a painter can open.
    QImage img = Blank(w, qMax(1, height));
    QPainter p(&img);
    p.fillRect(0, 0, 248, img.height(), Qt::white);
    for (int x = 248; x < w; ++x) {
        const double t = double(x - 248) / (w - 248);
        // The shadow fades with the square of the distance: alpha 40 at x = 248, 10 halfway at x =
        // 257, and 0 at the last column.
        p.fillRect(x, 0, 1, img.height(), QColor(0, 0, 0, int(40 * (1 - t) * (1 - t))));
    }
    return img;
}

QImage HistoryBackCorner()
{
    QImage img = Blank(106, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Disc(p);
    p.setPen(RoundPen(kInk, 2.6));
    p.drawPolyline(QPolygonF({ QPointF(36, 22), QPointF(26, 32), QPointF(36, 42) }));
    p.drawLine(QPointF(27, 32), QPointF(44, 32));
    return img;
}

QImage HistoryClockCorner()
{
    QImage img = Blank(106, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Disc(p);
    const QPointF c(kCorner);
    p.setPen(RoundPen(kBlue, 2.4));
    // Most of a circle, open at the upper left, with an arrowhead at its open end.
    p.drawArc(QRectF(c.x() - 14, c.y() - 14, 28, 28), 150 * 16, -300 * 16);
    // The arc's starting point: at 150 degrees on a radius of 14 the offset is about 12.1 left and
    // 7 up.
    const QPointF tip(c.x() - 12.1, c.y() - 7);
    p.drawPolyline(QPolygonF({ tip + QPointF(-5, -1), tip, tip + QPointF(1, -5.5) }));
    p.setPen(RoundPen(kInk, 2.2));
    p.drawLine(c, c + QPointF(0, -8));
    p.drawLine(c, c + QPointF(6, 4));
    return img;
}

QImage FavConfirm()
{
    QImage img = Blank(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(RoundPen(kBlue, 3));
    p.drawPolyline(QPolygonF({ QPointF(8, 15.5), QPointF(13, 20.5), QPointF(22.5, 10) }));
    return img;
}

QImage FavDelete()
{
    QImage img = Blank(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(RoundPen(kInk, 2));
    p.drawLine(QPointF(8.5, 10), QPointF(21.5, 10));
    p.drawLine(QPointF(12.5, 10), QPointF(13.5, 7.5));
    p.drawLine(QPointF(13.5, 7.5), QPointF(16.5, 7.5));
    p.drawLine(QPointF(16.5, 7.5), QPointF(17.5, 10));
    QPainterPath bin;
    bin.moveTo(10, 11);
    bin.lineTo(11, 22.5);
    bin.lineTo(19, 22.5);
    bin.lineTo(20, 11);
    // The path is left open at the top, where the lid line runs, and no brush is set, so just the
    // outline appears.
    p.drawPath(bin);
    p.drawLine(QPointF(13.5, 13.5), QPointF(13.8, 20));
    p.drawLine(QPointF(16.5, 13.5), QPointF(16.2, 20));
    return img;
}

QImage FavClose()
{
    QImage img = Blank(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(RoundPen(kInk, 2));
    p.drawLine(QPointF(10, 10), QPointF(20, 20));
    p.drawLine(QPointF(20, 10), QPointF(10, 20));
    return img;
}

} // namespace panels::pictures
