// The network repair against the real browser: Veltrana4, its manager and the repair worker run
// from one temporary program folder, and pages served here on 127.0.0.1 show which cookies the
// browser sends. The repair takes effect in the running browser at once, and a login made after
// it survives a restart.

#include "BrowserStandIn.h"
#include "ProgramFolder.h"
#include "companions/common/CompanionNames.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/TextFile.h"
#include "platform/dde/DdeEndpoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <vector>

// clang-format off
// Last: the X headers define macros (None, Bool, Status) that other headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace {

Display* TestDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

qint64 WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(
            display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Asks every shown top-level window of process `pid` to close, as a window manager does when
// the user closes a window. Returns how many were asked.
int CloseWindowsOf(qint64 pid)
{
    Display* display = TestDisplay();
    if (!display)
        return 0;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int asked = 0;
    // Top-level windows, and one level below in case a window manager framed them.
    std::function<void(Window, int)> visit = [&](Window parent, int depth) {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parent, &root, &up, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (WindowPid(display, children[i]) == pid
                && XGetWindowAttributes(display, children[i], &attributes)
                && attributes.map_state == IsViewable) {
                XEvent event {};
                event.xclient.type = ClientMessage;
                event.xclient.window = children[i];
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = static_cast<long>(deleteWindow);
                event.xclient.data.l[1] = CurrentTime;
                XSendEvent(display, children[i], False, NoEventMask, &event);
                ++asked;
            } else if (depth == 0) {
                visit(children[i], 1);
            }
        }
        if (children)
            XFree(children);
    };
    visit(DefaultRootWindow(display), 0);
    XFlush(display);
    return asked;
}

class RepairInBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDisplay())
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(folder.IsValid());
        ASSERT_TRUE(folder.AddProgram(companions::BrowserProgram()));
        ASSERT_TRUE(folder.AddProgram(companions::ManagerProgram()));
        ASSERT_TRUE(folder.AddProgram(companions::RepairProgram()));
        ASSERT_TRUE(server.Start());
        server.AddPage(QStringLiteral("/echo"), "<html><body>echo</body></html>");
        server.AddPage(QStringLiteral("/page"),
            "<html><head><script src='/cached.js'></script>"
            "<script>fetch('/done' + location.search);</script></head><body>page</body></html>");
        server.AddPage(QStringLiteral("/cached.js"), "var cached = 1;", "text/javascript");
        server.SetHeaders(QStringLiteral("/cached.js"), "Cache-Control: max-age=3600\r\n");
        for (const char* who : { "before", "after" }) {
            const QString path = QStringLiteral("/login-") + QLatin1String(who);
            server.AddPage(path, "<html><body>welcome</body></html>");
            server.SetHeaders(path,
                QByteArray("Cache-Control: no-store\r\nSet-Cookie: login=") + who
                    + "; Max-Age=86400; Path=/\r\n");
        }
    }
    void TearDown() override
    {
        // A worker left after a single step waits for every manager on the machine to end.
        for (qint64 pid : folder.RunningHere(companions::RepairProgram()))
            folder.Kill(pid);
    }

    // Sends a repair request to the manager the browser started, as the browser does.
    bool RequestRepair(const QString& type)
    {
        return WaitUntil(
            [&] {
                return client.Execute(companions::ManagerService(), companions::ManagerTopic(),
                    QStringLiteral("veltranarepairnet://TYPE=") + type + QStringLiteral("\\\\\\"));
            },
            30000);
    }
    // Opens /page?<n> until its script, fresh in the cache for an hour, has been fetched
    // `times` times (at least that often when not `exactly`: a page loading while the engine
    // moves to its new cache folder is loaded again). The page asks for /done?<n> once the
    // script has run.
    bool PagesUntilScriptFetched(int times, bool exactly = true)
    {
        for (int i = 0; i < 40; ++i) {
            const QString query = QStringLiteral("?%1").arg(++pages);
            if (!Open(QStringLiteral("/page") + query)
                || !WaitUntil(
                    [&] { return server.Requested().contains(QStringLiteral("/done") + query); }, 60000))
                return false;
            const auto fetched = server.Requested().count(QStringLiteral("/cached.js"));
            if (fetched >= times)
                return !exactly || fetched == times;
        }
        return false;
    }
    // Opens `url` in the running browser as a second launch hands it over.
    bool Open(const QString& path)
    {
        return client.Execute(companions::BrowserService(), companions::BrowserTopic(),
            QStringLiteral("openveltrana://") + server.Url(path), 10000);
    }
    // The Cookie header of the last request for /echo.
    QString EchoedCookies() const
    {
        const QStringList sent = server.CookiesSent(QStringLiteral("/echo"));
        return sent.isEmpty() ? QStringLiteral("<none>") : sent.last();
    }
    // Opens /echo again and again until its request carries cookies that satisfy `done`: what
    // the browser stores or clears takes effect in the background of the page loads.
    bool EchoUntil(const std::function<bool(const QString&)>& done)
    {
        for (int i = 0; i < 40; ++i) {
            const int before = static_cast<int>(server.CookiesSent(QStringLiteral("/echo")).size());
            if (!Open(QStringLiteral("/echo?%1").arg(++echoes)))
                return false;
            if (!WaitUntil(
                    [&] { return server.CookiesSent(QStringLiteral("/echo")).size() > before; }, 60000))
                return false;
            if (done(EchoedCookies()))
                return true;
        }
        return false;
    }
    // Files of the engine's cookie store anywhere under User/WebData.
    int CookieFiles() const
    {
        int n = 0;
        QDirIterator it(folder.File(QStringLiteral("User/WebData")), { QStringLiteral("Cookies") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        return n;
    }

    ProgramFolder folder;
    pageview::LocalPageServer server;
    platform::dde::DdeClient client;
    int echoes = 0;
    int pages = 0;
};

TEST_F(RepairInBrowser, RepairTakesEffectInTheRunningBrowserAndALaterLoginSurvivesARestart)
{
    // The user's close ends the browser without the question about its several tabs.
    QDir().mkpath(folder.File(QStringLiteral("User")));
    ASSERT_TRUE(platform::WriteAnsiFile(folder.File(QStringLiteral("User/Vt4Setting.dat")),
        QStringLiteral("<ExitRemind>=关\r\n")));
    qint64 browser
        = folder.Start(companions::BrowserProgram(), { server.Url(QStringLiteral("/login-before")) });
    ASSERT_GT(browser, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return server.Requested().contains(QStringLiteral("/login-before")); }, 90000));
    ASSERT_TRUE(EchoUntil([](const QString& sent) { return sent == QLatin1String("login=before"); }))
        << EchoedCookies().toStdString();

    // The whole repair, as the browser asks for it: the script cached for an hour is fetched
    // anew, and the worker left the engine's cache to the browser.
    ASSERT_TRUE(PagesUntilScriptFetched(1));
    ASSERT_TRUE(PagesUntilScriptFetched(1)); // the next page took it from the cache
    ASSERT_TRUE(RequestRepair(QStringLiteral("all")));
    // The worker has handed the cache and temporary-files steps to the browser before pages are
    // opened, so that they load after the clearing was asked for rather than during the request.
    EXPECT_TRUE(WaitUntil(
        [&] {
            QFile log(folder.File(QStringLiteral("Temp/repairnet.log")));
            const QByteArray noted = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            return noted.contains("cache: the browser runs") && noted.contains("temporary files: the browser runs");
        },
        30000));
    EXPECT_TRUE(PagesUntilScriptFetched(2, false)) << server.Requested().join(QLatin1Char(' ')).toStdString();

    // The cookie step alone.
    const int cookieFiles = CookieFiles();
    ASSERT_TRUE(RequestRepair(QStringLiteral("cookies")));
    // Gone without a restart.
    const int echoesBefore = echoes;
    EXPECT_TRUE(EchoUntil([](const QString& sent) { return sent.isEmpty(); }))
        << EchoedCookies().toStdString();
    std::printf("[ info ] the cookie was gone from page %d opened after the repair request on\n",
        echoes - echoesBefore);
    // The worker left the engine's open store alone and said why.
    EXPECT_EQ(CookieFiles(), cookieFiles);
    // The "all" worker notes its temporary-files step 200 ms after the cache step, which a quick
    // browser can outrun: wait for the note rather than read the log once.
    const std::vector<const char*> steps
        = { "cache: the browser runs", "temporary files: the browser runs", "cookies: the browser runs" };
    QByteArray noted;
    const bool allNoted = WaitUntil(
        [&] {
            QFile log(folder.File(QStringLiteral("Temp/repairnet.log")));
            noted = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            for (const char* step : steps)
                if (!noted.contains(step))
                    return false;
            return true;
        },
        30000);
    EXPECT_TRUE(allNoted) << noted.toStdString();

    // A login after the repair.
    ASSERT_TRUE(Open(QStringLiteral("/login-after")));
    ASSERT_TRUE(EchoUntil([](const QString& sent) { return sent == QLatin1String("login=after"); }))
        << EchoedCookies().toStdString();

    // The user closes the browser, and starts it again.
    ASSERT_TRUE(WaitUntil([&] { return CloseWindowsOf(browser) > 0; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(browser); }, 60000));
    browser = folder.Start(companions::BrowserProgram(), { server.Url(QStringLiteral("/echo?restarted")) });
    ASSERT_GT(browser, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return server.Requested().contains(QStringLiteral("/echo?restarted")); }, 90000));
    EXPECT_EQ(EchoedCookies(), QStringLiteral("login=after"));
}

} // namespace
