// The page view's own features in the running browser: the night and eye-care tints over a served
// page, the error panel of an address nobody answers with its reload and its network repair (the
// real manager starting the real repair worker), and the page commands an extension asks for
// (view source, save, print).

#include "EngineProcesses.h"
#include "PagePictures.h"
#include "RunningBrowser.h"

#include "platform/process/ProcessList.h"
#include "tests/support/ProgramCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>

#include <X11/keysym.h>

using namespace browsertest;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kGreen(0x3f, 0xa3, 0x4d);

// `colour` laid over white with `alpha`, as the tint overlay paints it.
QColor OverWhite(const QColor& colour, int alpha)
{
    auto mix = [alpha](int c) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

class PageFeaturesProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        server.AddPage("/white", ColourPage("white", "#ffffff"));
        // Pictures of what the tests see go into this folder when it is given.
        shots = qEnvironmentVariable("VELTRANA_TEST_SHOTS");
        // The manager starts the repair worker from the program folder.
        ASSERT_TRUE(QFile::copy(testsupport::ProgramFile(REPAIR_BINARY), program.filePath("VeltranaRepairNet")));
        QFile::setPermissions(program.filePath("VeltranaRepairNet"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void Shot(const QImage& picture, const char* name)
    {
        if (shots.isEmpty() || picture.isNull())
            return;
        QDir().mkpath(shots);
        picture.save(QDir(shots).filePath(QLatin1String(name) + QStringLiteral(".png")));
    }

    QString shots;
};

// The tint app commands an extension sends tint the window over a white page: night darkens the
// whole window, eye-care tints the page area green, normal mode brings the white back.
TEST_F(PageFeaturesProcessTest, TintAppCommandsTintTheWindowOverAPage)
{
    QProcess* browser = Launch({ server.Url("/white") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QImage before = FramePicture(window, pid);
    const QRect page = AreaAround(before, before.rect().center(), kWhite);
    ASSERT_GT(page.height(), 200);
    ASSERT_GT(page.top(), 20);
    // The tint shows while the browser's window is the active one: a click on the page makes it so.
    ASSERT_TRUE(ClickAt(frame.topLeft() + page.center()));

    const QColor night = OverWhite(Qt::black, 66);
    EXPECT_EQ(SendAppCommand("veltrana.do.nightmode"), 0);
    QImage picture;
    EXPECT_TRUE(WaitUntil([&] {
        picture = FramePicture(window, pid);
        return WindowPixels::Share(picture, night) > 0.5 && WindowPixels::Share(picture, kWhite) < 0.01;
    }, 30000)) << WindowPixels::Share(picture, night);
    Shot(picture, "tint-night");

    // Eye-care tints the page area only: the tab strip and the toolbar above keep their colours.
    const QColor eyeCare = OverWhite(QColor(133, 216, 143), 60);
    EXPECT_EQ(SendAppCommand("veltrana.do.eyemode"), 0);
    EXPECT_TRUE(WaitUntil([&] {
        picture = FramePicture(window, pid);
        return WindowPixels::Share(picture, eyeCare) > 0.5 && WindowPixels::Share(picture, night) < 0.01;
    }, 30000)) << WindowPixels::Share(picture, eyeCare);
    Shot(picture, "tint-eyecare");
    const QRect tinted = AreaOf(picture, eyeCare);
    EXPECT_GE(tinted.top(), page.top() - 1);
    EXPECT_LE(tinted.top(), page.top() + 1);

    EXPECT_EQ(SendAppCommand("veltrana.do.normalmode"), 0);
    EXPECT_TRUE(WaitUntil([&] {
        picture = FramePicture(window, pid);
        return AreaAround(picture, page.center(), kWhite) == page && AreaOf(picture, eyeCare).isEmpty();
    }, 30000));
    // And the night once more, after the overlay was unloaded.
    EXPECT_EQ(SendAppCommand("veltrana.do.nightmode"), 0);
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(FramePicture(window, pid), night) > 0.5; }, 30000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A step of a page's glide as the browser sends it to the page, in its trace. What the page made
// of it the page tells the test server.
const QLatin1String kGlideStep("page glide step sent by ");

// A page glide as the browser's trace tells it: the steps the page was sent, in order, and
// whether the glide ended.
struct Glide
{
    std::vector<int> steps;
    bool ended = false;

    // The first glide among trace lines.
    static Glide In(const QStringList& lines)
    {
        Glide glide;
        for (const QString& line : lines) {
            if (line == QLatin1String("page glide ended")) {
                glide.ended = true;
                break;
            }
            if (line.startsWith(kGlideStep))
                glide.steps.push_back(line.mid(kGlideStep.size()).toInt());
        }
        return glide;
    }
    // Steps of one way, each no longer than the one before.
    bool Shrinking() const
    {
        for (size_t i = 1; i < steps.size(); ++i)
            if (steps[i] * steps[0] <= 0 || std::abs(steps[i]) > std::abs(steps[i - 1]))
                return false;
        return !steps.empty();
    }
    int Sum() const { return std::accumulate(steps.begin(), steps.end(), 0); }
    // Every place in `reported`, in its order, is one the glide from `start` passed: where one of
    // its steps left the page.
    bool Passes(int start, const QList<int>& reported) const
    {
        size_t next = 0;
        int at = start;
        for (int place : reported) {
            while (next < steps.size() && at != place)
                at += steps[next++];
            if (at != place)
                return false;
        }
        return true;
    }
    std::string Text() const
    {
        std::string text;
        for (int step : steps)
            text += " " + std::to_string(step);
        return text + (ended ? " (ended)" : "");
    }
};

// The wheel relay's scroll messages glide the page on view of the active window: one notch
// down moves it 101 pixels in shrinking steps, one up brings it back to the top. The steps are
// read from the browser's trace as the page is given them; every place the page reports having
// scrolled to must be one on the glide's way, however few of them a busy renderer shows.
TEST_F(PageFeaturesProcessTest, WheelMessagesGlideThePageOnView)
{
    server.AddPage("/tall",
        "<!DOCTYPE html><html><head><title>tall</title></head>"
        "<body style='margin:0;height:6000px;background:#3fa34d'><script>"
        "addEventListener('scroll', () => fetch('/at?y=' + Math.round(scrollY)).catch(() => {}));"
        "addEventListener('focus', () => fetch('/focused').catch(() => {}));"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?tall')));"
        "</script></body></html>");
    server.AddPage("/at", "");
    server.AddPage("/focused", "");
    traced = true;
    QProcess* browser = Launch({ server.Url("/tall") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?tall") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    // The relay's messages count only while the browser's window is the active one.
    ASSERT_TRUE(ClickAt(frame.center()));
    auto positions = [&] {
        QList<int> ys;
        for (const QString& r : server.Requested())
            if (r.startsWith("/at?y="))
                ys << r.mid(6).toInt();
        return ys;
    };
    // The page has the focus once its window is the active one. Then each command, once: a
    // second would scroll a second step.
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/focused") >= 1; }, 30000));
    const struct
    {
        const char* command;
        int from, to;
    } notches[] = { { "veltrana.page.scroll:down", 0, 101 }, { "veltrana.page.scroll:up", 101, 0 } };
    for (const auto& n : notches) {
        SCOPED_TRACE(n.command);
        const int traceFrom = int(DebugTraceLines().size());
        const int reportsFrom = int(positions().size());
        ASSERT_EQ(Send(QString::fromLatin1(n.command)), 0);
        Glide glide;
        EXPECT_TRUE(WaitUntil([&] { return (glide = Glide::In(DebugTraceLines().mid(traceFrom))).ended; }, 30000))
            << glide.Text();
        EXPECT_TRUE(WaitUntil([&] { return !positions().isEmpty() && positions().last() == n.to; }, 30000));
        // It glides: the page is given the notch's pixels in a few steps, each smaller than the one
        // before, and shows places on that way only.
        EXPECT_GE(glide.steps.size(), 3u) << glide.Text();
        EXPECT_TRUE(glide.Shrinking()) << glide.Text();
        EXPECT_EQ(glide.Sum(), n.to - n.from) << glide.Text();
        const QList<int> reported = positions().mid(reportsFrom);
        std::string places;
        for (int y : reported)
            places += " " + std::to_string(y);
        EXPECT_TRUE(glide.Passes(n.from, reported)) << "the page stood at" << places << "; the glide:" << glide.Text();
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Real wheel notches over the page, with smooth scrolling on (the setting's default): the page
// passes over its own wheel events, and the manager's relay, which watches the wheel of the
// whole display, turns each notch into one scroll message for the browser. So each notch moves
// the page by the relay's 101 pixels exactly, down for button 5 and up for button 4; the page's
// own step added to it would end elsewhere.
TEST_F(PageFeaturesProcessTest, WheelNotchesOverThePageScrollItOnlyThroughTheManagersRelay)
{
    server.AddPage("/tall",
        "<!DOCTYPE html><html><head><title>tall</title></head>"
        "<body style='margin:0;height:6000px;background:#3fa34d'><script>"
        "addEventListener('scroll', () => fetch('/at?y=' + Math.round(scrollY)).catch(() => {}));"
        "addEventListener('focus', () => fetch('/focused').catch(() => {}));"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?tall')));"
        "</script></body></html>");
    server.AddPage("/at", "");
    server.AddPage("/focused", "");
    traced = true;
    QProcess* browser = Launch({ server.Url("/tall") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?tall") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QPoint page = frame.center();
    // The relay's messages count only while the browser's window is the active one.
    ASSERT_TRUE(ClickAt(page));
    auto positions = [&] {
        QList<int> ys;
        for (const QString& r : server.Requested())
            if (r.startsWith("/at?y="))
                ys << r.mid(6).toInt();
        return ys;
    };
    auto position = [&] {
        const QList<int> ys = positions();
        return ys.isEmpty() ? 0 : ys.last();
    };
    // The place the page comes to rest at after the glides begun since trace line `from`, the
    // page at `start` before them: the trace has the last of them ended, the page has reported the
    // place their steps lead to, and then no other place for a while (its own scrolling on top of
    // the relay's would take it further).
    auto rest = [&](int from, int start) {
        int glided = 0;
        EXPECT_TRUE(WaitUntil([&] {
            glided = 0;
            bool ended = false;
            for (const QString& line : DebugTraceLines().mid(from)) {
                if (line.startsWith(kGlideStep)) {
                    glided += line.mid(kGlideStep.size()).toInt();
                    ended = false;
                }
                ended = ended || line == QLatin1String("page glide ended");
            }
            return ended;
        }, 60000)) << "no glide ended";
        EXPECT_TRUE(WaitUntil([&] { return position() == start + glided; }, 60000))
            << "the page at " << position() << ", the glides to " << start + glided;
        int seen = -1;
        WaitUntil([&] {
            const int count = int(positions().size());
            if (count == seen)
                return true;
            seen = count;
            WaitUntil([] { return false; }, 3000);
            return false;
        }, 60000);
        return position();
    };

    // The relay arms itself a few seconds after the manager's start: notches before that are
    // lost. One notch a round until the page has moved.
    int notches = 0;
    ASSERT_TRUE(WaitUntil([&] {
        ClickAt(page, 5);
        ++notches;
        return WaitUntil([&] { return !positions().isEmpty(); }, 2000);
    }, 40000)) << "the page never scrolled";
    const int first = rest(0, 0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(first % 101, 0) << first;
    EXPECT_LE(first / 101, notches) << first;

    // Notch by notch, each after the page came to rest (a notch during a glide takes the place
    // of the glide's rest): twice down, then up to the top.
    int at = first;
    for (int i = 0; i < 2; ++i) {
        const int from = int(DebugTraceLines().size());
        ASSERT_TRUE(ClickAt(page, 5));
        EXPECT_EQ(rest(from, at), at + 101);
        at = position();
    }
    while (at > 0) {
        const int from = int(DebugTraceLines().size());
        ASSERT_TRUE(ClickAt(page, 4));
        EXPECT_EQ(rest(from, at), at - 101);
        if (position() >= at)
            break;
        at = position();
    }
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A window of `pid` that was not there before (`known`): the place of a dialog just opened.
QRect NewWindow(WindowPixels& pixels, qint64 pid, const QList<QRect>& known, int ms = 30000)
{
    QRect found;
    WaitUntil([&] {
        for (const QRect& r : pixels.Places(pid))
            if (!known.contains(r) && r.width() >= 200 && r.height() >= 150)
                found = r;
        return !found.isEmpty();
    }, ms);
    return found;
}

// Gives the file dialog under `dialog` the file `path` and accepts it, as a person would.
void AnswerFileDialog(const QRect& dialog, const QString& path)
{
    // The file name box has the focus and holds the suggested name: it is replaced.
    ASSERT_TRUE(TypeAt(dialog.center(), QByteArray(), false));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(dialog.center(), QFile::encodeName(path)));
}

// The page commands an extension sends reach the page on view: view source opens the page's
// source in a new tab (and keeps it in ViewCode.txt in the program folder), save page and print
// ask where with the file dialog and write the page there.
TEST_F(PageFeaturesProcessTest, PageCommandsOfAnExtensionViewSaveAndPrint)
{
    const QByteArray source = ColourPage("sourcepage", "#3fa34d").replace("<body", "<body data-mark='v7k2q'");
    server.AddPage("/source", source);
    QProcess* browser = Launch({ server.Url("/source") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?sourcepage") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    ASSERT_FALSE(SettledWindow(window, pid).isEmpty());

    // Save page asks for a file and writes the page there.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QList<QRect> known = window.Places(pid);
    EXPECT_EQ(SendAppCommand("veltrana.do.savepage"), 0);
    QRect dialog = NewWindow(window, pid, known);
    ASSERT_FALSE(dialog.isEmpty());
    AnswerFileDialog(dialog, out.filePath("saved.html"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(out.filePath("saved.html")).contains("v7k2q"); }, 30000));

    // Print: no printer here, so the page goes into the PDF file asked for.
    known = window.Places(pid);
    EXPECT_EQ(SendAppCommand("veltrana.do.printpage"), 0);
    dialog = NewWindow(window, pid, known);
    ASSERT_FALSE(dialog.isEmpty());
    AnswerFileDialog(dialog, out.filePath("printed.pdf"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(out.filePath("printed.pdf")).startsWith("%PDF"); }, 30000));

    // View source: the source as served, in a second tab.
    const QString code = program.filePath("ViewCode.txt");
    EXPECT_EQ(SendAppCommand("veltrana.do.viewcode"), 0);
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(code) == source; }, 30000)) << ReadFile(code).toStdString();
    const QByteArray listed = TabTitlesOnce([](const QByteArray& titles) { return titles.count("<name>") == 2; });
    EXPECT_EQ(listed.count("<name>"), 2) << listed.toStdString();
    EXPECT_TRUE(listed.startsWith("<name>sourcepage</name>\r\n")) << listed.toStdString();

    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The screen's picture of `area` (the menus are windows of their own over the frame).
QImage ScreenPicture(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage() : QImage();
}

// The error panel's parts inside the page area (offsets in the page view).
const QRect kPanelTitle(108, 40, 256, 41);
const QRect kReloadButton(164, 256, 153, 37);
const QRect kRepairButton(164, 352, 153, 37);
// The repair's progress line, its longest text within.
const QRect kRepairLine(164, 160, 400, 22);
// All of the above.
const QRect kPanelPart = kPanelTitle.united(kReloadButton).united(kRepairButton).united(kRepairLine);
const QColor kPanelTitleColour(101, 129, 175);

// Share of the pixels of `area` that differ at all between two pictures.
double ChangedExactly(const QImage& a, const QImage& b, const QRect& area)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32).copy(area);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).copy(area);
    if (x.size() != y.size() || x.isNull())
        return 0;
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            n += x.pixel(c, r) != y.pixel(c, r) ? 1 : 0;
    return double(n) / double(x.width() * x.height());
}

// A server that comes up on a given port and goes away again with every connection.
class LateServer
{
public:
    explicit LateServer(quint16 port)
        : m_port(port)
    {
    }
    bool Up()
    {
        m_server = std::make_unique<pageview::LocalPageServer>();
        m_server->AddPage("/late", ColourPage("late", "#3fa34d"));
        m_server->AddPage("/painted", "");
        return m_server->listen(QHostAddress::LocalHost, m_port);
    }
    void Down()
    {
        for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>())
            socket->abort();
        m_server.reset();
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/late").arg(m_port); }
    QString Requested() const { return m_server ? m_server->Requested().join(' ') : QString(); }

private:
    quint16 m_port;
    std::unique_ptr<pageview::LocalPageServer> m_server;
};

// An address nobody answers shows the error panel. Its reload loads the page once the server is
// up; its network repair has the manager start the repair worker, shows the repair face with
// each step and the result while the worker reports, and reloads at the end. A second repair in the same run waits for its own
// reports too.
TEST_F(PageFeaturesProcessTest, ErrorPanelReloadsAndRepairsTheNetworkTwice)
{
    traced = true;
    QProcess* browser = Launch({ server.Url("/white") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QImage first = FramePicture(window, pid);
    const QRect page = AreaAround(first, first.rect().center(), kWhite);
    ASSERT_GT(page.height(), 420);
    auto inPage = [&](const QRect& r) { return r.translated(page.topLeft()); };
    auto onScreen = [&](const QRect& r) { return frame.topLeft() + page.topLeft() + r.center(); };

    const quint16 port = DeadPort();
    ASSERT_NE(port, 0);
    LateServer late(port);
    QImage picture;
    auto panelShown = [&] {
        picture = FramePicture(window, pid);
        return PixelsNear(picture, inPage(kPanelTitle), kPanelTitleColour) > 50;
    };
    auto lateShown = [&] {
        picture = FramePicture(window, pid);
        return WindowPixels::Share(picture.copy(page), kGreen) > 0.9;
    };

    // The dead address opens in a second tab and shows the panel; the reload after the server
    // came up shows the page.
    EXPECT_EQ(SendAppCommand("veltrana.do.openurl=" + late.Url()), 0);
    ASSERT_TRUE(WaitUntil(panelShown, 60000));
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    Shot(FramePicture(window, pid), "error-panel");
    ASSERT_TRUE(late.Up());
    ASSERT_TRUE(ClickAt(onScreen(kReloadButton)));
    ASSERT_TRUE(WaitUntil(lateShown, 60000)) << late.Requested().toStdString();

    const QString log = program.filePath("Temp/repairnet.log");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The server goes; the page's reload fails and the panel comes back.
        late.Down();
        EXPECT_EQ(SendAppCommand("veltrana.do.refreshpage"), 0);
        ASSERT_TRUE(WaitUntil(panelShown, 60000));
        ASSERT_TRUE(SettledWindow(window, pid).isValid());
        // While the repair runs only the panel's part of the frame is looked at.
        const QRect part = inPage(kPanelPart);
        auto inPart = [&](const QRect& r) { return inPage(r).translated(-part.topLeft()); };
        const QImage errorFace = window.GrabSized(pid, first.size(), part);
        ASSERT_FALSE(errorFace.isNull());
        ASSERT_TRUE(late.Up());

        // The repair: the buttons give way to the repair's face while the worker runs (some
        // seconds: each line stands), then the page is loaded again.
        const int traceFrom = int(DebugTraceLines().size());
        ASSERT_TRUE(ClickAt(onScreen(kRepairButton)));
        bool faceSeen = false;
        QImage lastFace;
        EXPECT_TRUE(WaitUntil([&] {
            const QImage now = window.GrabSized(pid, first.size(), part).convertToFormat(QImage::Format_RGB32);
            if (now.isNull())
                return false;
            if (WindowPixels::Share(now, kGreen) > 0.9)
                return true;
            if (PixelsNear(now, inPart(kPanelTitle), kPanelTitleColour) > 50
                && ChangedExactly(now, errorFace, inPart(kReloadButton)) > 0.3
                && ChangedExactly(now, errorFace, inPart(kRepairButton)) > 0.3) {
                if (!faceSeen && round == 1 && !shots.isEmpty())
                    Shot(FramePicture(window, pid), "repair-face");
                faceSeen = true;
                lastFace = now;
            }
            return false;
        }, 60000));
        EXPECT_TRUE(faceSeen);
        // The check, the three steps and the result, each painted in its turn for a person to
        // read, though the worker's reports come within a second, its last two together. Each
        // stands less than a second: they are read from the trace of what the panel painted.
        QStringList lines = After(DebugTraceLines().mid(traceFrom), QStringLiteral("painted repair line "));
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(),
            "正在检查网络设置...|清理缓存数据完成...|清理临时文件完成...|清理DNS缓存数据完成...|修复DNS设置完成...");
        if (round == 1)
            Shot(lastFace, "repair-result"); // the panel's part
        // Each repair was the worker's own run, started by the manager.
        EXPECT_EQ(ReadFile(log).count("cache: the browser runs"), round) << ReadFile(log).toStdString();
        EXPECT_FALSE(QFileInfo::exists(program.filePath("Temp/repairdns.bat")));
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The renderer process of a site dies under its four tabs (a crash, SIGSEGV; killed under the
// engine's sandbox): the tab on view and every other tab of the site show the panel with its
// reload, not an empty page, and each page comes back with its own reload.
TEST_F(PageFeaturesProcessTest, EveryTabOfACrashedRendererShowsThePanelWithItsReload)
{
    // 1280 × 800 in the middle of the screen: the tabs are 200 pixels wide from x = 130.
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Run.dat"),
        "<x>-1</x><y>-1</y><w>19470</w><h>12315</h><s>F</s>\r\n"));
    server.AddPage("/blue", ColourPage("blue", "#2f7fd6"));
    QProcess* browser = Launch({ server.Url("/white") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?white") >= 1; }, 60000));
    WindowPixels window;
    QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QImage first = FramePicture(window, pid);
    const QRect page = AreaAround(first, first.rect().center(), kWhite);
    ASSERT_GT(page.height(), 420);
    auto inPage = [&](const QRect& r) { return r.translated(page.topLeft()); };
    auto onScreen = [&](const QRect& r) { return frame.topLeft() + page.topLeft() + r.center(); };
    auto tab = [&](int position) { return frame.topLeft() + QPoint(130 + 200 * position + 100, 17); };

    // Four pages of one site in four tabs, each drawn: one renderer process serves them.
    const char* const names[] = { "green", "red", "blue" };
    for (const char* name : names) {
        ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url(QStringLiteral("/") + name)), 0);
        ASSERT_TRUE(WaitPainted(server, name));
    }
    frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QColor blue(0x2f, 0x7f, 0xd6), red(0xc5, 0x30, 0x30);
    QImage picture = FramePicture(window, pid);
    ASSERT_GT(WindowPixels::Share(picture.copy(page), blue), 0.9);

    // The site's renderer crashes (beside it there may be the first tab's own, made as the window
    // came up: every renderer of the browser goes, so the four pages are without one).
    const QList<qint64> renderers = EngineProcessesOf(pid).renderers;
    ASSERT_FALSE(renderers.isEmpty());
    // Under the engine's sandbox each renderer is the first process of a process namespace of its
    // own, which takes from outside only the signals it handles, and SIGKILL: that ends it there.
    for (qint64 renderer : renderers)
        ::kill(static_cast<pid_t>(renderer), StartsItsNamespace(renderer) ? SIGKILL : SIGSEGV);

    auto panelShown = [&] {
        picture = FramePicture(window, pid);
        return PixelsNear(picture, inPage(kPanelTitle), kPanelTitleColour) > 50;
    };
    // The tab on view first, then each of the others as it is clicked in the strip.
    ASSERT_TRUE(WaitUntil(panelShown, 30000)) << "tab 4";
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    picture = FramePicture(window, pid);
    Shot(picture, "renderer-gone-panel");
    // No network repair is offered for a crash: its button's place stays empty.
    EXPECT_GT(PixelsNear(picture, inPage(kRepairButton), kWhite), kRepairButton.width() * kRepairButton.height() * 9 / 10);
    for (int position : { 0, 1, 2 }) {
        ASSERT_TRUE(ClickAt(tab(position)));
        ASSERT_TRUE(SettledWindow(window, pid).isValid());
        EXPECT_TRUE(panelShown()) << "tab " << position + 1;
    }

    // The third tab's reload brings its page back; the fourth still shows the panel until its own.
    ASSERT_TRUE(ClickAt(onScreen(kReloadButton)));
    EXPECT_TRUE(WaitUntil([&] {
        return WindowPixels::Share(FramePicture(window, pid).copy(page), red) > 0.9;
    }, 60000));
    ASSERT_TRUE(ClickAt(tab(3)));
    ASSERT_TRUE(SettledWindow(window, pid).isValid());
    EXPECT_TRUE(panelShown());
    ASSERT_TRUE(ClickAt(onScreen(kReloadButton)));
    EXPECT_TRUE(WaitUntil([&] {
        return WindowPixels::Share(FramePicture(window, pid).copy(page), blue) > 0.9;
    }, 60000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A right click on a link gives the browser's own menu, on the button's release; a new tab shows
// the start panel with the eight quick links of the user's table.
TEST_F(PageFeaturesProcessTest, LinkMenuAndStartPanelInTheRunningBrowser)
{
    QByteArray links;
    const char* names[] = { "Mail", "News", "Maps", "Music", "Video", "Books", "Games", "Weather" };
    const QColor colours[] = { QColor(0xe5, 0x73, 0x73), QColor(0x64, 0xb5, 0xf6), QColor(0x81, 0xc7, 0x84),
        QColor(0xff, 0xb7, 0x4d), QColor(0xba, 0x68, 0xc8), QColor(0x4d, 0xb6, 0xac), QColor(0xf0, 0x62, 0x92),
        QColor(0x90, 0xa4, 0xae) };
    QDir().mkpath(program.filePath("User/QuickLink"));
    for (int i = 0; i < 8; ++i) {
        links += QByteArray("<name>") + names[i] + "</name><url>" + server.Url("/green").toLatin1() + "?" + names[i]
            + "</url>\r\n";
        QImage thumbnail(206, 124, QImage::Format_RGB32);
        thumbnail.fill(colours[i]);
        QPainter painter(&thumbnail);
        painter.fillRect(QRect(12, 12, 182, 20), colours[i].lighter(130));
        painter.fillRect(QRect(12, 44, 120, 68), colours[i].darker(115));
        painter.fillRect(QRect(144, 44, 50, 68), colours[i].lighter(115));
        painter.end();
        ASSERT_TRUE(thumbnail.save(program.filePath(QStringLiteral("User/QuickLink/Vt4QuickLinkPic%1.jpg").arg(i)), "JPG"));
    }
    ASSERT_TRUE(WriteFile(program.filePath("User/QuickLink/Vt4QuickLink.dat"), links));
    server.AddPage("/links",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>links</title></head>"
        "<body style='margin:0;font:20px sans-serif'><p style='margin:40px'>A page with "
        "<a href='/green' style='display:inline-block;padding:20px;background:#c2185b;color:#fff'>a link</a> in it.</p>"
        "<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?links')));</script>"
        "</body></html>");

    QProcess* browser = Launch({ server.Url("/links") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?links") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(window, pid);
    const QRect link = AreaOf(page, QColor(0xc2, 0x18, 0x5b));
    ASSERT_FALSE(link.isEmpty());

    // Right button over the link: a menu of the browser's, once the button is up.
    QList<QRect> known = window.Places(pid);
    ASSERT_TRUE(ClickAt(frame.topLeft() + link.center(), 3));
    QRect menu;
    ASSERT_TRUE(WaitUntil([&] {
        for (const QRect& r : window.Places(pid))
            if (!known.contains(r) && r.width() < 400)
                menu = r;
        return !menu.isEmpty();
    }, 20000));
    WaitStill(window, pid, menu.size()); // drawn whole, it takes the click
    Shot(ScreenPicture(frame.united(menu)), "link-menu");
    // Its first row opens the link in a tab behind this one.
    ASSERT_TRUE(ClickAt(QPoint(menu.center().x(), menu.top() + 14)));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/green") >= 1; }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !window.Places(pid).contains(menu); }, 20000));

    // A new tab (Ctrl+T over the window) shows the start panel with the user's eight tiles.
    ASSERT_TRUE(TypeAt(frame.topLeft() + link.center() + QPoint(0, 200), QByteArray(), false));
    ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
    QImage start;
    EXPECT_TRUE(WaitUntil([&] {
        start = FramePicture(window, pid);
        int tiles = 0;
        for (const QColor& c : colours)
            tiles += AreaOf(start, c, 16).width() > 100 ? 1 : 0;
        return tiles == 8;
    }, 30000));
    ASSERT_FALSE(SettledWindow(window, pid).isEmpty());
    Shot(FramePicture(window, pid), "start-panel");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
