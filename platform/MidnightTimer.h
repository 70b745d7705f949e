#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

class QSocketNotifier;

namespace platform {

// Tells when the local date changes, without waking in between: one wait aimed at the next local
// midnight, aimed again after each. The wait runs on the wall clock (a real-time timer that the
// kernel cancels when the clock is set), so a suspend or a clock change does not leave it
// counting towards the wrong moment: a jump aims it again, and a jump forward past a midnight
// reports the new day at once. Where that timer is missing a plain timer stands in for it.
class MidnightTimer : public QObject
{
    Q_OBJECT
public:
    // The local date and time now (tests give their own).
    using Clock = std::function<QDateTime()>;

    explicit MidnightTimer(QObject* parent = nullptr);
    ~MidnightTimer() override;

    // Starts waiting for the next midnight from the clock's date now.
    void Start();
    void Stop();
    bool IsActive() const { return m_active; }
    // A clock of one's own. An active timer takes it as a jump of the clock: it aims again from
    // the new reading, and reports a new day at once when the jump passed a midnight.
    void SetClock(Clock clock);
    // The date the timer counts as today, and how long it waits from the clock's now.
    QDate Today() const { return m_today; }
    qint64 MillisecondsLeft() const;

Q_SIGNALS:
    // The clock has reached a date later than the last one (normally the next day).
    void DayChanged(const QDate& today);

private:
    QDateTime Now() const;
    // Waits for the next midnight, at least `least` milliseconds.
    void Aim(qint64 least);
    void Fired(bool clockSet);

    Clock m_clock;
    QDate m_today;
    QDateTime m_target; // on m_clock's scale
    bool m_active = false;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_fallback;
};

} // namespace platform
