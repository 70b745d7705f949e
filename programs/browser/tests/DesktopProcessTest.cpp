// The running browser on the person's desktop: the language it speaks to pages and in its dialogs,
// and a start that cannot work, said in words.
//
// With VELTRANA_SHOTS_DIR set, the pictures of the windows the tests look at are saved there.

#include "RunningBrowser.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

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

class DesktopProcessTest : public RunningBrowserTest
{
};

// Pages are asked for in Chinese (the engine's language and the Accept-Language header), so the
// engine's own form controls are Chinese too; a page's alert comes in a dialog with a Chinese
// title, and Enter closes it and lets the page go on.
TEST_F(DesktopProcessTest, PagesAreAskedForInChineseAndTheirAlertIsChinese)
{
    server.AddPage("/speak",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>speak</title></head>"
        "<body style='margin:0;background:#3fa34d;height:100vh'><p><input type='file' style='font-size:20px'></p>"
        "<p><input type='date' style='font-size:20px'></p><script>"
        "fetch('/language?' + navigator.languages.join(',')).catch(() => {});"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?speak').then(() => {"
        " alert('你好'); fetch('/alerted').catch(() => {}); })));</script></body></html>");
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
    EXPECT_EQ(Count(server.Requested(), "/alerted"), 0);
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/alerted") == 1; }, 20000));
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
        QThread::msleep(300);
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
    QThread::msleep(500); // the opening fade
    const QPoint moves[] = { QPoint(50, 30), QPoint(-120, 60) };
    for (const QPoint& by : moves) {
        frame = FramePlace(display, pid);
        // Right of the single tab and its "+", left of the window buttons.
        const QPoint grip = frame.topLeft() + QPoint(600, 15);
        XTestFakeMotionEvent(display, -1, grip.x(), grip.y(), CurrentTime);
        XSync(display, False);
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
        QThread::msleep(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("tab-strip-drag-under-openbox.png"));
    }
    XCloseDisplay(display);
    manager.terminate();
    manager.waitForFinished(10000);
}

} // namespace
