// Going back from an error page, and the start choice that opens the pages left open, in the real
// Veltrana4: pages served on 127.0.0.1, keys, clicks and the right-button gesture on the test
// display, tabs and the page on view read as an extension reads them and from the window's picture.

#include "PagePictures.h"
#include "RunningBrowser.h"

#include "mainwindow/tabs/TabStripLayout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <X11/keysym.h>

using namespace browsertest;

namespace {

// The colours and titles of the session's pages.
const char* const kColours[] = { "#c53030", "#dd6b20", "#d69e2e", "#38a169", "#319795", "#3182ce", "#5a67d8", "#805ad5" };
constexpr int kPages = 8;

QByteArray Title(int i)
{
    return "p" + QByteArray::number(i);
}

class LastPagesProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < kPages; ++i)
            server.AddPage("/p" + QString::number(i), ColourPage(Title(i).constData(), kColours[i]));
        server.AddPage("/private", ColourPage("private", "#1a202c"));
    }

    // With its debug trace when `traced` (DebugTraceLines).
    QProcess* Start(const QStringList& arguments, bool traced = false)
    {
        browser = traced ? LaunchWithDebugTrace(arguments) : Launch(arguments);
        pid = browser->processId();
        frame = SettledWindow(window, pid);
        return browser;
    }

    QImage Frame() { return window.GrabSized(pid, frame.size()); }

    // The page area of the frame, below the toolbar.
    QRect PageArea() const { return QRect(0, 80, frame.width(), frame.height() - 120); }

    // Whether the page on view is the one of `colour`.
    bool Showing(const char* colour)
    {
        const QImage picture = Frame();
        return !picture.isNull() && WindowPixels::Share(picture.copy(PageArea()), QColor(colour)) > 0.9;
    }

    void Still() { WaitStill(window, pid, frame.size()); }

    void Shot(const char* name) { KeepWindows(window, pid, frame, "VELTRANA_TEST_SHOTS", name); }

    QByteArray Titles() { return TabTitles(); }

    static QByteArray TitleLines(const QList<int>& pages)
    {
        QByteArray lines;
        for (int i : pages)
            lines += "<name>" + Title(i) + "</name>\r\n";
        return lines;
    }

    // Clicks tab `position` of `count` tabs.
    bool ClickTab(int position, int count)
    {
        QStringList captions;
        for (int i = 0; i < count; ++i)
            captions << QString::fromLatin1(Title(i));
        const mainwindow::TabStripPlaces places = mainwindow::TabStripLayout::Lay(frame.width() * 15, captions);
        const mainwindow::TabPlace& p = places.tabs.value(position);
        Still();
        return ClickAt(frame.topLeft() + QPoint(int(p.left + p.width / 2), 17));
    }

    // The start choice "打开未关闭的网页" with no question at the exit (GBK).
    bool ChooseLastPages()
    {
        return WriteFile(program.filePath("User/Vt4Setting.dat"),
            QByteArray::fromHex("3c5374617274506167653e3d") + QByteArray::fromHex("b4f2bfaaceb4b9d8b1d5b5c4cdf8d2b3")
                + "\r\n<ExitRemind>=" + QByteArray::fromHex("b9d8") + "\r\n");
    }

    // The kept file's text for pages `pages` (titles and addresses of this server), `current` on view.
    QByteArray KeptText(const QList<int>& pages, int current) const
    {
        QByteArray text = "<current>" + QByteArray::number(current) + "</current>\r\n";
        for (int i : pages)
            text += "<name>" + Title(i) + "</name><url>" + server.Url("/p" + QString::number(i)).toLatin1() + "</url>\r\n";
        return text;
    }

    // Privacy mode by its app command, on a still window; its notice comes and goes with a click
    // beside it.
    void EnterPrivacyModePastItsNotice()
    {
        const QImage before = Frame();
        ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
        const QRect notice(frame.width() - 220, 70, 210, 200);
        ASSERT_FALSE(WaitChangedPicture([&] { return Frame(); }, before, 0.3, notice).isNull()) << "no privacy notice";
        const QImage shown = Frame();
        ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(100, frame.height() - 100)));
        ASSERT_FALSE(WaitChangedPicture([&] { return Frame(); }, shown, 0.3, notice).isNull()) << "the privacy notice stayed";
    }

    QString KeptFile() const { return program.filePath("User/Vt4LastPages.dat"); }

    // Why the browser's lock in the runtime folder cannot be taken.
    enum class Lock { Link, Folder, ReadOnlyRuntime };
    void SecondStartNeverRunsBesideTheFirst(Lock lock);

    WindowPixels window;
    QProcess* browser = nullptr;
    qint64 pid = 0;
    QRect frame;
};

