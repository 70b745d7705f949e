// The start of the running browser with an address on its command line: a real Veltrana4 in a
// temporary program folder, the page served here on 127.0.0.1. The browser writes its start-up
// marks to stderr (VELTRANA_START_TRACE=1); their order shows what waited for what.
//
// With VELTRANA_SHOTS_DIR set, the window's picture once the page has come is saved there.

#include "RunningBrowser.h"

#include "platform/process/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

using namespace browsertest;

namespace {

class StartupProcessTest : public TracedBrowserTest
{
protected:
    // Starts the browser on the green page and waits until the page has been painted and the
    // window has settled where `frame` says.
    void StartOnGreen(QProcess*& browser, WindowPixels& pixels, QRect& frame)
    {
        browser = LaunchTraced({ server.Url("/green") });
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000))
            << server.Requested().join(' ').toStdString();
        frame = SettledWindow(pixels, browser->processId());
        ASSERT_FALSE(frame.isEmpty());
    }
};

// A browser that crashed leaves its lock file naming its process. In a fresh PID namespace (a
// container) every browser is process 1, so a new browser finds its own number and program in
// that file; it starts all the same and shows its window. (Namespaces need root: skipped without.)
TEST_F(StartupProcessTest, StartsAfterACrashedBrowserThatHadTheSameProcessNumber)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), { "--pid", "--fork", "--mount-proc", "/bin/true" });
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no PID namespace can be made here";
    const QString executable = program.filePath("Veltrana4");
    // Each browser as process 1 of a namespace of its own; it ends with the namespace's keeper.
    const auto launchAlone = [&](const QString& url) {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setWorkingDirectory(runtime.path());
        p->start(QStringLiteral("unshare"), { "--pid", "--fork", "--mount-proc", "--kill-child", executable, url });
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    };
    WindowPixels pixels;
    QProcess* first = launchAlone(server.Url("/green"));
    ASSERT_TRUE(WaitPainted(server, "green"));
    ASSERT_FALSE(SettledWindow(pixels, 1).isEmpty());
    const QList<qint64> browsers = platform::ProcessIdsOfProgramAt(executable);
    ASSERT_EQ(browsers.size(), 1);
    ASSERT_EQ(::kill(pid_t(browsers.first()), SIGKILL), 0);
    ASSERT_TRUE(first->waitForFinished(20000));
    const QByteArray left = ReadFile(runtime.path() + "/Veltrana4.lock");
    ASSERT_TRUE(left.startsWith("1\nVeltrana4\n")) << left.constData();

    QProcess* second = launchAlone(server.Url("/red"));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?red") >= 1 || second->state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(second->state(), QProcess::Running) << "ended with " << second->exitCode() << " without a window";
    const QRect frame = SettledWindow(pixels, 1);
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_GT(WindowPixels::Share(pixels.GrabSized(1, frame.size()), QColor("#c53030")), 0.5);
}

// The engine is asked for the address while the windows are still being built, not once the frame
// is on the screen; the page view of the first tab takes that load over: the page is asked for
// once, and it is what the window shows.
TEST_F(StartupProcessTest, AddressIsAskedForBeforeTheWindowsAreBuiltAndShownInTheFirstTab)
{
    QProcess* browser = nullptr;
    WindowPixels pixels;
    QRect frame;
    ASSERT_NO_FATAL_FAILURE(StartOnGreen(browser, pixels, frame));
    const QImage picture = pixels.GrabSized(browser->processId(), frame.size());
    if (const QByteArray dir = qgetenv("VELTRANA_SHOTS_DIR"); !dir.isEmpty())
        picture.save(QDir(QString::fromLocal8Bit(dir)).filePath("startup-address.png"));

    EXPECT_EQ(Count(server.Requested(), "/green"), 1) << server.Requested().join(' ').toStdString();
    // The page fills the page view: most of the window is its colour.
    EXPECT_GT(WindowPixels::Share(picture, QColor("#3fa34d")), 0.5);

    const QStringList marks = Marks(*browser);
    // The engine's load of the address (there is one, see below) comes before the windows.
    const qsizetype asked = marks.indexOf(QStringLiteral("load asked"));
    const qsizetype windows = marks.indexOf(QStringLiteral("windows made"));
    const qsizetype shown = marks.indexOf(QStringLiteral("frame shown"));
    ASSERT_GE(windows, 0) << marks.join(QStringLiteral(" | ")).toStdString();
    ASSERT_GE(shown, 0);
    ASSERT_GE(asked, 0) << marks.join(QStringLiteral(" | ")).toStdString();
    EXPECT_LT(asked, windows) << marks.join(QStringLiteral(" | ")).toStdString();
    // The engine loaded the page once: the first tab took the early load over.
    EXPECT_EQ(marks.count(QStringLiteral("load asked")), 1) << marks.join(QStringLiteral(" | ")).toStdString();
}

// The page of the address loads in a page view that is already on the screen, as a person waits
// for it, not in one kept off it until the load is over: the page itself finds it is visible when
// its load event comes (a hidden view draws nothing, and draws the whole page only when it is
// shown, after the window's own first picture), and that is what the window then shows.
TEST_F(StartupProcessTest, AddressPageLoadsInAPageViewAlreadyOnTheScreen)
{
    server.AddPage("/seen",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>seen</title></head>"
        "<body style='margin:0;background:#3fa34d;height:100vh;overflow:hidden'><script>"
        "addEventListener('load', () => fetch('/visibility?' + document.visibilityState).catch(() => {}));"
        "</script></body></html>");
    server.AddPage("/visibility", "");
    QProcess* browser = LaunchTraced({ server.Url("/seen") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/visibility") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/visibility?visible"), 1) << server.Requested().join(' ').toStdString();

    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, browser->processId());
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_GT(WindowPixels::Share(pixels.GrabSized(browser->processId(), frame.size()), QColor("#3fa34d")), 0.5);
    const QStringList marks = Marks(*browser);
    // The engine was still asked for the address before the windows were built, and once.
    EXPECT_LT(marks.indexOf(QStringLiteral("load asked")), marks.indexOf(QStringLiteral("windows made")))
        << marks.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(marks.count(QStringLiteral("load asked")), 1) << marks.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Count(server.Requested(), "/seen"), 1) << server.Requested().join(' ').toStdString();
}

// Without a graphics chip (as here), nothing in the browser draws with GL: the page reaches the
// screen with no graphics driver in the browser's process (the software driver alone holds some
// 25 MB for as long as the browser runs).
TEST_F(StartupProcessTest, PageReachesTheScreenWithNoGraphicsDriverLoaded)
{
    QProcess* browser = nullptr;
    WindowPixels pixels;
    QRect frame;
    ASSERT_NO_FATAL_FAILURE(StartOnGreen(browser, pixels, frame));
    EXPECT_GT(WindowPixels::Share(pixels.GrabSized(browser->processId(), frame.size()), QColor("#3fa34d")), 0.5);
    // Every window the browser makes after its first page is made by now.
    ASSERT_TRUE(WaitUntil([&] { return Marks(*browser).contains(QStringLiteral("settings page made")); }, 60000))
        << Marks(*browser).join(QStringLiteral(" | ")).toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(browser->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    QStringList drivers;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && (path.contains(QLatin1String("_dri.so")) || path.contains(QLatin1String("libGLX_mesa"))
                                      || path.contains(QLatin1String("libEGL_mesa")) || path.contains(QLatin1String("libLLVM"))))
            drivers.append(path);
    }
    drivers.removeDuplicates();
    EXPECT_TRUE(drivers.isEmpty()) << drivers.join(' ').toStdString();
}

} // namespace
