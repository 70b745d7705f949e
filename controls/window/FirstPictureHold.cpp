#include "controls/window/FirstPictureHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace controls {

namespace {

xcb_connection_t* DisplayConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

FirstPictureHold* FirstPictureHold::Install(QWidget* window)
{
    if (!window || !DisplayConnection())
        return nullptr;
    return new FirstPictureHold(window);
}

FirstPictureHold::FirstPictureHold(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

FirstPictureHold::~FirstPictureHold()
{
    // The waiting thread ends with the server's answer, which does not keep it long.
    if (m_waiter.joinable())
        m_waiter.join();
}

bool FirstPictureHold::eventFilter(QObject* watched, QEvent* event)
{
    // The toolkit draws a window and hands the picture over on the update request it sends the
    // window itself: all the window's drawing goes that way.
    if (m_done || watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    if (!m_firstSeen) {
        // The first picture goes out as this request is handled; the question follows it.
        m_firstSeen = true;
        m_holding = true;
        QMetaObject::invokeMethod(this, &FirstPictureHold::AskServer, Qt::QueuedConnection);
        return false;
    }
    if (!m_holding)
        return false;
    // The toolkit sends no further request while this one counts as sent: one more, once the
    // server has answered, draws all that was marked meanwhile.
    m_owed = true;
    return true;
}

void FirstPictureHold::AskServer()
{
    xcb_connection_t* connection = DisplayConnection();
    if (!connection) {
        Release();
        return;
    }
    // The server answers requests in the order they came: this answer comes once it has taken
    // in the picture sent before it.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection);
    xcb_flush(connection);
    m_waiter = std::thread([this, connection, cookie] {
        std::free(xcb_get_input_focus_reply(connection, cookie, nullptr));
        // Delivered on the window's thread; the destructor waits for this thread first, so the
        // call cannot outlive the hold.
        QMetaObject::invokeMethod(this, &FirstPictureHold::Release, Qt::QueuedConnection);
    });
}

void FirstPictureHold::Release()
{
    if (m_done)
        return;
    m_done = true;
    m_holding = false;
    if (m_waiter.joinable())
        m_waiter.join();
    if (m_window) {
        m_window->removeEventFilter(this);
        if (m_owed)
            QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    m_owed = false;
    emit Released();
}

} // namespace controls