// Back on the error panel of an address nobody answers returns to the page before, by the back
// button and by the right-button gesture to the left; forward goes to the failed address again.
TEST_F(LastPagesProcessTest, BackLeavesTheErrorPanelForThePageBefore)
{
    Start({ server.Url("/p3") }, true);
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitPainted(server, "p3"));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[3]); }, 30000));

    // A dead address typed into the bar, in this tab.
    const quint16 port = DeadPort();
    ASSERT_NE(port, 0);
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(port) + "/gone";
    Still();
    const QImage page = Frame();
    const QPoint bar = frame.topLeft() + QPoint(420, 49);
    ASSERT_TRUE(ClickAt(bar));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Frame(), page, QRect(130, 30, 600, 40)) > 0.05; }, 10000));
    Still();
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, dead));
    const auto panelShown = [&] {
        const QImage now = Frame();
        return !now.isNull() && WindowPixels::Share(now.copy(PageArea()), QColor(kColours[3])) < 0.1;
    };
    ASSERT_TRUE(WaitUntil(panelShown, 60000)) << "no error panel";
    Still();
    Shot("error-panel-before-back");

    // The back button.
    const QPoint back = frame.topLeft() + QPoint(40, 40);
    const QPoint forward = frame.topLeft() + QPoint(83, 48);
    ASSERT_TRUE(ClickAt(back));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[3]); }, 30000)) << "back left the error panel on view";
    Still();
    Shot("error-panel-after-back");

    // Forward: the failed address is asked for again and fails again.
    ASSERT_TRUE(ClickAt(forward));
    ASSERT_TRUE(WaitUntil(panelShown, 60000)) << "forward did not go to the failed address";
    Still();

    // The gesture: the right button held on the panel and moved to the left.
    const QPoint middle = frame.center();
    const QImage panel = Frame();
    const QRect around(middle - frame.topLeft() - QPoint(150, 150), QSize(300, 300));
    {
        HeldButton right(middle, 3);
        right.MoveTo(middle + QPoint(-3, 2));
        // The four arms open around the pointer once the button has been held a moment.
        ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Frame(), panel, around) > 0.1; }, 10000))
            << "no four-way menu";
        Shot("error-panel-gesture");
        // Into the left arm, "后退", and let go there once it is lit: painted stronger than the
        // arms stand open (66), as the browser's trace tells.
        for (int step = 1; step <= 8; ++step)
            right.MoveTo(middle + QPoint(-3 - step * 8, 2));
        const auto leftArmLit = [&] {
            for (const QString& painted : After(DebugTraceLines(), QStringLiteral("painted Msr_L at ")))
                if (painted.section(QLatin1Char(' '), -1).toInt() > 66)
                    return true;
            return false;
        };
        ASSERT_TRUE(WaitUntil(leftArmLit, 20000)) << "the left arm was never lit";
        right.Release();
    }
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[3]); }, 30000)) << "the back gesture left the error panel on view";
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The start choice "打开未关闭的网页": eight tabs left open by closing the window come back in
// their order with the tab that was on view on view; a page shown in privacy mode does not. After
// a crash the tabs come back as they stood a moment before; a broken file leaves one empty tab.
TEST_F(LastPagesProcessTest, TabsLeftOpenComeBackInOrderAfterAnEndAndACrash)
{
    // "打开未关闭的网页", no question at the exit (GBK).
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        QByteArray::fromHex("3c5374617274506167653e3d") + QByteArray::fromHex("b4f2bfaaceb4b9d8b1d5b5c4cdf8d2b3")
            + "\r\n<ExitRemind>=" + QByteArray::fromHex("b9d8") + "\r\n"));
    // How often page i was asked for (a page behind other tabs is loaded but not drawn).
    const auto asked = [&](int i) { return Count(server.Requested(), "/p" + QString::number(i)); };

    // The first session: eight pages, one more in privacy mode; the third tab on view at the end.
    Start({ server.Url("/p0") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitPainted(server, "p0"));
    for (int i = 1; i < kPages; ++i) {
        ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/p" + QString::number(i))), 0);
        ASSERT_TRUE(WaitPainted(server, QString::fromLatin1(Title(i))));
    }
    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/private")), 0);
    ASSERT_TRUE(WaitPainted(server, "private"));
    // The notice's "退出隐私模式" ends privacy mode; the private page stays on view in its tab.
    Still();
    const QImage notice = Frame();
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 118, 233)));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Frame(), notice, QRect(frame.width() - 220, 70, 210, 200)) > 0.3; }, 10000))
        << "the privacy notice stayed";
    ASSERT_TRUE(ClickTab(2, kPages + 1));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[2]); }, 30000)) << "the third tab did not come on view";

    // The window's close button ends the session.
    Still();
    ASSERT_TRUE(ClickAt(QPoint(frame.right() - 14, frame.top() + 17)));
    ASSERT_TRUE(browser->waitForFinished(30000)) << "the browser did not end";
    EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);

    // The next start opens the eight pages again, the third on view, the private one not. (Privacy
    // mode loads the open tabs' pages again, in and out of it: what counts is what the start asks.)
    // Only the page on view is asked for; the others load when their tab first comes on view.
    int asks[kPages];
    for (int i = 0; i < kPages; ++i)
        asks[i] = asked(i);
    Start({});
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return asked(2) == asks[2] + 1; }, 60000));
    QByteArray titles;
    EXPECT_TRUE(WaitUntil([&] { return (titles = Titles()) == TitleLines({ 0, 1, 2, 3, 4, 5, 6, 7 }); }, 30000))
        << titles.toStdString();
    for (int i = 0; i < kPages; ++i)
        EXPECT_EQ(asked(i), asks[i] + (i == 2 ? 1 : 0)) << i;
    EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[2]); }, 30000)) << "not the third tab on view";
    EXPECT_EQ(Count(server.Requested(), "/private"), 1);
    Still();
    Shot("last-pages-reopened");

    // The sixth tab comes on view, the third is closed: a moment later the browser is killed.
    ASSERT_TRUE(ClickTab(5, kPages));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[5]); }, 30000));
    ASSERT_TRUE(ClickTab(2, kPages));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[2]); }, 30000));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == TitleLines({ 0, 1, 3, 4, 5, 6, 7 }); }, 30000));
    ASSERT_TRUE(ClickTab(4, kPages - 1));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[5]); }, 30000));
    // The state is on disk within a moment of the change.
    const QString file = program.filePath("User/Vt4LastPages.dat");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(file).startsWith("<current>4</current>\r\n"); }, 10000))
        << ReadFile(file).toStdString();
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(browser->waitForFinished(10000));

    for (int i = 0; i < kPages; ++i)
        asks[i] = asked(i);
    Start({});
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return asked(5) == asks[5] + 1; }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return (titles = Titles()) == TitleLines({ 0, 1, 3, 4, 5, 6, 7 }); }, 30000))
        << titles.toStdString();
    for (int i = 0; i < kPages; ++i)
        EXPECT_EQ(asked(i), asks[i] + (i == 5 ? 1 : 0)) << i;
    EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[5]); }, 30000)) << "not the fifth tab on view";
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(browser->waitForFinished(10000));

    // A broken or planted file: the page form with one empty tab, nothing asked of anyone.
    int before[kPages];
    for (int i = 0; i < kPages; ++i)
        before[i] = asked(i);
    ASSERT_TRUE(WriteFile(file, QByteArray("<current>-99999999999</current>\r\n") + QByteArray("\xff\xfe\x00garbage", 10)
        + "\r\n<name>x</name><url>javascript:fetch('" + server.Url("/p0").toLatin1() + "')</url>\r\n"
        + "<name>y</name><url>veltrana://monitor/</url>\r\n<name>z</name><url>http://</url>\r\n"));
    Start({});
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_EQ(Titles(), QByteArray("<name>") + QByteArray::fromHex("c6f0cabcd2b3") + "</name>\r\n"); // 起始页
    Still();
    for (int i = 0; i < kPages; ++i)
        EXPECT_EQ(asked(i), before[i]) << i;
    EXPECT_EQ(browser->state(), QProcess::Running);
    Shot("last-pages-broken-file");
}

