#pragma once

namespace pageview {

// The arithmetic of smooth scrolling, free of timers: each wheel notch adds momentum and sets
// a new step; every animation tick (10 ms) shrinks the step by a third and scrolls by it;
// every decay tick (20 ms) takes momentum away. The page view runs the ticks on timers; tests
// run them by hand.
class SmoothScroll
{
public:
    enum class Notch { Up, Down, PageUp, PageDown };

    // A notch replaces the step (a notch the other way reverses at once).
    void Add(Notch notch);
    // One animation tick: the pixels to scroll now. Animating() turns false on the tick whose
    // step rounds to 0 (which scrolls nothing).
    int AnimationTick();
    // One decay tick; Decaying() turns false once the momentum is used up.
    void DecayTick();

    bool Animating() const { return m_animating; }
    bool Decaying() const { return m_decaying; }
    float Step() const { return m_step; }
    float Momentum() const { return m_momentum; }

private:
    float m_step = 0.0f;
    float m_momentum = 0.0f;
    bool m_animating = false;
    bool m_decaying = false;
};

} // namespace pageview
