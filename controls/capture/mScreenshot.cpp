#include "controls/capture/mScreenshot.h"

#include <QPainter>
#include <QResizeEvent>

namespace controls {

mScreenshot::mScreenshot(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSidePixels, kSidePixels);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPixmap mScreenshot::aCutScreenshot(QWidget* source, int LeftSrc, int TopSrc, int widthSrc, int heightSrc)
{
    m_last = QPixmap();
    if (!source || widthSrc <= 0 || heightSrc <= 0)
        return m_last;
    // An empty rectangle would make grab() take the whole widget, hence the test above.
    const QRect wanted(LeftSrc, TopSrc, widthSrc, heightSrc);
    const QRect inside = wanted.intersected(source->rect());
    if (inside == wanted) {
        // Wholly inside the source: the source's own picture of it, pixel for pixel.
        m_last = source->grab(wanted);
        return m_last;
    }
    // A rectangle reaching outside the source is drawn at its full size regardless, at the
    // source's pixel density.
    const qreal ratio = source->devicePixelRatioF();
    QPixmap picture(wanted.size() * ratio);
    if (picture.isNull())
        return m_last;
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    if (!inside.isEmpty()) {
        const QPixmap part = source->grab(inside);
        QPainter painter(&picture);
        painter.drawPixmap(inside.topLeft() - wanted.topLeft(), part);
    }
    m_last = picture;
    return picture;
}

QPixmap mScreenshot::aCutScreenshot2(QWidget* source)
{
    if (!source)
        return QPixmap();
    return source->grab();
}

void mScreenshot::RefreshMe()
{
    update();
}

void mScreenshot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (size() != QSize(kSidePixels, kSidePixels))
        resize(kSidePixels, kSidePixels);
}

} // namespace controls
