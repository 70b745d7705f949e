#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// Small drawing helpers shared by the painter's pictures.
namespace paintkit {

// A transparent ARGB picture of the logical size at `scale`, with its device pixel ratio set so
// that painters draw in logical units.
QImage NewCanvas(int width, int height, qreal scale);

// The interface font (a CJK sans) at a pixel size in logical units.
QFont UiFont(qreal pixelSize, bool bold = false);

// Text as a filled outline placed inside `box` by `alignment`; narrowed horizontally when it
// would not fit, so short labels keep their size in tight pictures.
void DrawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment alignment = Qt::AlignCenter);

// Paints a soft shadow of `shape` (black at `opacity`, blurred by `radius`, moved by `offset`).
void DrawSoftShadow(QPainter& painter, const QPainterPath& shape, qreal radius, qreal opacity, QPointF offset);

} // namespace paintkit
