/*
 * Draws a small close button as a label and keeps it in its window's top right corner. The
 * constructor installs the mark as an event filter on the window, so resizing or showing the
 * window leads back to KeepOnTop, while pointer events on the mark switch its colours or close the
 * window.
 */
#include "installer/CloseMark.h"

#include "controls/common/SkinCommon.h"

#include <QEvent>
#include <QMouseEvent>

namespace installer {

CloseMark::CloseMark(QWidget* window)
    : QLabel(QStringLiteral("✕"), window)
{
    setObjectName(QStringLiteral("CloseMark"));
    setAttribute(Qt::WA_NativeWindow);
    setAlignment(Qt::AlignCenter);
    setFont(controls::InterfaceFont(10));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("关闭"));
    setAutoFillBackground(true);
    Look(false);
    KeepOnTop();
    window->installEventFilter(this);
}

void CloseMark::KeepOnTop()
{
    // In a window 800 wide the left edge is 800 - 24 - 8 = 768.
    if (QWidget* window = parentWidget())
        setGeometry(window->width() - kSize - kMargin, kMargin, kSize, kSize);
    raise();
}

void CloseMark::Look(bool hover)
{
    // The blue of the setup's pictures; under the pointer the orange of its error panel.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, hover ? QColor(0xE8, 0x6D, 0x44) : QColor(0x54, 0x83, 0xB6));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
}

void CloseMark::enterEvent(QEnterEvent*)
{
    Look(true);
}

void CloseMark::leaveEvent(QEvent*)
{
    Look(false);
}

void CloseMark::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CloseMark::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the mark cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (QWidget* window = parentWidget())
            window->close();
    }
}

bool CloseMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        KeepOnTop();
    // The event is only observed; the window must still handle its own resize.
    return QLabel::eventFilter(watched, event);
}

} // namespace installer
