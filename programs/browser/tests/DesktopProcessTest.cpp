// The running browser on the person's desktop: the language it speaks to pages and in its dialogs
// (also in the file picker's list), a start that cannot work, said in words, its window under a
// window manager and after a crash, and what it leaves behind outside its program folder.
//
// With VELTRANA_SHOTS_DIR set, the pictures of the windows the tests look at are saved there.

#include "EngineProcesses.h"
#include "RunningBrowser.h"

#include "platform/process/ProcessList.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TestTls.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "tests/support/XPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <unistd.h>

using namespace browsertest;

namespace {

void KeepPictures(const QList<QImage>& pictures, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (int i = 0; i < pictures.size(); ++i)
        pictures.at(i).save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(i));
}

// The title of a window of `pid` other than the browser's own frame titles, or "".
QString DialogTitle(WindowPixels& pixels, qint64 pid, const QString& containing)
{
    for (const QString& title : pixels.Titles(pid))
        if (title.contains(containing))
            return title;
    return {};
}

// The windows of `pid` that the window manager manages (its client list), with their places on
// the screen; under a reparenting manager they are no longer children of the root.
QList<QPair<Window, QRect>> ManagedWindows(Display* display, qint64 pid)
{
    QList<QPair<Window, QRect>> found;
    const Window root = DefaultRootWindow(display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 1024, False, XA_WINDOW,
            &type, &format, &count, &after, &data) != Success || !data)
        return found;
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char* pidData = nullptr;
        unsigned long pidCount = 0;
        if (XGetWindowProperty(display, windows[i], XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                XA_CARDINAL, &type, &format, &pidCount, &after, &pidData) == Success && pidData && pidCount == 1
            && qint64(*reinterpret_cast<unsigned long*>(pidData)) == pid) {
            XWindowAttributes attributes;
            int x = 0, y = 0;
            Window child = 0;
            if (XGetWindowAttributes(display, windows[i], &attributes) && attributes.map_state == IsViewable) {
                XTranslateCoordinates(display, windows[i], root, 0, 0, &x, &y, &child);
                found.append({ windows[i], QRect(x, y, attributes.width, attributes.height) });
            }
        }
        if (pidData)
            XFree(pidData);
    }
    XFree(data);
    return found;
}

// The browser's frame among them: the smallest large window (its shadow frame is larger).
QRect FramePlace(Display* display, qint64 pid)
{
    QRect frame;
    for (const auto& [window, place] : ManagedWindows(display, pid))
        if (place.width() >= 400 && place.height() >= 300 && (frame.isEmpty() || place.width() < frame.width()))
            frame = place;
    return frame;
}

// The shadow frame: the largest.
QRect ShadowPlace(Display* display, qint64 pid)
{
    QRect shadow;
    for (const auto& [window, place] : ManagedWindows(display, pid))
        if (place.width() > shadow.width())
            shadow = place;
    return shadow;
}


// A top-level window of the process: the window, where it stands on the screen, and whether it
// is on the screen.
struct TopWindow
{
    Window id = 0;
    QRect place;
    bool viewable = false;
};

// Every window of `pid` in the tree (under a reparenting manager they lie inside its frames).
QList<TopWindow> WindowsOf(Display* display, qint64 pid)
{
    QList<TopWindow> found;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(display);
    std::function<void(Window)> visit = [&](Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (window != root
            && XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                   &data) == Success
            && data && count == 1 && qint64(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes attributes;
            int x = 0, y = 0;
            Window child = 0;
            if (XGetWindowAttributes(display, window, &attributes)) {
                XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
                found.append({ window, QRect(x, y, attributes.width, attributes.height),
                    attributes.map_state == IsViewable });
            }
        }
        if (data)
            XFree(data);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, window, &rootReturn, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i)
                visit(children[i]);
            if (children)
                XFree(children);
        }
    };
    visit(root);
    return found;
}

// The browser's window and its shadow frame: the viewable pair whose larger one reaches 9 pixels
// out on the left, 8 on top. False while there is no such pair.
bool FrameAndShadow(Display* display, qint64 pid, TopWindow* frame, TopWindow* shadow)
{
    const QList<TopWindow> windows = WindowsOf(display, pid);
    for (const TopWindow& a : windows)
        for (const TopWindow& b : windows)
            if (a.viewable && b.viewable && a.place.width() >= 400 && b.place.topLeft() == a.place.topLeft() - QPoint(9, 8)
                && b.place.size() == a.place.size() + QSize(18, 21)) {
                *frame = a;
                *shadow = b;
                return true;
            }
    return false;
}

// Where `window` lies in the stacking order of the screen: the place among the root's children
// of the one that holds it (a window manager's frame, or the window itself); higher is nearer
// the viewer, -1 when it is not found.
int StackPlace(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    Window top = window;
    for (;;) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, top, &rootReturn, &parent, &children, &n))
            return -1;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    int place = -1;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            if (children[i] == top)
                place = int(i);
        if (children)
            XFree(children);
    }
    return place;
}

// The browser's window (not its shadow frame, which is larger, nor a small pop-up) where it is on
// the screen; empty while it is not on view.
QRect WindowPlace(Display* display, qint64 pid)
{
    QRect place;
    for (const TopWindow& w : WindowsOf(display, pid))
        if (w.viewable && w.place.width() >= 400 && w.place.height() >= 300
            && (place.isEmpty() || w.place.width() < place.width()))
            place = w.place;
    return place;
}

// The shadow frame lies below the browser's window.
bool ShadowBelow(Display* display, qint64 pid, QString* why = nullptr)
{
    TopWindow frame, shadow;
    if (!FrameAndShadow(display, pid, &frame, &shadow)) {
        if (why)
            *why = QStringLiteral("no window with its shadow");
        return false;
    }
    const int framePlace = StackPlace(display, frame.id);
    const int shadowPlace = StackPlace(display, shadow.id);
    if (why)
        *why = QStringLiteral("window at %1, shadow at %2 of the stacking order").arg(framePlace).arg(shadowPlace);
    return framePlace >= 0 && shadowPlace >= 0 && shadowPlace < framePlace;
}

// What the screen shows, as the display has it (a compositing manager draws onto the root).
QImage ScreenPicture(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
        ZPixmap);
    if (!image)
        return QImage();
    QImage copy = testsupport::ToQImage(image);
    XDestroyImage(image);
    return copy;
}

