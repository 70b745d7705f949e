// Sites and their engine processes in the running browser: a page stuck in a script holds up its
// own site only and ends with its tab; closed tabs let their processes go; Ctrl+W keeps closing
// tabs; empty tabs are no closed pages. Each site is a loopback address of its own (127.0.0.2,
// 127.0.0.3 …), served here.
//
// With VELTRANA_SHOTS_DIR set, the tests save the window's pictures there.

#include "EngineProcesses.h"
#include "PagePictures.h"
#include "RunningBrowser.h"

#include "../bench/TreeMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QProcess>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace browsertest;

namespace {

// Engine processes and PSS of the browser's whole tree, for the log.
void Report(const char* when, qint64 pid)
{
    const EngineProcesses engine = EngineProcessesOf(pid);
    std::printf("[ figures  ] %s: %d engine processes (%d renderers), tree PSS %.1f MB\n", when, int(engine.all.size()),
        int(engine.renderers.size()), bench::TreePssKb({ pid }) / 1024.0);
    std::fflush(stdout);
}

// The crash and error panel's title and its reload button, in the page area.
const QRect kPanelTitle(108, 40, 256, 41);
const QColor kPanelTitleColour(101, 129, 175);
const QRect kReloadButton(164, 256, 153, 37);

class SiteProcessesProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        server.AddPage("/white", ColourPage("white", "#ffffff"));
        // The window at 1280 × 800, centred: the tabs are 200 pixels wide from x = 130.
        ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Run.dat"),
            "<x>-1</x><y>-1</y><w>19470</w><h>12315</h><s>F</s>\r\n"));
    }

    // A server of its own for site 127.0.0.`n` (n ≥ 2), with a colour page "site<n>" at "/".
    pageview::LocalPageServer& Site(int n)
    {
        auto site = std::make_unique<pageview::LocalPageServer>();
        EXPECT_TRUE(site->Start(QHostAddress(QStringLiteral("127.0.0.%1").arg(n))));
        const QByteArray title = "site" + QByteArray::number(n);
        site->AddPage("/", ColourPage(title.constData(), "#2f7fd6"));
        site->AddPage("/painted", "");
        sites.push_back(std::move(site));
        return *sites.back();
    }

    QByteArray Titles() { return TabTitles(); }

    int TabCount() { return int(Titles().count("<name>")); }

    QPoint Tab(int position) const { return frame.topLeft() + QPoint(130 + 200 * position + 100, 17); }

    // Starts the browser on the white page of 127.0.0.1 and waits until it is drawn and still.
    qint64 Start()
    {
        QProcess* browser = nullptr;
        frame = StartSettled("/white", "white", window, &browser);
        EXPECT_FALSE(frame.isEmpty());
        return browser->processId();
    }

    // Opens `url` in a new tab by the documented message.
    static bool Open(const QString& url) { return SendAppCommand("veltrana.do.openurl=" + url) == 0; }

    void Shot(qint64 pid, const char* name)
    {
        const QByteArray folder = qgetenv("VELTRANA_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        SettledWindow(window, pid);
        QDir().mkpath(QString::fromLocal8Bit(folder));
        FramePicture(window, pid).save(QString::fromLocal8Bit(folder) + '/' + name + ".png");
    }

    std::vector<std::unique_ptr<pageview::LocalPageServer>> sites;
    WindowPixels window;
    QRect frame;
};

