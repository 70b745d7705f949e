#pragma once

#include "imaging/control/PngImageClock.h"

namespace imaging {

// The real clock: QTimer single-shot timers, QCursor::pos() and QApplication::widgetAt().
class SystemClock : public PngImageClock
{
public:
    std::unique_ptr<OneShotTimer> CreateTimer(std::function<void()> callback) override;
    QPoint CursorPos() const override;
    QWidget* WidgetAt(const QPoint& globalPos) const override;
};

} // namespace imaging