// The page's green at a point of the screen, within a few steps.
bool PageGreenAt(const QImage& screen, QPoint at)
{
    if (!screen.rect().contains(at))
        return false;
    const QColor c = screen.pixelColor(at);
    return qAbs(c.red() - 0x3f) <= 4 && qAbs(c.green() - 0xa3) <= 4 && qAbs(c.blue() - 0x4d) <= 4;
}

// A program of the desktop (a window or compositing manager) on the test's display, ended with
// the test.
class DesktopHelper
{
public:
    bool Start(const QString& name, const QStringList& arguments)
    {
        if (QStandardPaths::findExecutable(name).isEmpty())
            return false;
        m_process.start(name, arguments);
        return m_process.waitForStarted();
    }
    ~DesktopHelper()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
};

bool CompositorOn(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", False)) != 0;
}

bool WindowManagerOn(Display* display)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool on = XGetWindowProperty(display, DefaultRootWindow(display),
                        XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW, &type,
                        &format, &count, &after, &data) == Success
        && data && count == 1;
    if (data)
        XFree(data);
    return on;
}

// Whether `picture` shows `text` as this program's default font draws it in black on white (as
// the toolkit's lists draw their rows): the text's ink, found somewhere within a small average
// difference of grey. A right-aligned text may start between pixels, so each quarter is tried.
bool ShowsText(const QImage& picture, const QString& text)
{
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (const qreal shift : { 0.0, 0.25, 0.5, 0.75 }) {
        QImage drawn(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(4 + shift, 4 + metrics.ascent()), text);
        }
        QRect ink;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) < 250)
                    ink |= QRect(x, y, 1, 1);
        if (ink.isEmpty())
            return false;
        const QImage mark = drawn.copy(ink).convertToFormat(QImage::Format_Grayscale8);
        const long allowed = long(mark.width()) * mark.height() * 12;
        for (int top = 0; top + mark.height() <= grey.height(); ++top)
            for (int left = 0; left + mark.width() <= grey.width(); ++left) {
                long difference = 0;
                for (int y = 0; y < mark.height() && difference <= allowed; ++y) {
                    const uchar* want = mark.constScanLine(y);
                    const uchar* have = grey.constScanLine(top + y) + left;
                    for (int x = 0; x < mark.width(); ++x)
                        difference += std::abs(int(want[x]) - int(have[x]));
                }
                if (difference <= allowed)
                    return true;
            }
    }
    return false;
}

class DesktopProcessTest : public RunningBrowserTest
{
};

// Pages are asked for in Chinese (the engine's language and the Accept-Language header), so the
// engine's own form controls are Chinese too; a page's alert comes in a dialog with a Chinese
// title, wide enough for its whole title and its whole message, and Enter closes it and lets the
// page go on.
TEST_F(DesktopProcessTest, PagesAreAskedForInChineseAndTheirAlertIsChinese)
{
    server.AddPage("/speak",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>speak</title></head>"
        "<body style='margin:0;background:#3fa34d;height:100vh'><p><input type='file' style='font-size:20px'></p>"
        "<p><input type='date' style='font-size:20px'></p><script>"
        "fetch('/language?' + navigator.languages.join(',')).catch(() => {});"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?speak').then(() => {"
        " alert('你好，这是一条比标题长得多的网页消息，整行都要看得见。'); fetch('/alerted').catch(() => {}); })));</script></body></html>");
    server.AddPage("/language", "");
    server.AddPage("/alerted", "");
    WindowPixels pixels;
    const qint64 pid = Launch({ server.Url("/speak") })->processId();
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/language") == 1; }, 60000));

    const QStringList asked = server.HeaderSent("/speak", "Accept-Language");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().startsWith("zh-CN")) << asked.first().toStdString();
    QString languages;
    for (const QString& r : server.Requested())
        if (r.startsWith("/language?"))
            languages = r.mid(10);
    EXPECT_TRUE(languages.startsWith("zh-CN")) << languages.toStdString();

    QString title;
    ASSERT_TRUE(WaitUntil([&] { return !(title = DialogTitle(pixels, pid, "127.0.0.1")).isEmpty(); }, 30000))
        << pixels.Titles(pid).join(" | ").toStdString();
    KeepPictures(pixels.Grab(pid), "javascript-alert");
    // The title names the page's host and is otherwise Chinese.
    EXPECT_FALSE(title.contains(QRegularExpression("[A-Za-z]{2,}"))) << title.toStdString();
    // No window manager runs here, so nobody draws the dialog a frame or a title bar: it draws its
    // own frame, and is wide enough for a manager's title bar to show the whole title.
    const auto frameColour = [](QRgb pixel) { return qAbs(qRed(pixel) - 0x8f) <= 6 && qAbs(qGreen(pixel) - 0xa3) <= 6 && qAbs(qBlue(pixel) - 0xb8) <= 6; };
    const auto framed = [&](const QImage& d) {
        return !d.isNull() && frameColour(d.pixel(0, d.height() / 2)) && frameColour(d.pixel(d.width() - 1, d.height() / 2))
            && frameColour(d.pixel(d.width() / 2, 0)) && frameColour(d.pixel(d.width() / 2, d.height() - 1));
    };
    // The dialog's picture once it has drawn itself (its window comes before its first drawing).
    QImage dialog;
    EXPECT_TRUE(WaitUntil([&] {
        dialog = QImage();
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            if (w.title == title)
                dialog = pixels.GrabWindow(w);
        return framed(dialog);
    }, 20000)) << "edge " << (dialog.isNull() ? std::string("none") : QColor(dialog.pixel(0, dialog.height() / 2)).name().toStdString());
    ASSERT_FALSE(dialog.isNull());
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(title) + 100) << dialog.width();
    // The message is shorter than a line the box would break, so it stands on one line whole
    // beside the box's icon.
    const QString message = QString::fromUtf8("你好，这是一条比标题长得多的网页消息，整行都要看得见。");
    EXPECT_GE(dialog.width(), QFontMetrics(QGuiApplication::font()).horizontalAdvance(message) + 60) << dialog.width();
    EXPECT_EQ(Count(server.Requested(), "/alerted"), 0);
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/alerted") == 1; }, 20000));
}

