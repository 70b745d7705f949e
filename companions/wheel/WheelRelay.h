#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace companions {

// The manager's mouse-wheel relay: it watches the wheel of the whole X display and sends one
// scroll message per wheel notch, "veltrana.page.scroll:up" for a notch away from the user and
// "veltrana.page.scroll:down" for one towards the user. It only observes (XInput2 raw button
// events on the root window), so every program still receives its own wheel events; the
// horizontal wheel, other buttons and moves send nothing, and the browser decides what to do
// with the messages.
//
// The watch is first armed ArmIntervalMs after Start and armed afresh every ArmIntervalMs
// from then on, so no message is sent during the first three seconds.
//
// Use (in the manager):
//     WheelRelay relay([&](const QString& text) { SendMessageToVeltrana(text); });
//     relay.Start();   // false without an X display: the manager runs on without it
class WheelRelay : public QObject
{
    Q_OBJECT
public:
    using Sender = std::function<void(const QString&)>;

    static constexpr int ArmIntervalMs = 3000;
    static QString UpMessage() { return QStringLiteral("veltrana.page.scroll:up"); }
    static QString DownMessage() { return QStringLiteral("veltrana.page.scroll:down"); }

    explicit WheelRelay(Sender send, QObject* parent = nullptr);
    ~WheelRelay() override;

    // Opens a connection of its own to the X display (`displayName` empty: $DISPLAY) and starts
    // the arming timer. False, and nothing running, when there is no display or it lacks XInput2.
    bool Start(const QString& displayName = QString());
    // Removes the watch and closes the connection.
    void Stop();

    // The arming period; only tests change it.
    void SetArmInterval(int ms) { m_armTimer.setInterval(ms); }

    bool IsRunning() const;
    bool IsArmed() const;

    // Messages are sent in the order of the wheel events, one at a time, even when a send waits
    // for the browser while further events arrive.
    int PendingMessages() const;

Q_SIGNALS:
    // The watch was armed (first after ArmIntervalMs, then every ArmIntervalMs).
    void Armed();
    // The X display went away; the relay has stopped.
    void DisplayLost();

private:
    void Arm();
    void ReadEvents();
    void SendPending();

    struct Private;
    std::unique_ptr<Private> d;
    Sender m_send;
    QTimer m_armTimer; // TimGetHook
};

} // namespace companions