// Privacy mode loads every open page again in private; the tabs kept meanwhile are those of
// before it, with their pages of before it, and a tab opened in it is not kept. Killed or ended
// while it is on, the next start opens the tabs of before it.
TEST_F(LastPagesProcessTest, TabsOfBeforePrivacyModeStayKeptThroughIt)
{
    ASSERT_TRUE(ChooseLastPages());
    for (const int signalNumber : { SIGKILL, SIGTERM }) {
        SCOPED_TRACE(signalNumber == SIGKILL ? "SIGKILL" : "SIGTERM");
        // Three tabs, the third on view (a first session, or the last one's tabs opened again).
        Start(signalNumber == SIGKILL ? QStringList { server.Url("/p0") } : QStringList {});
        ASSERT_FALSE(frame.isEmpty());
        if (signalNumber == SIGKILL) {
            ASSERT_TRUE(WaitPainted(server, "p0"));
            for (int i = 1; i < 3; ++i) {
                ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/p" + QString::number(i))), 0);
                ASSERT_TRUE(WaitPainted(server, QString::fromLatin1(Title(i))));
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[2]); }, 30000));
        ASSERT_TRUE(WaitUntil([&] { return ReadFile(KeptFile()) == KeptText({ 0, 1, 2 }, 2); }, 10000))
            << ReadFile(KeptFile()).toStdString();

        // Privacy mode, a private page in a new tab, then the second tab on view.
        const int privateAsks = Count(server.Requested(), "/private");
        Still();
        ASSERT_NO_FATAL_FAILURE(EnterPrivacyModePastItsNotice());
        ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/private")), 0);
        ASSERT_TRUE(WaitPainted(server, "private", privateAsks + 1));
        ASSERT_TRUE(ClickTab(1, 4));
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(KeptFile()) == KeptText({ 0, 1, 2 }, 1); }, 10000))
            << ReadFile(KeptFile()).toStdString();
        ::kill(pid_t(pid), signalNumber);
        ASSERT_TRUE(browser->waitForFinished(30000));
        EXPECT_EQ(ReadFile(KeptFile()), KeptText({ 0, 1, 2 }, 1));
        EXPECT_FALSE(ReadFile(KeptFile()).contains("private"));

        // The next start: the three tabs of before privacy mode, the second on view.
        Start({});
        ASSERT_FALSE(frame.isEmpty());
        QByteArray titles;
        EXPECT_TRUE(WaitUntil([&] { return (titles = Titles()) == TitleLines({ 0, 1, 2 }); }, 30000))
            << titles.toStdString();
        EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[1]); }, 30000)) << "not the second tab on view";
        EXPECT_EQ(Count(server.Requested(), "/private"), privateAsks + 1);
        // The third on view again for the next round.
        ASSERT_TRUE(ClickTab(2, 3));
        ASSERT_TRUE(WaitUntil([&] { return ReadFile(KeptFile()) == KeptText({ 0, 1, 2 }, 2); }, 10000))
            << ReadFile(KeptFile()).toStdString();
        ::kill(pid_t(pid), SIGTERM);
        ASSERT_TRUE(browser->waitForFinished(30000));
    }
}

