/*
 * Polls a probe from a timer and signals when it first fails; Check can also be called directly.
 */
#include "companions/common/ManagerWatch.h"

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"

namespace companions {

ManagerWatch::ManagerWatch(QObject* parent, Probe managerRunning)
    : QObject(parent)
    , m_probe(std::move(managerRunning))
{
    if (!m_probe)
        m_probe = [] { return IsExeRunning(ManagerProgram()); };
    connect(&m_timer, &QTimer::timeout, this, &ManagerWatch::Check);
}

void ManagerWatch::Start(int intervalMs)
{
    m_timer.start(intervalMs);
}

void ManagerWatch::Stop()
{
    m_timer.stop();
}

bool ManagerWatch::Check()
{
    if (m_probe())
        return true;
    // Stopping before the signal keeps a slot that runs an event loop from being called again.
    m_timer.stop();
    Q_EMIT ManagerGone();
    return false;
}

} // namespace companions