// A page's prompt is as wide as its alert: wide enough for a window manager's title bar to show
// its whole title, with the site's name at its end; Enter answers with the text in its box.
TEST_F(DesktopProcessTest, PagesPromptIsWideEnoughForItsWholeTitle)
{
    server.AddPage("/ask",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>ask</title></head>"
        "<body style='margin:0;background:#3fa34d;height:100vh'><script>"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?ask').then(() => {"
        " const a = prompt('名字？', '星澜'); fetch('/answered?' + encodeURIComponent(a)).catch(() => {}); })));"
        "</script></body></html>");
    server.AddPage("/answered", "");
    WindowPixels pixels;
    const qint64 pid = Launch({ server.Url("/ask") })->processId();
    QString title;
    ASSERT_TRUE(WaitUntil([&] { return !(title = DialogTitle(pixels, pid, "127.0.0.1")).isEmpty(); }, 60000))
        << pixels.Titles(pid).join(" | ").toStdString();
    EXPECT_TRUE(title.startsWith(QString::fromUtf8("网页提问"))) << title.toStdString();
    const QStringList titles = pixels.Titles(pid);
    const QList<QImage> pictures = pixels.Grab(pid);
    const int at = titles.indexOf(title);
    ASSERT_TRUE(at >= 0 && at < pictures.size());
    KeepPictures({ pictures.at(at) }, "javascript-prompt");
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    EXPECT_GE(pictures.at(at).width(), QFontMetrics(bold).horizontalAdvance(title) + 100) << pictures.at(at).width();
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().contains(QStringLiteral("/answered?%E6%98%9F%E6%BE%9C")); }, 20000))
        << server.Requested().join(" ").toStdString();
}

// Run as root with the engine's sandbox on, the engine cannot start: the browser says so on
// stderr and in a message box, and ends once the box is closed; with no display, stderr alone,
// and it ends at once.
TEST_F(DesktopProcessTest, RootWithoutTheSandboxVariableSaysWhatIsWrong)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a start as root meets the engine's sandbox rule";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    {
        SCOPED_TRACE("on the display");
        QProcess browser;
        browser.setProcessEnvironment(environment);
        browser.setWorkingDirectory(runtime.path());
        browser.start(program.filePath("Veltrana4"), {});
        ASSERT_TRUE(browser.waitForStarted(5000));
        WindowPixels pixels;
        QString title;
        EXPECT_TRUE(WaitUntil([&] {
            return !(title = DialogTitle(pixels, browser.processId(), QStringLiteral("星澜浏览器"))).isEmpty()
                || browser.state() == QProcess::NotRunning;
        }, 30000));
        ASSERT_FALSE(title.isEmpty()) << "ended with: " << browser.readAllStandardError().toStdString();
        SettledWindow(pixels, browser.processId()); // the box drawn whole: it takes the key
        KeepPictures(pixels.Grab(browser.processId()), "root-without-sandbox");
        ASSERT_TRUE(Key(XK_Return));
        ASSERT_TRUE(browser.waitForFinished(20000));
        EXPECT_EQ(browser.exitCode(), 1);
        EXPECT_TRUE(browser.readAllStandardError().contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
    }
    {
        SCOPED_TRACE("no display");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        QProcess browser;
        browser.setProcessEnvironment(environment);
        browser.setWorkingDirectory(runtime.path());
        browser.start(program.filePath("Veltrana4"), {});
        ASSERT_TRUE(browser.waitForFinished(30000));
        EXPECT_EQ(browser.exitCode(), 1);
        EXPECT_TRUE(browser.readAllStandardError().contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
    }
}

// As an ordinary user the engine keeps its sandbox on: the browser starts as it is, draws its page,
// and the page's renderer lives in a process namespace of its own.
TEST_F(DesktopProcessTest, OrdinaryUserStartsWithTheEngineSandboxOn)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root must turn the engine's sandbox off; the sandboxed runs start this as an ordinary user";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    QProcess browser;
    browser.setProcessEnvironment(environment);
    browser.setWorkingDirectory(runtime.path());
    browser.start(program.filePath("Veltrana4"), { server.Url("/green") });
    ASSERT_TRUE(browser.waitForStarted(5000));
    if (!WaitPainted(server, "green")) {
        browser.kill();
        browser.waitForFinished(5000);
        FAIL() << "no page drawn: " << browser.readAllStandardError().toStdString();
    }
    const QList<qint64> renderers = EngineProcessesOf(browser.processId()).renderers;
    ASSERT_FALSE(renderers.isEmpty());
    for (qint64 renderer : renderers) {
        // "NSpid:" lists the process's number in each process namespace it is in, outermost first.
        const QByteArray status = ReadFile(QStringLiteral("/proc/%1/status").arg(renderer));
        const int at = status.indexOf("NSpid:");
        const QByteArray line = status.mid(at, status.indexOf('\n', at) - at);
        EXPECT_GE(line.simplified().split(' ').size(), 3) << renderer << ": " << line.toStdString();
    }
    EXPECT_FALSE(browser.readAllStandardError().contains("QTWEBENGINE_DISABLE_SANDBOX"));
    browser.kill();
    browser.waitForFinished(5000);
}

// Under a window manager, the empty part of the tab strip drags the window: it follows the pointer
// with its shadow while the button is down and stays where the hand left it, twice over.
TEST_F(DesktopProcessTest, EmptyTabStripDragsTheWindowUnderAWindowManager)
{
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    QProcess manager;
    manager.start("openbox", { "--sm-disable" });
    ASSERT_TRUE(manager.waitForStarted());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const qint64 pid = Launch({ server.Url("/green") })->processId();
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/painted?green"); }, 60000));
    QRect frame;
    ASSERT_TRUE(WaitUntil([&] {
        frame = FramePlace(display, pid);
        const QRect shadow = ShadowPlace(display, pid);
        return !frame.isEmpty() && frame.topLeft() - shadow.topLeft() == QPoint(9, 8);
    }, 30000));
    {
        WindowPixels pixels;
        SettledWindow(pixels, pid); // the opening fade is over
    }
    const QPoint moves[] = { QPoint(50, 30), QPoint(-120, 60) };
    for (const QPoint& by : moves) {
        frame = FramePlace(display, pid);
        // Right of the single tab and its "+", left of the window buttons.
        const QPoint grip = frame.topLeft() + QPoint(600, 15);
        XTestFakeMotionEvent(display, -1, grip.x(), grip.y(), CurrentTime);
        XSync(display, False);
        // The pauses of the drag are the hand's own timing, not waits for the program.
        QThread::msleep(50);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        QThread::msleep(150);
        for (int i = 1; i <= 10; ++i) {
            const QPoint at = grip + by * i / 10;
            XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
            XSync(display, False);
            QThread::msleep(30);
        }
        const bool followed = WaitUntil([&] {
            return FramePlace(display, pid).topLeft() == frame.topLeft() + by
                && FramePlace(display, pid).topLeft() - ShadowPlace(display, pid).topLeft() == QPoint(9, 8);
        }, 10000);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        EXPECT_TRUE(followed) << "during the drag the window stood at " << FramePlace(display, pid).x() << ","
                              << FramePlace(display, pid).y() << ", not " << (frame.topLeft() + by).x() << ","
                              << (frame.topLeft() + by).y();
        EXPECT_TRUE(WaitUntil([&] {
            return FramePlace(display, pid).topLeft() == frame.topLeft() + by
                && FramePlace(display, pid).topLeft() - ShadowPlace(display, pid).topLeft() == QPoint(9, 8);
        }, 10000)) << "after the drag the window stands at " << FramePlace(display, pid).x() << ","
                   << FramePlace(display, pid).y();
    }
    if (const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR"); !dir.isEmpty()) {
        QThread::msleep(300); // only for the picture kept; no input follows
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("tab-strip-drag-under-openbox.png"));
    }
    XCloseDisplay(display);
    manager.terminate();
    manager.waitForFinished(10000);
}