// A page of 127.0.0.2 loops in its script for good: the page of 127.0.0.3 opened after it still
// loads and gets its title. Closing the looping tab ends its renderer process although another
// tab of its site shares it: that tab shows the crash panel and comes back with its reload, and a
// new page of the site loads.
TEST_F(SiteProcessesProcessTest, AHungPageHoldsUpOnlyItsOwnSiteAndEndsWithItsTab)
{
    pageview::LocalPageServer& hung = Site(2);
    pageview::LocalPageServer& other = Site(3);
    hung.AddPage("/mate", ColourPage("mate", "#3fa34d"));
    // Once it has told the server that it runs, it never gives its one thread back.
    hung.AddPage("/loop", "<!DOCTYPE html><html><head><title>loop</title></head><body>"
                          "<script>fetch('/looping').then(() => { for (;;) {} });</script></body></html>");
    hung.AddPage("/looping", "");
    hung.AddPage("/again", ColourPage("again", "#c53030"));
    other.AddPage("/after", ColourPage("after", "#7a4fc2"));

    const qint64 pid = Start();
    const QImage first = FramePicture(window, pid);
    const QRect page = AreaAround(first, first.rect().center(), QColor(255, 255, 255));
    ASSERT_GT(page.height(), 420);
    ASSERT_TRUE(Open(hung.Url("/mate")));
    ASSERT_TRUE(WaitPainted(hung, "mate"));
    ASSERT_TRUE(Open(hung.Url("/loop")));
    ASSERT_TRUE(WaitUntil([&] { return Count(hung.Requested(), "/looping") >= 1; }, 60000));
    Report("three tabs, one page looping", pid);

    // Another site is not held up: its page is drawn and its tab has its title.
    ASSERT_TRUE(Open(other.Url("/after")));
    ASSERT_TRUE(WaitPainted(other, "after")) << other.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Titles().endsWith("<name>after</name>\r\n"); }, 30000)) << Titles().toStdString();
    Shot(pid, "hung-site-other-site-loaded");

    // The looping page's tab (the third) is selected and closed by Ctrl+W.
    ASSERT_TRUE(ClickAt(Tab(2)));
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return TabCount() == 3; }, 20000)) << Titles().toStdString();
    EXPECT_FALSE(Titles().contains("loop"));

    // The tab that shared the ended renderer shows the crash panel, and its reload brings the
    // page back.
    ASSERT_TRUE(ClickAt(Tab(1)));
    const int paintedBefore = Count(hung.Requested(), "/painted?mate");
    ASSERT_TRUE(WaitUntil([&] {
        return PixelsNear(FramePicture(window, pid), kPanelTitle.translated(page.topLeft()), kPanelTitleColour) > 50;
    }, 30000)) << "no crash panel on the tab that shared the ended renderer";
    Shot(pid, "hung-site-mate-crash-panel");
    ASSERT_TRUE(ClickAt(frame.topLeft() + kReloadButton.translated(page.topLeft()).center()));
    EXPECT_TRUE(WaitUntil([&] { return Count(hung.Requested(), "/painted?mate") > paintedBefore; }, 60000));

    // The site's next page loads too.
    ASSERT_TRUE(Open(hung.Url("/again")));
    EXPECT_TRUE(WaitPainted(hung, "again")) << hung.Requested().join(' ').toStdString();
    Shot(pid, "hung-site-loads-again");
    Report("after the looping tab was closed", pid);
}

