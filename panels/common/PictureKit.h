#pragma once

// What every card's drawn pictures are made with: a clear canvas, text in the interface font
// and rounded strokes. The pictures themselves live beside their cards.

#include <QColor>
#include <QImage>
#include <QPen>
#include <QString>

class QPainter;
class QPainterPath;
class QPointF;
class QRectF;

namespace panels::pictures {

// A fully transparent canvas of w × h, premultiplied ARGB.
QImage Blank(int w, int h);
// `text` in the interface font of `points`, in `colour`, laid out in `r` by `flags`.
void DrawText(QPainter& p, const QRectF& r, double points, const QColor& colour, const QString& text,
    int flags = Qt::AlignCenter, bool bold = false);
// A solid pen with round caps and joins.
QPen RoundPen(const QColor& colour, double width);
// A rounded face with a pointer: the triangle `from`, `tip`, `to` joined to its outline.
QPainterPath PointedCard(const QRectF& face, double radius, const QPointF& from, const QPointF& tip, const QPointF& to);

} // namespace panels::pictures