// A link opened from another program starts the browser with its address: with the start choice
// "打开未关闭的网页" the tabs of the last session open as well, the address after them and on
// view, and the kept file keeps them all.
TEST_F(LastPagesProcessTest, AStartWithAnAddressOpensTheKeptTabsToo)
{
    ASSERT_TRUE(ChooseLastPages());
    ASSERT_TRUE(WriteFile(KeptFile(), KeptText({ 0, 1, 2 }, 1)));
    Start({ server.Url("/p3") });
    ASSERT_FALSE(frame.isEmpty());
    QByteArray titles;
    EXPECT_TRUE(WaitUntil([&] { return (titles = Titles()) == TitleLines({ 0, 1, 2, 3 }); }, 30000))
        << titles.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[3]); }, 30000)) << "the address is not on view";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(KeptFile()) == KeptText({ 0, 1, 2, 3 }, 3); }, 10000))
        << ReadFile(KeptFile()).toStdString();
    Still();
    Shot("last-pages-with-address");
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(browser->waitForFinished(30000));
    EXPECT_EQ(ReadFile(KeptFile()), KeptText({ 0, 1, 2, 3 }, 3));
}

// Tabs opened in privacy mode show, once privacy mode is left, the start panel any new tab shows:
// its tiles and buttons, not a blank page. One was opened by a message, the other one by a click
// on a link of the first one's page (on view as the mode ends).
TEST_F(LastPagesProcessTest, TabsOfPrivacyModeShowTheStartPanelAfterIt)
{
    server.AddPage("/opener",
        "<!DOCTYPE html><html><head><title>opener</title></head><body style='margin:0'>"
        "<a href='/p1' target='_blank' style='display:block;height:100vh;background:#1a202c'></a><script>"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?opener')));</script></body></html>");
    Start({ server.Url("/p0") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitPainted(server, "p0"));
    Still();
    ASSERT_NO_FATAL_FAILURE(EnterPrivacyModePastItsNotice());
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/opener")), 0);
    ASSERT_TRUE(WaitPainted(server, "opener"));
    Still();
    ASSERT_TRUE(ClickAt(frame.center()));
    ASSERT_TRUE(WaitPainted(server, "p1"));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == TitleLines({ 0 }) + "<name>opener</name>\r\n" + TitleLines({ 1 }); }, 30000));
    ASSERT_EQ(SendAppCommand("veltrana.do.closeprivacymode"), 0);
    const QByteArray startPage = "<name>" + QByteArray::fromHex("c6f0cabcd2b3") + "</name>\r\n"; // 起始页
    ASSERT_TRUE(WaitUntil([&] { return Titles() == TitleLines({ 0 }) + startPage + startPage; }, 30000));
    Still();
    const QImage linkTab = Frame();
    Shot("privacy-link-tab-after-the-mode");
    ASSERT_TRUE(ClickTab(1, 3));
    ASSERT_TRUE(WaitUntil([&] {
        const QImage now = Frame();
        return !now.isNull() && WindowPixels::Differing(now, linkTab, QRect(0, 0, frame.width(), 40)) > 0.01;
    }, 30000)) << "the second tab did not come on view";
    Still();
    const QImage messageTab = Frame();
    Shot("privacy-message-tab-after-the-mode");

    // A new tab's start panel, for comparison.
    ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return Titles().count("<name>") == 4; }, 30000));
    Still();
    const QImage fresh = Frame();
    Shot("privacy-fresh-tab");
    const QRect panel = PageArea();
    EXPECT_LT(WindowPixels::Differing(linkTab, fresh, panel), 0.02) << "the tab a private page's link opened";
    EXPECT_LT(WindowPixels::Differing(messageTab, fresh, panel), 0.02) << "the tab a message opened";
    EXPECT_LT(WindowPixels::Share(fresh.copy(panel), QColor(Qt::white)), 0.9);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Kept tabs that have not loaded yet and first come on view in privacy mode show their pages in
