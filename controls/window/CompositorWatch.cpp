#include "controls/window/CompositorWatch.h"

#include "controls/window/WindowUtils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// clang-format off
// Last: the X headers define macros (None, Bool, Status) that other headers must not see.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

namespace controls {

namespace {

Display* QtDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Atom CompositorSelection(Display* display)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XInternAtom(display, name.constData(), False);
}

// The leading fields of every X event on the wire.
struct WireEvent
{
    quint8 responseType;
};

} // namespace

bool CompositorRunning()
{
    Display* display = QtDisplay();
    if (!display)
        return false;
    return XGetSelectionOwner(display, CompositorSelection(display)) != 0;
}

CompositorWatch& CompositorWatch::Instance()
{
    static CompositorWatch* watch = nullptr;
    if (!watch) {
        watch = new CompositorWatch;
        // Dropped with the application, whose display it listens to.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] {
                delete watch;
                watch = nullptr;
            });
    }
    return *watch;
}

CompositorWatch::CompositorWatch()
{
    Display* display = QtDisplay();
    if (!display)
        return;
    int eventBase = 0, errorBase = 0;
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
        int major = 0, minor = 0;
        XFixesQueryVersion(display, &major, &minor);
        m_fixesEventBase = eventBase;
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), CompositorSelection(display),
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                | XFixesSelectionClientCloseNotifyMask);
        XFlush(display);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    m_running = CompositorRunning();
}

CompositorWatch::~CompositorWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void CompositorWatch::Refresh()
{
    const bool running = CompositorRunning();
    if (running == m_running)
        return;
    m_running = running;
    emit RunningChanged(running);
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_fixesEventBase < 0 || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const WireEvent*>(message);
    // Only the selection this watch asked for reports to it; the toolkit's own (the clipboard's)
    // are its own business, so the event goes on to it in every case.
    if ((event->responseType & 0x7f) == m_fixesEventBase + XFixesSelectionNotify)
        QMetaObject::invokeMethod(this, &CompositorWatch::Refresh, Qt::QueuedConnection);
    return false;
}

} // namespace controls
