// No page traps the person and nothing keeps the browser from ending, in the running browser: a
// tab whose page shows a box, a dialog or the install question closes with Ctrl+W; the page
// opened next paints and takes the click; the window's close acts whatever stands; SIGTERM ends
// the browser whatever waits.

#include "StoreProcess.h"

#include <QRegularExpression>

#include <X11/keysym.h>
#include <csignal>
#include <sys/types.h>

namespace storetest {
namespace {

// A page of the ground colour that starts `script` at the first click anywhere on it, once.
QByteArray ClickPage(const char* title, const QByteArray& script, const char* ground = "#3fa34d")
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
           + "</title></head><body style='margin:0;background:" + ground
           + ";height:100vh' onclick=\"if (!window.started) { window.started = 1; fetch('/clicked?" + title
           + "').catch(() => {}); setTimeout(() => {" + script + "}, 0); }\"><script>"
             "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?"
           + title + "').catch(() => {})));</script></body></html>";
}

// An alert after an alert: each one the person closes brings the next. Once an alert returns at
// once (the person stopped the page's dialogs), the page says so and ends its loop.
const QByteArray kAlertLoop = "for (let n = 1; n < 1000; n++) { const shown = Date.now(); alert('第 ' + n + ' 条消息'); "
                              "if (Date.now() - shown < 50) { fetch('/stopped?' + n).catch(() => {}); return; } }";

// Two hundred downloads from one click.
const QByteArray kDownloadFlood = "for (let i = 0; i < 200; i++) { const a = document.createElement('a'); "
                                  "a.href = '/files/f' + i + '.zip'; a.download = 'f' + i + '.zip'; "
                                  "document.body.appendChild(a); a.click(); }";

class WayOutProcessTest : public StoreProcessTest
{
protected:
    void SetUp() override
    {
        StoreProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        StartMaker(false);
        maker.AddPage("/clicked", "");
        maker.AddPage("/stopped", "");
        for (int i = 0; i < 200; ++i)
            maker.AddPage(QStringLiteral("/files/f%1.zip").arg(i), QByteArray(1024, 'z'), "application/zip");
        maker.AddPage("/next", ClickPage("next", "", "#2b6cb0"));
    }

