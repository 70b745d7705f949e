#include "controls/window/CompositorWatch.h"

#include "controls/window/WindowUtils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

// clang-format off
// Last: the X headers define macros (None, Bool, Status) that other headers must not see.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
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

// The window that a root property names, or 0.
Window WindowProperty(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
            &after, &data)
            == Success
        && data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            named = Window(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return named;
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

bool WindowManagerRunning()
{
    Display* display = QtDisplay();
    if (!display)
        return false;
    // A manager names a window of its own on the root, and that window names itself; a manager
    // that ended leaves the root's property behind, naming a window that is gone.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window own = WindowProperty(display, DefaultRootWindow(display), check);
    if (!own)
        return false;
    // Asking a window that is gone raises BadWindow; the handler keeps it from ending the program.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window named = WindowProperty(display, own, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return named == own;
}

void AskWindowManagerToMaximise(QWidget* window, bool maximised)
{
    Display* display = QtDisplay();
    if (!display || !window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // The desktop conventions' request to the manager (it owns the state property of a mapped
    // window): add or remove both maximised states, from an application.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window->winId());
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = maximised ? 1 : 0;
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

void StackBelow(QWidget* window, QWidget* above)
{
    Display* display = QtDisplay();
    if (!display || !window || !above || !window->isWindow() || !above->isWindow()
        || !window->testAttribute(Qt::WA_WState_Created) || !above->testAttribute(Qt::WA_WState_Created))
        return;
    XWindowChanges changes {};
    changes.sibling = Window(above->winId());
    changes.stack_mode = Below;
    // Under a reparenting manager the two are no siblings: the request goes to the manager.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XReconfigureWMWindow(display, Window(window->winId()), DefaultScreen(display), CWSibling | CWStackMode, &changes);
    XSync(display, False);
    XSetErrorHandler(previous);
}

namespace {

// The root's child that holds `window` (a window manager's frame, or the window itself), or 0.
Window TopLevelHolder(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    for (Window at = window;;) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, at, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return at;
        if (!parent)
            return 0;
        at = parent;
    }
}

} // namespace

bool StacksBelow(QWidget* lower, QWidget* upper)
{
    Display* display = QtDisplay();
    if (!display || !lower || !upper || !lower->isWindow() || !upper->isWindow()
        || !lower->testAttribute(Qt::WA_WState_Created) || !upper->testAttribute(Qt::WA_WState_Created))
        return false;
    // A manager's frame may go while it is asked about: BadWindow must not end the program.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window low = TopLevelHolder(display, Window(lower->winId()));
    const Window high = TopLevelHolder(display, Window(upper->winId()));
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool listed = low && high && low != high
        && XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!listed)
        return false;
    int lowAt = -1, highAt = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == low)
            lowAt = int(i);
        else if (children[i] == high)
            highAt = int(i);
    }
    if (children)
        XFree(children);
    // The children come bottom first.
    return lowAt >= 0 && highAt >= 0 && lowAt < highAt;
}

void LeaveWindowGroup(QWidget* window)
{
    Display* display = QtDisplay();
    if (!display || !window || !window->isWindow())
        return;
    const Window id = Window(window->winId());
    XWMHints* hints = XGetWMHints(display, id);
    if (!hints)
        return;
    if (hints->flags & WindowGroupHint) {
        hints->flags &= ~WindowGroupHint;
        hints->window_group = 0;
        XSetWMHints(display, id, hints);
        XFlush(display);
    }
    XFree(hints);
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