// Under a window manager with a compositing manager, the shadow frame lies below the browser's
// window at the start, while the window is dragged, after the drag and after a press on the
// shadow's band, and the page shows in its own colours (a frame above it would dim it grey).
TEST_F(DesktopProcessTest, ShadowStaysBelowTheWindowUnderACompositorAtStartDragAndPress)
{
    DesktopHelper manager;
    DesktopHelper compositor;
    if (!manager.Start("openbox", { "--sm-disable" }) || !compositor.Start("xcompmgr", {}))
        GTEST_SKIP() << "openbox or xcompmgr is not installed (scripts/setup.sh installs them)";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return WindowManagerOn(display) && CompositorOn(display); }, 30000));
    const qint64 pid = Launch({ server.Url("/green") })->processId();
    ASSERT_TRUE(WaitPainted(server, "green"));
    TopWindow frame, shadow;
    ASSERT_TRUE(WaitUntil([&] { return FrameAndShadow(display, pid, &frame, &shadow); }, 30000));
    const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    const auto expectBelowAndGreen = [&](const char* when, bool colours) {
        SCOPED_TRACE(when);
        QString why;
        EXPECT_TRUE(WaitUntil([&] { return ShadowBelow(display, pid, &why); }, 10000)) << why.toStdString();
        if (!colours)
            return;
        QImage screen;
        EXPECT_TRUE(WaitUntil([&] {
            if (!FrameAndShadow(display, pid, &frame, &shadow))
                return false;
            screen = ScreenPicture(display);
            return PageGreenAt(screen, frame.place.center() + QPoint(0, 60))
                && PageGreenAt(screen, frame.place.bottomLeft() + QPoint(40, -40));
        }, 10000)) << "the page shows " << screen.pixelColor(frame.place.center() + QPoint(0, 60)).name().toStdString();
        if (!shots.isEmpty())
            screen.save(QDir(shots).filePath(QStringLiteral("openbox-xcompmgr-%1.png").arg(QString::fromLatin1(when))));
    };
    expectBelowAndGreen("start", true);

    // A drag by the empty part of the tab strip: below while the button is down, and after.
    ASSERT_TRUE(FrameAndShadow(display, pid, &frame, &shadow));
    const QPoint grip = frame.place.topLeft() + QPoint(600, 15);
    const QPoint by(60, 40);
    {
        HeldButton hand(grip);
        for (int i = 1; i <= 10; ++i)
            hand.MoveTo(grip + by * i / 10);
        const QPoint before = frame.place.topLeft();
        EXPECT_TRUE(WaitUntil([&] {
            return FrameAndShadow(display, pid, &frame, &shadow) && frame.place.topLeft() == before + by;
        }, 10000));
        expectBelowAndGreen("drag", false);
        if (!shots.isEmpty())
            ScreenPicture(display).save(QDir(shots).filePath(QStringLiteral("openbox-xcompmgr-during-drag.png")));
        hand.Release();
    }
    expectBelowAndGreen("after-drag", true);

    // A press on the shadow's band below the window (it activates the frame).
    ASSERT_TRUE(FrameAndShadow(display, pid, &frame, &shadow));
    ASSERT_TRUE(ClickAt(QPoint(frame.place.center().x(), frame.place.bottom() + 7)));
    expectBelowAndGreen("band-pressed", true);
    XCloseDisplay(display);
}

// A start with an address, as a person sees it: the window comes up where it stays (the shadow
// frame places it before it is first on the screen, not a moment after), and the shadow frame
// comes once the page has been drawn in the window, not while the page is still on its way. The
// order is the browser's, read from its trace: its first picture of the page after the load
// painted into the window, then the shadow frame shown.
TEST_F(DesktopProcessTest, StartWindowShowsInItsPlaceAndItsShadowFrameAfterThePage)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    traced = true;
    const qint64 pid = Launch({ server.Url("/green") })->processId();
    QRect firstPlace;
    TopWindow frame, shadow;
    QStringList lines;
    const auto first = [&](const QString& prefix) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).startsWith(prefix))
                return i;
        return qsizetype(-1);
    };
    ASSERT_TRUE(WaitUntil([&] {
        QList<QRect> shown;
        for (const TopWindow& window : WindowsOf(display, pid))
            if (window.viewable && window.place.width() >= 400)
                shown << window.place;
        if (shown.size() == 1 && firstPlace.isNull())
            firstPlace = shown.first();
        lines = DebugTraceLines();
        return first(QStringLiteral("painted page after its load at ")) >= 0
            && first(QStringLiteral("shadow frame shown")) >= 0 && FrameAndShadow(display, pid, &frame, &shadow);
    }, 60000)) << lines.join(" | ").toStdString();
    EXPECT_LT(first(QStringLiteral("painted page after its load at ")), first(QStringLiteral("shadow frame shown")))
        << "the shadow frame showed before the page was drawn: " << lines.join(" | ").toStdString();
    EXPECT_TRUE(WaitPainted(server, "green")); // and the page went on as drawn
    EXPECT_EQ(firstPlace, frame.place) << "the window moved after it was first shown";
    XCloseDisplay(display);
}

