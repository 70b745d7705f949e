// The built Veltrana4Setup as a process: clicked through its agreement and installation windows
// with synthetic pointer input on the test display, it installs into a temporary home folder,
// and the installed browser starts and shows a page served on 127.0.0.1.

#include "installer/InstallTexts.h"
#include "installer/ModReg.h"
#include "pageview/tests/LocalPageServer.h"
#include "programs/browser/tests/WindowPixels.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <csignal>

using namespace installer;

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // Asked once a round: a condition may act (send, type) as it asks.
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return held;
}

// The top-level window of `pid` with the given inner size: where it stands on the screen.
bool FindWindow(Display* display, qint64 pid, QSize size, Window* found, QPoint* origin)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::function<bool(Window)> visit = [&](Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        qint64 owner = -1;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && data && count == 1)
            owner = qint64(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        XWindowAttributes attributes;
        if (owner == pid && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable
            && attributes.width == size.width() && attributes.height == size.height()) {
            Window child = 0;
            int x = 0, y = 0;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            *found = window;
            *origin = QPoint(x, y);
            return true;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        bool hit = false;
        if (XQueryTree(display, window, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n && !hit; ++i)
                hit = visit(children[i]);
            if (children)
                XFree(children);
        }
        return hit;
    };
    return visit(DefaultRootWindow(display));
}

// A left click at `point` of the window: the window is raised first, since other tests share
// the display.
void Click(Display* display, Window window, QPoint origin, QPoint point)
{
    XRaiseWindow(display, window);
    XSync(display, False);
    QThread::msleep(50);
    XTestFakeMotionEvent(display, -1, origin.x() + point.x(), origin.y() + point.y(), CurrentTime);
    XSync(display, False);
    QThread::msleep(60);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    QThread::msleep(40);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// Share of non-white pixels in the rectangle of the window picture.
double Inked(const QList<QImage>& pictures, QSize size, QRect area)
{
    for (const QImage& picture : pictures) {
        if (picture.size() != size)
            continue;
        int inked = 0, all = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2, ++all)
                inked += QColor(picture.pixel(x, y)).lightness() < 235 ? 1 : 0;
        return all ? double(inked) / all : 0;
    }
    return 0;
}

QList<qint64> ProcessesOf(const QString& program)
{
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program)
            pids << pid;
    }
    return pids;
}

// Processes whose command line names the folder (the browser's engine helpers among them).
QList<qint64> ProcessesMentioning(const QString& folder)
{
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (ok && pid != QCoreApplication::applicationPid() && cmdline.open(QIODevice::ReadOnly)
            && cmdline.readAll().contains(folder.toUtf8()))
            pids << pid;
    }
    return pids;
}

int Count(const QStringList& requests, const QString& path)
{
    int n = 0;
    for (const QString& r : requests)
        n += r == path || r.startsWith(path + QLatin1Char('?')) ? 1 : 0;
    return n;
}

QByteArray PaintedPage(const char* title)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:0;background:#3fa34d;height:100vh'><script>requestAnimationFrame(() =>"
          " requestAnimationFrame(() => fetch('/painted?" + title + "').catch(() => {})));</script></body></html>";
}

class SetupProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
        ASSERT_TRUE(home.isValid() && runtime.isValid());
        ASSERT_TRUE(server.Start());
        server.AddPage("/whatisnew", PaintedPage("whatisnew"));
        server.AddPage("/second", PaintedPage("second"));
        server.AddPage("/downloads", "downloads");
        server.AddPage("/painted", "");
        QDir().mkpath(home.path() + QStringLiteral("/Documents"));
        target = home.path() + QStringLiteral("/Documents/Veltrana4/");
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("VELTRANA_SITE_URL"), server.Url(QString()));
        environment.insert(QStringLiteral("VELTRANA_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    void TearDown() override
    {
        // The browser and its manager were started by the installation under test.
        for (const QString& name : {kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaDownloader")})
            for (qint64 pid : ProcessesOf(target + name))
                ::kill(pid_t(pid), SIGKILL);
        if (setup.state() != QProcess::NotRunning) {
            setup.kill();
            setup.waitForFinished(5000);
        }
        if (display)
            XCloseDisplay(display);
    }

    // Waits for the window of the setup process with this size, then clicks where the picture
    // in `ready` shows ink; retried until `done` holds.
    bool ClickWhenReady(QSize size, QRect ready, QPoint at, const std::function<bool()>& done, int ms)
    {
        QDeadlineTimer deadline(ms);
        Window window = 0;
        QPoint origin;
        while (!deadline.hasExpired()) {
            if (FindWindow(display, setup.processId(), size, &window, &origin)
                && Inked(pixels.Grab(setup.processId()), size, ready) > 0.2) {
                Click(display, window, origin, at);
                if (WaitUntil(done, 1500))
                    return true;
            }
            WaitUntil([] { return false; }, 100);
        }
        return false;
    }

    Display* display = nullptr;
    WindowPixels pixels;
    QTemporaryDir home;
    QTemporaryDir runtime;
    pageview::LocalPageServer server;
    QProcessEnvironment environment;
    QProcess setup;
    QString target;
};

TEST_F(SetupProcessTest, ClickedThroughItInstallsStartsTheBrowserAndUninstalls)
{
    const QString program = QStringLiteral(VELTRANA_PROGRAM_DIR) + QStringLiteral("/Veltrana4Setup");
    setup.setProcessEnvironment(environment);
    setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setup.setStandardOutputFile(QProcess::nullDevice());
    setup.start(program, {});
    ASSERT_TRUE(setup.waitForStarted(5000));

    // Agreement window 670 × 516: the switch shows after the eighth picture; on, then go on.
    const QSize agreement(670, 516);
    const QPoint switchCentre(28 + 32, 404 + 12);
    bool clickedSwitch = ClickWhenReady(agreement, QRect(28, 404, 60, 20), switchCentre, [&] {
        return Inked(pixels.Grab(setup.processId()), agreement, QRect(222, 454, 216, 38)) > 0.02;
    }, 30000);
    ASSERT_TRUE(clickedSwitch);
    const QSize installSize(729, 410);
    Window w = 0;
    QPoint o;
    ASSERT_TRUE(ClickWhenReady(agreement, QRect(28, 404, 60, 20), QPoint(330, 472),
        [&] { return FindWindow(display, setup.processId(), installSize, &w, &o); }, 15000));

    // Installation window: the welcome page's button, then the folder page's one at the same place.
    QElapsedTimer clock;
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), [&] {
        return Inked(pixels.Grab(setup.processId()), installSize, QRect(40, 10, 120, 40)) > 0.05; // the folder title
    }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return Inked(pixels.Grab(setup.processId()), installSize, QRect(600, 362, 110, 30)) > 0.2; }, 10000));
    clock.start();
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
        [&] { return QFile::exists(target + kIntroVideo); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    std::printf("[ info ] install: %lld ms from the folder page's button to the last step\n", qint64(clock.elapsed()));

    for (const char* name : {"Veltrana4", "VeltranaManager", "VeltranaDownloader", "VeltranaScreenshot",
             "VeltranaRepairNet", "卸载星澜浏览器", "Theme/default/wallpaper0.jpg"})
        EXPECT_TRUE(QFile::exists(target + QString::fromUtf8(name))) << name;
    EXPECT_FALSE(QFile::exists(target + kArchiveFile));
    EXPECT_GE(Count(server.Requested(), QStringLiteral("/downloads")), 1);
    const QString uninstallKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrana");
    RegistryStore store(target + kRegistryFile);
    const QString uninstall = store.Value(kHkeyLocalMachine, uninstallKey, QStringLiteral("UninstallString")).toString();
    EXPECT_EQ(uninstall, target + kUninstaller + QString(9, QLatin1Char(' ')));
    const QString menuLink = home.path() + QStringLiteral("/.local/share/applications/") + kShortcutName;
    const QString desktopLink = home.path() + QStringLiteral("/Desktop/") + kShortcutName;
    ASSERT_TRUE(QFile::exists(menuLink));
    ASSERT_TRUE(QFile::exists(desktopLink));

    // The finish button starts the installed browser with the what's-new page and ends the setup.
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(480, 362, 230, 30), QPoint(594, 380),
        [&] { return setup.state() == QProcess::NotRunning; }, 30000));
    EXPECT_FALSE(QFile::exists(target + kIntroVideo));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted")) >= 1; }, 90000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), QStringLiteral("/whatisnew")), 1);

    // The menu entry's command starts the installed browser too (here it hands its page over).
    QFile link(menuLink);
    ASSERT_TRUE(link.open(QIODevice::ReadOnly));
    QString exec;
    for (const QString& line : QString::fromUtf8(link.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
    ASSERT_TRUE(exec.startsWith(QLatin1Char('"')) && exec.endsWith(QLatin1Char('"')));
    QProcess fromLink;
    fromLink.setProcessEnvironment(environment);
    fromLink.start(exec.mid(1, exec.size() - 2), {server.Url(QStringLiteral("/second"))});
    ASSERT_TRUE(fromLink.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted?second")) >= 1; }, 90000))
        << server.Requested().join(' ').toStdString();
    fromLink.waitForFinished(10000);

    // The uninstaller named in the registry removes the shortcuts and the folder.
    for (const QString& name : {kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaDownloader")})
        for (qint64 pid : ProcessesOf(target + name))
            ::kill(pid_t(pid), SIGKILL);
    // The engine's helper processes end with the browser; they must be gone before the files go.
    if (!WaitUntil([&] { return ProcessesOf(target + kBrowserProgram).isEmpty() && ProcessesMentioning(target).isEmpty(); }, 10000))
        for (qint64 pid : ProcessesMentioning(target))
            ::kill(pid_t(pid), SIGKILL);
    QProcess remover;
    remover.setProcessEnvironment(environment);
    remover.start(uninstall.trimmed(), {});
    ASSERT_TRUE(remover.waitForFinished(20000));
    EXPECT_EQ(remover.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(menuLink));
    EXPECT_FALSE(QFile::exists(desktopLink));
    EXPECT_FALSE(QFileInfo::exists(target)) << QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/Documents")));
}

} // namespace
