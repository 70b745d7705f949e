/*
 * Turns mouse events into signals without arguments; on a release, MouseUp comes before any Click.
 */
#include "panels/toolbox/HotLabel.h"

#include <QMouseEvent>

namespace panels {

HotLabel::HotLabel(QWidget* parent)
    : QLabel(parent)
{
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void HotLabel::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    m_pressed = true;
    emit MouseDown();
}

void HotLabel::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    emit MouseMove();
}

void HotLabel::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // Kept before the reset, since the click test comes after it.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    emit MouseUp();
    // Released off the label: no click.
    if (wasPressed && rect().contains(e->position().toPoint()))
        emit Click();
}

} // namespace panels
