// The message hub's and the page form's way into the page container, over pages whose engine is
// played by the test.

#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/tests/FakePageEngine.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/AppPath.h"
#include "programs/browser/PageContainerAdapter.h"
#include "shell/Settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using pageview::FakePageEngine;

// Runs the Qt event loop by hand until `done` holds or `ms` milliseconds have passed, and returns
// what `done` answered last. Timers, repaints and engine callbacks of the tests are served only
// while this loop turns.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    // Asked once a round: a condition may act (send, type) as it asks.
    bool held = false;
    // The condition is asked before the clock, so it is asked at least once even with `ms` at 0,
    // and one that turns true in the last round still counts as held.
    while (!(held = done()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return held;
}

// Builds a page container over fake engines and the adapter on top of it. The members stand in the
// order they depend on each other: settings and factory outlive the container, which outlives the
// adapter.
class PageContainerAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here ends SetUp and skips the test body, but TearDown still runs; resetting
        // the empty pointers is harmless then.
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        settings.ComicPage = QStringLiteral("关"); // switches without the slide: no waiting on pictures
        settings.SearchUrl = QStringLiteral("http://127.0.0.1:9/s?q=[URL]");
        container = std::make_unique<pageview::mWB>(settings, pageview::PageServices(), factory);
        container->resize(800, 500);
        container->show();
        adapter = std::make_unique<shell::PageContainerAdapter>(*container, settings);
    }
    void TearDown() override
    {
        // The adapter works on the container, so it goes first; both go while the application path
        // is still set.
        adapter.reset();
        container.reset();
        platform::SetAppPath(QString());
    }
    FakePageEngine& Engine(int i) { return *factory.engines.at(static_cast<size_t>(i)); }
    // With nothing navigated yet the index is -1, for which `value` gives an empty string: the
    // comparison fails instead of the test crashing.
    QString LastNavigated(int i) { return Engine(i).navigated.value(Engine(i).navigated.size() - 1); }

    QTemporaryDir dir;
    shell::Settings settings;
    pageview::FakeEngineFactory factory;
    std::unique_ptr<pageview::mWB> container;
    std::unique_ptr<shell::PageContainerAdapter> adapter;
};

TEST_F(PageContainerAdapterTest, WindowsThePageAsksForOpenOnlyWhenTheUserAskedForThem)
{
    adapter->OpenUrl(QStringLiteral("http://127.0.0.1:9/opener"));
    Engine(0).Complete(QStringLiteral("http://127.0.0.1:9/opener"));
    // The last argument tells whether the user asked for the window: false leaves the count at one
    // page, true adds a second.
    Engine(0).client_->EngineNewWindow(QStringLiteral("http://127.0.0.1:9/popup"), false);
    EXPECT_EQ(container->PageCount(), 1);
    Engine(0).client_->EngineNewWindow(QStringLiteral("http://127.0.0.1:9/clicked"), true);
    ASSERT_EQ(container->PageCount(), 2);
    EXPECT_EQ(LastNavigated(1), QStringLiteral("http://127.0.0.1:9/clicked"));
    // The new page need not be current at once, so the switch is waited for with the event loop
    // running.
    EXPECT_TRUE(WaitUntil([&] { return container->CurrentPageIndex() == 1; }));
}