    // The browser on the page `path` served as `page`, its window settled.
    bool Open(const QString& path, const QByteArray& page, const QString& title)
    {
        maker.AddPage(path, page);
        browser = LaunchOn(maker.Url(path));
        if (!WaitPainted(maker, title))
            return false;
        pid = browser->processId();
        frame = SettledWindow(pixels, pid);
        browserWindows = Places();
        return !frame.isEmpty();
    }
    QList<QRect> Places()
    {
        QList<QRect> places;
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            places << w.place;
        return places;
    }
    // The page's dialogs standing now (windows titled for the page's site).
    QList<WindowPixels::Shown> Dialogs()
    {
        QList<WindowPixels::Shown> dialogs;
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            if (w.title.contains(QLatin1String("127.0.0.1")))
                dialogs << w;
        return dialogs;
    }
    // Waits for a dialog of the page other than the window `not`; its window id, 0 when none came.
    unsigned long WaitDialog(unsigned long other = 0)
    {
        unsigned long id = 0;
        WaitUntil([&] {
            for (const WindowPixels::Shown& w : Dialogs())
                if (w.id != other)
                    id = w.id;
            return id != 0;
        }, 30000);
        if (id != 0)
            WaitNewWindow(pixels, pid, browserWindows); // drawn whole, takes the keys
        return id;
    }
    // Whether a box of the layer stands in the middle of the window (its face is white; the pages
    // here are coloured).
    bool BoxStands() { return CardStands(pixels, pid, frame); }
    // The page opened next by an app's message paints, and a click on it reaches it.
    void NextPageTakesAClick()
    {
        ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + maker.Url("/next")), 0);
        ASSERT_TRUE(WaitPainted(maker, "next")) << Trace(browser).toStdString();
        WaitStill(pixels, pid, frame.size());
        EXPECT_FALSE(BoxStands()) << "a box of the closed page stands over the next one";
        const int before = Count(maker.Requested(), "/clicked");
        ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 80)));
        EXPECT_TRUE(WaitUntil([&] { return maker.Requested().contains("/clicked?next"); }, 20000))
            << "the click did not reach the next page; " << Count(maker.Requested(), "/clicked") - before
            << " clicks reached a page";
    }
    // The caption of the loop page's tab is gone from the strip.
    bool TabGone(const char* title)
    {
        return !TabTitlesOnce([&](const QByteArray& tabs) { return !tabs.contains(title); }, 20000).contains(title);
    }

    // An alert loop: each 确定 brings the next; from the second alert on, the dialog offers to
    // stop the page's dialogs. With `stop` the person chooses it (the page's alerts then return
    // at once, and its loop ends), else presses Ctrl+W in the dialog. Then the tab closes and its
    // dialogs with it, and the page opened next paints and takes the click.
    void AlertLoopThenCtrlW(bool stop)
    {
        ASSERT_TRUE(Open("/loop", ClickPage("loop", kAlertLoop), "loop"));
        ASSERT_TRUE(ClickAt(frame.center()));
        const unsigned long first = WaitDialog();
        ASSERT_NE(first, 0u) << "no alert came";
        ASSERT_TRUE(Key(XK_Return));
        const unsigned long second = WaitDialog(first);
        ASSERT_NE(second, 0u) << "the second alert did not come; dialogs standing: " << Dialogs().size() << "; "
                              << maker.Requested().join(' ').toStdString();
        if (stop) {
            KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "page-dialog-offers-to-stop");
            // The check box is the dialog's other control: Tab reaches it, Space checks it, Enter
            // is the dialog's 确定.
            ASSERT_TRUE(Key(XK_Tab));
            ASSERT_TRUE(Key(XK_space));
            ASSERT_TRUE(Key(XK_Return));
            ASSERT_TRUE(WaitUntil([&] { return Count(maker.Requested(), "/stopped") == 1; }, 20000))
                << "the page's alerts still come";
            EXPECT_TRUE(WaitUntil([&] { return Dialogs().isEmpty(); }, 20000));
            // The keys back to the window: a click on the page, whose loop has ended.
            ASSERT_TRUE(ClickAt(frame.center()));
        }
        ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
        EXPECT_TRUE(WaitUntil([&] { return Dialogs().isEmpty(); }, 20000)) << "a dialog of the closed tab stands";
        EXPECT_TRUE(TabGone("loop")) << TabTitles().toStdString();
        NextPageTakesAClick();
        EXPECT_TRUE(Dialogs().isEmpty());
        EXPECT_EQ(browser->state(), QProcess::Running);
    }

    // The install question stands (with the page's alert waiting behind it when `alert`).
    void AskInstall(bool alert)
    {
        ServeInstaller("closeapp");
        const QByteArray link = AppLink("closeapp").toUtf8();
        const QByteArray stage = "<a id='link' href='" + link + "' style='" + OnPlay()
                                 + "background:#c53030' onclick=\""
                                 + (alert ? "setTimeout(() => alert('恭喜！点击确定领取奖品'), 400)" : "")
                                 + "\"></a>";
        maker.AddPage("/stage", "0");
        maker.AddPage("/card", TrickPage({ stage }));
        browser = LaunchOn(maker.Url("/card"));
        ASSERT_TRUE(WaitPainted(maker, "stage0"));
        pid = browser->processId();
        frame = SettledWindow(pixels, pid);
        ASSERT_FALSE(frame.isEmpty());
        const QRect play = PlayButton(pixels, pid);
        ASSERT_GT(play.width(), 100);
        ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
        ASSERT_TRUE(Asked(browser, "closeapp")) << Trace(browser).toStdString();
        if (alert) {
            ASSERT_TRUE(WaitUntil([&] { return TraceCount(browser, "page dialog waits for the question") == 1; }, 30000))
                << Trace(browser).toStdString();
        }
        ASSERT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 20000));
        WaitStill(pixels, pid, frame.size());
    }
    // A page's flood of download boxes: the first box stands.
    void FloodDownloads()
    {
        ASSERT_TRUE(Open("/flood", ClickPage("flood", kDownloadFlood), "flood"));
        ASSERT_TRUE(ClickAt(frame.center()));
        ASSERT_TRUE(WaitUntil([&] { return BoxStands(); }, 30000)) << "no download box came";
        WaitStill(pixels, pid, frame.size());
    }
    // The window's close acts whatever stands: what stands answers no, and with one tab and
    // nothing downloading the browser then ends, as it does with nothing standing.
    void WindowCloseEnds()
    {
        ASSERT_TRUE(ClickAt({ frame.right() - 14, frame.top() + 17 }));
        EXPECT_TRUE(browser->waitForFinished(30000)) << "the browser stayed; a box stands: " << BoxStands();
        EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(InstallerRequests(), 0);
        EXPECT_FALSE(Trace(browser).contains("page dialog comes after the question"));
    }
    WindowPixels pixels;
    QProcess* browser = nullptr;
    qint64 pid = 0;
    QRect frame;
    QList<QRect> browserWindows;
    void SigtermEnds()
    {
        ::kill(pid_t(pid), SIGTERM);
        ASSERT_TRUE(browser->waitForFinished(20000)) << "the browser did not end";
        EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit) << Trace(browser).right(2000).toStdString();
        EXPECT_EQ(browser->exitCode(), 0);
        EXPECT_FALSE(Trace(browser).contains("page dialog comes after the question"));
        EXPECT_EQ(InstallerRequests(), 0);
    }
};

