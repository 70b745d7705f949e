// The configuration form's timers wake only when there is something to do: the new day comes from a
// wait aimed at midnight, and the running-app timer rests while no app is a program app.

#include "shell/data/FrmLoadConfig.h"

#include "shell/data/tests/DataTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/Utf8.h"

using testsupport::U;

using datatest::DataFolder;
using shell::FrmLoadConfig;
using shell::RunningApps;

namespace {

// Lets the program work until `done` holds; false when it never does (the limit only ends a test
// that would hang).
template <typename Done> bool WaitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Today's history is emptied when the form's wait reaches midnight, with no tick in between; the
// entry of the new day then starts the new day's list.
TEST_F(DataFolder, TodaysHistoryEmptiesWhenTheWaitReachesMidnight)
{
    FrmLoadConfig form(trace, nullptr, false);
    // The store and the wait read one clock, which runs at the real pace from 23:59:59.5.
    const QDateTime start(QDate(2026, 6, 15), QTime(23, 59, 59, 500));
    QElapsedTimer since;
    since.start();
    const auto clock = [&] { return start.addMSecs(since.elapsed()); };
    form.Data().SetClock(clock);
    form.NewDay().SetClock(clock);
    ASSERT_TRUE(form.NewDay().IsActive());
    form.Data().HLoadHisFile();
    EXPECT_EQ(form.AddHistory(U("晚上"), U("night.example")), 0);
    ASSERT_EQ(form.Data().HisToday().Count(), 1);

    QSignalSpy day(&form.NewDay(), &platform::MidnightTimer::DayChanged);
    ASSERT_TRUE(day.wait(20000));
    EXPECT_EQ(form.Data().HisToday().Count(), 0);
    EXPECT_EQ(form.Data().HisYesterday().Count(), 0); // nothing moves to yesterday's list
    EXPECT_EQ(form.AddHistory(U("早上"), U("morning.example")), 0);
    EXPECT_EQ(form.Data().HisToday().Count(), 1);
}

// Without a program app nothing can be found: after its first look the timer stops. An app that
// is installed (its folder appears) starts it again, and its running program is found.
TEST_F(DataFolder, RunningAppTimerRestsWithoutProgramAppsAndWakesWhenOneIsInstalled)
{
    WriteBytes(QStringLiteral("Apps/finder/app.ini"), "type=SEARCH\r\n"); // not a program app
    FrmLoadConfig form(trace, nullptr, false);
    RunningApps& apps = form.Apps();
    ASSERT_TRUE(apps.TimAppLst().isActive());
    ASSERT_TRUE(WaitFor([&] { return !apps.TimAppLst().isActive(); }));
    EXPECT_TRUE(apps.Resting());
    EXPECT_TRUE(apps.LstAppRun().isEmpty());

    // A descriptor changed in place wakes it as well; it finds nothing and rests again.
    WriteBytes(QStringLiteral("Apps/finder/app.ini"), "type=SEARCH\r\nname=finder\r\n");
    ASSERT_TRUE(WaitFor([&] { return apps.TimAppLst().isActive(); }));
    ASSERT_TRUE(WaitFor([&] { return !apps.TimAppLst().isActive(); }));

    // A program app is installed and its program runs.
    QFile sleep(QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(sleep.open(QIODevice::ReadOnly));
    WriteBytes(QStringLiteral("Apps/clock/clock"), sleep.readAll());
    QFile::setPermissions(Path(QStringLiteral("Apps/clock/clock")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteBytes(QStringLiteral("Apps/clock/app.ini"), "type=EXE\r\n");
    QProcess program;
    program.start(Path(QStringLiteral("Apps/clock/clock")), { QStringLiteral("60") });
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_TRUE(WaitFor([&] { return apps.LstAppRun() == QStringList { QStringLiteral("clock") }; }));
    // While a program app is there the timer goes on, to see its program end.
    EXPECT_TRUE(apps.TimAppLst().isActive());
    EXPECT_FALSE(apps.Resting());
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(WaitFor([&] { return apps.LstAppRun().isEmpty(); }));
    EXPECT_TRUE(apps.TimAppLst().isActive());
}

} // namespace
