// The app manager's frame and the window it carries, minimised from the frame's caption strip,
// on an X display of the test program's own without a window manager.

#include "controls/frame/FrmAppManager_Shadow.h"
#include "controls/window/WindowUtils.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

// clang-format off
// Last: the X headers define macros (None, Bool, Status) that other headers must not see.
#include <X11/Xlib.h>
// clang-format on

namespace {

using controls::FrmAppManager_Shadow;

Display* TestDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Lets the program and the display work until `done` holds; false when it never does (the limit
// only ends a test that would hang).
template <typename Done> bool WaitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Whether the X server shows the window (mapped, and its parents too).
bool Viewable(QWidget* window)
{
    Display* display = TestDisplay();
    XSync(display, False);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, Window(window->winId()), &attributes) && attributes.map_state == IsViewable;
}

// A left click on the first zone (minimise) of the frame's caption strip, as the hand gives it.
void ClickMinimiseZone(FrmAppManager_Shadow& frame)
{
    QWidget* zone = nullptr;
    for (QObject* child : frame.PicBox()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->x() == 0)
            zone = w;
    }
    ASSERT_NE(zone, nullptr);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, zone->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, zone->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &release);
}

class AppManagerMinimise : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        manager = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        manager->setWindowTitle(QStringLiteral("应用扩展管理"));
        frame = std::make_unique<FrmAppManager_Shadow>(manager.get());
    }
    void TearDown() override
    {
        frame.reset();
        manager.reset();
    }

    // As the browser opens the manager: the frame, the window placed inside it, the window.
    void Open()
    {
        frame->show();
        frame->TimerTick();
        if (manager->isMinimized())
            manager->showNormal();
        manager->show();
        manager->raise();
    }

    std::unique_ptr<QWidget> manager;
    std::unique_ptr<FrmAppManager_Shadow> frame;
};

TEST_F(AppManagerMinimise, WithoutAWindowManagerBothLeaveTheScreenAndComeBackWhole)
{
    ASSERT_FALSE(controls::WindowManagerRunning());
    Open();
    ASSERT_TRUE(WaitFor([&] { return Viewable(frame.get()) && Viewable(manager.get()); }));
    const QRect place = frame->geometry();

    ClickMinimiseZone(*frame);
    // Nobody iconifies a window here: left mapped, it would stay on the screen half drawn.
    EXPECT_TRUE(WaitFor([&] { return !Viewable(frame.get()) && !Viewable(manager.get()); }))
        << "frame shown: " << Viewable(frame.get()) << ", manager shown: " << Viewable(manager.get());

    // The next opening shows both whole, in their place, the frame in its normal state.
    Open();
    EXPECT_TRUE(WaitFor([&] { return Viewable(frame.get()) && Viewable(manager.get()); }));
    EXPECT_EQ(frame->WindowState(), FrmAppManager_Shadow::Normal);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(frame->geometry(), place);
    frame->TimerTick();
    EXPECT_EQ(manager->geometry(), FrmAppManager_Shadow::ManagerPlace(place));
}

} // namespace
