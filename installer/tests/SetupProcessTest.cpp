// The built Veltrana4Setup as a process: clicked through its agreement and installation windows
// with synthetic pointer input on the test display, it installs into a temporary home folder,
// and the installed browser starts and shows a page served on 127.0.0.1.

#include "installer/InstallTexts.h"
#include "installer/ModReg.h"
#include "pageview/tests/LocalPageServer.h"
#include "programs/browser/tests/WindowPixels.h"
#include "tests/support/FolderContents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <csignal>
#include <cstdlib>

using namespace installer;

namespace {

// The uninstaller's whole run: its look through every process of the machine reads a few
// thousand in a fraction of a second. One still running after this is a fault.
constexpr int kRemoverMs = 20000;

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

// The viewable top-level window of `pid` with the given title.
bool FindNamedWindow(Display* display, qint64 pid, const QString& title, Window* found)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    auto property = [&](Window window, Atom atom, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QByteArray value;
        if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actual, &format, &count, &after, &data) == Success
            && data) {
            value = format == 32 ? QByteArray(reinterpret_cast<const char*>(data), int(count * sizeof(unsigned long)))
                                 : QByteArray(reinterpret_cast<const char*>(data), int(count));
        }
        if (data)
            XFree(data);
        return value;
    };
    std::function<bool(Window)> visit = [&](Window window) {
        const QByteArray owner = property(window, pidAtom, XA_CARDINAL);
        XWindowAttributes attributes;
        if (owner.size() >= int(sizeof(unsigned long)) && qint64(*reinterpret_cast<const unsigned long*>(owner.constData())) == pid
            && QString::fromUtf8(property(window, nameAtom, utf8)) == title
            && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
            *found = window;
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

// The setup's folder picker (its prompt names the fifth or the sixth version), once it stands.
bool FindFolderPicker(Display* display, qint64 pid, Window* found)
{
    return FindNamedWindow(display, pid, FolderPrompt(5), found) || FindNamedWindow(display, pid, FolderPrompt(6), found);
}

// One key typed into the window, as after a click on it.
void TypeKey(Display* display, Window window, KeySym key)
{
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    // The key goes where the focus is: the window, once the display says so.
    WaitUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus == window;
    }, 5000);
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    QThread::msleep(30); // the finger on the key (the person's timing)
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

// A left click at `point` of the window: the window is raised first, since other tests share
// the display.
void Click(Display* display, Window window, QPoint origin, QPoint point)
{
    XRaiseWindow(display, window);
    XSync(display, False);
    // The window (its top-level one) on top of the others, once the display says so.
    Window topLevel = window;
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, topLevel, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        topLevel = parent;
    }
    WaitUntil([&] {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return false;
        bool top = false;
        for (unsigned i = count; i-- > 0;) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                top = children[i] == topLevel;
                break;
            }
        }
        if (children)
            XFree(children);
        return top;
    }, 5000);
    XTestFakeMotionEvent(display, -1, origin.x() + point.x(), origin.y() + point.y(), CurrentTime);
    XSync(display, False);
    // The hand's own pace: it comes to rest over the point, and the button is down a moment.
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

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
    // in `ready` shows ink, once, and waits for `done`. Never twice: the next page's button can
    // stand where this one was (the welcome page's and the folder page's), and a second press of
    // a switch turns it off again.
    bool ClickWhenReady(QSize size, QRect ready, QPoint at, const std::function<bool()>& done, int ms)
    {
        QDeadlineTimer deadline(ms);
        Window window = 0;
        QPoint origin;
        while (!deadline.hasExpired()) {
            if (FindWindow(display, setup.processId(), size, &window, &origin)
                && Inked(pixels.Grab(setup.processId()), size, ready) > 0.2) {
                Click(display, window, origin, at);
                return WaitUntil(done, int(qMax<qint64>(deadline.remainingTime(), 0)));
            }
            WaitUntil([] { return false; }, 100);
        }
        return false;
    }

    // Starts the setup and clicks through the agreement and the welcome page to the folder
    // page, whose install button is then ready.
    void ReachFolderPage()
    {
        const QString program = QStringLiteral(VELTRANA_PROGRAM_DIR) + QStringLiteral("/Veltrana4Setup");
        setup.setProcessEnvironment(environment);
        setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setup.setStandardOutputFile(QProcess::nullDevice());
        setup.start(program, {});
        ASSERT_TRUE(setup.waitForStarted(5000));

        // Agreement window 670 × 516: the switch and the (disabled) go-on button show once the
        // eighth picture has faded in; the switch on, then go on.
        const QSize agreement(670, 516);
        const QPoint switchCentre(28 + 32, 404 + 12);
        // The switch as drawn: off, its white knob on the left and the grey track on the right;
        // on, the blue track on the left. (A window not drawn yet is neither.)
        const auto switchColours = [&](QColor* left, QColor* right) {
            for (const QImage& p : pixels.Grab(setup.processId())) {
                if (p.size() == agreement) {
                    *left = p.pixelColor(28 + 10, 404 + 12);
                    *right = p.pixelColor(28 + 50, 404 + 12);
                    return true;
                }
            }
            return false;
        };
        const auto switchOff = [&] {
            QColor left, right;
            return switchColours(&left, &right) && left.lightness() > 240 && std::abs(right.red() - 0xE0) < 12
                && std::abs(right.blue() - 0xE0) < 12;
        };
        const auto switchOn = [&] {
            QColor left, right;
            return switchColours(&left, &right) && left.blue() - left.red() > 40;
        };
        Window w = 0;
        QPoint o;
        ASSERT_TRUE(WaitUntil([&] { return FindWindow(display, setup.processId(), agreement, &w, &o) && switchOff(); }, 30000));
        ExpectCentred(agreement, o, "the agreement window");
        // Only a switch turned on lets the go-on button take clicks. A click the switch did not
        // take is given again, once the first has had its time to turn it.
        ASSERT_TRUE(WaitUntil([&] {
            Click(display, w, o, switchCentre);
            return WaitUntil(switchOn, 3000);
        }, 30000));
        // The go-on button comes in after the switch: a click before it stands finds nothing, and
        // it is clicked again only once the first has had its time to bring the next window.
        const auto installShown = [&] { return FindWindow(display, setup.processId(), installSize, &w, &o); };
        ASSERT_TRUE(WaitUntil([&] {
            return installShown() || ClickWhenReady(agreement, QRect(28, 404, 60, 20), QPoint(330, 472), installShown, 5000);
        }, 30000));
        ExpectCentred(installSize, o, "the installation window");

        // Installation window: the welcome page's button, then the folder page's one at the same place.
        ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), [&] {
            return Inked(pixels.Grab(setup.processId()), installSize, QRect(40, 10, 120, 40)) > 0.05; // the folder title
        }, 15000));
        ASSERT_TRUE(WaitUntil([&] { return Inked(pixels.Grab(setup.processId()), installSize, QRect(600, 362, 110, 30)) > 0.2; }, 10000));
    }

    // A window of `size` whose top left stands at `origin` lies in the middle of the screen
    // (no window manager runs here, so the whole screen is free; a pixel of rounding either way).
    void ExpectCentred(QSize size, QPoint origin, const char* name)
    {
        const int screen = DefaultScreen(display);
        const QPoint off = origin + QPoint(size.width() / 2, size.height() / 2)
            - QPoint(DisplayWidth(display, screen) / 2, DisplayHeight(display, screen) / 2);
        EXPECT_LE(std::abs(off.x()), 1) << name << " stands " << off.x() << "," << off.y() << " off the middle";
        EXPECT_LE(std::abs(off.y()), 1) << name << " stands " << off.x() << "," << off.y() << " off the middle";
    }

    // The installed uninstaller run from a script (no terminal); its exit code, or -1.
    int Uninstall(const QStringList& args = {})
    {
        QProcess remover;
        remover.setProcessEnvironment(environment);
        remover.setStandardInputFile(QProcess::nullDevice());
        remover.start(target + kUninstaller, args);
        if (!remover.waitForFinished(kRemoverMs) || remover.exitStatus() != QProcess::NormalExit)
            return -1;
        uninstallOutput = QString::fromUtf8(remover.readAllStandardOutput() + remover.readAllStandardError());
        return remover.exitCode();
    }

    // Everything below the folder, relative to it, sorted, one name a line.
    static std::string Listed(QStringList names)
    {
        names.sort();
        return names.join(QLatin1Char('\n')).toStdString();
    }

    QStringList Left(const QString& folder) const
    {
        QStringList names;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next().mid(folder.size());
        names.sort();
        return names;
    }

    const QSize installSize{729, 410};
    QString uninstallOutput;
    Display* display = nullptr;
    WindowPixels pixels;
    // A letter outside the Chinese code page in every path of the installation.
    QTemporaryDir home{QDir::tempPath() + QStringLiteral("/françois-XXXXXX")};
    QTemporaryDir runtime;
    pageview::LocalPageServer server;
    QProcessEnvironment environment;
    QProcess setup;
    QString target;
};