// private, and once the mode ends their pages again, as the tab shown before it does: the first
// tab (whose page view the start made) and a later one (made as it first comes on view). They
// stay kept with their pages.
TEST_F(LastPagesProcessTest, KeptTabsFirstShownInPrivacyModeShowTheirPagesAfterIt)
{
    ASSERT_TRUE(ChooseLastPages());
    ASSERT_TRUE(WriteFile(KeptFile(), KeptText({ 0, 1, 2 }, 2)));
    const auto asked = [&](int i) { return Count(server.Requested(), "/p" + QString::number(i)); };
    const auto painted = [&](int i) { return Count(server.Requested(), "/painted?p" + QString::number(i)); };
    Start({});
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitPainted(server, "p2"));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[2]); }, 30000));
    ASSERT_EQ(asked(0) + asked(1), 0);
    Still();
    const int shownBefore = painted(2);
    ASSERT_NO_FATAL_FAILURE(EnterPrivacyModePastItsNotice());
    // The tab on view loads its page again in private.
    ASSERT_TRUE(WaitPainted(server, "p2", shownBefore + 1));

    // The waiting tabs come on view, the second and then the first: each loads now, in private.
    for (const int tab : { 1, 0 }) {
        SCOPED_TRACE(tab);
        const int before = painted(tab);
        ASSERT_TRUE(ClickTab(tab, 3));
        ASSERT_TRUE(WaitPainted(server, QString::fromLatin1(Title(tab)), before + 1));
        ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[tab]); }, 30000));
    }
    ASSERT_EQ(asked(0), 1);
    ASSERT_EQ(asked(1), 1);
    EXPECT_EQ(ReadFile(KeptFile()), KeptText({ 0, 1, 2 }, 0));

    // Out of privacy mode every tab shows its page again, from the stored profile.
    const int firstShown = painted(0);
    ASSERT_EQ(SendAppCommand("veltrana.do.closeprivacymode"), 0);
    QByteArray titles;
    EXPECT_TRUE(WaitUntil([&] { return (titles = Titles()) == TitleLines({ 0, 1, 2 }); }, 30000))
        << titles.toStdString();
    EXPECT_TRUE(WaitPainted(server, "p0", firstShown + 1));
    EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[0]); }, 30000)) << "the first tab lost its page";
    Still();
    Shot("kept-tab-after-privacy-mode");
    ASSERT_TRUE(ClickTab(1, 3));
    EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[1]); }, 30000)) << "the second tab lost its page";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(KeptFile()) == KeptText({ 0, 1, 2 }, 1); }, 10000))
        << ReadFile(KeptFile()).toStdString();
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(browser->waitForFinished(30000));
    EXPECT_EQ(ReadFile(KeptFile()), KeptText({ 0, 1, 2 }, 1));
}

