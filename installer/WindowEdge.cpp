/*
 * Four one-pixel child widgets are laid along the window's borders, and an event filter on the
 * window lays them out again and raises them whenever it is resized or shown. The constructor does
 * the first layout itself, before it installs the filter.
 */
#include "installer/WindowEdge.h"

#include <QEvent>
#include <QWidget>

namespace installer {

WindowEdge::WindowEdge(QWidget* window) : QObject(window), m_window(window)
{
    for (QWidget*& strip : m_strips) {
        strip = new QWidget(window);
        strip->setObjectName(QStringLiteral("WindowEdge"));
        strip->setAttribute(Qt::WA_NativeWindow);
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        strip->setAutoFillBackground(true);
        QPalette pal = strip->palette();
        // The grey blue of the setup's pictures, a shade darker: it reads on white and on dark.
        pal.setColor(QPalette::Window, QColor(0x8A, 0xA2, 0xBF));
        strip->setPalette(pal);
    }
    KeepOnTop();
    window->installEventFilter(this);
}

void WindowEdge::KeepOnTop()
{
    const int w = m_window->width();
    const int h = m_window->height();
    m_strips[0]->setGeometry(0, 0, w, kWidth);
    // In a 400 by 300 window this strip lies at y 299 and the right one at x 399, the last row and
    // column inside.
    m_strips[1]->setGeometry(0, h - kWidth, w, kWidth);
    m_strips[2]->setGeometry(0, 0, kWidth, h);
    m_strips[3]->setGeometry(w - kWidth, 0, kWidth, h);
    for (QWidget* strip : m_strips) {
        strip->show();
        strip->raise();
    }
}

bool WindowEdge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        KeepOnTop();
    // The base class returns false, so the window still gets the event.
    return QObject::eventFilter(watched, event);
}

} // namespace installer
