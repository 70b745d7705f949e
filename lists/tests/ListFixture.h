#pragma once

// Shared helpers of the list-control tests: a stepped clock for the image controls' fades and
// hovers, synthetic mouse input, and rendering a widget for a look at its pixels.

#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace lists::test {

inline void SendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
    Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(
        type, pos, w->mapTo(w->window(), pos), w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press and release at one point: the image control reports MouseDown, MouseUp and Click.
inline void ClickAt(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, pos, button, button);
    SendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

class ListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        imaging::RegisterCodecs();
        imaging::PngImageClock::SetDefault(&clock);
    }
    void TearDown() override { imaging::PngImageClock::SetDefault(nullptr); }

    // The pointer comes over an image control (its hover check then watches the clock's cursor).
    void Hover(imaging::PngImage* image, QPoint pos = QPoint(2, 2))
    {
        clock.SetCursor(image->mapToGlobal(pos), image);
        SendMouse(image, QEvent::MouseMove, pos);
    }
    // The pointer goes elsewhere; the next hover check lets go.
    void Leave()
    {
        clock.SetCursor(QPoint(-10000, -10000), nullptr);
        clock.Advance(100);
    }
    // Runs every fade to its end.
    void Settle() { clock.Advance(2000); }

    imaging::test::SteppedClock clock;
};

} // namespace lists::test