// Two starts on one program folder while the browser's lock in the runtime folder cannot be taken:
// its file is a symbolic link or a folder, or the runtime folder is read-only. The second start
// never runs beside the first: it hands its address to the first one where that one listens (the
// runtime folder's endpoints, when it can hold them) and ends; where the first listens nowhere
// (the read-only folder), it says so in a box and ends once the box is answered. The kept tabs at
// the end are the first copy's, with the handed-over address among them.
void LastPagesProcessTest::SecondStartNeverRunsBesideTheFirst(Lock lock)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString lockFile = runtime.filePath("Veltrana4.lock");
    const QString planted = elsewhere.filePath("planted");
    ASSERT_TRUE(WriteFile(planted, "planted\n"));
    const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::remove(KeptFile());
    QFile::remove(lockFile);
    QDir().rmdir(lockFile);
    if (lock == Lock::Link) {
        ASSERT_TRUE(QFile::link(planted, lockFile));
    } else if (lock == Lock::Folder) {
        ASSERT_TRUE(QDir().mkdir(lockFile));
    } else {
        ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(runtime.filePath("probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(runtime.path(), writable);
            GTEST_SKIP() << "this account writes into a read-only folder (root): the run as an ordinary account "
                            "tries it";
        }
    }
    const bool handsOver = lock != Lock::ReadOnlyRuntime;

    const int firstShown = Count(server.Requested(), "/painted?p0");
    Start({ server.Url("/p0") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitPainted(server, "p0", firstShown + 1));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(KeptFile()) == KeptText({ 0 }, 0); }, 10000))
        << ReadFile(KeptFile()).toStdString();
    const int secondAsked = Count(server.Requested(), "/p1");
    QProcess* second = Launch({ server.Url("/p1") });
    if (!handsOver) {
        QList<QRect> box;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const QList<WindowPixels::Shown> shown = window.Windows(second->processId());
                box.clear();
                for (const WindowPixels::Shown& w : shown)
                    box << w.place;
                return (shown.size() == 1 && shown.first().title == QStringLiteral("星澜浏览器"))
                    || second->state() == QProcess::NotRunning;
            },
            60000));
        EXPECT_EQ(window.Titles(second->processId()), QStringList { QStringLiteral("星澜浏览器") })
            << "no box";
        EXPECT_EQ(box.size(), 1);
        if (box.size() == 1) {
            WaitStill(window, second->processId(), box.first().size());
            EXPECT_TRUE(TypeAt(box.first().center(), QByteArray()));
        }
    }
    EXPECT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 60000))
        << "the second start runs beside the first";
    EXPECT_EQ(second->exitCode(), handsOver ? 0 : 1);
    if (handsOver) {
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(KeptFile()) == KeptText({ 0, 1 }, 1); }, 30000))
            << "the first copy did not open the second start's address: " << ReadFile(KeptFile()).toStdString();
    }
    // Each copy still running ends, the first one first.
    for (QProcess* p : { browser, second }) {
        if (p->state() != QProcess::NotRunning) {
            ::kill(pid_t(p->processId()), SIGTERM);
            EXPECT_TRUE(p->waitForFinished(30000));
        }
    }
    EXPECT_EQ(ReadFile(KeptFile()).toStdString(), (handsOver ? KeptText({ 0, 1 }, 1) : KeptText({ 0 }, 0)).toStdString());
    EXPECT_EQ(Count(server.Requested(), "/p1"), secondAsked + (handsOver ? 1 : 0));
    EXPECT_EQ(ReadFile(planted), "planted\n");
    QFile::setPermissions(runtime.path(), writable);
    processes.clear();
}

