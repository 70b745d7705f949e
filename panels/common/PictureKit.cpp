/*
 * Gives the cards' drawing code its basic pieces: a transparent canvas, text in the interface
 * font, a rounded pen and a card outline with a pointer.
 */
#include "panels/common/PictureKit.h"

#include "controls/common/SkinCommon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace panels::pictures {

QImage Blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the canvas must be cleared before anything is
    // painted.
    img.fill(Qt::transparent);
    return img;
}

void DrawText(QPainter& p, const QRectF& r, double points, const QColor& colour, const QString& text, int flags,
    bool bold)
{
    QFont f = controls::InterfaceFont(points);
    f.setBold(bold);
    // The font and pen stay set on the painter after the call.
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, flags, text);
}

QPen RoundPen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath PointedCard(const QRectF& face, double radius, const QPointF& from, const QPointF& tip, const QPointF& to)
{
    QPainterPath card;
    card.addRoundedRect(face, radius, radius);
    QPainterPath pointer;
    pointer.moveTo(from);
    pointer.lineTo(tip);
    pointer.lineTo(to);
    pointer.closeSubpath();
    // United rather than appended, so a stroke follows one outer edge with no line where the
    // triangle overlaps the face.
    return card.united(pointer);
}

} // namespace panels::pictures
