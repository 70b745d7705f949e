#pragma once

// Where the image controls get their time and their view of the cursor: one-shot timers that
// call back on the user-interface thread, the cursor's screen position and the widget under a
// screen point. The system clock uses QTimer, QCursor and QApplication; tests install a clock
// they step by hand so that fades and hovers run deterministically.

#include <QPoint>
#include <functional>
#include <memory>

class QWidget;

namespace imaging {

// A one-shot timer: Start() (re)arms it, each expiry calls the callback once.
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

class PngImageClock
{
public:
    virtual ~PngImageClock() = default;
    virtual std::unique_ptr<OneShotTimer> CreateTimer(std::function<void()> callback) = 0;
    virtual QPoint CursorPos() const = 0;
    virtual QWidget* WidgetAt(const QPoint& globalPos) const = 0;

    // The clock every control uses unless given another (the system clock by default).
    static PngImageClock* Default();
    // Replaces the default for controls created afterwards; null restores the system clock.
    static void SetDefault(PngImageClock* clock);
};

} // namespace imaging