TEST_F(LastPagesProcessTest, ASecondStartNeverRunsBesideTheFirstWithoutTheRuntimeLock)
{
    for (const auto& [name, lock] : { std::pair { "lock file a symbolic link", Lock::Link },
                                      std::pair { "lock file a folder", Lock::Folder } }) {
        SCOPED_TRACE(name);
        SecondStartNeverRunsBesideTheFirst(lock);
        if (HasFatalFailure())
            return;
    }
}

// Root may write to a read-only folder: the run as an ordinary account tries this one.
TEST_F(LastPagesProcessTest, ASecondStartNeverRunsBesideTheFirstInAReadOnlyRuntimeFolder)
{
    SecondStartNeverRunsBesideTheFirst(Lock::ReadOnlyRuntime);
}


// Of the kept tabs only the one on view loads at the start; each other one keeps its caption and
// address, is listed and kept with them, and loads when it first comes on view or is refreshed by
// its title. A file of ten thousand entries opens its first 500 tabs with one page asked for.
TEST_F(LastPagesProcessTest, OnlyTheKeptTabOnViewLoadsAtTheStart)
{
    ASSERT_TRUE(ChooseLastPages());
    const auto asked = [&](int i) { return Count(server.Requested(), "/p" + QString::number(i)); };
    const QList<int> all { 0, 1, 2, 3, 4, 5, 6, 7 };
    ASSERT_TRUE(WriteFile(KeptFile(), KeptText(all, 5)));
    Start({});
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitPainted(server, "p5"));
    QByteArray titles;
    EXPECT_TRUE(WaitUntil([&] { return (titles = Titles()) == TitleLines(all); }, 30000)) << titles.toStdString();
    for (int i : all) {
        if (i != 5) {
            ASSERT_EQ(asked(i), 0) << i;
        }
    }
    Still();
    Shot("last-pages-waiting-tabs");

    // The third tab comes on view and loads; the seventh is refreshed by its title, as an
    // extension asks, and loads behind the others.
    ASSERT_TRUE(ClickTab(2, kPages));
    ASSERT_TRUE(WaitUntil([&] { return Showing(kColours[2]); }, 30000)) << "the third tab's page is not on view";
    ASSERT_EQ(SendAppCommand("veltrana.do.refreshpage;title=p6"), 0);
    EXPECT_TRUE(WaitUntil([&] { return asked(6) == 1; }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[2]); }, 30000));
    for (int i : { 0, 1, 3, 4, 7 })
        EXPECT_EQ(asked(i), 0) << i;
    // The refreshed tab is captioned with its address until its page names itself.
    EXPECT_EQ(TabTitlesOnce([&](const QByteArray& now) { return now == TitleLines(all); }).toStdString(),
              TitleLines(all).toStdString());
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(browser->waitForFinished(30000));
    EXPECT_EQ(ReadFile(KeptFile()), KeptText(all, 2));

    // Ten thousand entries: 500 tabs, one page asked for, all 500 kept after an end.
    QByteArray big = "<current>0</current>\r\n";
    for (int i = 0; i < 10000; ++i)
        big += "<name>t" + QByteArray::number(i) + "</name><url>" + server.Url("/p" + QString::number(i % kPages)).toLatin1()
            + "?n=" + QByteArray::number(i) + "</url>\r\n";
    ASSERT_TRUE(WriteFile(KeptFile(), big));
    const int before = server.Requested().size();
    Start({});
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return Titles().count("<name>") == 500; }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return Showing(kColours[0]); }, 30000));
    QStringList pages;
    for (const QString& request : server.Requested().mid(before)) {
        if (QRegularExpression(QStringLiteral("^/p\\d")).match(request).hasMatch())
            pages << request;
    }
    EXPECT_EQ(pages, QStringList { QStringLiteral("/p0?n=0") }) << pages.join(' ').toStdString();
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(browser->waitForFinished(60000));
    const QByteArray kept = ReadFile(KeptFile());
    EXPECT_EQ(kept.count("<url>"), 500);
    EXPECT_TRUE(kept.contains("<name>t499</name><url>" + server.Url("/p3").toLatin1() + "?n=499</url>\r\n"));
}

} // namespace
