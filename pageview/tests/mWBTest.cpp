#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/FakePageEngine.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

// A slide is some forty ticks of 15 ms on the clock the test steps: a slide still running after
// this much of that clock never ends.
constexpr int kSlideWaitMs = 5000;

class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        imaging::PngImageClock::SetDefault(&clock);
        PageServices services;
        services.AddDebugLine = [this](const QString& line) { trace << line; };
        container = std::make_unique<mWB>(settings, services, factory);
        container->resize(1000, 600);
        container->show();
    }
    void TearDown() override
    {
        container.reset();
        imaging::PngImageClock::SetDefault(nullptr);
        platform::SetAppPath(QString());
    }
    // Steps the slide's clock a tick at a time until `finished` has a signal; the ticks that took,
    // or -1 when the slide was still running after kSlideWaitMs of its clock.
    int RunSlide(const QSignalSpy& finished)
    {
        const int before = int(finished.count());
        for (int ticks = 1; ticks * mWB::kSlideTickMs <= kSlideWaitMs; ++ticks) {
            clock.Advance(mWB::kSlideTickMs);
            if (finished.count() > before)
                return ticks;
        }
        return -1;
    }
    FakePageEngine& Engine(int i) { return *factory.engines.at(static_cast<size_t>(i)); }
    PageEngineClient& Client(int i) { return *Engine(i).client_; }

    QTemporaryDir dir;
    imaging::test::SteppedClock clock;
    shell::Settings settings;
    FakeEngineFactory factory;
    std::unique_ptr<mWB> container;
    QStringList trace;
};

TEST_F(ContainerTest, StartsWithOnePageThatHasTheFocusFlag)
{
    EXPECT_EQ(container->PageCount(), 1);
    EXPECT_EQ(container->LoadNewPage(), 1);
    EXPECT_EQ(container->CurrentPageIndex(), 0);
    EXPECT_TRUE(container->Page(0)->aFocus());
    EXPECT_EQ(container->Page(0)->size(), QSize(1000, 600));
}

TEST_F(ContainerTest, OpenUrlTargetsTheCurrentOrAGivenPage)
{
    container->OpenUrl(QStringLiteral("about:vtclose"));
    EXPECT_EQ(Engine(0).navigated.last(), QStringLiteral("about:startpage")); // the page view maps it
    container->OpenUrl(QStringLiteral("about:vtclose"), 3);
    EXPECT_EQ(container->PageCount(), 4);
    EXPECT_EQ(Engine(3).navigated.last(), QStringLiteral("about:blank"));
    // The closed page goes before the empty page comes; the current page's start page keeps its page.
    EXPECT_EQ(Engine(3).discards, 1);
    EXPECT_EQ(Engine(0).discards, 0);
    EXPECT_FALSE(container->Page(3)->isVisible());
    container->OpenUrl(QStringLiteral("http://a.test/"), 2);
    EXPECT_EQ(Engine(2).navigated.last(), QStringLiteral("http://a.test/"));
    EXPECT_EQ(container->Page(3)->PageIndex(), 3);
}