// The looping page of 127.0.0.2 in the only tab, closed by Ctrl+W: the tab becomes a new tab, the
// looping renderer process ends a few seconds later, and the site's next page loads and gets its
// title.
TEST_F(SiteProcessesProcessTest, AHungPageInTheOnlyTabEndsWithItsPage)
{
    pageview::LocalPageServer& hung = Site(2);
    hung.AddPage("/loop", "<!DOCTYPE html><html><head><title>loop</title></head><body>"
                          "<script>fetch('/looping').then(() => { for (;;) {} });</script></body></html>");
    hung.AddPage("/looping", "");
    hung.AddPage("/again", ColourPage("again", "#c53030"));

    const qint64 pid = Start();
    ASSERT_TRUE(WaitUntil([&] { return !EngineProcessesOf(pid).renderers.isEmpty(); }, 20000));
    const QList<qint64> before = EngineProcessesOf(pid).renderers;
    ASSERT_TRUE(Open(hung.Url("/loop")));
    ASSERT_TRUE(WaitUntil([&] { return Count(hung.Requested(), "/looping") >= 1; }, 60000));
    // The site's own renderer is the one that came with its page.
    QList<qint64> looping;
    ASSERT_TRUE(WaitUntil([&] {
        looping.clear();
        for (qint64 renderer : EngineProcessesOf(pid).renderers)
            if (!before.contains(renderer))
                looping << renderer;
        return looping.size() == 1;
    }, 20000)) << looping.size() << " new renderers";
    Report("a page looping beside the first", pid);

    // The first tab is closed: the looping page's tab is the only one.
    ASSERT_TRUE(ClickAt(Tab(0)));
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == "<name>loop</name>\r\n"; }, 20000)) << Titles().toStdString();

    // Selected in the strip (its page takes no keys), it is closed by Ctrl+W too.
    ASSERT_TRUE(ClickAt(Tab(0)));
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { const QByteArray t = Titles(); return t.count("<name>") == 1 && !t.contains("loop"); }, 20000))
        << Titles().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(looping.first())); }, 30000))
        << "the looping page's renderer " << looping.first() << " still runs";
    Shot(pid, "only-tab-hung-page-closed");

    // The site's next page loads and gets its title.
    ASSERT_TRUE(Open(hung.Url("/again")));
    EXPECT_TRUE(WaitPainted(hung, "again")) << hung.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Titles().endsWith("<name>again</name>\r\n"); }, 30000)) << Titles().toStdString();
    Report("after the only tab's looping page was closed", pid);
}

// One page, ten more of ten sites and ten empty tabs (Ctrl+T), then all but the first closed by
// Ctrl+W: the closed tabs' renderer processes go with them, and the last closed page reopens
// from its record.
TEST_F(SiteProcessesProcessTest, ClosedTabsLetTheirEngineProcessesGo)
{
    const qint64 pid = Start();
    ASSERT_TRUE(WaitUntil([&] { return !EngineProcessesOf(pid).renderers.isEmpty(); }, 20000));
    const EngineProcesses one = EngineProcessesOf(pid);
    Report("one tab", pid);
    for (int n = 2; n <= 11; ++n) {
        pageview::LocalPageServer& site = Site(n);
        ASSERT_TRUE(Open(site.Url("/")));
        ASSERT_TRUE(WaitPainted(site, QStringLiteral("site%1").arg(n))) << n;
    }
    // Each site has a renderer of its own.
    EXPECT_GE(EngineProcessesOf(pid).renderers.size(), one.renderers.size() + 10);
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 100)));
    for (int n = 12; n <= 21; ++n) {
        ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
        ASSERT_TRUE(WaitUntil([&] { return TabCount() == n; }, 20000)) << n << Titles().toStdString();
    }
    Report("21 tabs", pid);
    for (int n = 20; n >= 1; --n) {
        ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
        ASSERT_TRUE(WaitUntil([&] { return TabCount() == n; }, 20000)) << n << Titles().toStdString();
    }
    EXPECT_TRUE(WaitUntil([&] { return EngineProcessesOf(pid).renderers.size() <= one.renderers.size(); }, 30000))
        << EngineProcessesOf(pid).renderers.size() << " renderers, " << one.renderers.size() << " with one tab";
    Report("20 tabs closed", pid);
    if (qEnvironmentVariableIsSet("VELTRANA_FIGURES")) {
        Pause(10000); // figures only: what the processes hold ten seconds on, whatever happens
        Report("10 s after closing 20 tabs", pid);
    }

    // The reopen button brings back the last closed page (the first site's), from its address.
    pageview::LocalPageServer& first = *sites.front();
    const int painted = Count(first.Requested(), "/painted?site2");
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(107, 17)));
    EXPECT_TRUE(WaitUntil([&] { return Count(first.Requested(), "/painted?site2") > painted; }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return Titles() == "<name>white</name>\r\n<name>site2</name>\r\n"; }, 20000))
        << Titles().toStdString();
}

