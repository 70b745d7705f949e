#pragma once

// What the tests of the browser as a process share: a real Veltrana4 (with its manager) copied
// into a temporary program folder, pages served on 127.0.0.1, and the ways a person or an
// extension reaches it: keys and clicks on the shared test display, and the documented messages.

#include "WindowPixels.h"
#include "pageview/tests/LocalPageServer.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace browsertest {

// Asks `done` once a round (a condition may act as it asks) until it holds or `ms` pass.
bool WaitUntil(const std::function<bool()>& done, int ms);

// A page filling the view with one colour; once it has been drawn twice it asks for
// "/painted?<title>", so the test knows the renderer got that far.
QByteArray ColourPage(const char* title, const char* colour);

// How many requests went to `path` (with or without a query).
int Count(const QStringList& requests, const QString& path);

// Waits (up to a minute) until the page titled `title` (a ColourPage, or a page that asks for
// "/painted?<title>" the same way) has been painted `times` times.
bool WaitPainted(const pageview::LocalPageServer& server, const QString& title, int times = 1);

// Types `text` (printable ASCII), then Enter when `enter`, on the test's display with the pointer
// at `at`, as a person at the keyboard would: the window under the pointer takes the keys.
bool TypeAt(const QPoint& at, const QByteArray& text, bool enter = true);
// A key with modifiers (X keysyms), e.g. Key(XK_t, {XK_Control_L}).
bool Key(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
// A click of `button` (1 left, 3 right) at a screen point.
bool ClickAt(const QPoint& at, int button = 1);
// The pointer to a screen point, no button down; the hand comes to rest there.
bool MoveTo(const QPoint& at);

// Input at a pace the display itself keeps: each key or click comes `gapMs` after the one before
// it, timed by the X server (whose times the events carry), whatever the test or the browser are
// doing meanwhile. Typed text: printable ASCII, '\t' for Tab and '\n' for Enter.
bool TypePaced(const QByteArray& text, int gapMs);
// A click of the left button at each point in turn, `gapMs` apart; the first at once, or `leadMs`
// from now. `lastReleaseAt`, when given, gets the display's time of the last click's release (the
// time its event carries, as the program that takes it sees it).
bool ClicksPaced(const std::vector<QPoint>& points, int gapMs, int leadMs = 0, unsigned long* lastReleaseAt = nullptr);

// A key held down on the test's display (the display repeats it, as a keyboard does): pressed on
// construction, after `typedFirst` (TypePaced's text) at the same pace, let go by Release (or at
// the end).
class HeldKey
{
public:
    explicit HeldKey(unsigned long keysym, const QByteArray& typedFirst = {}, int gapMs = 0);
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
    void Release();

private:
    void* m_display = nullptr; // Display*
    unsigned m_code = 0;
};

// One message to the browser's endpoint through the message tool; its exit code (-1: no end).
int Send(const QString& text);
// An app command, as an extension sends it: "veltranaapp://APPNAME=<app>\\\MSG=<msg>\\\".
int SendAppCommand(const QString& message, const QString& app = QStringLiteral("test"));

bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Two pictures of one window that show the same, but for a blinking text caret (a change no
// more than 3 pixels wide and 40 high).
bool Unmoved(const QImage& a, const QImage& b);

// Waits until the top-level window of `pid` has kept the same picture for a second (its opening
// animation is over and it takes input); its screen place, or an empty rectangle.
QRect SettledWindow(WindowPixels& pixels, qint64 pid, int ms = 60000);

// Lets `ms` pass while the event loop runs (for what has no signal to wait on, e.g. a pointer's
// hover delay).
void Pause(int ms);

// A press of the left button at `from`, a move in `steps` to `to`, and the release, as a hand drags.
bool Drag(const QPoint& from, const QPoint& to, int steps = 10);

// A button held down on the test's display: pressed at `at` on construction, let go by Release
// (or at the end).
class HeldButton
{
public:
    explicit HeldButton(const QPoint& at, unsigned button = 1);
    ~HeldButton();
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;
    // The pointer, button still down, to a screen point.
    void MoveTo(const QPoint& at);
    void Release();

private:
    void* m_display = nullptr; // Display*
    unsigned m_button = 1;
};

// After at least `ms`, waits (up to 15 s) for `picture` to hold still, two pictures 200 ms apart
// the same (see Unmoved): a slide or fade has ended, however slowly a loaded machine draws it.
void SettlePicture(const std::function<QImage()>& picture, int ms);

// Waits (up to 15 s) until the window of `pid` that has `size` keeps its picture (see Unmoved) over
// three rounds of 150 ms (slides and fades are over; two clicks are never taken for a double click).
void WaitStill(WindowPixels& pixels, qint64 pid, const QSize& size);

// Waits (up to 20 s) for a top-level window of `pid` that is not among `known` (a menu, a pop-up)
// and fits in `most`, and then for its picture to hold still (see WaitStill): it is drawn whole and
// takes the keys. Its screen place, or an empty rectangle when none came.
QRect WaitNewWindow(WindowPixels& pixels, qint64 pid, const QList<QRect>& known, const QSize& most = QSize(400, 400));

// The smallest rectangle holding every pixel of `image` (of `within`, when given) whose red,
// green and blue are each within `steps` of `colour`; empty when there is none.
QRect AreaOf(const QImage& image, const QColor& colour, int steps = 4, QRect within = {});

// Share of the pixels (every other one of every other row) of `region` (the whole picture when
// empty) that differ between two pictures of the same window; 0 when they cannot be compared.
double Changed(const QImage& a, const QImage& b, QRect region = QRect());

// Waits (up to 20 s) until `picture` differs from `before` in over `share` of `region` (see
// Changed) and has then held still (a blinking caret is no movement) for three rounds of 150 ms;
// that picture, or a null one when it did not change so.
QImage WaitChangedPicture(const std::function<QImage()>& picture, const QImage& before, double share, QRect region = QRect());

// Whether the settings tip stands over the middle of the page now, its blue disc looked at through
// `framePart` (the pixels of a part of the frame, whose size is `frame`).
bool SettingsTipShown(const QSize& frame, const std::function<QImage(const QRect&)>& framePart);

// "返回浏览" brings the settings tip over the middle of the page (a moment after the page is back),
// which stands, fades and goes by itself within about a second and takes a click while it stands.
// Waits for `trace` (the lines of a browser launched with its trace on, from line `from`) to have
// the tip painted in the middle of the frame at full strength and then fading out in steps, there
// too, and for the tip's blue disc to be
// gone from the screen, looked at through `framePart` (the pixels of a part of the frame, whose
// size is `frame`). False, with a failure said, when it did not come and go so in time.
bool WaitSettingsTipComeAndGo(const std::function<QStringList()>& trace, int from, const QSize& frame,
    const std::function<QImage(const QRect&)>& framePart);


// Saves `picture` as <name>.png in the folder VELTRANA_SHOT_DIR names, when the run asks for pictures.
void Keep(const QImage& picture, const char* name);

// Saves the windows of `pid` as they lie on the screen (the shadow under the frame, menus over
// both), around `frame`, as <name>.png in the folder the environment variable `folderVariable`
// names; nothing when it is unset.
void KeepWindows(WindowPixels& pixels, qint64 pid, const QRect& frame, const char* folderVariable, const char* name);

// The desktop a test's browser runs on: the test's display as it is (no window manager), openbox,
// or openbox with the xcompmgr compositing manager.
enum class Desktop { Bare, WindowManager, Compositing };
std::string DesktopName(Desktop desktop);
// A desktop as a test table names it, in the test list (and ctest) too.
void PrintTo(Desktop desktop, std::ostream* out);

// The programs of a desktop on the test's display, ended with the test.
class DesktopPrograms
{
public:
    DesktopPrograms() = default;
    ~DesktopPrograms();
    DesktopPrograms(const DesktopPrograms&) = delete;
    DesktopPrograms& operator=(const DesktopPrograms&) = delete;
    // Starts them and waits until they have taken the display; false, with what is missing in
    // `why`, when one is not installed (scripts/setup.sh installs them) or never took it.
    bool Start(Desktop desktop, std::string* why);

private:
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

class RunningBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program folder's Veltrana4 with `arguments`, working in the runtime folder (with
    // its debug trace on when `traced` is set, as LaunchWithDebugTrace does).
    QProcess* Launch(const QStringList& arguments);
    // Starts it as Launch does with its debug trace on (see TraceInto).
    QProcess* LaunchWithDebugTrace(const QStringList& arguments);
    // With `traced` set, Launch starts every browser with its debug trace on. An animation's steps
    // are read there, as the browser painted them: a picture of the screen catches a step only
    // when the machine is quick enough, and a wait for a picture of a step would then fail.
    bool traced = false;
    // Turns the debug trace on for `p` (VELTRANA_TRACE=1 in `env`, which `p` is to start with) and
    // sends its error output to a file of its own, which DebugTraceLines reads back: a file, not a
    // pipe, so that the browser never waits for the test to read what it paints.
    void TraceInto(QProcess* p, QProcessEnvironment& env);
    // The complete lines `p` has written to its debug trace so far; with no process, those of the
    // browser last started with its trace on.
    QStringList DebugTraceLines(const QProcess* p = nullptr);
    // A person's 安装 to the install question of the browser last started with its trace on,
    // standing over the window at `frame`: once the trace says the card placed last counts, the
    // pointer comes onto its 安装 and clicks. False when it never came to count. For tests whose
    // install the store's question precedes; the window must have had the keys before the
    // question came (a click on its page), as a person's has, or the first click only gives them
    // to it.
    bool ClickInstallOnceItCounts(const QRect& frame);
    // Whether the install question placed last (its face and its 安装 in the window, from the
    // trace of the browser last started with its trace on) counts by now.
    bool InstallCardCounts(QRect* face, QRect* install);

    // Starts Veltrana4 on the served page `path`, which reports "/painted?<title>" once drawn (a
    // ColourPage, say), and waits for that report and for the window to hold still (see
    // SettledWindow); the window's place on the screen, or an empty rectangle when it did not
    // come. The started browser goes to `started` when asked for.
    QRect StartSettled(const QString& path, const QString& title, WindowPixels& pixels, QProcess** started = nullptr);

    // The tab captions in order, one "<name>…</name>\r\n" line per tab (in the system's ANSI code
    // page), as an extension asks for them with "veltrana.re.allpagetitle"; empty when no answer
    // came within 10 s.
    QByteArray TabTitles();
    // Asks for the captions until `wanted` holds of them or `ms` have passed; the last answer.
    QByteArray TabTitlesOnce(const std::function<bool(const QByteArray&)>& wanted, int ms = 30000);

    QTemporaryDir program;
    QTemporaryDir runtime;
    pageview::LocalPageServer server;
    std::vector<std::unique_ptr<QProcess>> processes;

private:
    struct TraceFile
    {
        QString path;
        qint64 read = 0;
        QByteArray part; // a line not yet complete
        QStringList lines;
    };
    QTemporaryDir m_traces;
    std::vector<std::pair<const QProcess*, TraceFile>> m_traceFiles; // in the order of the launches
};

// What follows `prefix` in each of `lines` that begins with it, in order: the values a traced
// animation painted (`"painted start button search opacity "` gives its opacities).
QStringList After(const QStringList& lines, const QString& prefix);

// A running browser started with its start-up marks on (VELTRANA_START_TRACE=1): their order,
// read from its stderr, shows what waited for what.
class StartMarksBrowserTest : public RunningBrowserTest
{
protected:
    // Starts Veltrana4 with its start-up marks on; they are read from its stderr (see Marks).
    QProcess* LaunchWithStartMarks(const QStringList& arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANA_START_TRACE"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(runtime.path());
        p->start(program.filePath("Veltrana4"), arguments);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // The names of the marks written so far, in their order.
    QStringList Marks(QProcess& p)
    {
        m_stderr += p.readAllStandardError();
        QStringList names;
        for (const QByteArray& line : m_stderr.split('\n')) {
            if (!line.startsWith("start-mark "))
                continue;
            names << QString::fromUtf8(line.mid(line.indexOf(' ', 11) + 1));
        }
        return names;
    }

private:
    QByteArray m_stderr;
};

} // namespace browsertest
