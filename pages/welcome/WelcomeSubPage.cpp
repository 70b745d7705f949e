/*
 * Keeps the back colour of a sub-page and turns Qt mouse events into its MouseDown, MouseMove and
 * MouseUp signals, with buttons and modifier keys packed into bit codes.
 */
#include "pages/welcome/WelcomeSubPage.h"

#include <QMouseEvent>

namespace welcome {

WelcomeSubPage::WelcomeSubPage(QWidget* parent)
    : QWidget(parent)
    , m_back(0x29, 0x3C, 0x4B)
{
    resize(kWidth, kHeight);
}

void WelcomeSubPage::tSetBackColor(const QColor& colour)
{
    m_back = colour;
    update();
}

qint16 WelcomeSubPage::ButtonCode(Qt::MouseButtons buttons)
{
    // The bits add up: left and right held together give 3.
    qint16 code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

qint16 WelcomeSubPage::ShiftCode(Qt::KeyboardModifiers modifiers)
{
    qint16 code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

void WelcomeSubPage::RelayMouse(QWidget* source, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    // mapTo requires this page to be an ancestor of `source`, so the page's own events skip it.
    const QPointF at = source == this ? mouse->position() : source->mapTo(this, mouse->position());
    const float x = float(at.x() * 15.0);
    const float y = float(at.y() * 15.0);
    const qint16 shift = ShiftCode(mouse->modifiers());
    // QWidget passes a double click on to mousePressEvent with its type unchanged, so it has to
    // count as a press here.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        emit MouseDown(ButtonCode(mouse->button()), shift, x, y);
        break;
    case QEvent::MouseMove:
        // On a move button() is empty, so the held buttons() are reported; press and release name
        // the one that changed.
        emit MouseMove(ButtonCode(mouse->buttons()), shift, x, y);
        break;
    case QEvent::MouseButtonRelease:
        emit MouseUp(ButtonCode(mouse->button()), shift, x, y);
        break;
    default:
        break;
    }
}

} // namespace welcome