TEST_F(WayOutProcessTest, CtrlWInAnAlertLoopsDialogClosesItsTab)
{
    AlertLoopThenCtrlW(false);
}

TEST_F(WayOutProcessTest, AnAlertLoopStoppedByItsCheckBoxEndsAndItsTabCloses)
{
    AlertLoopThenCtrlW(true);
}

// A page that asks for two hundred downloads with one click: Ctrl+W closes its tab and its box
// with it, and none of its boxes comes again over the page opened next.
TEST_F(WayOutProcessTest, CtrlWClosesATabFloodingDownloadsAndItsBoxes)
{
    FloodDownloads();
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    EXPECT_TRUE(TabGone("flood")) << TabTitles().toStdString();
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "after-ctrl-w-over-a-flood");
    NextPageTakesAClick();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The close of the tab whose page asks stays in reach beside the install question: the question
// answers no and goes with its page's tab, and the page opened next paints and takes the click.
TEST_F(WayOutProcessTest, TheTabsCloseActsOverItsPagesInstallCard)
{
    AskInstall(false);
    // The first tab's close, at the right end of its place in the strip.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(332, 26)));
    EXPECT_TRUE(TabGone("tricks")) << TabTitles().toStdString();
    NextPageTakesAClick();
    EXPECT_EQ(InstallerRequests(), 0);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

TEST_F(WayOutProcessTest, TheWindowsCloseActsOverTheInstallCard)
{
    AskInstall(false);
    WindowCloseEnds();
}

TEST_F(WayOutProcessTest, TheWindowsCloseActsOverTheInstallCardWithAnAlertWaiting)
{
    AskInstall(true);
    WindowCloseEnds();
}

TEST_F(WayOutProcessTest, TheWindowsCloseActsOverAFloodOfDownloadBoxes)
{
    FloodDownloads();
    WindowCloseEnds();
}

// SIGTERM ends the browser within seconds while the install question stands, and while a page's
// alert waits behind it too, with exit code 0; the alert never comes, nothing is installed.
TEST_F(WayOutProcessTest, SigtermEndsTheBrowserWhileTheCardAndAnAlertWait)
{
    AskInstall(true);
    SigtermEnds();
}

TEST_F(WayOutProcessTest, SigtermEndsTheBrowserWhileTheCardStands)
{
    AskInstall(false);
    SigtermEnds();
}

} // namespace
} // namespace storetest
