// The tool box, the search-engine chooser, the settings page, the about box and the welcome
// page's History sub-page in a real Veltrana4, driven with clicks and keys on the test display as
// a person would, against pages served here on 127.0.0.1; and the first click after the settings
// page, the about box, the history card or the welcome page has gone.
//
// Places inside the frame are those of the page form's and the pages' own layout at the frame's
// start size. With VELTRANA_SHOT_DIR set, the tests also keep pictures of what they saw there.

#include "RunningBrowser.h"

#include "platform/AnsiCodec.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

using namespace browsertest;

namespace {

// The blue box of the words page.
const QColor kBoxBlue(0x2a, 0x6f, 0xc4);

// A page with a few words to find and a box to measure; it reports how many words the find
// marks and its zoom to the server whenever either changes.
QByteArray WordsPage(const char* title = "words")
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:20px;font:20px sans-serif;background:#fff'>"
          "<h1>Starlight notes</h1>"
          "<p>The comet passes the harbour. A comet tail glows over the harbour lights.</p>"
          "<p>Sailors watch the comet from the pier; the third comet of the year.</p>"
          "<div style='position:fixed;left:440px;top:220px;width:200px;height:100px;background:#2a6fc4'></div>"
          "<script>var last = '';"
          "setInterval(function () {"
          "  var n = document.querySelectorAll('span[data-veltrana-find]').length;"
          "  var z = Math.round(parseFloat(getComputedStyle(document.body).zoom || '1') * 100);"
          "  var now = 'find=' + n + '&zoom=' + z;"
          "  if (now !== last) { last = now; fetch('/report?' + now).catch(function () {}); }"
          "}, 100);</script></body></html>";
}

// Pixels of `colour` in the frame's picture.
int CountOf(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8
                    && qAbs(c.blue() - colour.blue()) < 8
                ? 1
                : 0;
        }
    return n;
}

// Share of clearly green pixels: the served green page, however a tile lightens or scales it.
double GreenShare(const QImage& image)
{
    if (image.isNull())
        return 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            n += c.green() > c.red() + 60 && c.green() > c.blue() + 50 ? 1 : 0;
        }
    return double(n) / (((image.width() + 1) / 2) * ((image.height() + 1) / 2));
}

// The right-most column holding a run of the box's blue (-1: none).
int BlueRight(const QImage& image)
{
    for (int x = image.width() - 1; x >= 0; --x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            run = qAbs(c.red() - kBoxBlue.red()) < 8 && qAbs(c.blue() - kBoxBlue.blue()) < 8 ? run + 1 : 0;
            if (run >= 30)
                return x;
        }
    }
    return -1;
}

// The same drag, held before the release while `held` looks at the screen.
bool DragHolding(const QPoint& from, const QPoint& to, const std::function<void()>& held)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, from.x(), from.y(), CurrentTime);
    XSync(display, False);
    // The 40 ms steps are the hand's own pace in its drag, not waits for the program.
    QThread::msleep(40);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    for (int i = 1; i <= 10; ++i) {
        QThread::msleep(40);
        const QPoint at = from + (to - from) * i / 10;
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XSync(display, False);
    }
    held();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

class ToolsetProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage("/words", WordsPage());
        server.AddPage("/report", "");
    }
    void TearDown() override
    {
        RunningBrowserTest::TearDown();
        for (const char* name : { "VELTRANA_ADDRESS_SEARCH", "VELTRANA_ADDRESS_SEARCHGOOGLE", "VELTRANA_ADDRESS_UPDATE" })
            qunsetenv(name);
    }

    // Starts the browser on `address` and waits for its frame to settle; false when it does not.
    bool Start(const QStringList& arguments, const char* painted = nullptr)
    {
        browser = Launch(arguments);
        pid = browser->processId();
        if (painted && !WaitPainted(server, painted))
            return false;
        frame = SettledWindow(window, pid);
        return !frame.isEmpty();
    }
    QImage Shot() { return window.GrabSized(pid, frame.size()); }
    // Waits (up to 15 s) for the frame's picture to hold still: a slide or fade has ended, however
    // slowly a loaded machine draws it. It is asked for once a condition showed that what was sent
    // has taken effect.
    void Settle()
    {
        SettlePicture([&] { return Shot(); }, 0);
    }
    // Waits for the frame's picture to differ from `before` (taken before a click or a key) in over
    // `share` of it and then to hold still: what the input brought (a bar, a page, a slide) stands.
    void SettleFrom(const QImage& before, double share = 0)
    {
        WaitChangedPicture([&] { return Shot(); }, before, share);
    }
    // Clicks at `at` and waits for what the click brought to stand (see SettleFrom).
    void ClickSettled(const QPoint& at, double share = 0)
    {
        const QImage before = Shot();
        ASSERT_TRUE(ClickAt(at));
        SettleFrom(before, share);
    }
    // "返回浏览" brings the settings tip over the page: it is waited for to come and go, from the
    // trace's line `from` on (the browser was launched with its trace on).
    void WaitSettingsTip(int from)
    {
        WaitSettingsTipComeAndGo([&] { return DebugTraceLines(); }, from, frame.size(),
            [&](const QRect& part) { return window.GrabSized(pid, frame.size(), part); });
        Settle();
    }
    bool Reported(const QString& report) const { return server.Requested().contains("/report?" + report); }

    // Places in the page form: the toolbar's tool box button, the address bar and its icon.
    QPoint ToolBoxButton() const { return { frame.right() - 36, frame.top() + 46 }; }
    QPoint AddressBar() const { return { frame.left() + 431, frame.top() + 48 }; }
    QPoint AddressIcon() const { return { frame.left() + 143, frame.top() + 48 }; }
    // The tool box's commands, top to bottom.
    QPoint ToolCommand(int i) const { return { frame.right() - 33, frame.top() + 96 + 52 * i }; }

    // Opens the tool box and waits for its slide to end.
    void OpenToolBox()
    {
        ASSERT_TRUE(ClickAt(ToolBoxButton()));
        // The page is pushed aside by the card's width.
        ASSERT_TRUE(WaitUntil([&] { return BlueRight(Shot()) < pageBoxRight - 50; }, 20000));
        Settle();
    }
    // Drags the welcome page's sub-page from `from` to `to` in ten moves, as a hand that keeps
    // pace with what it sees: after each move it waits (up to 2 s) for the page to follow, its
    // edges moving in the band under the search box. The page follows each move only as far as
    // that move took it, so a loaded machine that took the moves all at once would not slide it.
    void SlideSubPage(const QPoint& from, const QPoint& to)
    {
        HeldButton hand(from);
        const QRect band(0, 400, frame.width(), 150);
        for (int i = 1; i <= 10; ++i) {
            const QImage before = Shot();
            hand.MoveTo(from + (to - from) * i / 10);
            WaitUntil([&] { return Changed(Shot(), before, band) > 0; }, 2000);
        }
        hand.Release();
    }
    // Types an address or words into the address bar, as a person does.
    void TypeInAddressBar(const QByteArray& text)
    {
        ClickSettled(AddressBar()); // the address box stands: it takes the keys
        ASSERT_TRUE(TypeAt(AddressBar(), text));
    }

    QProcess* browser = nullptr;
    qint64 pid = 0;
    WindowPixels window;
    QRect frame;
    int pageBoxRight = -1; // where the box of the words page lies with nothing over the page
};