TEST_F(SetupProcessTest, ClickedThroughItInstallsStartsTheBrowserAndUninstalls)
{
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    QElapsedTimer clock;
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
    EXPECT_EQ(store.Value(kHkeyLocalMachine, uninstallKey, QStringLiteral("InstallLocation")).toString(), target);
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
    QString exec, icon;
    for (const QString& line : QString::fromUtf8(link.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
        if (line.startsWith(QStringLiteral("Icon=")))
            icon = line.mid(5);
    }
    EXPECT_TRUE(QImageReader(icon).canRead()) << icon.toStdString();
    // The address takes the place of the %u field code, as the menu passes it.
    ASSERT_TRUE(exec.endsWith(QStringLiteral(" %u"))) << exec.toStdString();
    exec.chop(3);
    // The path as it stands, or quoted after "env" where it holds a reserved character.
    if (exec.startsWith(QStringLiteral("env \"")) && exec.endsWith(QLatin1Char('"')))
        exec = exec.mid(5, exec.size() - 6);
    ASSERT_EQ(exec, target + kBrowserProgram);
    QProcess fromLink;
    fromLink.setProcessEnvironment(environment);
    fromLink.start(exec, {server.Url(QStringLiteral("/second"))});
    ASSERT_TRUE(fromLink.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted?second")) >= 1; }, 90000))
        << server.Requested().join(' ').toStdString();
    fromLink.waitForFinished(10000);

    // The browser registered as the desktop's web browser, as its settings page does it.
    const QString handler = home.path() + QStringLiteral("/.local/share/applications/veltrana4-browser.desktop");
    const QString mimeapps = home.path() + QStringLiteral("/.config/mimeapps.list");
    WriteFile(handler, "[Desktop Entry]\nType=Application\nExec=\"" + (target + kBrowserProgram).toUtf8() + "\" %u\n");
    WriteFile(mimeapps, "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/http=veltrana4-browser.desktop;\n"
                        "x-scheme-handler/https=veltrana4-browser.desktop;\n");

    // While the browser runs, the uninstaller refuses and says so; nothing is removed. The list of
    // open pages is written shortly after the second page came: it is there before the files
    // are counted.
    ASSERT_FALSE(ProcessesOf(target + kBrowserProgram).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(target + QStringLiteral("User/Vt4LastPages.dat")); }, 20000));
    const QStringList installed = Left(target);
    EXPECT_EQ(Uninstall(), 3);
    EXPECT_TRUE(uninstallOutput.contains(QStringLiteral("正在运行"))) << uninstallOutput.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(installed));
    EXPECT_TRUE(QFile::exists(menuLink) && QFile::exists(handler));

    for (const QString& name : {kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaDownloader")})
        for (qint64 pid : ProcessesOf(target + name))
            ::kill(pid_t(pid), SIGKILL);
    // The engine's helper processes end with the browser; they must be gone before the files go.
    // A killed process stays listed until the kernel has taken it down, and the uninstaller
    // rightly refuses while any program of the folder still runs: wait until none does. A killed
    // program's threads may still be letting its memory go after it left the process list, and
    // until then the kernel keeps its file from being written, which the uninstaller reads as
    // running: that file opens for writing once the program is truly gone.
    const auto goneAll = [&] {
        for (const QString& name : {kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaDownloader")}) {
            if (!ProcessesOf(target + name).isEmpty())
                return false;
            QFile program(target + name);
            if (program.exists() && !program.open(QIODevice::WriteOnly | QIODevice::Append))
                return false;
        }
        return ProcessesMentioning(target).isEmpty();
    };
    if (!WaitUntil(goneAll, 10000))
        for (qint64 pid : ProcessesMentioning(target))
            ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(WaitUntil(goneAll, 10000));

    // The uninstaller named in the registry, run without a terminal, removes the program, the
    // shortcuts and the registration, and keeps what the browser stored for the user.
    QStringList userData;
    for (const QString& name : Left(target + QStringLiteral("User/")))
        if (name != QStringLiteral("Shortcuts.lst") && name != QStringLiteral("Installed.lst"))
            userData << QStringLiteral("User/") + name;
    ASSERT_FALSE(userData.filter(QStringLiteral("User/WebData")).isEmpty()) << userData.join(' ').toStdString();
    ASSERT_EQ(uninstall.trimmed(), target + kUninstaller);
    EXPECT_EQ(Uninstall(), 0) << uninstallOutput.toStdString();
    EXPECT_FALSE(QFile::exists(menuLink));
    EXPECT_FALSE(QFile::exists(desktopLink));
    EXPECT_FALSE(QFile::exists(handler));
    EXPECT_EQ(ReadFile(mimeapps), QByteArray("[Default Applications]\ntext/plain=editor.desktop\n"));
    QStringList left = Left(target);
    left.removeIf([](const QString& name) {
        return name == QStringLiteral("Temp") || name.startsWith(QStringLiteral("Temp/")) || name == QStringLiteral("Apps")
            || name.startsWith(QStringLiteral("Apps/"));
    });
    QStringList expected = userData;
    expected << QStringLiteral("User");
    expected.sort();
    EXPECT_EQ(Listed(left), Listed(expected));
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/Documents")));
}

// The setup keeps nothing of its own outside the folder it installs into: with a home, cache,
// config, data and runtime folder of its own, its folder picker opened and cancelled, and the
// intro video drawn after 立即安装 until it has played, those folders hold only the installation
// and its two desktop entries once the setup has been closed.
TEST_F(SetupProcessTest, TheSetupLeavesNothingOutsideTheFolderItInstalls)
{
    const QString cache = home.path() + QStringLiteral("/.cache");
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    QTemporaryDir session;
    ASSERT_TRUE(session.isValid());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
    ReachFolderPage();
    if (HasFatalFailure())
        return;

    // The folder picker, cancelled.
    Window window = 0, picker = 0;
    QPoint origin;
    ASSERT_TRUE(FindWindow(display, setup.processId(), installSize, &window, &origin));
    const auto pickerShown = [&] { return FindFolderPicker(display, setup.processId(), &picker); };
    Click(display, window, origin, QPoint(400, 190));
    ASSERT_TRUE(WaitUntil(pickerShown, 10000));
    TypeKey(display, picker, XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !pickerShown(); }, 10000));

    // 立即安装 (once the picker's going has had its time to give the window back); the video,
    // drawn through GL, leaves the folder once it has played to its end.
    ASSERT_TRUE(WaitUntil([&] {
        return QFile::exists(target + kIntroVideo)
            || ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
                [&] { return QFile::exists(target + kIntroVideo); }, 5000);
    }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return !QFile::exists(target + kIntroVideo); }, 60000));
    const QRect mark(installSize.width() - 8 - 24, 8, 24, 24);
    ASSERT_TRUE(ClickWhenReady(installSize, mark.adjusted(4, 4, -4, -4), mark.center(),
        [&] { return setup.state() == QProcess::NotRunning; }, 30000));

    QStringList left = testsupport::Everything(home.path(), QStringLiteral("$HOME")) + testsupport::Everything(session.path(), QStringLiteral("$XDG_RUNTIME_DIR"));
    // The installation, and the sound system's folder of the session (which its server makes at
    // the login; here the client of the video's sound makes it, finding none).
    const QString installed = QStringLiteral("$HOME/Documents/Veltrana4");
    left.removeIf([&](const QString& name) {
        return name == installed || name.startsWith(installed + QLatin1Char('/')) || name == QStringLiteral("$XDG_RUNTIME_DIR/pulse");
    });
    const QStringList expected{QStringLiteral("$HOME/.local"), QStringLiteral("$HOME/.local/share"),
        QStringLiteral("$HOME/.local/share/applications"), QStringLiteral("$HOME/.local/share/applications/") + kShortcutName,
        QStringLiteral("$HOME/Desktop"), QStringLiteral("$HOME/Desktop/") + kShortcutName, QStringLiteral("$HOME/Documents")};
    EXPECT_EQ(Listed(left), Listed(expected));
}

// A fresh account may have no documents folder: the setup makes every missing folder of the
// default path and installs there.
TEST_F(SetupProcessTest, InstallsIntoTheDefaultFolderOfAnAccountWithoutDocuments)
{
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/Documents")).removeRecursively());
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
        [&] { return QFile::exists(target + kIntroVideo); }, 15000));
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    EXPECT_TRUE(QFile::exists(target + kBrowserProgram));
    EXPECT_TRUE(QFile::exists(target + kManagerProgram));
}

// Without a window manager (as here) nothing frames the white window: it draws an edge of its
// own on every side. The folder page's picture runs the whole width beneath its band, and one
// click in the middle of the folder box (where the welcome page's logo stood) opens the picker.
TEST_F(SetupProcessTest, WithoutAWindowManagerTheFolderPageIsWholeAndItsBoxOpensThePicker)
{
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    const QList<QImage> pictures = pixels.Grab(setup.processId());
    const int w = installSize.width(), h = installSize.height();
    for (const QRect& edge : {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        EXPECT_GT(Inked(pictures, installSize, edge), 0.9) << edge.x() << "," << edge.y() << " " << edge.width() << "x" << edge.height();
    // The waves below the band, from two thirds of the way across to the right edge.
    EXPECT_GT(Inked(pictures, installSize, QRect(500, 240, 220, 50)), 0.5);

    Window window = 0, picker = 0;
    QPoint origin;
    ASSERT_TRUE(FindWindow(display, setup.processId(), installSize, &window, &origin));
    const auto pickerShown = [&] { return FindFolderPicker(display, setup.processId(), &picker); };
    ASSERT_FALSE(pickerShown());
    Click(display, window, origin, QPoint(400, 190));
    EXPECT_TRUE(WaitUntil(pickerShown, 10000));
    if (picker)
        TypeKey(display, picker, XK_Escape);
}

// A documents folder that cannot be made (a file of that name): the error names it, under the
// folder page's heading standing whole, not half slid out of the window.
TEST_F(SetupProcessTest, AFolderThatCannotBeMadeIsNamedUnderAWholeHeading)
{
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/Documents")).removeRecursively());
    WriteFile(home.path() + QStringLiteral("/Documents"), "a file");
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    // The install button fades out at its click; the error panel then slides in from the left
    // and covers the band.
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), [&] {
        return Inked(pixels.Grab(setup.processId()), installSize, QRect(600, 362, 110, 30)) < 0.2;
    }, 15000));
    ASSERT_TRUE(WaitUntil([&] {
        const QList<QImage> now = pixels.Grab(setup.processId());
        return Inked(now, installSize, QRect(4, 90, 30, 24)) > 0.95 && Inked(now, installSize, QRect(300, 90, 400, 24)) > 0.95;
    }, 20000));
    const QList<QImage> pictures = pixels.Grab(setup.processId());
    // The heading "选择安装位置" begins well inside the window: nothing of it at the left edge.
    EXPECT_EQ(Inked(pictures, installSize, QRect(2, 20, 16, 40)), 0);
    EXPECT_GT(Inked(pictures, installSize, QRect(30, 20, 160, 40)), 0.05);
    EXPECT_FALSE(QFile::exists(target));
    const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (!shots.isEmpty())
        for (const QImage& picture : pictures)
            if (picture.size() == installSize)
                picture.save(shots + QStringLiteral("/setup-error-documents.png"));
}

