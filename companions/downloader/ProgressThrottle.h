#pragma once

#include <QtGlobal>

#include <optional>

namespace companions {

// Turns the stream of transfer notifications into at most one progress event per 100 ms, and
// only once data has arrived. Times are milliseconds of a monotonic clock. The start time is
// taken at the first notification of a transfer: the speed is that transfer's bytes over its own
// time, also after a pause and a resume started the transfer again.
class ProgressThrottle
{
public:
    struct Decision {
        bool raise = false; // raise a progress event now, with `speed`
        qint64 speed = 0;   // KB/s
    };

    Decision Notify(qint64 nowMs, qint64 progress);

    // Called once the event handler has returned: the next event waits 100 ms from here.
    void Raised(qint64 nowMs) { m_lastRaise = nowMs; }

    // A new transfer begins (the first, or one started again after a pause): its speed is
    // measured from its own first notification.
    void Restart() { m_start.reset(); }

    std::optional<qint64> StartTime() const { return m_start; }

private:
    std::optional<qint64> m_start;
    std::optional<qint64> m_lastRaise;
};

} // namespace companions