TEST_F(ContainerTest, RelaysPageEventsWithTheIndex)
{
    container->LoadNewIndex(1);
    QSignalSpy before(container.get(), &mWB::BeforeNavigate);
    QSignalSpy progress(container.get(), &mWB::PageNavProgress);
    QSignalSpy done(container.get(), &mWB::UrlATitleChange);
    QSignalSpy titles(container.get(), &mWB::QuickTitleChange);
    QSignalSpy newPage(container.get(), &mWB::NewPage);
    QSignalSpy ask(container.get(), &mWB::OpenNewPage2);
    QSignalSpy downloads(container.get(), &mWB::DownloadnFiles);

    // A background page: its navigation start and progress stay inside.
    Engine(1).Link(QStringLiteral("http://b.test/"));
    Client(1).EngineProgressChange(50, 100);
    Client(1).EngineTitleChange(QStringLiteral("B title/"));
    Engine(1).Complete(QStringLiteral("http://b.test//"));
    EXPECT_EQ(before.count(), 0);
    EXPECT_EQ(progress.count(), 0);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<qint16>(), 1);
    EXPECT_EQ(done.at(0).at(1).toString(), QStringLiteral("http://b.test/")); // one "/" cut
    EXPECT_EQ(done.at(0).at(2).toString(), QStringLiteral("B title"));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).value<qint16>(), 1);

    // The current page: everything, with the current index.
    Engine(0).Link(QStringLiteral("http://a.test/"));
    Client(0).EngineProgressChange(1, 4);
    ASSERT_EQ(before.count(), 1);
    EXPECT_EQ(before.at(0).at(0).toString(), QStringLiteral("a.test"));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toString(), QStringLiteral("loading"));
    EXPECT_FLOAT_EQ(progress.at(0).at(1).toFloat(), 0.25f);
    EXPECT_EQ(progress.at(0).at(2).value<qint16>(), 0);

    // New pages get the next index; the user was not asked for the second window.
    Client(1).EngineNewWindow(QStringLiteral("http://n.test/"), true);
    ASSERT_EQ(newPage.count(), 1);
    EXPECT_EQ(newPage.at(0).at(0).value<qint16>(), 2);
    EXPECT_EQ(newPage.at(0).at(1).toString(), QStringLiteral("http://n.test/"));
    Client(1).EngineNewWindow(QStringLiteral("http://p.test/"), false);
    EXPECT_EQ(ask.count(), 1);
    Engine(1).Link(QStringLiteral("http://b.test/f.iso"));
    ASSERT_EQ(downloads.count(), 1);
    EXPECT_EQ(downloads.at(0).at(0).toString(), QStringLiteral("http://b.test/f.iso"));
}

TEST_F(ContainerTest, OpenNewPageAnnouncesTheNextIndex)
{
    container->LoadNewIndex(2);
    QSignalSpy newPage(container.get(), &mWB::NewPage);
    container->OpenNewPage(QStringLiteral("x"));
    ASSERT_EQ(newPage.count(), 1);
    EXPECT_EQ(newPage.at(0).at(0).value<qint16>(), 3);
    EXPECT_EQ(newPage.at(0).at(1).toString(), QStringLiteral("veltrananewtabpage://x"));
    EXPECT_EQ(newPage.at(0).at(2).toString(), QStringLiteral("tab"));
    EXPECT_EQ(newPage.at(0).at(3).value<qint16>(), 100);
}

TEST_F(ContainerTest, SelectRefreshTakesTheFirstMatchingTitle)
{
    container->LoadNewIndex(2);
    Engine(0).title = QStringLiteral("Other");
    Engine(1).title = QStringLiteral("Same");
    Engine(2).title = QStringLiteral("Same");
    container->zSelectRefresh(QStringLiteral("Same"));
    EXPECT_EQ(Engine(1).reloads, 1);
    EXPECT_EQ(Engine(2).reloads, 0);
    container->zSelectRefresh(QStringLiteral("same"));
    EXPECT_EQ(trace, (QStringList{QStringLiteral("<<<index=1;title=Same"), QStringLiteral("<<<refresherror;")}));
}

