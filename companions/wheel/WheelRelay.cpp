#include "companions/wheel/WheelRelay.h"

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <QStringList>

// Xlib defines macros (Bool, None, Status...) that clash with Qt's names: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace companions {
namespace {

constexpr int WheelUpButton = 4;
constexpr int WheelDownButton = 5;

// Xlib's own answer to a broken connection ends the whole program. The relay's connection may
// break (the X server stops) while the manager has to go on relaying messages, so for the
// relay's displays the break is only noted; every other display keeps the handler it had.
QList<Display*>& RelayDisplays()
{
    static QList<Display*> displays;
    return displays;
}

XIOErrorHandler& PreviousIoErrorHandler()
{
    static XIOErrorHandler previous = nullptr;
    return previous;
}

int OnIoError(Display* display)
{
    if (RelayDisplays().contains(display))
        return 0; // the display's exit handler marks the relay lost
    if (XIOErrorHandler previous = PreviousIoErrorHandler())
        return previous(display);
    return 0;
}

void WatchConnectionBreaks(Display* display)
{
    static const bool installed = [] {
        PreviousIoErrorHandler() = XSetIOErrorHandler(&OnIoError);
        return true;
    }();
    Q_UNUSED(installed);
    RelayDisplays().append(display);
}

void CloseRelayDisplay(Display* display)
{
    RelayDisplays().removeAll(display);
    XCloseDisplay(display);
}

} // namespace

struct WheelRelay::Private
{
    Display* display = nullptr;
    int xiOpcode = 0;
    bool armed = false;
    bool lost = false;
    bool sending = false;
    QSocketNotifier* notifier = nullptr;
    QStringList pending;

    // Called by Xlib when the connection breaks, in place of ending the whole program.
    static void OnConnectionLost(Display*, void* data)
    {
        static_cast<Private*>(data)->lost = true;
    }
};

WheelRelay::WheelRelay(Sender send, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
    , m_send(std::move(send))
{
    // Precise: a coarse timer may fire up to 5 % early, inside the first three seconds.
    m_armTimer.setTimerType(Qt::PreciseTimer);
    m_armTimer.setInterval(ArmIntervalMs);
    connect(&m_armTimer, &QTimer::timeout, this, &WheelRelay::Arm);
}

WheelRelay::~WheelRelay()
{
    Stop();
}

bool WheelRelay::Start(const QString& displayName)
{
    if (d->display)
        return true;
    const QByteArray name = displayName.toLocal8Bit();
    Display* display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!display)
        return false;
    XSetIOErrorExitHandler(display, &Private::OnConnectionLost, d.get());
    WatchConnectionBreaks(display);

    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    // Raw events reach the root window whatever grabs other programs hold from XInput 2.1 on.
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)
        || XIQueryVersion(display, &major, &minor) != Success || major < 2) {
        CloseRelayDisplay(display);
        return false;
    }
    d->display = display;
    d->xiOpcode = opcode;
    d->lost = false;
    d->notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &WheelRelay::ReadEvents);
    m_armTimer.start();
    return true;
}

void WheelRelay::Stop()
{
    m_armTimer.stop();
    if (d->notifier) {
        d->notifier->setEnabled(false);
        d->notifier->deleteLater();
        d->notifier = nullptr;
    }
    if (d->display) {
        if (!d->lost) {
            XIEventMask mask;
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            mask.deviceid = XIAllMasterDevices;
            mask.mask_len = sizeof bits;
            mask.mask = bits;
            XISelectEvents(d->display, DefaultRootWindow(d->display), &mask, 1);
            XFlush(d->display);
        }
        CloseRelayDisplay(d->display);
        d->display = nullptr;
    }
    d->armed = false;
    d->pending.clear();
}

bool WheelRelay::IsRunning() const
{
    return d->display != nullptr;
}

bool WheelRelay::IsArmed() const
{
    return d->armed;
}

int WheelRelay::PendingMessages() const
{
    return static_cast<int>(d->pending.size());
}

void WheelRelay::Arm()
{
    if (!d->display || d->lost)
        return;
    // Selecting again replaces the earlier selection: the watch is renewed, never doubled.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(d->display, DefaultRootWindow(d->display), &mask, 1);
    XFlush(d->display);
    d->armed = true;
    Q_EMIT Armed();
    ReadEvents();
}

void WheelRelay::ReadEvents()
{
    if (!d->display)
        return;
    // XPending reads what the socket holds; events Xlib already queued are taken as well.
    while (!d->lost && XPending(d->display) > 0) {
        XEvent event;
        XNextEvent(d->display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != d->xiOpcode
            || !XGetEventData(d->display, cookie))
            continue;
        if (cookie->evtype == XI_RawButtonPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            if (raw->detail == WheelUpButton)
                d->pending.append(UpMessage());
            else if (raw->detail == WheelDownButton)
                d->pending.append(DownMessage());
        }
        XFreeEventData(d->display, cookie);
    }
    if (d->lost) {
        Stop();
        Q_EMIT DisplayLost();
        return;
    }
    SendPending();
}

void WheelRelay::SendPending()
{
    // A send waits for the browser's answer and serves events meanwhile; wheel events read then
    // join the queue and this outer loop sends them, in order.
    if (d->sending)
        return;
    d->sending = true;
    while (!d->pending.isEmpty()) {
        const QString message = d->pending.takeFirst();
        if (m_send)
            m_send(message);
    }
    d->sending = false;
}

} // namespace companions