TEST_F(SetupProcessTest, AFolderHoldingOtherFilesIsUsedOnlyWhenTheUserSaysSoAndKeepsThem)
{
    WriteFile(target + QStringLiteral("notes.txt"), "mine");
    WriteFile(target + QStringLiteral("Theme/mine.png"), "mine too");
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    Window question = 0;
    auto asked = [&] { return FindNamedWindow(display, setup.processId(), kOtherFilesCaption, &question); };

    // Declined: nothing is written and the folder page stays, its button asking again.
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), asked, 15000));
    TypeKey(display, question, XK_n);
    ASSERT_TRUE(WaitUntil([&] { return !asked(); }, 10000));
    // The question's window may still hold the pointer for a moment after it went: a click then
    // does nothing, and the button is clicked again only once the first has had its time to ask.
    ASSERT_TRUE(WaitUntil([&] {
        return asked() || ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), asked, 5000);
    }, 30000));
    EXPECT_EQ(Listed(Left(target)), Listed(QStringList({QStringLiteral("Theme"), QStringLiteral("Theme/mine.png"), QStringLiteral("notes.txt")})));
    // With VELTRANA_SHOTS_DIR set, the windows as they are while the question stands.
    const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (!shots.isEmpty()) {
        const QList<QImage> pictures = pixels.Grab(setup.processId());
        for (int i = 0; i < pictures.size(); ++i)
            pictures[i].save(shots + QStringLiteral("/setup-other-files-%1.png").arg(i));
    }

    // Accepted: the installation goes on into the folder.
    TypeKey(display, question, XK_y);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    EXPECT_TRUE(QFile::exists(target + kBrowserProgram));
    setup.kill();
    setup.waitForFinished(5000);

    // The uninstaller takes what the installation wrote and the user's data, and only that.
    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << uninstallOutput.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(QStringList({QStringLiteral("Theme"), QStringLiteral("Theme/mine.png"), QStringLiteral("notes.txt")})));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/.local/share/applications/") + kShortcutName));
}

} // namespace