// The usual close (quick return on: the window fades out and hides) while the frame's follow
// timer rests: the shadow frame leaves with the window, before the window's fade has ended. The
// order is read from the browser's trace, which has the shadow's going and each step of the
// window's fade as its opacity is set (which a compositing manager would show); the display is
// asked only for the end, both gone.
TEST_F(DesktopProcessTest, ShadowFrameLeavesWithTheWindowWhenItClosesAtRest)
{
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<QuickReView>=\xbf\xaa\r\n"));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    traced = true;
    QProcess* browser = Launch({ server.Url("/green") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitPainted(server, "green"));
    WindowPixels pixels;
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());
    TopWindow frame, shadow;
    ASSERT_TRUE(FrameAndShadow(display, pid, &frame, &shadow));
    // A click on the page first: the window is the active one, as it is when a person closes it
    // (the activation wakes the frame's timer). The follow timer rests once nothing has changed
    // for a second: nothing tells of that.
    ASSERT_TRUE(ClickAt(frame.place.center() + QPoint(0, 60)));
    Pause(1500);
    const auto viewable = [&](Window window) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    };
    const int from = int(DebugTraceLines().size());
    ASSERT_TRUE(ClickAt(QPoint(frame.place.right() - 14, frame.place.top() + 17)));
    QStringList closing;
    ASSERT_TRUE(WaitUntil([&] { return (closing = DebugTraceLines().mid(from)).contains("main window hidden"); }, 20000));
    // The window still faded (a step of its fade not yet at nothing) after the shadow had gone.
    const qsizetype shadowGone = closing.indexOf("shadow frame hidden");
    ASSERT_GE(shadowGone, 0) << "the shadow frame never went";
    const QStringList afterShadow = After(closing.mid(shadowGone), QStringLiteral("main window opacity set to "));
    EXPECT_TRUE(std::any_of(afterShadow.begin(), afterShadow.end(), [](const QString& a) { return a.toInt() > 0; }))
        << "the shadow frame stayed until the window had faded out: " << closing.join(" | ").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !viewable(frame.id) && !viewable(shadow.id); }, 20000));
    EXPECT_EQ(browser->state(), QProcess::Running); // resident
    XCloseDisplay(display);
}

// The value of `tag` in the window state file's text ("<x>1950</x>" gives "1950").
QByteArray StateValue(const QByteArray& text, const char* tag)
{
    const QByteArray open = QByteArray("<") + tag + '>';
    const QByteArray close = QByteArray("</") + tag + '>';
    const qsizetype start = text.indexOf(open);
    const qsizetype end = start < 0 ? -1 : text.indexOf(close, start);
    return end < 0 ? QByteArray("(none)") : text.mid(start + open.size(), end - start - open.size());
}

// The window state file follows the window as a person changes it: maximised, restored (还原),
// dragged by its title and resized by a corner, each is in the file at once, so that a browser
// killed after them comes back as the window last stood. The session before ended maximised,
// which a file written only at the end would bring back.
TEST_F(DesktopProcessTest, WindowComesBackAsItLastStoodAfterACrash)
{
    const QString stateFile = program.filePath("User/Vt4Run.dat");
    QFile::remove(stateFile);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    WindowPixels pixels;
    const auto state = [&] { return ReadFile(stateFile); };
    const auto value = [&](const char* tag) { return StateValue(state(), tag); };
    // The page form's title bar: its maximise (or restore) button left of its close button.
    const auto maximiseButton = [](const QRect& window) { return QPoint(window.right() - 40, window.top() + 14); };
    const auto closeButton = [](const QRect& window) { return QPoint(window.right() - 12, window.top() + 14); };

    // The first session: maximised, then ended by its close button.
    QProcess* first = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitPainted(server, "green"));
    const QRect normal = SettledWindow(pixels, first->processId());
    ASSERT_FALSE(normal.isEmpty());
    ASSERT_TRUE(ClickAt(maximiseButton(normal)));
    QRect maximised;
    ASSERT_TRUE(WaitUntil([&] {
        return (maximised = SettledWindow(pixels, first->processId(), 10000)).width() > normal.width();
    }, 30000)) << "not maximised";
    EXPECT_TRUE(WaitUntil([&] { return value("s") == "T"; }, 10000)) << "after the maximise:\n" << state().toStdString();
    ASSERT_TRUE(ClickAt(closeButton(maximised)));
    ASSERT_TRUE(WaitUntil([&] { return first->state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(value("s"), "T") << state().toStdString();

    // The second session comes back maximised; its restore button, then a drag by the empty part
    // of the tab strip.
    QProcess* second = Launch({ server.Url("/green") });
    const qint64 pid = second->processId();
    ASSERT_TRUE(WaitPainted(server, "green", 2));
    ASSERT_EQ(SettledWindow(pixels, pid), maximised);
    ASSERT_TRUE(ClickAt(maximiseButton(maximised)));
    ASSERT_TRUE(WaitUntil([&] { return SettledWindow(pixels, pid, 10000) == normal; }, 30000)) << "not restored";
    EXPECT_TRUE(WaitUntil([&] { return value("s") == "F"; }, 10000)) << "after the restore:\n" << state().toStdString();
    const int x = value("x").toInt();
    const int y = value("y").toInt();
    const QPoint by(-150, -90);
    const QPoint grip = normal.topLeft() + QPoint(600, 15);
    {
        HeldButton hand(grip);
        for (int i = 1; i <= 10; ++i)
            hand.MoveTo(grip + by * i / 10);
        ASSERT_TRUE(WaitUntil([&] { return WindowPlace(display, pid).topLeft() == normal.topLeft() + by; }, 10000))
            << "the window did not follow the drag";
        hand.Release();
    }
    const QRect moved = normal.translated(by);
    // The place in twips, 15 to the pixel.
    EXPECT_TRUE(WaitUntil([&] {
        return value("x").toInt() == x + by.x() * 15 && value("y").toInt() == y + by.y() * 15 && value("s") == "F";
    }, 10000)) << "after the drag from " << x << "," << y << ":\n" << state().toStdString();

    // A resize by the frame's upper left corner, just outside the window: it moves the window's
    // corner and sizes it.
    const int w = value("w").toInt();
    const int h = value("h").toInt();
    const QPoint corner = moved.topLeft() - QPoint(2, 2);
    const QPoint grow(60, 40);
    const QRect resized = moved.adjusted(-grow.x(), -grow.y(), 0, 0);
    {
        HeldButton hand(corner);
        for (int i = 1; i <= 10; ++i)
            hand.MoveTo(corner - grow * i / 10);
        ASSERT_TRUE(WaitUntil([&] { return WindowPlace(display, pid) == resized; }, 10000))
            << "the window did not follow the resize; it stands at " << WindowPlace(display, pid).x() << ","
            << WindowPlace(display, pid).y() << " " << WindowPlace(display, pid).width() << "x"
            << WindowPlace(display, pid).height();
        hand.Release();
    }
    EXPECT_TRUE(WaitUntil([&] {
        return value("x").toInt() == x + (by.x() - grow.x()) * 15 && value("y").toInt() == y + (by.y() - grow.y()) * 15
            && value("w").toInt() == w + grow.x() * 15 && value("h").toInt() == h + grow.y() * 15;
    }, 10000)) << "after the resize from " << w << "x" << h << ":\n" << state().toStdString();

    // Killed, as a crash ends it: the next start shows the window where and as it last stood.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
    QProcess* third = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitPainted(server, "green", 3));
    const QRect back = SettledWindow(pixels, third->processId());
    EXPECT_EQ(back, resized) << "the window came back at " << back.x() << "," << back.y() << " " << back.width()
                             << "x" << back.height() << ", not at " << resized.x() << "," << resized.y() << " "
                             << resized.width() << "x" << resized.height();
    KeepWindows(pixels, third->processId(), back, "VELTRANA_SHOTS_DIR", "window-back-after-a-crash");
    XCloseDisplay(display);
}

// The cursor the display shows now, as a picture (null without the fixes extension).
QImage CursorNow(Display* display)
{
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor)
        return QImage();
    QImage picture(cursor->width, cursor->height, QImage::Format_ARGB32);
    for (int y = 0; y < cursor->height; ++y)
        for (int x = 0; x < cursor->width; ++x)
            picture.setPixel(x, y, QRgb(cursor->pixels[y * cursor->width + x]));
    XFree(cursor);
    return picture;
}

