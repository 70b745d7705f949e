#include "controls/timer/mTimer.h"

#include <QPointer>
#include <chrono>

namespace controls {
namespace {

int TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<int>(static_cast<quint32>(ms));
}

} // namespace

mTimer::mTimer(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &mTimer::OnTick);
}

mTimer::~mTimer()
{
    // The QTimer member dies with us, so no tick can reach a destroyed object.
    m_timer.stop();
}

void mTimer::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    if (m_enabled) {
        setEnabled(false);
        setEnabled(true);
    }
}

void mTimer::setEnabled(bool value)
{
    m_enabled = value;
    if (value) {
        if (m_timerId == 0 && m_interval != 0) {
            // Short periods (slides every 15 ms, 1-ms windows) need the precise kind; a
            // negative period cannot run, like a refused system timer.
            if (m_interval > 0) {
                m_timer.setTimerType(m_interval < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
                m_timer.start(m_interval);
                m_timerId = m_timer.isActive() ? m_timer.timerId() : 0;
            }
        }
    } else if (m_timerId != 0) {
        m_timer.stop();
        m_timerId = 0;
    }
}

void mTimer::OnTick()
{
    const int id = m_timerId;
    if (id == 0)
        return;
    if (m_asynExecute) {
        emit RaiseTimer(0, TimerMessageNumber, id, TickCount());
        return;
    }
    if (m_inHandler)
        return;
    m_inHandler = true;
    QPointer<mTimer> self(this);
    emit RaiseTimer(0, TimerMessageNumber, id, TickCount());
    // The handler may have destroyed its timer (owners replace theirs).
    if (self)
        m_inHandler = false;
}

} // namespace controls
