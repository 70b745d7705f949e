#include "panels/layer/PictureBox.h"

#include "imaging/control/ScreenPaint.h"
#include "platform/Trace.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

namespace panels {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::SetPicture(const QImage& picture)
{
    m_make = nullptr;
    m_picture = picture;
    update();
}

void PictureBox::SetPictureSource(std::function<QImage()> make)
{
    m_make = std::move(make);
    m_picture = QImage();
    if (!isHidden())
        update();
}

const QImage& PictureBox::Picture() const
{
    if (m_picture.isNull() && m_make)
        m_picture = m_make();
    return m_picture;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    const QImage& picture = Picture();
    if (picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, picture);
    // A named box's first paint on screen since it was shown, and where it stands in its window,
    // for the debug trace: its controls lie on it, so from then on they are on view and take
    // clicks. (Only once: a glowing button on it repaints it many times a second.)
    if (platform::PaintTraceOn() && !m_paintTraced && !objectName().isEmpty()) {
        const bool onScreen = imaging::PaintReachesScreen(this, p);
        m_paintTraced = onScreen;
        const QPoint at = mapTo(window(), QPoint(0, 0));
        imaging::TracePaint(onScreen,
            QStringLiteral("%1 at %2,%3 %4x%5").arg(objectName()).arg(at.x()).arg(at.y()).arg(width()).arg(height()));
    }
}

void PictureBox::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    m_paintTraced = false;
}

void PictureBox::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Minimised with its window, the box is still open: it keeps its picture.
    if (!e->spontaneous() && m_make)
        m_picture = QImage();
}

} // namespace panels

namespace panels {

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

} // namespace panels
