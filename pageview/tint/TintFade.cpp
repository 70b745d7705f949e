/*
 * Steps an alpha towards its target: GAlpha sets the target and rewinds to the settled value, then
 * Tick moves it on until the two meet.
 */
#include "pageview/tint/TintFade.h"

namespace pageview {

void TintFade::GAlpha(qint16 alpha)
{
    if (alpha == m_target)
        return;
    m_target = alpha;
    m_running = true;
    m_current = m_settled;
}

bool TintFade::Tick()
{
    if (m_settled < m_target) {
        m_current = static_cast<qint16>(m_current + 4);
        // From 0 to 60 the fifteenth tick lands and still returns true; the sixteenth returns
        // false.
        if (m_current >= m_target)
            m_current = m_target;
    } else if (m_settled > m_target) {
        m_current = static_cast<qint16>(m_current - 4);
        if (m_current <= m_target)
            m_current = m_target;
    } else {
        m_running = false;
        return false;
    }
    if (m_current == m_target) {
        m_settled = m_target;
        m_running = false;
    }
    return true;
}

} // namespace pageview