// Ctrl+W pressed five times closes five tabs: the keyboard stays with the browser after each close,
// whether the page or the tab strip was clicked last.
TEST_F(SiteProcessesProcessTest, CtrlWPressedFiveTimesClosesFiveTabs)
{
    const qint64 pid = Start();
    for (const char* name : { "green", "red", "green", "red", "green" }) {
        const int painted = Count(server.Requested(), QStringLiteral("/painted?%1").arg(name));
        ASSERT_TRUE(Open(server.Url(QStringLiteral("/") + name)));
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted?%1").arg(name)) > painted; }, 60000));
    }
    ASSERT_EQ(TabCount(), 6);
    // A click in the page gives it the keyboard; from there on only keys.
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 100)));
    // One after the other, each once the tab before has gone.
    for (int n = 5; n >= 1; --n) {
        ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
        ASSERT_TRUE(WaitUntil([&] { return TabCount() == n; }, 20000)) << "after " << 6 - n << " presses: "
                                                                      << Titles().toStdString();
    }
    EXPECT_EQ(Titles(), "<name>white</name>\r\n");
    for (const char* name : { "green", "red", "green", "red", "green" }) {
        const int painted = Count(server.Requested(), QStringLiteral("/painted?%1").arg(name));
        ASSERT_TRUE(Open(server.Url(QStringLiteral("/") + name)));
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted?%1").arg(name)) > painted; }, 60000));
    }
    ASSERT_EQ(TabCount(), 6);
    // The tabs selected by clicks in the strip, the last one last; the pointer then rests on the page.
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    for (int position : { 2, 5 }) {
        ASSERT_TRUE(ClickAt(Tab(position)));
        ASSERT_TRUE(SettledWindow(window, pid).isValid());
    }
    ASSERT_TRUE(TypeAt(frame.center() + QPoint(0, 100), QByteArray(), false));
    for (int n = 5; n >= 1; --n) {
        ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
        ASSERT_TRUE(WaitUntil([&] { return TabCount() == n; }, 20000)) << "after a click in the strip, "
            << 6 - n << " presses: " << Titles().toStdString();
    }
}

// An empty new tab closed twenty times adds nothing to the closed pages: the 最近关闭 menu keeps
// its one row, and the reopen button still brings back the page closed before.
TEST_F(SiteProcessesProcessTest, EmptyTabsClosedAreNoClosedPages)
{
    const qint64 pid = Start();
    ASSERT_TRUE(Open(server.Url("/green")));
    ASSERT_TRUE(WaitPainted(server, "green"));
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 100)));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return TabCount() == 1; }, 20000)) << Titles().toStdString();

    const QPoint reopen = frame.topLeft() + QPoint(107, 17);
    // The menu's height, from a right click on the reopen button; Escape closes it again.
    auto menuHeight = [&] {
        const QList<QRect> known = window.Places(pid);
        if (!ClickAt(reopen, 3))
            return -1;
        QRect menu;
        WaitUntil([&] {
            for (const QRect& r : window.Places(pid))
                if (!known.contains(r) && r.width() < 400)
                    menu = r;
            return !menu.isEmpty();
        }, 20000);
        if (menu.isEmpty())
            return -1;
        Shot(pid, "closed-pages-menu");
        Key(XK_Escape);
        WaitUntil([&] { return !window.Places(pid).contains(menu); }, 20000);
        return menu.height();
    };
    const int oneRow = menuHeight();
    ASSERT_GT(oneRow, 0);

    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
        ASSERT_TRUE(WaitUntil([&] { return TabCount() == 2; }, 20000)) << n << Titles().toStdString();
        ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
        ASSERT_TRUE(WaitUntil([&] { return TabCount() == 1; }, 20000)) << n << Titles().toStdString();
    }
    EXPECT_EQ(menuHeight(), oneRow);

    const int painted = Count(server.Requested(), "/painted?green");
    ASSERT_TRUE(ClickAt(reopen));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?green") > painted; }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return TabCount() == 2; }, 20000)) << Titles().toStdString();
}

} // namespace
