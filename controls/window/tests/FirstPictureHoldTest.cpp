#include "controls/window/FirstPictureHold.h"

#include <QPaintEvent>
#include <QPointer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A window that notes each drawing: the region and whether the hold had let go by then.
class NotingWindow : public QWidget
{
public:
    struct Drawing
    {
        QRegion region;
        bool released = false;
    };

    std::vector<Drawing> drawings;
    bool released = false;
    std::function<void()> afterFirst; // run inside the first drawing

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter(this).fillRect(event->rect(), Qt::darkCyan);
        drawings.push_back({ event->region(), released });
        if (drawings.size() == 1 && afterFirst)
            afterFirst();
    }
};

// The window asks to be drawn again while its first picture is still on its way to the server:
// that drawing waits for the server's answer, comes once, and covers all that was asked.
TEST(FirstPictureHold, DrawingAskedRightAfterTheFirstPictureComesOnceTheServerHasAnswered)
{
    NotingWindow window;
    window.resize(300, 200);
    controls::FirstPictureHold* hold = controls::FirstPictureHold::Install(&window);
    ASSERT_NE(hold, nullptr) << "the tests run on an X display";
    QSignalSpy released(hold, &controls::FirstPictureHold::Released);
    QObject::connect(hold, &controls::FirstPictureHold::Released, &window, [&window] { window.released = true; });
    window.afterFirst = [&window] {
        window.update(QRect(0, 0, 10, 10));
        window.update(QRect(200, 150, 10, 10));
    };
    window.show();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.drawings.empty(); }, 10000));
    EXPECT_FALSE(window.drawings.front().released);
    ASSERT_TRUE(released.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.drawings.size() >= 2; }, 10000));

    ASSERT_EQ(window.drawings.size(), 2u);
    const NotingWindow::Drawing& second = window.drawings.back();
    EXPECT_TRUE(second.released) << "drawn while the first picture was on its way";
    EXPECT_TRUE(second.region.contains(QRect(0, 0, 10, 10)));
    EXPECT_TRUE(second.region.contains(QRect(200, 150, 10, 10)));
    EXPECT_FALSE(hold->Holding());

    // Once let go, the window draws as it always does.
    window.update(QRect(100, 100, 5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.drawings.size() >= 3; }, 10000));
    EXPECT_EQ(released.count(), 1);
}

// A window that goes while the hold waits for the server takes the hold and its wait with it.
TEST(FirstPictureHold, WindowGoneWhileHoldingEndsCleanly)
{
    auto window = std::make_unique<NotingWindow>();
    window->resize(300, 200);
    QPointer<controls::FirstPictureHold> hold = controls::FirstPictureHold::Install(window.get());
    ASSERT_TRUE(hold);
    bool heldAtFirst = false;
    window->afterFirst = [&] {
        heldAtFirst = hold->Holding();
        window->update();
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->drawings.empty(); }, 10000));
    EXPECT_TRUE(heldAtFirst);
    window.reset();
    EXPECT_TRUE(hold.isNull());
    // What the waiting thread may have queued went with the hold.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace
