#pragma once

// A repeating timer on the image controls' clock, so that tests step the controls' fades and
// glides by hand.

#include <functional>
#include <memory>

namespace imaging {
class OneShotTimer;
class PngImageClock;
} // namespace imaging

namespace controls {

// A timer that calls `tick` every interval until stopped; it re-arms itself before each call,
// so the callback may stop it. Time comes from the image controls' clock.
class RepeatingTimer
{
public:
    explicit RepeatingTimer(std::function<void()> tick, imaging::PngImageClock* clock = nullptr);
    ~RepeatingTimer();
    void Start(int milliseconds);
    void Stop();
    bool IsActive() const;
    int Interval() const { return m_interval; }

private:
    std::function<void()> m_tick;
    std::unique_ptr<imaging::OneShotTimer> m_timer;
    int m_interval = 0;
};

} // namespace controls
