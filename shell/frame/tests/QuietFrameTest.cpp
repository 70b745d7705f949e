// The main frame at rest: its follow timer stops once nothing changes and every change from
// outside brings it back, midnight comes from a wait aimed at it, and the working set is trimmed
// once after activity rather than on a fixed tick.

#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"
#include "shell/frame/frmMain.h"
#include "shell/frame/frmMain_Shadow.h"
#include "shell/frame/tests/StandInPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using shell::frmMain_Shadow;

// Lets the program and the display work until `done` holds; false when it never does (the limit
// only ends a test that would hang).
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class QuietFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        ASSERT_TRUE(program.isValid());
        platform::SetAppPath(program.path());
        settings.LoadDefaultSettings();
        main = std::make_unique<shell::frmMain>(settings);
        pages = std::make_unique<shell::StandInPages>(main.get(), settings, shell::StandInPages::Actions {});
        main->SetPages(pages.get());
        main->SetShutdownSteps([] {});
        main->SetMidnightClear([this] { ++clears; });
    }
    void TearDown() override
    {
        main.reset();
        platform::SetAppPath(QString());
    }
    // The frame shown, placed, and left until its timer rests.
    void ShowAndRest()
    {
        main->FirstActivation();
        shadow = main->Shadow();
        ASSERT_NE(shadow, nullptr);
        main->show();
        shadow->show();
        ASSERT_TRUE(WaitFor([this] { return !shadow->TimerActive(); })) << "the follow timer never rests";
        ASSERT_EQ(main->geometry(), frmMain_Shadow::MainPlace(shadow->geometry()));
    }

    QTemporaryDir program;
    shell::Settings settings;
    std::unique_ptr<shell::frmMain> main;
    std::unique_ptr<shell::StandInPages> pages;
    frmMain_Shadow* shadow = nullptr;
    int clears = 0;
};

// What the resting timer would have found on its next tick comes as an event: the frame does the
// same as before, without a tick in between. The changes are made as the window manager or
// another part of the browser makes them, never through the frame.
class RestingFrame;

struct WakeCase
{
    const char* name;
    std::function<void(RestingFrame&)> change;
    std::function<bool(RestingFrame&)> outcome;
};

class RestingFrame : public QuietFrame, public ::testing::WithParamInterface<WakeCase>
{
public:
    shell::frmMain& Main() { return *main; }
    frmMain_Shadow& Shadow() { return *shadow; }
    shell::Settings& Options() { return settings; }
    shell::StandInPages& Pages() { return *pages; }
};

TEST_P(RestingFrame, ChangeFromOutsideIsFollowed)
{
    ShowAndRest();
    GetParam().change(*this);
    EXPECT_TRUE(WaitFor([this] { return GetParam().outcome(*this); }));
}

INSTANTIATE_TEST_SUITE_P(Frame, RestingFrame,
    ::testing::Values(
        // A window manager's own move (keyboard, Alt-drag, a pager) takes the frame along.
        WakeCase { "MainMovedByTheWindowManager",
            [](RestingFrame& f) {
                f.Main().move(f.Main().pos() + QPoint(-40, 30));
            },
            [](RestingFrame& f) {
                return f.Main().geometry() == frmMain_Shadow::MainPlace(f.Shadow().geometry())
                    && f.Shadow().isVisible();
            } },
        // During a drag the manager reports a placement late, after the window has left it for
        // the next: the frame stays where the hand took it and the window comes back into it.
        WakeCase { "LateReportOfAnEarlierPlacement",
            [](RestingFrame& f) {
                const QRect earlier = f.Main().geometry();
                f.Shadow().move(f.Shadow().pos() + QPoint(5, 3));
                f.Shadow().TimerTick();
                f.Shadow().setProperty("handLeftItAt", f.Shadow().pos());
                f.Main().setGeometry(earlier);
            },
            [](RestingFrame& f) {
                return f.Shadow().pos() == f.Shadow().property("handLeftItAt").toPoint()
                    && f.Main().geometry() == frmMain_Shadow::MainPlace(f.Shadow().geometry());
            } },
        // Minimised from the taskbar: the frame goes.
        WakeCase { "MainMinimised",
            [](RestingFrame& f) {
                f.Main().setWindowState(Qt::WindowMinimized);
            },
            [](RestingFrame& f) { return !f.Shadow().isVisible(); } },
        // Maximised while another page was on view (its button untouched), then the page form
        // comes: its button shows the maximised state.
        WakeCase { "PageFormShownAfterAMaximise",
            [](RestingFrame& f) {
                f.Main().ChangePage(QStringLiteral("frmoption"));
                f.Options().MaximizedFlag = true;
                f.Main().ChangePage(QStringLiteral("frmpage"));
            },
            [](RestingFrame& f) {
                return f.Options().CurrentPageName == QLatin1String("frmpage")
                    && f.Pages().PageMaximiseButton()->toolTip() == QStringLiteral("还原窗口大小");
            } }),
    [](const auto& info) { return std::string(info.param.name); });

// The midnight clear comes from the wait aimed at midnight while the follow timer rests; the
// tick's own midnight rule within the same second does not clear twice, and a closed window is
// not cleared.
TEST_F(QuietFrame, MidnightClearComesFromTheWaitAndRunsOncePerDay)
{
    ShowAndRest();
    const QDate today = QDate::currentDate();
    QSignalSpy day(&shadow->Midnight(), &platform::MidnightTimer::DayChanged);
    {
        // A clock at half a second before today's midnight, running at the real pace.
        const QDateTime start(today.addDays(-1), QTime(23, 59, 59, 500));
        QElapsedTimer since;
        since.start();
        shadow->Midnight().SetClock([start, since] { return start.addMSecs(since.elapsed()); });
    }
    ASSERT_TRUE(day.wait(20000));
    EXPECT_EQ(day.at(0).at(0).toDate(), today);
    EXPECT_EQ(clears, 1);
    // The tick during the first second of the same day.
    shadow->SetClock([] { return QTime(0, 0, 0); });
    shadow->TimerTick();
    EXPECT_EQ(clears, 1);

    // Closed: the next midnight clears nothing.
    settings.MainWindowClosed = true;
    {
        const QDateTime start(today, QTime(23, 59, 59, 500));
        QElapsedTimer since;
        since.start();
        shadow->Midnight().SetClock([start, since] { return start.addMSecs(since.elapsed()); });
    }
    ASSERT_TRUE(day.wait(20000));
    EXPECT_EQ(day.last().at(0).toDate(), today.addDays(1));
    EXPECT_EQ(clears, 1);
}

// The working set is trimmed a few seconds after activity (start-up, a page switch, the window
// hidden), once: no timer is left running afterwards.
TEST_F(QuietFrame, TrimRunsOnceAfterActivityAndNotOnATick)
{
    EXPECT_TRUE(main->TrimPending()); // start-up
    ASSERT_TRUE(WaitFor([this] { return !main->TrimPending(); }));
    main->ChangePage(QStringLiteral("frmwelpage"));
    EXPECT_TRUE(main->TrimPending());
    main->show();
    QApplication::processEvents();
    main->hide(); // still the one trim, a while after the last of them
    EXPECT_TRUE(main->TrimPending());
    ASSERT_TRUE(WaitFor([this] { return !main->TrimPending(); }));
}

} // namespace