// A waiting page takes its index but no page view or engine until it comes on view (it then
// opens its address), is refreshed by the title it waits under, or is given an address; closed,
// it never gets one.
TEST_F(ContainerTest, WaitingPagesAreMadeOnlyWhenNeeded)
{
    EXPECT_EQ(container->AddWaitingPage(QStringLiteral("http://a.test/"), QStringLiteral("A")), 1);
    EXPECT_EQ(container->AddWaitingPage(QStringLiteral("http://b.test/"), QStringLiteral("B")), 2);
    EXPECT_EQ(container->AddWaitingPage(QStringLiteral("http://c.test/"), QStringLiteral("C")), 3);
    EXPECT_EQ(container->AddWaitingPage(QString(), QStringLiteral("D")), 4);
    EXPECT_EQ(container->LoadNewPage(), 5);
    const size_t made = factory.engines.size();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(container->Page(i), nullptr) << i;
        EXPECT_TRUE(container->IsWaiting(i)) << i;
    }

    // On view: made, and its address asked for.
    container->ChangePage(2, 0);
    ASSERT_NE(container->Page(2), nullptr);
    EXPECT_FALSE(container->IsWaiting(2));
    EXPECT_EQ(factory.engines.size(), made + 1);
    EXPECT_EQ(factory.engines.back()->navigated.last(), QStringLiteral("http://b.test/"));
    EXPECT_EQ(container->Page(2)->PageIndex(), 2);

    // Refreshed by its title: made behind the page on view, and loaded.
    container->zSelectRefresh(QStringLiteral("C"));
    ASSERT_NE(container->Page(3), nullptr);
    EXPECT_FALSE(container->Page(3)->isVisible());
    EXPECT_EQ(factory.engines.back()->navigated.last(), QStringLiteral("http://c.test/"));
    EXPECT_EQ(trace.last(), QStringLiteral("<<<index=3;title=C"));

    // Closed: no page view; a later switch to it makes a page that waits for nothing.
    container->OpenUrl(QStringLiteral("about:vtclose"), 1);
    EXPECT_EQ(container->Page(1), nullptr);
    EXPECT_FALSE(container->IsWaiting(1));
    container->ReleasePage(4);
    EXPECT_FALSE(container->IsWaiting(4));
    EXPECT_EQ(factory.engines.size(), made + 2);
    // Given an address of its own: made, and that address asked for.
    EXPECT_EQ(container->AddWaitingPage(QStringLiteral("http://e.test/"), QStringLiteral("E")), 5);
    container->OpenUrl(QStringLiteral("http://f.test/"), 5);
    ASSERT_NE(container->Page(5), nullptr);
    EXPECT_FALSE(container->IsWaiting(5));
    EXPECT_EQ(factory.engines.back()->navigated.last(), QStringLiteral("http://f.test/"));

    // A page view made already waits too, and loads when it is next shown.
    container->SetWaiting(0, QStringLiteral("http://z.test/"), QStringLiteral("Z"));
    EXPECT_TRUE(container->IsWaiting(0));
    container->ChangePage(0, 0);
    EXPECT_EQ(Engine(0).navigated.last(), QStringLiteral("http://z.test/"));
    EXPECT_FALSE(container->IsWaiting(0));
}

TEST_F(ContainerTest, ZoomGoesToTheCurrentOrAGivenPage)
{
    container->LoadNewIndex(2);
    container->zWebZoom(150, 2);
    EXPECT_EQ(container->Page(2)->ReZoom(), 150);
    EXPECT_EQ(container->RePageZoom(), 100);
    container->zWebZoom(120);
    EXPECT_EQ(container->RePageZoom(), 120);
}

TEST_F(ContainerTest, ChangingToTheCurrentPageDoesNothing)
{
    QSignalSpy finished(container.get(), &mWB::ChangeUIFinish);
    const int before = Engine(0).navigated.size();
    container->ChangePage(0, -1, QStringLiteral("http://a.test/"));
    EXPECT_EQ(Engine(0).navigated.size(), before);
    EXPECT_FALSE(container->SlideStrip()->isVisible());
    EXPECT_FALSE(container->Sliding());
}