TEST_F(PageContainerAdapterTest, HubCommandsReachTheCurrentPage)
{
    adapter->OpenUrl(QStringLiteral("http://127.0.0.1:9/a"));
    EXPECT_EQ(LastNavigated(0), QStringLiteral("http://127.0.0.1:9/a"));
    adapter->zRefresh();
    EXPECT_EQ(Engine(0).reloads, 1);
    Engine(0).title = QStringLiteral("标题");
    Engine(0).client_->EngineTitleChange(Engine(0).title);
    Engine(0).Complete(QStringLiteral("http://127.0.0.1:9/a"));
    EXPECT_EQ(adapter->RePageTitle(), container->RePageTitle());
    EXPECT_FALSE(adapter->RePageTitle().isEmpty());
    adapter->zSelectRefresh(container->Page(0)->GetTitle());
    EXPECT_EQ(Engine(0).reloads, 2);

    adapter->zWebZoom(150);
    EXPECT_EQ(container->RePageZoom(), 150);
    // Zoom values out of range are ignored, not clamped: the 150 set before stays.
    for (int bad : {0, -5, 40000})
        adapter->zWebZoom(bad);
    EXPECT_EQ(container->RePageZoom(), 150);

    // Scroll steps reach the page on view through its smooth scrolling (on with the slide
    // setting): a notch down glides down, one up glides back.
    settings.ComicPage = QStringLiteral("开");
    // Adds up the vertical steps sent to the page as scripts. The prefix is 18 characters long, so
    // "window.scrollBy(0,34)" leaves "34)", and dropping the bracket gives 34.
    auto glided = [&] {
        int total = 0;
        for (const QString& script : Engine(0).scripts)
            if (script.startsWith("window.scrollBy(0,"))
                total += script.mid(18).chopped(1).toInt();
        return total;
    };
    Engine(0).scripts.clear();
    adapter->zScrollDownMini();
    EXPECT_TRUE(WaitUntil([&] { return !container->Page(0)->Scroll().Animating(); }));
    EXPECT_EQ(glided(), 101);
    // The end of the steps is not the end of the momentum. The opposite notch waits until that is
    // spent, so that it starts from rest and its sum is its own.
    EXPECT_TRUE(WaitUntil([&] { return !container->Page(0)->Scroll().Decaying(); }));
    Engine(0).scripts.clear();
    adapter->zScrollUpMini();
    EXPECT_TRUE(WaitUntil([&] { return !container->Page(0)->Scroll().Animating(); }));
    EXPECT_EQ(glided(), -101);
}

TEST(PageContainerAdapterWeb, ScrollStepsMoveARealPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetAppPath(dir.path());
    pageview::LocalPageServer server;
    ASSERT_TRUE(server.Start());
    // The page reports where it scrolled to; the report carries the position.
    server.AddPage("/tall",
        "<!DOCTYPE html><html><body style='margin:0;height:6000px;background:#3fa34d'><script>"
        "addEventListener('scroll', () => fetch('/at?y=' + Math.round(scrollY)).catch(() => {}));"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted').catch(() => {})));"
        "</script></body></html>");
    server.AddPage("/at", "");
    server.AddPage("/painted", "");
    shell::Settings settings;
    {
        // The inner scope ends the adapter, the container and the engine factory, in that order,
        // before the application path is cleared and the server goes.
        pageview::WebEngineFactory factory;
        pageview::mWB container(settings, pageview::PageServices(), factory);
        shell::PageContainerAdapter adapter(container, settings);
        container.resize(800, 500);
        container.show();
        adapter.OpenUrl(server.Url("/tall"));
        // The request comes two animation frames after the script ran, so the scroll listener is
        // in place before the first notch.
        ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/painted"); }, 30000));

        // The latest reported position: "/at?y=101" gives 101. With no report it is -1, which
        // cannot be mistaken for the top of the page, 0.
        auto lastY = [&] {
            int y = -1;
            for (const QString& r : server.Requested())
                if (r.startsWith("/at?y="))
                    y = r.mid(6).toInt();
            return y;
        };
        // One notch down glides 101 px to a stop; once its momentum is spent, one up glides back.
        adapter.zScrollDownMini();
        EXPECT_TRUE(WaitUntil([&] { return lastY() == 101; }, 30000)) << server.Requested().join(' ').toStdString();
        EXPECT_TRUE(WaitUntil([&] { return !container.CurrentPage()->Scroll().Decaying(); }, 30000));
        adapter.zScrollUpMini();
        // The last report was 101, so 0 can come only from a new scroll event after the notch up.
        EXPECT_TRUE(WaitUntil([&] { return lastY() == 0; }, 30000)) << server.Requested().join(' ').toStdString();
    }
    platform::SetAppPath(QString());
}

} // namespace
