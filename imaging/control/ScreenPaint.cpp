#include "imaging/control/ScreenPaint.h"

#include "platform/Trace.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace imaging {

bool PaintReachesScreen(const QWidget* widget, const QPainter& painter)
{
    // A widget's painter draws on the device its paint was sent for: the window's backing store
    // when the window is repainted, the picture being taken under grab() or render().
    QBackingStore* store = widget->backingStore();
    const QPaintEngine* engine = painter.isActive() ? painter.paintEngine() : nullptr;
    return store && engine && widget->isVisible() && engine->paintDevice() == store->paintDevice();
}

bool PaintReachesScreen(QWidget* widget)
{
    QPainter probe(widget);
    return PaintReachesScreen(widget, probe);
}

void TracePaint(bool onScreen, const QString& what)
{
    platform::PaintTrace((onScreen ? QStringLiteral("painted ") : QStringLiteral("drawn off screen ")) + what);
}

} // namespace imaging
