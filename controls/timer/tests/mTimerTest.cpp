/*
 * Drives mTimer on a running Qt event loop and checks what its getters report and which ticks
 * reach RaiseTimer. Handlers, either a TickLog or a lambda of the test, count ticks into local
 * state, while WaitFor and QTest::qWait spin the loop. Ticks arrive only during those waits, so
 * values read between them cannot change under a check. Waits for an expected tick mostly have
 * limits far above the period, so a slow machine only makes them longer.
 */
#include "controls/timer/mTimer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <memory>

using controls::mTimer;

namespace {

// Runs the event loop until `condition` holds or `timeoutMs` have passed.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the loop first runs and then about every 5 ms. With a period
    // near 5 ms several ticks may pass between two looks, so such tests compare with >=; an exact
    // == 1 needs a long period.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Collects the ticks of one timer.
struct TickLog {
    explicit TickLog(mTimer& timer)
    {
        // The lambda holds the log's address but the connection lasts as long as the timer, so the
        // loop must not run once the log is gone.
        QObject::connect(&timer, &mTimer::RaiseTimer, &timer,
                         [this](int hwnd, int message, int id, int) {
                             ++count;
                             lastHwnd = hwnd;
                             lastMessage = message;
                             ids.insert(id);
                         });
    }
    int count = 0;
    // Starts at a value no tick carries, so reading 0 later proves that a tick wrote it.
    int lastHwnd = -1;
    int lastMessage = 0;
    QSet<int> ids;
};

} // namespace

TEST(mTimerTest, NewTimerIsStopped)
{
    mTimer timer;
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.AsynExecute());
    EXPECT_EQ(timer.TimerId(), 0);
    timer.setEnabled(false); // on a stopped timer: only reads False
    EXPECT_FALSE(timer.Enabled());
}

TEST(mTimerTest, EnabledWithoutIntervalWaitsForOne)
{
    mTimer timer;
    TickLog log(timer);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.TimerId(), 0);
    QTest::qWait(50);
    EXPECT_EQ(log.count, 0);

    // The timer already reads enabled, so setInterval switches it off and on, and this time the
    // start goes through.
    timer.setInterval(10);
    EXPECT_NE(timer.TimerId(), 0);
    ASSERT_TRUE(WaitFor([&] { return log.count >= 3; }, 5000));
    EXPECT_EQ(log.lastHwnd, 0);
    EXPECT_EQ(log.lastMessage, mTimer::TimerMessageNumber);
    // Holds only because nothing restarted the timer since its first tick; a restart may bring
    // another identifier.
    EXPECT_EQ(log.ids, QSet<int>{timer.TimerId()});
}

TEST(mTimerTest, ZeroIntervalStopsTicksButStaysEnabled)
{
    mTimer timer;
    TickLog log(timer);
    timer.setInterval(5);
    timer.setEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return log.count >= 1; }, 5000));

    timer.setInterval(0);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.TimerId(), 0);
    const int before = log.count;
    // Twelve of the former 5 ms periods.
    QTest::qWait(60);
    EXPECT_EQ(log.count, before);

    timer.setEnabled(false);
    timer.setInterval(5); // disabled: stores the period only
    QTest::qWait(40);
    EXPECT_EQ(log.count, before);
}

TEST(mTimerTest, EnablingAgainDoesNotRestartThePeriod)
{
    mTimer timer;
    TickLog log(timer);
    timer.setInterval(600);
    timer.setEnabled(true);
    const int id = timer.TimerId();
    // Leaves about 200 ms of the first period. A restart at the second call would need 600 ms,
    // beyond the 450 ms limit below.
    QTest::qWait(400);
    timer.setEnabled(true);
    EXPECT_EQ(timer.TimerId(), id);
    // The first tick still comes 600 ms after the first start, not after the second call.
    ASSERT_TRUE(WaitFor([&] { return log.count == 1; }, 450));
}

TEST(mTimerTest, SettingTheSameIntervalRestartsThePeriod)
{
    mTimer timer;
    TickLog log(timer);
    timer.setInterval(1000);
    timer.setEnabled(true);
    QTest::qWait(500);
    // Discards a tick that an overlong wait may have let in.
    log.count = 0;
    timer.setInterval(1000);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_NE(timer.TimerId(), 0);
    // Without the restart a tick would arrive about 500 ms from now.
    QTest::qWait(300);
    EXPECT_EQ(log.count, 0);
    ASSERT_TRUE(WaitFor([&] { return log.count == 1; }, 3000));
}

TEST(mTimerTest, TwoTimersGetOnlyTheirOwnTicks)
{
    mTimer a;
    mTimer b;
    TickLog logA(a);
    TickLog logB(b);
    a.setInterval(10);
    b.setInterval(10);
    a.setEnabled(true);
    b.setEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return logA.count >= 2 && logB.count >= 2; }, 5000));
    EXPECT_NE(a.TimerId(), b.TimerId());
    EXPECT_EQ(logA.ids, QSet<int>{a.TimerId()});
    EXPECT_EQ(logB.ids, QSet<int>{b.TimerId()});
}

// A handler that keeps the message loop running over several periods: the ticks in between
// are dropped, never delivered later as a burst, and ticking goes on normally afterwards.
TEST(mTimerTest, BusyHandlerDropsTicksWhenNotAsynchronous)
{
    // With False the m_inHandler guard drops nested ticks; with True Qt itself does not re-enter
    // the slot, so the depth stays 1 in both passes.
    for (const bool asyn : {false, true}) {
        SCOPED_TRACE(asyn ? "AsynExecute True" : "AsynExecute False");
        mTimer timer;
        timer.setAsynExecute(asyn);
        int depth = 0;
        int maxDepth = 0;
        int calls = 0;
        QObject::connect(&timer, &mTimer::RaiseTimer, &timer, [&](int, int, int, int) {
            ++depth;
            ++calls;
            maxDepth = std::max(maxDepth, depth);
            if (calls == 1)
                QTest::qWait(60); // about six periods
            --depth;
        });
        timer.setInterval(10);
        timer.setEnabled(true);
        ASSERT_TRUE(WaitFor([&] { return calls >= 1; }, 5000));
        // Later calls show that the guard was cleared when the first handler returned.
        ASSERT_TRUE(WaitFor([&] { return calls >= 3; }, 5000));
        EXPECT_EQ(maxDepth, 1);
    }
}

TEST(mTimerTest, HandlerMayDestroyItsTimer)
{
    auto timer = std::make_unique<mTimer>();
    bool ran = false;
    QObject::connect(timer.get(), &mTimer::RaiseTimer, timer.get(), [&](int, int, int, int) {
        ran = true;
        // Deletes the sender in the middle of its own emit, so OnTick must check its QPointer
        // before it touches a member again.
        timer.reset();
    });
    timer->setInterval(5);
    timer->setEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return ran; }, 5000));
    EXPECT_EQ(timer, nullptr);
    QTest::qWait(30);
}

TEST(mTimerTest, DestroyedTimerStopsTicking)
{
    int ticks = 0;
    {
        mTimer timer;
        // Without a context object, the connection ends only with the sender; the counter lives
        // outside the block so it can be read afterwards.
        QObject::connect(&timer, &mTimer::RaiseTimer, [&](int, int, int, int) { ++ticks; });
        timer.setInterval(5);
        timer.setEnabled(true);
        ASSERT_TRUE(WaitFor([&] { return ticks >= 1; }, 5000));
    }
    const int before = ticks;
    QTest::qWait(40);
    EXPECT_EQ(ticks, before);
}
