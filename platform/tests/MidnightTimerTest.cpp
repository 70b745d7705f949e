#include "platform/MidnightTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using platform::MidnightTimer;

namespace {

// A clock that runs at the real pace from a chosen local date and time.
struct RunningClock
{
    QDateTime start;
    QElapsedTimer since;
    explicit RunningClock(const QDateTime& from)
        : start(from)
    {
        since.start();
    }
    QDateTime Now() const { return start.addMSecs(since.elapsed()); }
};

} // namespace

// Started shortly before midnight, the timer reports the new date once the clock has passed
// midnight, and is then aimed a whole day on, so it does not wake again meanwhile.
TEST(MidnightTimer, ReportsTheNewDayOnceAndAimsAtTheNextMidnight)
{
    const QDate day(2026, 3, 14);
    RunningClock clock(QDateTime(day, QTime(23, 59, 59, 500)));
    MidnightTimer timer;
    timer.SetClock([&clock] { return clock.Now(); });
    QSignalSpy changed(&timer, &MidnightTimer::DayChanged);
    timer.Start();
    EXPECT_EQ(timer.Today(), day);
    EXPECT_LE(timer.MillisecondsLeft(), 500);

    ASSERT_TRUE(changed.wait(20000));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDate(), day.addDays(1));
    EXPECT_FALSE(clock.Now().date() == day); // never before midnight
    EXPECT_EQ(timer.Today(), day.addDays(1));
    EXPECT_TRUE(timer.IsActive());
    // The next wait ends at the midnight after: close to a whole day away.
    EXPECT_GT(timer.MillisecondsLeft(), 24 * 3600 * 1000 - 60 * 1000);
    EXPECT_LE(timer.MillisecondsLeft(), 24 * 3600 * 1000);
}

// A clock that jumps (here: a new clock while waiting) aims the wait again from its new reading;
// a jump forward past midnight reports the new day at once, one back does not. A stopped timer
// reports nothing.
TEST(MidnightTimer, AimsAgainWhenTheClockJumpsAndStaysQuietWhenStopped)
{
    const QDate day(2026, 7, 1);
    auto noon = std::make_unique<RunningClock>(QDateTime(day, QTime(12, 0)));
    MidnightTimer timer;
    timer.SetClock([&noon] { return noon->Now(); });
    QSignalSpy changed(&timer, &MidnightTimer::DayChanged);
    timer.Start();
    EXPECT_GT(timer.MillisecondsLeft(), 11 * 3600 * 1000);

    RunningClock late(QDateTime(day, QTime(23, 59, 59, 800)));
    timer.SetClock([&late] { return late.Now(); });
    EXPECT_LE(timer.MillisecondsLeft(), 200);
    ASSERT_TRUE(changed.wait(20000));
    EXPECT_EQ(changed.at(0).at(0).toDate(), day.addDays(1));

    // A jump of days: the new date is reported at once, and the wait aims at the night after.
    RunningClock later(QDateTime(day.addDays(3), QTime(8, 30)));
    changed.clear();
    timer.SetClock([&later] { return later.Now(); });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDate(), day.addDays(3));
    EXPECT_GT(timer.MillisecondsLeft(), 15 * 3600 * 1000);

    // A clock set back to an earlier date is no new day: only the wait moves.
    RunningClock earlier(QDateTime(day, QTime(10, 0)));
    changed.clear();
    timer.SetClock([&earlier] { return earlier.Now(); });
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(timer.Today(), day);
    EXPECT_GT(timer.MillisecondsLeft(), 13 * 3600 * 1000);
    EXPECT_LE(timer.MillisecondsLeft(), 14 * 3600 * 1000);

    // Stopped just before a midnight: no report comes.
    RunningClock edge(QDateTime(day.addDays(3), QTime(23, 59, 59, 900)));
    timer.SetClock([&edge] { return edge.Now(); });
    timer.Stop();
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.MillisecondsLeft(), -1);
    changed.clear();
    // Longer than the running timer would have waited for its report.
    EXPECT_FALSE(changed.wait(600));
    EXPECT_EQ(changed.count(), 0);
}