namespace {

// Without a window manager nobody draws a title bar: the close mark in each setup window's top
// right corner is the way out. It closes the window as its ordinary close does: the agreement
// window ends the setup with nothing written, and so does the installation window.
TEST_F(SetupProcessTest, CloseMarkInTheCornerLeavesEitherSetupWindowWithoutAWindowManager)
{
    const QSize agreement(670, 516);
    // The mark: 24 pixels square, 8 in from the top and the right edge; blue with a white cross.
    const auto mark = [](QSize size) { return QRect(size.width() - 8 - 24, 8, 24, 24); };
    {
        SCOPED_TRACE("the agreement window");
        const QString program = QStringLiteral(VELTRANA_PROGRAM_DIR) + QStringLiteral("/Veltrana4Setup");
        setup.setProcessEnvironment(environment);
        setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setup.setStandardOutputFile(QProcess::nullDevice());
        setup.start(program, {});
        ASSERT_TRUE(setup.waitForStarted(5000));
        ASSERT_TRUE(ClickWhenReady(agreement, mark(agreement).adjusted(4, 4, -4, -4), mark(agreement).center(),
            [&] { return setup.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    {
        SCOPED_TRACE("the installation window");
        ReachFolderPage();
        if (HasFatalFailure())
            return;
        const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (!shots.isEmpty()) {
            const QList<QImage> pictures = pixels.Grab(setup.processId());
            for (int i = 0; i < pictures.size(); ++i)
                pictures[i].save(shots + QStringLiteral("/setup-folder-page-%1.png").arg(i));
        }
        ASSERT_TRUE(ClickWhenReady(installSize, mark(installSize).adjusted(4, 4, -4, -4), mark(installSize).center(),
            [&] { return setup.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup.exitCode(), 0);
        EXPECT_TRUE(Left(target).isEmpty()) << Listed(Left(target));
    }
}

} // namespace
