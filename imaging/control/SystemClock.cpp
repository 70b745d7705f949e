/*
 * Provides single-shot timers, the cursor position and widget lookup through Qt, and holds the
 * clock that PngImageClock::Default hands out. Timers fire from the event loop of their thread.
 */
#include "imaging/control/SystemClock.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>

namespace imaging {

namespace {

class QtOneShotTimer : public OneShotTimer
{
public:
    explicit QtOneShotTimer(std::function<void()> callback)
    {
        m_timer.setSingleShot(true);
        // The lambda owns the callback, and the connection ends with m_timer, so destroying this
        // object cancels a pending call.
        QObject::connect(&m_timer, &QTimer::timeout, [cb = std::move(callback)] { cb(); });
    }
    void Start(int milliseconds) override { m_timer.start(milliseconds); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

PngImageClock* g_default = nullptr;

} // namespace

std::unique_ptr<OneShotTimer> SystemClock::CreateTimer(std::function<void()> callback)
{
    return std::make_unique<QtOneShotTimer>(std::move(callback));
}

QPoint SystemClock::CursorPos() const
{
    return QCursor::pos();
}

QWidget* SystemClock::WidgetAt(const QPoint& globalPos) const
{
    return QApplication::widgetAt(globalPos);
}

PngImageClock* PngImageClock::Default()
{
    static SystemClock system;
    // SetDefault does not take ownership, so a replacement must outlive its use; setting null
    // brings the system clock back.
    return g_default ? g_default : &system;
}

void PngImageClock::SetDefault(PngImageClock* clock)
{
    g_default = clock;
}

} // namespace imaging
