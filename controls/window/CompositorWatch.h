#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace controls {

// Whether a compositing manager runs on the display's screen (it owns the screen's
// _NET_WM_CM_S<n> selection), followed as managers start and stop. Only with one do translucent
// pixels blend with what lies below; without one they show as black.
//
// The display reports changes of the selection's owner (XFixes), so following costs nothing
// while nothing changes. One watch serves the whole program.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    static CompositorWatch& Instance();
    ~CompositorWatch() override;

    // A compositing manager runs (false without an X display).
    bool Running() const { return m_running; }
    // Reads the owner again; emits RunningChanged when the answer changed.
    void Refresh();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void RunningChanged(bool running);

private:
    CompositorWatch();

    bool m_running = false;
    int m_fixesEventBase = -1; // -1: the display cannot report owner changes
};

} // namespace controls