TEST_F(ToolsetProcessTest, ToolBoxFindsClearsAndZoomsThePage)
{
    ASSERT_TRUE(Start({ server.Url("/words") }));
    ASSERT_TRUE(WaitUntil([&] { return Reported("find=0&zoom=100"); }, 60000)) << server.Requested().join(' ').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return (pageBoxRight = BlueRight(Shot())) >= 0; }, 20000));
    const int boxPixels = CountOf(Shot(), kBoxBlue);

    // Find: the command opens the find bar, the typed word and Enter mark it on the page.
    OpenToolBox();
    Keep(Shot(), "toolbox-open");
    ClickSettled(ToolCommand(2));
    ASSERT_TRUE(TypeAt(ToolCommand(2), "comet"));
    EXPECT_TRUE(WaitUntil([&] { return Reported("find=4&zoom=100"); }, 20000)) << server.Requested().join(' ').toStdString();
    // The box slid away: the page is back in its place.
    EXPECT_TRUE(WaitUntil([&] { return BlueRight(Shot()) == pageBoxRight; }, 20000));

    // The find bar again offers to clear the marks; its button takes them away.
    OpenToolBox();
    ClickSettled(ToolCommand(2));
    Keep(Shot(), "findbar-with-highlighted-word");
    ASSERT_TRUE(ClickAt({ frame.right() - 101, frame.top() + 203 }));
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().count("/report?find=0&zoom=100") >= 2; }, 20000))
        << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return BlueRight(Shot()) == pageBoxRight; }, 20000));

    // Zoom: the slider's thumb dragged up to the 150 mark previews the page stretched, and the
    // release zooms the page itself.
    OpenToolBox();
    bool previewGrew = false;
    ASSERT_TRUE(DragHolding(ToolCommand(5), ToolCommand(5) - QPoint(0, 70), [&] {
        previewGrew = WaitUntil([&] { return CountOf(Shot(), kBoxBlue) > boxPixels * 3 / 2; }, 10000);
        Keep(Shot(), "zoom-preview-mid-drag");
    }));
    EXPECT_TRUE(previewGrew);
    EXPECT_TRUE(WaitUntil([&] { return Reported("find=0&zoom=150"); }, 20000)) << server.Requested().join(' ').toStdString();
    // 150 % each way: the box covers about 2.25 times its pixels.
    int zoomed = 0;
    EXPECT_TRUE(WaitUntil([&] {
        zoomed = CountOf(Shot(), kBoxBlue);
        return zoomed > boxPixels * 2;
    }, 20000)) << boxPixels << " " << zoomed;
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Words put into the find bar without a key, with the middle button from the selection (this
// test owns it), are what the find button looks for on the page.
TEST_F(ToolsetProcessTest, WordsPastedIntoTheFindBarAreWhatItFinds)
{
    ASSERT_TRUE(Start({ server.Url("/words") }));
    ASSERT_TRUE(WaitUntil([&] { return Reported("find=0&zoom=100"); }, 60000)) << server.Requested().join(' ').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return (pageBoxRight = BlueRight(Shot())) >= 0; }, 20000));

    QGuiApplication::clipboard()->setText(QStringLiteral("harbour"), QClipboard::Selection);
    OpenToolBox();
    ClickSettled(ToolCommand(2));
    // The bar's text box, left of its button: the middle button pastes the selection.
    const QRect box(frame.right() - 300, frame.top() + 185, 170, 28);
    const QImage empty = Shot();
    ASSERT_TRUE(ClickAt(box.center(), 2));
    const QImage pasted = WaitChangedPicture([&] { return Shot(); }, empty, 0.02, box.translated(-frame.topLeft()));
    ASSERT_FALSE(pasted.isNull()) << "nothing was pasted";
    Keep(pasted, "findbar-pasted");
    ASSERT_TRUE(ClickAt({ frame.right() - 101, frame.top() + 203 }));
    EXPECT_TRUE(WaitUntil([&] { return Reported("find=2&zoom=100"); }, 20000)) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

