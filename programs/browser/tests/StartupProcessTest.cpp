// The start of the running browser with an address on its command line: a real Veltrana4 in a
// temporary program folder, the page served here on 127.0.0.1. The browser writes its start-up
// marks to stderr (VELTRANA_START_TRACE=1); their order shows what waited for what. A second
// start of the same program folder hands its address to the running browser, whatever runtime
// folder each of them has.
//
// With VELTRANA_SHOTS_DIR set, the window's picture once the page has come is saved there (and
// the box of a second start that cannot hand over, in VELTRANA_SHOT_DIR).

#include "RunningBrowser.h"

#include "platform/process/ProcessList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace browsertest;

namespace {

class StartupProcessTest : public StartMarksBrowserTest
{
protected:
    // Starts the program folder's Veltrana4 with `arguments` in `environment`; its stderr is kept.
    QProcess* LaunchIn(const QProcessEnvironment& environment, const QStringList& arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        p->setProcessEnvironment(environment);
        p->setWorkingDirectory(runtime.path());
        p->start(program.filePath("Veltrana4"), arguments);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // The test's own environment, with the runtime folder chosen by VELTRANA_RUNTIME_DIR or, when
    // `own` is empty, by XDG_RUNTIME_DIR = `xdg`.
    static QProcessEnvironment RuntimeEnvironment(const QString& own, const QString& xdg = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("VELTRANA_RUNTIME_DIR"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (!own.isEmpty())
            environment.insert(QStringLiteral("VELTRANA_RUNTIME_DIR"), own);
        if (!xdg.isEmpty())
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), xdg);
        return environment;
    }

    // The lock the running browser holds beside its data.
    QString DataLock() const { return program.filePath(QStringLiteral("User/Veltrana4.lock")); }

    // The runtime folder a second start is given: another one, XDG_RUNTIME_DIR's, one that others
    // may write, a read-only one.
    enum class Runtime { Other, Xdg, Unsafe, ReadOnly };
    void SecondStartsHandTheirAddressesOver(const QList<Runtime>& runtimes);

