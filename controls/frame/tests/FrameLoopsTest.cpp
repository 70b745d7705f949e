#include "controls/frame/FrmAppManager_Shadow.h"
#include "controls/window/WindowUtils.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

// clang-format off
// Last: the X headers define macros (None, Bool, Status) that other headers must not see.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

using controls::FrmAppManager_Shadow;
using controls::LayeredFrame;

namespace {

Display* TestDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void FakeMove(int x, int y)
{
    XTestFakeMotionEvent(TestDisplay(), -1, x, y, CurrentTime);
    XFlush(TestDisplay());
}

void FakeButton(bool down)
{
    XTestFakeButtonEvent(TestDisplay(), 1, down ? True : False, CurrentTime);
    XFlush(TestDisplay());
}

void Settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The frame's own loops: the left button is pressed at `from`, the pointer moves to `to` while
// the loop runs, and the button comes up again.
class FrameLoops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        if (!TestDisplay())
            GTEST_SKIP() << "needs an X display";
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(TestDisplay(), &event, &error, &major, &minor))
            GTEST_SKIP() << "the display has no XTEST";
        frame = std::make_unique<FrmAppManager_Shadow>(nullptr);
        frame->setGeometry(200, 150, 600, 400);
        frame->show();
        Settle(50);
    }
    void TearDown() override
    {
        FakeButton(false);
        frame.reset();
    }
    // Runs `loop` with the button down at `from`, moving to `to` and releasing meanwhile. The
    // loops follow the pointer's movement wherever it was pressed, so the gestures press beside
    // the frame: a press on the frame itself would start its own loop at once. They keep to the
    // screen's bottom strip, where the windows of tests running beside this one rarely are.
    static QPoint Strip(int x, int up)
    {
        const QRect screen = controls::PrimaryScreenRect();
        return QPoint(screen.left() + x, screen.bottom() - 10 - up);
    }
    template <typename Loop> void Gesture(QPoint from, QPoint to, Loop loop)
    {
        FakeMove(from.x(), from.y());
        FakeButton(true);
        Settle(30);
        QTimer::singleShot(60, [to] { FakeMove(to.x(), to.y()); });
        QTimer::singleShot(160, [] { FakeButton(false); });
        QElapsedTimer clock;
        clock.start();
        loop();
        EXPECT_LT(clock.elapsed(), 5000) << "the loop ends when the button comes up";
    }

    std::unique_ptr<FrmAppManager_Shadow> frame;
};

// One test for all gestures: tests run side by side in processes of their own, and gestures of
// two of them on the one pointer would mix.
TEST_F(FrameLoops, MoveAndSizeFollowThePointerUntilRelease)
{
    {
        SCOPED_TRACE("no button down: no loop");
        QElapsedTimer clock;
        clock.start();
        frame->RunMoveLoop();
        frame->RunSizeLoop(LayeredFrame::HTTOP);
        frame->RunSizeLoop(99); // not a handle
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(frame->geometry(), QRect(200, 150, 600, 400));
    }
    {
        SCOPED_TRACE("move");
        Gesture(Strip(30, 0), Strip(90, 40), [this] { frame->swD(); });
        EXPECT_EQ(frame->pos(), QPoint(260, 110));
    }
    {
        SCOPED_TRACE("size from the bottom-right corner");
        frame->setGeometry(200, 150, 600, 400);
        Gesture(Strip(30, 0), Strip(80, 30), [this] { frame->RunSizeLoop(LayeredFrame::HTBOTTOMRIGHT); });
        EXPECT_EQ(frame->geometry(), QRect(200, 150, 650, 370));
    }
    {
        SCOPED_TRACE("size from the left stops at the least width, right edge kept");
        frame->setGeometry(200, 150, 600, 400);
        Gesture(Strip(30, 0), Strip(528, 0), [this] { frame->RunSizeLoop(LayeredFrame::HTLEFT); });
        EXPECT_EQ(frame->width(), 250); // the app manager's frame is at least 250 wide
        EXPECT_EQ(frame->geometry().right(), 200 + 600 - 1);
        EXPECT_EQ(frame->height(), 400);
    }
}

} // namespace
