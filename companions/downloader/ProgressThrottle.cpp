#include "companions/downloader/ProgressThrottle.h"

#include "companions/downloader/DownloadFormulas.h"

namespace companions {

ProgressThrottle::Decision ProgressThrottle::Notify(qint64 nowMs, qint64 progress)
{
    if (!m_start)
        m_start = nowMs;
    Decision d;
    // Before the first event every notification counts as long enough after the last one.
    const bool longEnough = !m_lastRaise || nowMs - *m_lastRaise > 100;
    if (longEnough && progress > 0) {
        d.raise = true;
        d.speed = SpeedKBps(progress, nowMs - *m_start);
    }
    return d;
}

} // namespace companions