TEST_F(ToolsetProcessTest, BrowseModeChoiceAndCloseWithNothingChosenCloseTheToolBox)
{
    ASSERT_TRUE(Start({ server.Url("/words") }));
    ASSERT_TRUE(WaitUntil([&] { return (pageBoxRight = BlueRight(Shot())) >= 0; }, 60000));

    // The command opens the strip; the eye-care button is chosen.
    OpenToolBox();
    ClickSettled(ToolCommand(6));
    {
        // Over the eye-care button the bubble names it.
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XTestFakeMotionEvent(display, -1, frame.right() - 101, frame.top() + 368, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }
    // A hand resting on the button until its bubble shows (the person's timing, not a wait for
    // the program), and the bubble standing.
    Pause(800);
    Settle();
    Keep(Shot(), "browse-mode-strip");
    ASSERT_TRUE(ClickAt({ frame.right() - 101, frame.top() + 368 }));
    // The eye-care tint lies over the page: its blue is blue no more.
    EXPECT_TRUE(WaitUntil([&] { return BlueRight(Shot()) < 0; }, 20000));

    // With the tint on, the strip opened and the box closed by a press on the page picture with
    // nothing chosen: the tint stays.
    Settle();
    OpenToolBox();
    ClickSettled(ToolCommand(6));
    ClickSettled({ frame.left() + 500, frame.top() + 500 }); // the box has slid away
    Keep(Shot(), "browse-mode-kept");
    EXPECT_LT(BlueRight(Shot()), 0) << "the eye-care tint went with nothing chosen";

    // Back to normal browsing, the box gone: the page is back as it was.
    EXPECT_EQ(SendAppCommand("veltrana.do.normalmode"), 0);
    EXPECT_TRUE(WaitUntil([&] { return BlueRight(Shot()) == pageBoxRight; }, 20000));

    // Opened again, and closed by a press on the page picture with nothing chosen.
    OpenToolBox();
    ClickSettled(ToolCommand(6));
    ASSERT_TRUE(ClickAt({ frame.left() + 500, frame.top() + 500 }));
    EXPECT_TRUE(WaitUntil([&] { return BlueRight(Shot()) == pageBoxRight; }, 20000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

TEST_F(ToolsetProcessTest, SearchChooserChangesTheEngineOfSearchesTypedInTheAddressBar)
{
    // Both engines answer here; their result pages carry the titles the browser knows them by.
    const QString host = server.Url("/").mid(QStringLiteral("http://").size()).chopped(1);
    qputenv("VELTRANA_ADDRESS_SEARCH", host.toLatin1());
    qputenv("VELTRANA_ADDRESS_SEARCHGOOGLE", host.toLatin1());
    server.AddPage("/baidu", WordsPage("comet_百度搜索"));
    server.AddPage("/search", WordsPage("comet - Google 搜索"));

    ASSERT_TRUE(Start({ server.Url("/words") }));
    ASSERT_TRUE(WaitUntil([&] { return Reported("find=0&zoom=100"); }, 60000));
    int reports = Count(server.Requested(), "/report");
    TypeInAddressBar("comet");
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/baidu") >= 1; }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(server.Requested().contains("/baidu?ie=GB2312&wd=comet")) << server.Requested().join(' ').toStdString();
    // The result page runs (its title came with it) and turns the address bar's icon into the
    // engine's.
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/report") > reports; }, 30000));
    Settle();

    // The icon opens the chooser; its second row is Google, which searches the words again.
    ClickSettled(AddressIcon());
    Keep(Shot(), "search-chooser");
    reports = Count(server.Requested(), "/report");
    ASSERT_TRUE(ClickAt({ frame.left() + 148, frame.top() + 119 }));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/search") >= 1; }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(server.Requested().contains("/search?&ie=GB2312&q=comet")) << server.Requested().join(' ').toStdString();

    // A new search typed in the address bar goes to the chosen engine.
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/report") > reports; }, 30000));
    Settle();
    TypeInAddressBar("harbour");
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().contains("/search?&ie=GB2312&q=harbour"); }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/baidu"), 1);
}

TEST_F(ToolsetProcessTest, SettingsPageSavesTheChosenEngineWhichSearchesUseAfterARestart)
{
    const QString host = server.Url("/").mid(QStringLiteral("http://").size()).chopped(1);
    qputenv("VELTRANA_ADDRESS_SEARCH", host.toLatin1());
    qputenv("VELTRANA_ADDRESS_SEARCHGOOGLE", host.toLatin1());
    server.AddPage("/baidu", WordsPage("baidu"));
    server.AddPage("/search", WordsPage("google"));

    traced = true;
    ASSERT_TRUE(Start({ server.Url("/words") }));
    ASSERT_TRUE(WaitUntil([&] { return (pageBoxRight = BlueRight(Shot())) >= 0; }, 60000));

    // The tool box's settings command shows the settings page; each tab is looked at.
    OpenToolBox();
    ClickSettled(ToolCommand(8), 0.3); // the settings page over the page
    const char* tabs[] = { "settings-tab-basic", "settings-tab-page", "settings-tab-apps", "settings-tab-safety" };
    const int tabLeft[] = { 247, 327, 408, 493 };
    for (int i = 3; i >= 0; --i) {
        ClickSettled({ frame.left() + tabLeft[i], frame.top() + 21 });
        Keep(Shot(), tabs[i]);
    }

    // The engine row opens its list; the first entry is Google.
    // (Its list may be a window of its own: the frame's picture shows the row opened all the same.)
    const QList<QRect> known = window.Places(pid);
    ClickSettled({ frame.left() + 540, frame.top() + 326 });
    WaitNewWindow(window, pid, known, frame.size());
    // The display keeps the keys' order: Home has moved the choice before Return takes it.
    ASSERT_TRUE(Key(XK_Home));
    ASSERT_TRUE(Key(XK_Return));
    WaitUntil([&] { return window.Places(pid).size() <= known.size(); }, 20000);
    Settle();
    // "返回浏览" saves the settings and goes back to the page. The settings tip that follows
    // stands for less than a second: what was painted of it is read from the trace.
    const int beforeTip = int(DebugTraceLines().size());
    ASSERT_TRUE(ClickAt({ frame.right() - 64, frame.top() + 21 }));
    WaitSettingsTip(beforeTip);
    const QString settingsFile = program.filePath("User/Vt4Setting.dat");
    ASSERT_TRUE(WaitUntil([&] { return platform::FromAnsi(ReadFile(settingsFile)).contains("<SearchName>=谷歌搜索"); }, 20000))
        << platform::FromAnsi(ReadFile(settingsFile)).toStdString();
    EXPECT_TRUE(platform::FromAnsi(ReadFile(settingsFile)).contains("<SearchUrl>=" + host + "/search?&ie=GB2312&q=[URL]"));
    ASSERT_TRUE(WaitUntil([&] { return BlueRight(Shot()) == pageBoxRight; }, 20000));

    // Applied at once: words typed in the address bar search with Google.
    TypeInAddressBar("harbour");
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().contains("/search?&ie=GB2312&q=harbour"); }, 30000))
        << server.Requested().join(' ').toStdString();

    // And after a restart: the welcome page's box searches with it too.
    browser->terminate();
    ASSERT_TRUE(browser->waitForFinished(30000));
    processes.clear();
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(TypeAt(frame.center(), "lights"));
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().contains("/search?&ie=GB2312&q=lights"); }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/baidu"), 0);
}

