#pragma once

#include <QObject>
#include <QTimer>

namespace controls {

// A small timer object any window or panel creates in code. Each tick is reported as
// RaiseTimer. AsynExecute decides what a tick does while the handler of an earlier tick is
// still running: False drops it (nothing is queued), True raises it regardless.
//
// Qt never re-enters a timer's slot from a nested event loop, so with AsynExecute True a
// handler that spins the loop misses those ticks instead of being entered again. No owner in
// the browser runs the loop from its handler, so both modes behave alike for them.
class mTimer : public QObject
{
    Q_OBJECT
public:
    // The timer message number the ticks carry (the classic WM_TIMER).
    static constexpr int TimerMessageNumber = 0x113;

    explicit mTimer(QObject* parent = nullptr);
    ~mTimer() override;

    bool AsynExecute() const { return m_asynExecute; }
    // Takes effect at the next tick.
    void setAsynExecute(bool value) { m_asynExecute = value; }

    int Interval() const { return m_interval; }
    // Stores the period; while Enabled reads True the timer restarts with it (also for the
    // same value). 0 stops the ticks but Enabled keeps reading True.
    void setInterval(int milliseconds);

    // What the owner last asked for: it can read True while no tick can come (Interval 0).
    bool Enabled() const { return m_enabled; }
    // True starts the ticks when none run and Interval is not 0 (a running period is not
    // restarted); False stops them.
    void setEnabled(bool value);

    // Identifier of the running timer, 0 when none runs.
    int TimerId() const { return m_timerId; }

Q_SIGNALS:
    // cHwnd is always 0 (no window), TimerMessage the timer message number, TimerID the
    // running timer's identifier, GetTickCounts a millisecond clock (32-bit, it wraps).
    void RaiseTimer(int cHwnd, int TimerMessage, int TimerID, int GetTickCounts);

private:
    void OnTick();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
    bool m_asynExecute = false;
    int m_timerId = 0;
    bool m_inHandler = false;
};

} // namespace controls
