/*
 * Builds a repeating timer from a one-shot one, whose callback starts it again with the stored
 * interval.
 */
#include "controls/common/RepeatingTimer.h"

#include "imaging/control/PngImageClock.h"

#include <QtGlobal>

namespace controls {

RepeatingTimer::RepeatingTimer(std::function<void()> tick, imaging::PngImageClock* clock)
    : m_tick(std::move(tick))
{
    imaging::PngImageClock* c = clock ? clock : imaging::PngImageClock::Default();
    m_timer = c->CreateTimer([this] {
        m_timer->Start(m_interval);
        m_tick();
    });
}

// Defined here, where OneShotTimer is a complete type, as unique_ptr needs to delete it.
RepeatingTimer::~RepeatingTimer() = default;

void RepeatingTimer::Start(int milliseconds)
{
    // Zero and negative intervals become 1.
    m_interval = qMax(1, milliseconds);
    m_timer->Start(m_interval);
}

void RepeatingTimer::Stop()
{
    m_timer->Stop();
}

bool RepeatingTimer::IsActive() const
{
    return m_timer->IsActive();
}

} // namespace controls