TEST_F(ToolsetProcessTest, AboutBoxOpensFromTheMenuAndTheAddressAndOffersTheNewerVersion)
{
    // The version page names a newer version and its page.
    qputenv("VELTRANA_ADDRESS_UPDATE", server.Url("/").toLatin1());
    server.AddPage("/Veltrana4Update.html", "<html><body>[Ver]4.0.2.0[End] [Url]" + server.Url("/new").toLatin1() + "[End]</body></html>");
    server.AddPage("/new", ColourPage("new", "#3fa34d"));

    ASSERT_TRUE(Start({ server.Url("/words") }));
    // The check runs from the start, before the box is ever shown.
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/Veltrana4Update.html") >= 1; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return (pageBoxRight = BlueRight(Shot())) >= 0; }, 60000));
    auto aboutBox = [&] {
        for (const QRect& r : window.Places(pid))
            if (r.size() == QSize(627, 400))
                return r;
        return QRect();
    };
    EXPECT_TRUE(aboutBox().isEmpty());

    // The tool box's last command shows it, over the middle of the frame.
    OpenToolBox();
    ASSERT_TRUE(ClickAt(ToolCommand(9)));
    QRect box;
    ASSERT_TRUE(WaitUntil([&] { return !(box = aboutBox()).isEmpty(); }, 20000));
    EXPECT_LE((box.center() - frame.center()).manhattanLength(), 4);
    WaitStill(window, pid, box.size()); // drawn whole: it takes the key
    Keep(window.GrabSized(pid, box.size()), "about-box");
    // Esc closes it.
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitUntil([&] { return aboutBox().isEmpty(); }, 20000));

    // The internal address typed in the address bar shows it again, without loading anything.
    const int before = server.Requested().size();
    TypeInAddressBar("veltrana://about/");
    ASSERT_TRUE(WaitUntil([&] { return !(box = aboutBox()).isEmpty(); }, 20000));
    WaitStill(window, pid, box.size()); // drawn whole: it takes the click
    // The found version's caption opens its page in a new tab and closes the box.
    ASSERT_TRUE(ClickAt(box.topLeft() + QPoint(112 + 40, 316 + 8)));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?new") >= 1; }, 30000))
        << server.Requested().mid(before).join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return aboutBox().isEmpty(); }, 20000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

