/*
 * Turns notches into a shrinking run of pixel steps; momentum only sizes the next notch's step and
 * leaves a glide under way alone.
 */
#include "pageview/gestures/SmoothScroll.h"

#include <cmath>

namespace pageview {

void SmoothScroll::Add(Notch notch)
{
    m_momentum += 130.0f;
    // From rest, Down gives (130 + 40) * 0.3 = 51, which ticks out as 34, 23, 15; a second Down
    // before any decay gives 90.
    const double base = static_cast<double>(m_momentum) + 40.0;
    switch (notch) {
    case Notch::Up:
        m_step = static_cast<float>(-base * 0.3);
        break;
    case Notch::Down:
        m_step = static_cast<float>(base * 0.3);
        break;
    case Notch::PageUp:
        m_step = static_cast<float>(-base * 1.3);
        break;
    case Notch::PageDown:
        m_step = static_cast<float>(base * 1.3);
        break;
    }
    m_decaying = true;
    m_animating = true;
}

int SmoothScroll::AnimationTick()
{
    m_step = m_step / 1.5f;
    // Rounding half to even, as the step's pixels have always been counted.
    const int pixels = static_cast<int>(std::nearbyint(m_step));
    if (pixels == 0)
        m_animating = false;
    return pixels;
}

void SmoothScroll::DecayTick()
{
    if (m_momentum > 0.0f) {
        // This can pass below zero: 130 goes to 45, then -40, and the third tick resets it to 0.
        m_momentum -= 85.0f;
    } else {
        m_momentum = 0.0f;
        m_decaying = false;
    }
}

} // namespace pageview
