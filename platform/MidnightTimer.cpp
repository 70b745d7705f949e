#include "platform/MidnightTimer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

MidnightTimer::MidnightTimer(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
        m_notifier->setEnabled(false);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expiries = 0;
            const ssize_t got = ::read(m_fd, &expiries, sizeof expiries);
            if (got == sizeof expiries)
                Fired(false);
            else if (got < 0 && errno == ECANCELED)
                Fired(true); // the wall clock was set
        });
    }
    m_fallback.setSingleShot(true);
    // A coarse timer may be off by a twentieth of its interval: hours over a day.
    m_fallback.setTimerType(Qt::PreciseTimer);
    connect(&m_fallback, &QTimer::timeout, this, [this] { Fired(false); });
}

MidnightTimer::~MidnightTimer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QDateTime MidnightTimer::Now() const
{
    return m_clock();
}

void MidnightTimer::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
    // As a jump of the wall clock: a jump past midnight is a new day.
    if (m_active)
        Fired(true);
}

void MidnightTimer::Start()
{
    m_active = true;
    m_today = Now().date();
    Aim(1);
}

void MidnightTimer::Stop()
{
    m_active = false;
    m_fallback.stop();
    if (m_fd >= 0) {
        const itimerspec off {};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
        m_notifier->setEnabled(false);
    }
}

qint64 MidnightTimer::MillisecondsLeft() const
{
    return m_active ? qMax<qint64>(0, Now().msecsTo(m_target)) : -1;
}

void MidnightTimer::Aim(qint64 least)
{
    const QDateTime now = Now();
    m_target = QDateTime(m_today.addDays(1), QTime(0, 0));
    const qint64 wait = qMax<qint64>(least, now.msecsTo(m_target));
    if (m_fd >= 0) {
        // The same moment on the kernel's wall clock, as an absolute time, so that the kernel
        // tells us when anyone sets that clock.
        timespec real {};
        ::clock_gettime(CLOCK_REALTIME, &real);
        const qint64 at = qint64(real.tv_sec) * 1000000000 + real.tv_nsec + wait * 1000000;
        itimerspec spec {};
        spec.it_value.tv_sec = time_t(at / 1000000000);
        spec.it_value.tv_nsec = long(at % 1000000000);
        if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0) {
            m_notifier->setEnabled(true);
            return;
        }
    }
    m_fallback.start(int(qMin<qint64>(wait, INT_MAX)));
}

void MidnightTimer::Fired(bool clockSet)
{
    if (!m_active)
        return;
    const QDate today = Now().date();
    if (today == m_today) {
        // Early (a clock set back, or a clock of a test that stands still): aimed again, and
        // never sooner than a second, so that a clock that stands still is not asked in a loop.
        Aim(clockSet ? 1 : 1000);
        return;
    }
    const bool later = today > m_today;
    m_today = today;
    Aim(1);
    // A clock set back to an earlier date only moves the wait.
    if (later)
        Q_EMIT DayChanged(today);
}

} // namespace platform