TEST_F(ToolsetProcessTest, HistoryTilesGetPicturesOfTheVisitedPages)
{
    // The screenshot worker makes the tiles' pictures; the manager starts it.
    ASSERT_TRUE(QFile::copy(SCREENSHOT_BINARY, program.filePath("VeltranaScreenshot")));
    QFile::setPermissions(program.filePath("VeltranaScreenshot"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A visited page goes into today's history, kept at the end of the session.
    ASSERT_TRUE(Start({ server.Url("/green") }, "green"));
    Settle();
    browser->terminate();
    ASSERT_TRUE(browser->waitForFinished(30000));
    processes.clear();

    // The next start shows the welcome page; a drag to the right brings the History sub-page.
    ASSERT_TRUE(Start({}));
    EXPECT_LT(GreenShare(Shot()), 0.001);
    SlideSubPage({ frame.left() + 440, frame.top() + 571 }, { frame.left() + 940, frame.top() + 571 });
    // The worker's picture of the page reaches the first tile.
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(program.filePath("Temp/scqh0.jpg")); }, 60000));
    double share = 0;
    EXPECT_TRUE(WaitUntil([&] { return (share = GreenShare(Shot())) > 0.01; }, 60000))
        << share;
    Settle();
    Keep(Shot(), "history-subpage");

    // A new picture of the tile's page, written where the worker writes it and reported by its
    // reply, reaches the sub-page as it comes.
    QImage red(320, 200, QImage::Format_RGB32);
    red.fill(QColor(0xc5, 0x30, 0x30));
    ASSERT_TRUE(red.save(program.filePath("Temp/scqh0.new.jpg"), "JPG"));
    auto redShare = [&] {
        const QImage image = Shot();
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > c.green() + 80 && c.red() > c.blue() + 80 ? 1 : 0;
            }
        return image.isNull() ? 0.0 : double(n) / ((image.width() / 2) * (image.height() / 2));
    };
    EXPECT_LT(redShare(), 0.001);
    ASSERT_TRUE(QFile::remove(program.filePath("Temp/scqh0.jpg")));
    ASSERT_TRUE(QFile::rename(program.filePath("Temp/scqh0.new.jpg"), program.filePath("Temp/scqh0.jpg")));
    EXPECT_EQ(Send("veltranascreenshotback://ID=qh0\\\\\\FILE=" + program.filePath("Temp/scqh0.jpg") + "\\\\\\"), 0);
    EXPECT_TRUE(WaitUntil([&] { return redShare() > 0.01; }, 20000)) << redShare();

    // Two drags to the left: the Home sub-page, then the Navigation sub-page.
    for (int i = 0; i < 2; ++i) {
        const QImage before = Shot();
        SlideSubPage({ frame.left() + 940, frame.top() + 571 }, { frame.left() + 440, frame.top() + 571 });
        SettleFrom(before, 0.1); // the next sub-page has slid in
    }
    Keep(Shot(), "navigation-subpage");
    EXPECT_LT(GreenShare(Shot()), 0.001);
}

} // namespace

