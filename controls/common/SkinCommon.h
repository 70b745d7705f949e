#pragma once

// Helpers shared by the skinned controls: the interface font, classic colour values and a
// repeating timer that runs on the image controls' clock (tests step that clock by hand).

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>

namespace imaging {
class OneShotTimer;
class PngImageClock;
} // namespace imaging

namespace controls {

// The interface font "微软雅黑" at `points`; the family maps to the installed CJK sans
// (and "宋体" likewise, "Verdana" to DejaVu Sans) the first time any control asks.
QFont InterfaceFont(double points);
void RegisterFontSubstitutes();

// A classic colour value: 0x00BBGGRR, or a system colour (high bit set) from the fixed table
// of the image toolkit, so that the controls look the same on every desktop.
QColor OleColour(qint32 colour);
// The classic value of `colour` (0x00BBGGRR).
qint32 ToOleColour(const QColor& colour);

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
