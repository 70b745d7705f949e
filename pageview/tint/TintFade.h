#pragma once

#include <QtGlobal>

namespace pageview {

// The tint's fade, free of any display: a new target starts a fade from the alpha the last
// finished fade settled at, 4 per tick, the last step clamped onto the target.
class TintFade
{
public:
    // Starts a fade to `alpha` (nothing when that is already the target).
    void GAlpha(qint16 alpha);
    // One fade tick; false when the fade was already over (the tick timer stops).
    bool Tick();

    bool Running() const { return m_running; }
    qint16 Current() const { return m_current; }
    qint16 Target() const { return m_target; }
    qint16 Settled() const { return m_settled; }

private:
    qint16 m_settled = 0;
    qint16 m_target = 0;
    qint16 m_current = 0;
    bool m_running = false;
};

} // namespace pageview