TEST_F(ContainerTest, SwitchWithoutSlideOpensThePendingAddress)
{
    settings.PendingOpenUrl = QStringLiteral("http://pending.test/");
    QSignalSpy finished(container.get(), &mWB::ChangeUIFinish);
    container->ChangePage(2, 0);
    EXPECT_EQ(container->PageCount(), 3);
    EXPECT_EQ(container->CurrentPageIndex(), 2);
    EXPECT_TRUE(container->Page(2)->isVisible());
    EXPECT_FALSE(container->Page(0)->isVisible());
    EXPECT_TRUE(container->Page(2)->aFocus());
    EXPECT_FALSE(container->Page(0)->aFocus());
    EXPECT_EQ(Engine(2).navigated.last(), QStringLiteral("http://pending.test/"));
    EXPECT_TRUE(settings.PendingOpenUrl.isEmpty());
    EXPECT_FALSE(container->SlideStrip()->isVisible());
    clock.Advance(kSlideWaitMs);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(ContainerTest, AddressGivenToASwitchIsOpenedTwice)
{
    QSignalSpy before(container.get(), &mWB::BeforeNavigate);
    container->ChangePage(1, 0, QStringLiteral("http://a.test/"));
    EXPECT_EQ(Engine(1).navigated.mid(1), (QStringList{QStringLiteral("http://a.test/"), QStringLiteral("http://a.test/")}));
    // Only the second request, made once the page is current, reaches the host.
    EXPECT_EQ(before.count(), 1);
}

TEST_F(ContainerTest, SlideEndsAfterTheSpecifiedNumberOfTicks)
{
    struct Case {
        int width;
        int ticks;
    };
    for (const Case c : {Case{1000, 36}, Case{1366, 38}}) {
        SCOPED_TRACE(c.width);
        container->resize(c.width, 500);
        QSignalSpy finished(container.get(), &mWB::ChangeUIFinish);
        const qint16 from = container->CurrentPageIndex();
        const qint16 to = from == 0 ? 1 : 0;
        container->ChangePage(to, -1);
        EXPECT_TRUE(container->SlideStrip()->isVisible());
        EXPECT_EQ(container->SlideStrip()->width(), 2 * c.width);
        EXPECT_EQ(container->CurrentPageIndex(), to);
        EXPECT_EQ(container->OldPageIndex(), from);
        EXPECT_EQ(RunSlide(finished), c.ticks);
        EXPECT_EQ(container->SlideStrip()->x(), -c.width);
        EXPECT_FALSE(container->SlideStrip()->isVisible());
        EXPECT_FALSE(container->Sliding());
        EXPECT_EQ(container->OldPageIndex(), -1);
        EXPECT_TRUE(container->Page(to)->isVisible());
        EXPECT_FALSE(container->Page(from)->isVisible());
        EXPECT_TRUE(container->Page(to)->aFocus());
        EXPECT_FALSE(container->Page(from)->aFocus());
    }
}

TEST_F(ContainerTest, SlideFromTheLeftEndsAtZero)
{
    QSignalSpy finished(container.get(), &mWB::ChangeUIFinish);
    container->ChangePage(1, 1);
    EXPECT_EQ(container->SlideStrip()->x(), -1000);
    ASSERT_GT(RunSlide(finished), 0);
    EXPECT_EQ(container->SlideStrip()->x(), 0);
}

TEST_F(ContainerTest, SlideOffFinishesAtTheFirstTick)
{
    settings.ComicPage = QStringLiteral("关");
    QSignalSpy finished(container.get(), &mWB::ChangeUIFinish);
    container->ChangePage(1, -1);
    EXPECT_TRUE(container->SlideStrip()->isVisible());
    EXPECT_EQ(RunSlide(finished), 1);
    EXPECT_EQ(container->SlideStrip()->x(), -1000);
}

TEST_F(ContainerTest, SecondSwitchDropsTheFirstSlide)
{
    QSignalSpy finished(container.get(), &mWB::ChangeUIFinish);
    container->ChangePage(1, -1);
    clock.Advance(3 * mWB::kSlideTickMs);
    ASSERT_TRUE(container->Sliding());
    container->ChangePage(2, 1);
    EXPECT_EQ(container->OldPageIndex(), 1);
    ASSERT_GT(RunSlide(finished), 0);
    clock.Advance(kSlideWaitMs);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(container->CurrentPageIndex(), 2);
    EXPECT_TRUE(container->Page(2)->isVisible());
    EXPECT_FALSE(container->Page(1)->isVisible());
}

TEST_F(ContainerTest, PageShowingAPanelSlidesInEmpty)
{
    container->LoadNewIndex(1);
    Engine(1).Complete(QStringLiteral("about:startpage"));
    container->ChangePage(1, -1);
    const auto labels = container->SlideStrip()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    int empty = 0;
    for (QLabel* label : labels)
        empty += label->pixmap().isNull() ? 1 : 0;
    EXPECT_EQ(empty, 1);
    EXPECT_TRUE(container->rNoAnimation());
}

TEST_F(ContainerTest, ResizeSizesOnlyTheCurrentPage)
{
    container->LoadNewIndex(1);
    container->resize(700, 400);
    EXPECT_EQ(container->Page(0)->size(), QSize(700, 400));
    EXPECT_NE(container->Page(1)->size(), QSize(700, 400));
}

} // namespace

// A closed tab's page view goes (deleted once its own events are done) and says so, so that the
// browser can give back the memory it held; the page on view is never let go.
TEST_F(ContainerTest, ReleasingAPageDeletesItsViewAndSaysSo)
{
    QSignalSpy released(container.get(), &mWB::PageReleased);
    container->OpenUrl(QStringLiteral("http://a.test/"), 2);
    QPointer<mWN> page = container->Page(2);
    ASSERT_TRUE(page);

    container->ReleasePage(0); // the page on view stays
    EXPECT_TRUE(container->Page(0));
    EXPECT_EQ(released.count(), 0);

    container->ReleasePage(2);
    EXPECT_EQ(container->Page(2), nullptr);
    EXPECT_EQ(released.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());

    container->ReleasePage(2); // already gone: nothing more to say
    EXPECT_EQ(released.count(), 1);
}
