/*
 * Paints an optional fill with an optional picture over it, stretched to the widget or at its own
 * size from the top left corner, and reports presses with their button. Both setters just store
 * and ask for a repaint.
 */
#include "panels/toolbox/PlainImage.h"

#include "imaging/control/ScreenPaint.h"
#include "platform/Trace.h"

#include <QMouseEvent>
#include <QPainter>

namespace panels {

PlainImage::PlainImage(QWidget* parent, bool stretch)
    : QWidget(parent)
    , m_stretch(stretch)
{
}

void PlainImage::SetPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void PlainImage::SetFill(const QColor& colour)
{
    m_fill = colour;
    // Only a colour with alpha 255 covers what lies behind, so only then may Qt skip the
    // background; any other colour switches the flag off again.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.isValid() && colour.alpha() == 255);
    update();
}

void PlainImage::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Where a named holder is drawn in its window (the tool box's slide, a zoom preview's place and
    // size), for the debug trace.
    if (platform::PaintTraceOn() && !objectName().isEmpty()) {
        const QPoint at = mapTo(window(), QPoint(0, 0));
        imaging::TracePaint(imaging::PaintReachesScreen(this, p),
            QStringLiteral("%1 at %2,%3 %4x%5").arg(objectName()).arg(at.x()).arg(at.y()).arg(width()).arg(height()));
    }
    if (m_fill.isValid())
        p.fillRect(e->rect(), m_fill);
    if (m_picture.isNull())
        return;
    if (m_stretch) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), m_picture);
    } else {
        p.drawPixmap(0, 0, m_picture);
    }
}

void PlainImage::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    emit Pressed(e->button());
}

} // namespace panels