// The cursor once it has kept its picture over three looks 100 ms apart: the program sets it as
// it takes in the pointer's move, however late a loaded machine does.
QImage SteadyCursor(Display* display)
{
    QImage last = CursorNow(display);
    int same = 0;
    WaitUntil(
        [&] {
            QThread::msleep(100);
            const QImage now = CursorNow(display);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        },
        5000);
    return last;
}

class FrameHandlesTest : public DesktopProcessTest, public ::testing::WithParamInterface<Desktop>
{
protected:
    DesktopPrograms desktop;
};

// The frame's eight resize handles each take a drag anywhere in their band around the window:
// at the band's outer edge, over the drawn shadow or border, and in the outer part of the handle
// as it is laid out, with and without a window manager and a compositing manager (with it the
// band is a soft shadow, without it a plain border). Each drag moves the edges of its handle, and
// only those, with the pointer, also when the hand lets go and grips the next band at once; over
// each band the pointer shows the arrows of its direction.
TEST_P(FrameHandlesTest, EachHandleResizesTheWindowFromAnywhereInItsBand)
{
    std::string why;
    if (!desktop.Start(GetParam(), &why))
        GTEST_SKIP() << why;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const qint64 pid = Launch({ server.Url("/green") })->processId();
    ASSERT_TRUE(WaitPainted(server, "green"));
    {
        WindowPixels pixels;
        ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty()); // the opening fade is over
    }
    TopWindow frame, shadow;
    ASSERT_TRUE(WaitUntil([&] { return FrameAndShadow(display, pid, &frame, &shadow); }, 30000));
    MoveTo(frame.place.center());
    const QImage pageCursor = SteadyCursor(display);

    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    struct Handle
    {
        const char* name;
        int edges;
        // Where it is gripped in the shadow frame of size `s`: at the band's outer edge, and in
        // the outer part of the handle, past the frame's 3-pixel border.
        std::function<QPoint(QSize s)> edge;
        std::function<QPoint(QSize s)> inner;
    };
    const Handle handles[] = {
        { "left", Left, [](QSize s) { return QPoint(0, s.height() / 2); },
            [](QSize s) { return QPoint(3, s.height() / 2); } },
        { "right", Right, [](QSize s) { return QPoint(s.width() - 1, s.height() / 2); },
            [](QSize s) { return QPoint(s.width() - 4, s.height() / 2); } },
        { "top", Top, [](QSize s) { return QPoint(s.width() / 2, 0); },
            [](QSize s) { return QPoint(s.width() / 2, 3); } },
        { "bottom", Bottom, [](QSize s) { return QPoint(s.width() / 2, s.height() - 1); },
            [](QSize s) { return QPoint(s.width() / 2, s.height() - 4); } },
        { "top left", Top | Left, [](QSize) { return QPoint(0, 0); }, [](QSize) { return QPoint(3, 3); } },
        { "top right", Top | Right, [](QSize s) { return QPoint(s.width() - 1, 0); },
            [](QSize s) { return QPoint(s.width() - 4, 3); } },
        { "bottom left", Bottom | Left, [](QSize s) { return QPoint(0, s.height() - 1); },
            [](QSize s) { return QPoint(3, s.height() - 4); } },
        { "bottom right", Bottom | Right, [](QSize s) { return QPoint(s.width() - 1, s.height() - 1); },
            [](QSize s) { return QPoint(s.width() - 4, s.height() - 4); } },
    };
    const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    QMap<int, QImage> cursors;
    for (const Handle& handle : handles) {
        // Outwards from the band's outer edge, then back inwards from the handle's outer part.
        for (const bool outwards : { true, false }) {
            SCOPED_TRACE(std::string(handle.name)
                + (outwards ? ", at the band's edge, outwards" : ", inside, inwards"));
            ASSERT_TRUE(FrameAndShadow(display, pid, &frame, &shadow));
            const QPoint grip
                = shadow.place.topLeft() + (outwards ? handle.edge : handle.inner)(shadow.place.size());
            const int step = outwards ? 24 : -24;
            const QPoint by((handle.edges & Left           ? -step
                                    : handle.edges & Right ? step
                                                           : 0),
                (handle.edges & Top             ? -step
                        : handle.edges & Bottom ? step
                                                : 0));
            const QRect before = frame.place;
            const auto after = [&](const QPoint& moved) {
                return before.adjusted(handle.edges & Left ? moved.x() : 0,
                    handle.edges & Top ? moved.y() : 0, handle.edges & Right ? moved.x() : 0,
                    handle.edges & Bottom ? moved.y() : 0);
            };
            const QRect wanted = after(by);
            if (outwards) {
                // The pointer's picture over the band, once the program has set it.
                MoveTo(grip);
                const QImage cursor = SteadyCursor(display);
                cursors[handle.edges] = cursor;
                if (!shots.isEmpty() && handle.edges == (Top | Left)) {
                    QImage screen = ScreenPicture(display);
                    QPainter painter(&screen);
                    painter.drawImage(grip, cursor); // the display's picture holds no cursor
                    painter.end();
                    screen.copy(QRect(shadow.place.topLeft() - QPoint(20, 20), QSize(160, 100)))
                        .scaled(640, 400)
                        .save(
                            QDir(shots).filePath(QStringLiteral("frame-corner-%1.png")
                                                     .arg(QString::fromStdString(DesktopName(GetParam())))));
                }
            }
            {
                // A hand that keeps pace with what it sees: each move once the window has followed
                // the one before (or has had its time to).
                HeldButton hand(grip);
                for (int i = 1; i <= 10; ++i) {
                    hand.MoveTo(grip + by * i / 10);
                    WaitUntil(
                        [&] {
                            return FrameAndShadow(display, pid, &frame, &shadow)
                                && frame.place == after(by * i / 10);
                        },
                        2000);
                }
                const bool followed = WaitUntil(
                    [&] { return FrameAndShadow(display, pid, &frame, &shadow) && frame.place == wanted; },
                    10000);
                EXPECT_TRUE(followed)
                    << "from " << before.x() << "," << before.y() << " " << before.width() << "x"
                    << before.height() << " the window went to " << frame.place.x() << "," << frame.place.y()
                    << " " << frame.place.width() << "x" << frame.place.height() << ", not " << wanted.x()
                    << "," << wanted.y() << " " << wanted.width() << "x" << wanted.height();
                hand.Release();
            }
            // The window stays as the hand left it, its shadow around it.
            EXPECT_TRUE(WaitUntil(
                [&] { return FrameAndShadow(display, pid, &frame, &shadow) && frame.place == wanted; },
                10000))
                << "after the release the window stands at " << frame.place.x() << "," << frame.place.y()
                << " " << frame.place.width() << "x" << frame.place.height();
            if (HasFatalFailure())
                return;
        }
    }
    // Over each band the arrows of its direction: the same for opposite sides and corners, four
    // different ones, none of them the page's pointer.
    const QList<QPair<int, int>> same = { { Left, Right }, { Top, Bottom }, { Top | Left, Bottom | Right },
        { Top | Right, Bottom | Left } };
    for (const auto& [a, b] : same) {
        EXPECT_FALSE(cursors[a].isNull()) << a;
        EXPECT_EQ(cursors[a], cursors[b]) << a << " and " << b;
        EXPECT_NE(cursors[a], pageCursor) << a;
        for (const auto& other : same) {
            if (other.first != a) {
                EXPECT_NE(cursors[a], cursors[other.first]) << a << " and " << other.first;
            }
        }
    }
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FrameHandlesTest,
    ::testing::Values(Desktop::Bare, Desktop::WindowManager, Desktop::Compositing),
    [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

// The browser keeps what it has beside itself. It runs with a home, data, cache, config and runtime
// folder of its own, all empty (the runtime folder as a session gives it, the programs making their
// own folder in it), shows a page over https, has the folder picker of its new-download box choose
// a folder, and is ended by its close button: those folders are still empty once its manager has
// followed it (their lock files and endpoints, and then their own runtime folder, go with them). The
// engine's certificate store in the home folder is the engine's, shared by every program on it.
TEST_F(DesktopProcessTest, ANormalEndLeavesNothingOutsideTheProgramFolder)
{
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const struct
    {
        const char* variable;
        const char* folder; // short: the runtime folder's sockets take at most 107 bytes of path
    } folders[] = { { "HOME", "home" }, { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "cache" },
        { "XDG_CONFIG_HOME", "config" }, { "XDG_RUNTIME_DIR", "r" } };
    for (const auto& f : folders) {
        ASSERT_TRUE(QDir().mkpath(user.filePath(f.folder)));
        environment.insert(QString::fromLatin1(f.variable), user.filePath(f.folder));
    }
    QFile::setPermissions(user.filePath("r"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.remove("VELTRANA_RUNTIME_DIR");
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS",
        environment.value("QTWEBENGINE_CHROMIUM_FLAGS") + " --ignore-certificate-errors");
    const QString chosen = user.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));

    // A page over https with a download link on its left; the new-download box comes over its middle.
    pageview::LocalPageServer secure;
    secure.UseTls(testtls::ServerConfiguration());
    ASSERT_TRUE(secure.Start());
    secure.AddPage("/painted", "");
    secure.AddPage("/links",
        "<!DOCTYPE html><html><body style='margin:0;height:100vh;overflow:hidden;background:#3fa34d'>"
        "<a href='/files/x.zip' style='position:absolute;left:0;top:0;width:20vw;height:100vh;background:#2b6cb0'></a>"
        "<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?links')));</script>"
        "</body></html>");
    processes.push_back(std::make_unique<QProcess>());
    QProcess* browser = processes.back().get();
    TraceInto(browser, environment);
    browser->setProcessEnvironment(environment);
    browser->setWorkingDirectory(runtime.path());
    browser->start(program.filePath("Veltrana4"), { secure.Url("/links") });
    ASSERT_TRUE(browser->waitForStarted(5000));
    ASSERT_TRUE(WaitPainted(secure, "links"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect window = SettledWindow(pixels, pid);
    ASSERT_FALSE(window.isEmpty());
    const QString manager = QFileInfo(program.filePath("VeltranaManager")).canonicalFilePath();
    ASSERT_TRUE(WaitUntil([&] { return !platform::ProcessIdsOfProgramAt(manager).isEmpty(); }, 20000))
        << "the manager did not start";

    // The link, then the box's 浏览 once its face has been painted in the window: until then the
    // box is fading in, and a press where its button will be is lost on the box's background.
    const auto picker = [&] {
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            if (w.title != QStringLiteral("星澜浏览器") && w.place.width() > 200 && w.place.height() > 150)
                return w.place;
        return QRect();
    };
    static const QRegularExpression facePainted(QStringLiteral("^painted Ndw_Pic at (\\d+),(\\d+) "));
    QPoint face;
    const auto faceStands = [&] {
        for (const QString& line : DebugTraceLines(browser))
            if (const QRegularExpressionMatch m = facePainted.match(line); m.hasMatch()) {
                face = window.topLeft() + QPoint(m.captured(1).toInt(), m.captured(2).toInt());
                return true;
            }
        return false;
    };
    ASSERT_TRUE(ClickAt(window.topLeft() + QPoint(window.width() / 10, window.height() / 2)));
    ASSERT_TRUE(WaitUntil(faceStands, 60000)) << "no new-download box: "
                                              << DebugTraceLines(browser).join(" | ").toStdString();
    ASSERT_TRUE(ClickAt(face + QPoint(344, 91)));
    ASSERT_TRUE(WaitUntil([&] { return !picker().isEmpty(); }, 30000))
        << "no folder picker: " << DebugTraceLines(browser).join(" | ").toStdString();
    WaitStill(pixels, pid, picker().size()); // drawn whole: it takes the keys
    ASSERT_TRUE(TypeAt(picker().center(), QFile::encodeName(chosen)));
    ASSERT_TRUE(WaitUntil([&] { return picker().isEmpty(); }, 20000));
    // What the picker remembers is the person's, kept in the program folder.
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(program.filePath("User/QtProject.conf")); }, 10000));

    // The close button: a click beside the box first takes the box away (the layer it stood on
    // goes), and the browser runs on; the next click on it ends the browser.
    const auto ended = [&] { return browser->state() == QProcess::NotRunning; };
    const auto layerHidden = [&] { return int(DebugTraceLines(browser).count(QStringLiteral("layer hidden"))); };
    const int hiddenBefore = layerHidden();
    const QPoint close(window.right() - 12, window.top() + 14);
    ASSERT_TRUE(ClickAt(close));
    ASSERT_TRUE(WaitUntil([&] { return ended() || layerHidden() > hiddenBefore; }, 30000))
        << "neither the box went nor the browser: " << DebugTraceLines(browser).join(" | ").toStdString();
    if (!ended())
        ASSERT_TRUE(ClickAt(close));
    ASSERT_TRUE(WaitUntil(ended, 60000)) << DebugTraceLines(browser).join(" | ").toStdString();
    EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(browser->exitCode(), 0);
    ASSERT_TRUE(WaitUntil([&] { return platform::ProcessIdsOfProgramAt(manager).isEmpty(); }, 20000))
        << "the manager runs on";

    QStringList left;
    for (const auto& f : folders)
        left << testsupport::Everything(user.filePath(f.folder), QStringLiteral("$%1").arg(QLatin1String(f.variable)));
    left << testsupport::Everything(runtime.path(), QStringLiteral("runtime folder "));
    left.removeIf([](const QString& name) {
        return name == QStringLiteral("$HOME/.pki") || name.startsWith(QStringLiteral("$HOME/.pki/nssdb"));
    });
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(program.filePath("User/WebData"))) << "the page's data went elsewhere";
}

} // namespace