namespace {

// What goes just before a person's next click: a page, a box or a card of the browser, left as a
// person leaves it.
enum class Leaving {
    SettingsPage, // "返回浏览", the click as soon as the page is back
    SettingsTip, // "返回浏览", the click while the settings tip stands over the page
    AboutBox, // its close mark
    HistoryCard, // a click beside it, the next one while it fades out
    WelcomePage // an address typed in its box
};

struct FirstClick
{
    Leaving leaving;
    Desktop desktop;
};

std::string FirstClickText(const FirstClick& c)
{
    static const char* const kNames[]
        = { "SettingsPage", "SettingsTip", "AboutBox", "HistoryCard", "WelcomePage" };
    return kNames[int(c.leaving)] + std::string("_") + DesktopName(c.desktop);
}

std::string FirstClickName(const ::testing::TestParamInfo<FirstClick>& info)
{
    return FirstClickText(info.param);
}

// The case as the test's list names it (and ctest after it).
void PrintTo(const FirstClick& c, std::ostream* out)
{
    *out << FirstClickText(c);
}

class FirstClickProcessTest : public ToolsetProcessTest, public ::testing::WithParamInterface<FirstClick>
{
protected:
    DesktopPrograms desktop;
};

// The first click after a page, box or card of the browser goes acts where it lands, also while
// what went is still fading out: a click on the address bar opens its box, which takes the keys
// typed at once; Ctrl+A selects the box's text (not the page's), and the address typed over it
// opens.
TEST_P(FirstClickProcessTest, OnTheAddressBarOpensItsBoxWhichTakesTheKeys)
{
    std::string why;
    if (!desktop.Start(GetParam().desktop, &why))
        GTEST_SKIP() << why;
    server.AddPage("/typed", ColourPage("typed", "#3fa34d"));
    const Leaving leaving = GetParam().leaving;
    if (leaving == Leaving::WelcomePage) {
        ASSERT_TRUE(Start({}));
    } else {
        ASSERT_TRUE(Start({ server.Url("/words") }));
        ASSERT_TRUE(WaitUntil([&] { return (pageBoxRight = BlueRight(Shot())) >= 0; }, 60000));
        Settle();
    }
    switch (leaving) {
    case Leaving::SettingsPage:
    case Leaving::SettingsTip:
        OpenToolBox();
        ASSERT_TRUE(ClickAt(ToolCommand(8)));
        // The settings page over the page: its blue title strip along the top.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QImage strip = window.GrabSized(pid, frame.size(), QRect(0, 0, frame.width(), 41));
                return !strip.isNull() && AreaOf(strip, QColor(0x69, 0x99, 0xd3)).width() > frame.width() / 2;
            },
            20000))
            << "no settings page";
        Keep(Shot(), "first-click-settings-page");
        ASSERT_TRUE(ClickAt({ frame.right() - 64, frame.top() + 21 }));
        // The page is back (its blue box shows again).
        ASSERT_TRUE(WaitUntil([&] { return BlueRight(Shot()) >= 0; }, 20000));
        if (leaving == Leaving::SettingsTip) {
            ASSERT_TRUE(WaitUntil(
                [&] {
                    return SettingsTipShown(frame.size(),
                        [&](const QRect& part) { return window.GrabSized(pid, frame.size(), part); });
                },
                20000))
                << "no settings tip";
            Keep(Shot(), "first-click-settings-tip");
        }
        break;
    case Leaving::AboutBox: {
        OpenToolBox();
        ASSERT_TRUE(ClickAt(ToolCommand(9)));
        const auto aboutBox = [&] {
            for (const QRect& r : window.Places(pid))
                if (r.size() == QSize(627, 400))
                    return r;
            return QRect();
        };
        QRect box;
        ASSERT_TRUE(WaitUntil([&] { return !(box = aboutBox()).isEmpty(); }, 20000));
        WaitStill(window, pid, box.size()); // drawn whole: it takes the click
        ASSERT_TRUE(ClickAt(box.topLeft() + QPoint(627 - 22, 20))); // its close mark
        ASSERT_TRUE(WaitUntil([&] { return aboutBox().isEmpty(); }, 20000));
        break;
    }
    case Leaving::HistoryCard: {
        const QImage before = Shot();
        ASSERT_EQ(SendAppCommand("veltrana.open.historybox"), 0);
        // The card down the left side, over the tab strip.
        ASSERT_FALSE(WaitChangedPicture([&] { return Shot(); }, before, 0.3, QRect(0, 0, 240, 60)).isNull())
            << "no history card";
        ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(700, 500))); // beside it: the card goes
        break;
    }
    case Leaving::WelcomePage:
        ASSERT_TRUE(TypeAt(frame.center(), server.Url("/words").toLatin1()));
        ASSERT_TRUE(WaitUntil([&] { return BlueRight(Shot()) >= 0; }, 60000));
        break;
    }

    // At once: the address bar, the keys, Ctrl+A and an address over what was typed.
    ASSERT_TRUE(ClickAt(AddressBar()));
    ASSERT_TRUE(TypeAt(AddressBar(), "harbour", false));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(AddressBar(), server.Url("/typed").toLatin1(), false));
    if (leaving == Leaving::SettingsPage)
        Keep(Shot(), "first-click-settings-address-typed");
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/typed") >= 1; }, 20000))
        << "the address typed was not opened; asked for: " << server.Requested().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Leavings, FirstClickProcessTest,
    ::testing::Values(FirstClick { Leaving::SettingsPage, Desktop::Bare },
        FirstClick { Leaving::SettingsTip, Desktop::Bare }, FirstClick { Leaving::AboutBox, Desktop::Bare },
        FirstClick { Leaving::HistoryCard, Desktop::Bare },
        FirstClick { Leaving::WelcomePage, Desktop::Bare },
        FirstClick { Leaving::SettingsPage, Desktop::Compositing },
        FirstClick { Leaving::SettingsTip, Desktop::Compositing },
        FirstClick { Leaving::AboutBox, Desktop::Compositing }),
    FirstClickName);

} // namespace
