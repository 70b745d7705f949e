#pragma once

// Helpers of the skinned-control tests: a stepped clock installed as the default for the
// controls a test makes, and synthetic pointer and key input sent straight to a widget.

#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace controls::test {

inline void Mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
    Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(
        type, pos, w->mapTo(w->window(), pos), w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void Release(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}
inline void Move(QWidget* w, QPointF pos, Qt::MouseButtons held = Qt::NoButton)
{
    Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}
inline void Key(QWidget* w, QEvent::Type type, int key, const QString& text = QString(), bool repeat = false)
{
    QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
    QCoreApplication::sendEvent(w, &e);
}

class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override { imaging::PngImageClock::SetDefault(&clock); }
    void TearDown() override { imaging::PngImageClock::SetDefault(nullptr); }
    imaging::test::SteppedClock clock;
};

} // namespace controls::test