// With an English locale in its environment (C), the browser's file picker (a page's file input,
// clicked) still lists a file's size and time as the interface speaks: "3.00 MB", not
// "3.00 MiB"; "2024/3/5 14:07", not "5 Mar 2024 14:07:00". The list is read from the picker's
// pixels, in the folder whose path is typed into it.
TEST_F(DesktopProcessTest, FilePickerListsSizesAndTimesInChineseWhateverTheLocale)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile file(folder.filePath("sample.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(3 * 1024 * 1024, 'x')), 3 * 1024 * 1024);
        ASSERT_TRUE(file.flush()); // before the time is set, or the last write sets it anew
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(WriteFile(folder.filePath("notes.txt"), QByteArray(100000, 'x')));
    server.AddPage("/pick",
        "<!DOCTYPE html><html><body style='margin:0'><input type='file' style='display:block;width:100vw;"
        "height:100vh;background:#16a085'><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
        " fetch('/painted?pick')));</script></body></html>");
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C.UTF-8");
    WindowPixels pixels;
    QProcess* browser = Launch({ server.Url("/pick") });
    const qint64 pid = browser->processId();
    if (locale.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", locale);
    ASSERT_TRUE(WaitPainted(server, "pick"));
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());

    // The picker: a window of its own, with a title other than the browser's.
    const auto picker = [&](QImage* picture = nullptr) {
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            if (w.title != QStringLiteral("星澜浏览器") && w.place.width() > 200 && w.place.height() > 150) {
                if (picture)
                    *picture = pixels.GrabWindow(w);
                return w.place;
            }
        return QRect();
    };
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
    ASSERT_TRUE(WaitUntil([&] { return !picker().isEmpty(); }, 30000));
    const QRect dialog = picker();
    WaitStill(pixels, pid, dialog.size()); // drawn whole: it takes the keys
    // Typed with the pointer on the picker's lower left corner, away from the rows.
    ASSERT_TRUE(TypeAt(dialog.bottomLeft() + QPoint(12, -12), QFile::encodeName(folder.path())));
    QImage shown;
    const bool found = WaitUntil([&] {
        picker(&shown);
        return ShowsText(shown, QStringLiteral("3.00 MB")) && ShowsText(shown, QStringLiteral("2024/3/5 14:07"))
            && ShowsText(shown, QStringLiteral("98 KB")) && ShowsText(shown, QString::fromUtf8("纯文本文档"));
    }, 20000);
    KeepPictures({ shown }, "file-picker-list");
    EXPECT_TRUE(found) << "the list shows \"3.00 MiB\" " << ShowsText(shown, QStringLiteral("3.00 MiB"))
                       << ", \"5 Mar 2024\" " << ShowsText(shown, QStringLiteral("5 Mar 2024"))
                       << ", \"97.66 kB\" " << ShowsText(shown, QStringLiteral("97.66 kB"));
    // Escape closes the path's completion list first, then the picker.
    // (The second Escape goes only once the first has had its time to close the picker.)
    EXPECT_TRUE(WaitUntil([&] {
        if (picker().isEmpty())
            return true;
        Key(XK_Escape);
        return WaitUntil([&] { return picker().isEmpty(); }, 5000);
    }, 30000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}
