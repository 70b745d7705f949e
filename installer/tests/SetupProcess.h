#pragma once

// The setup program's process tests' fixture: the built Veltrana4Setup started on the test's own
// X display, clicked through with XTest, installing for real into a home folder of the test's.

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

// The first window of the display's tree, from the root down, for which `hit` holds.
bool AnyWindow(Display* display, const std::function<bool(Window)>& hit)
{
    std::function<bool(Window)> visit = [&](Window window) {
        if (hit(window))
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        bool found = false;
        if (XQueryTree(display, window, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n && !found; ++i)
                found = visit(children[i]);
            if (children)
                XFree(children);
        }
        return found;
    };
    return visit(DefaultRootWindow(display));
}

// The top-level window of `pid` with the given inner size: where it stands on the screen.
bool FindWindow(Display* display, qint64 pid, QSize size, Window* found, QPoint* origin)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    return AnyWindow(display, [&](Window window) {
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
        return false;
    });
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
    return AnyWindow(display, [&](Window window) {
        const QByteArray owner = property(window, pidAtom, XA_CARDINAL);
        XWindowAttributes attributes;
        if (owner.size() >= int(sizeof(unsigned long)) && qint64(*reinterpret_cast<const unsigned long*>(owner.constData())) == pid
            && QString::fromUtf8(property(window, nameAtom, utf8)) == title
            && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
            *found = window;
            return true;
        }
        return false;
    });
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

} // namespace