    // The tab captions in any order: starts made at once hand over in any order.
    static QList<QByteArray> Sorted(const QByteArray& titles)
    {
        QList<QByteArray> lines = titles.split('\n');
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Starts the browser on the green page and waits until the page has been painted and the
    // window has settled where `frame` says.
    void StartOnGreen(QProcess*& browser, WindowPixels& pixels, QRect& frame)
    {
        browser = LaunchWithStartMarks({ server.Url("/green") });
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
    QProcess* browser = LaunchWithStartMarks({ server.Url("/seen") });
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

// A second start under another runtime folder than the running browser's, or with none it may use,
// hands its address over all the same, and so does a third start made at the same time under the
// same folder: both pages open as tabs of the running browser, and both starts end at once. The
// first pair comes while the browser is still on its way to its endpoint.
void StartupProcessTest::SecondStartsHandTheirAddressesOver(const QList<Runtime>& runtimes)
{
    const struct
    {
        const char* name;
        Runtime runtime;
    } all[] = { { "another runtime folder", Runtime::Other }, { "XDG_RUNTIME_DIR's folder", Runtime::Xdg },
        { "runtime folder that others may write", Runtime::Unsafe },
        { "read-only runtime folder", Runtime::ReadOnly } };
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (runtimes.contains(Runtime::ReadOnly)) {
        const QString folder = folders.filePath(QStringLiteral("probe"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(folder + QStringLiteral("/probe"));
        const bool written = probe.open(QIODevice::WriteOnly);
        QFile::setPermissions(folder, ownerOnly);
        if (written)
            GTEST_SKIP() << "this account writes into a read-only folder (root): the run as an ordinary account "
                            "tries it";
    }
    QProcess* browser = Launch({ server.Url("/green") });
    // The first pair comes once the browser holds its data, not once it listens.
    ASSERT_TRUE(WaitUntil(
        [&] { return QFile::exists(DataLock()) || browser->state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(browser->state(), QProcess::Running);
    QByteArray wanted = "<name>green</name>\r\n";
    int row = 0;
    for (const auto& c : all) {
        if (!runtimes.contains(c.runtime))
            continue;
        SCOPED_TRACE(c.name);
        const QString folder = folders.filePath(QString::number(row++));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, ownerOnly));
        QProcessEnvironment environment = RuntimeEnvironment(folder);
        if (c.runtime == Runtime::Xdg) {
            environment = RuntimeEnvironment(QString(), folder);
        } else if (c.runtime == Runtime::Unsafe) {
            ASSERT_TRUE(QFile::setPermissions(
                folder, ownerOnly | QFile::WriteOther | QFile::ExeOther | QFile::ReadOther));
        } else if (c.runtime == Runtime::ReadOnly) {
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        QList<QProcess*> starts;
        QStringList pages;
        QList<QByteArray> lines;
        for (const char* who : { "second", "third" }) {
            const QByteArray title = who + QByteArray("-") + QByteArray::number(row);
            pages << "/" + title;
            server.AddPage(pages.last(), ColourPage(title.constData(), "#3182ce"));
            lines << "<name>" + title + "</name>\r\n";
            starts << LaunchIn(environment, { server.Url(pages.last()) });
        }
        for (QProcess* start : starts) {
            EXPECT_TRUE(WaitUntil([&] { return start->state() == QProcess::NotRunning; }, 90000))
                << "a start still runs";
            EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
        }
        // The browser asks for both pages (while it is still starting, that can take a while)...
        const auto asked = [&] {
            const QStringList requested = server.Requested();
            return std::all_of(
                pages.begin(), pages.end(), [&](const QString& page) { return Count(requested, page) >= 1; });
        };
        EXPECT_TRUE(WaitUntil(asked, 60000)) << "an address did not reach the running browser: "
                                             << server.Requested().join(' ').toStdString();
        // ... each once, in a tab of its own.
        const auto opened = [&](const QByteArray& titles) {
            return std::all_of(
                lines.begin(), lines.end(), [&](const QByteArray& line) { return titles.count(line) == 1; });
        };
        if (asked()) {
            const QByteArray titles = TabTitlesOnce(opened, 60000);
            EXPECT_TRUE(opened(titles)) << titles.toStdString();
        }
        for (const QByteArray& line : lines)
            wanted += line;
        QFile::setPermissions(folder, ownerOnly);
        ASSERT_EQ(browser->state(), QProcess::Running);
    }
    // Nothing else opened, and the first page is still there.
    const QByteArray titles
        = TabTitlesOnce([&](const QByteArray& now) { return Sorted(now) == Sorted(wanted); });
    EXPECT_EQ(Sorted(titles), Sorted(wanted)) << titles.toStdString();
}

TEST_F(StartupProcessTest, SecondStartsUnderAnotherRuntimeFolderHandTheirAddressesOver)
{
    SecondStartsHandTheirAddressesOver({ Runtime::Other, Runtime::Xdg, Runtime::Unsafe });
}

// Root may write to a read-only folder: the run as an ordinary account tries this one.
TEST_F(StartupProcessTest, SecondStartsUnderAReadOnlyRuntimeFolderHandTheirAddressesOver)
{
    SecondStartsHandTheirAddressesOver({ Runtime::ReadOnly });
}

// Where the running browser listens nowhere (its own runtime folder is one it may not use), a
// second start cannot hand its address over: on a screen it says so in a box, at once, and ends
// once the box is answered; without a screen it says so on stderr and ends.
TEST_F(StartupProcessTest, SecondStartThatCannotReachTheRunningBrowserSaysSo)
{
    QTemporaryDir open;
    ASSERT_TRUE(open.isValid());
    ASSERT_TRUE(QFile::setPermissions(open.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther));
    WindowPixels pixels;
    QProcess* browser = LaunchIn(RuntimeEnvironment(open.path()), { server.Url("/green") });
    ASSERT_TRUE(WaitPainted(server, "green"));
    ASSERT_FALSE(SettledWindow(pixels, browser->processId()).isEmpty());
    const QByteArray said = QStringLiteral("星澜浏览器已经在运行，但无法把网址交给它。").toLocal8Bit();
    {
        SCOPED_TRACE("on the screen");
        QElapsedTimer took;
        took.start();
        QProcess* second = LaunchIn(RuntimeEnvironment(runtime.path()), { server.Url("/red") });
        QString title;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const QString& t : pixels.Titles(second->processId()))
                    if (t == QStringLiteral("星澜浏览器"))
                        title = t;
                return !title.isEmpty() || second->state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_FALSE(title.isEmpty()) << "no box; ended with " << second->exitCode() << ": "
                                      << second->readAllStandardError().toStdString();
        std::printf("[ info ] the box came %lld ms after the start\n", took.elapsed());
        const QList<QRect> places = pixels.Places(second->processId());
        ASSERT_EQ(places.size(), 1) << "a box, not a second browser: the only window of that process";
        WaitStill(pixels, second->processId(), places.first().size());
        const QImage picture = pixels.GrabSized(second->processId(), places.first().size());
        Keep(picture, "second-start-cannot-hand-over");
        EXPECT_LT(places.first().width(), 700);
        EXPECT_LT(places.first().height(), 400);
        EXPECT_EQ(second->state(), QProcess::Running) << "the box must wait for its answer";
        ASSERT_TRUE(TypeAt(places.first().center(), QByteArray()));
        ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000))
            << "the box was answered";
        EXPECT_EQ(second->exitCode(), 1);
        EXPECT_TRUE(second->readAllStandardError().contains(said));
        EXPECT_EQ(Count(server.Requested(), "/red"), 0);
    }
    const struct
    {
        const char* name;
        QStringList arguments;
        QString said;
    } rows[] = { { "an address", { server.Url("/red") },
                     QStringLiteral("星澜浏览器已经在运行，但无法把网址交给它。") },
        { "nothing", {}, QStringLiteral("星澜浏览器已经在运行，但无法与它取得联系。") } };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("no screen, ") + row.name);
        QProcessEnvironment environment = RuntimeEnvironment(runtime.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess* second = LaunchIn(environment, row.arguments);
        ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(second->exitCode(), 1);
        EXPECT_TRUE(second->readAllStandardError().contains(row.said.toLocal8Bit()));
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
