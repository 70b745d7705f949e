// The about box under a window manager, on an X display of the test's own: it is a skinned
// window like the browser's others, with its own close mark and no title bar of the manager's.
// With VELTRANA_SHOTS_DIR set, the screen with the box is saved there.

#include "pages/about/FrmAbout.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

Display* TestDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

template <typename Done> bool WaitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The four numbers of _NET_FRAME_EXTENTS (left, right, top, bottom) the manager put on `window`;
// empty while it has put none.
QList<long> FrameExtents(Window window)
{
    Display* display = TestDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<long> extents;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 4) {
        for (unsigned long i = 0; i < 4; ++i)
            extents << reinterpret_cast<long*>(data)[i];
    }
    if (data)
        XFree(data);
    return extents;
}

bool WindowManagerNamed()
{
    Display* display = TestDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data)
            == Success
        && data && count == 1;
    if (data)
        XFree(data);
    return named;
}

// What stands of the manager and of `window` when the manager has put no frame extents on it: the
// manager's process state and where it waits, whether the window is mapped, and whether the manager
// has taken it into a frame of its own.
std::string ManagerAndWindow(QProcess& manager, Window window)
{
    std::string said = "manager " + std::string(manager.state() == QProcess::Running ? "running" : "not running");
    if (manager.state() == QProcess::Running) {
        const QString proc = QStringLiteral("/proc/%1/").arg(manager.processId());
        QFile status(proc + QStringLiteral("status")), wchan(proc + QStringLiteral("wchan"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("State:"))
                    said += ", " + line.simplified().toStdString();
        if (wchan.open(QIODevice::ReadOnly))
            said += ", waits in " + wchan.readAll().toStdString();
    }
    Display* display = TestDisplay();
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes))
        said += attributes.map_state == IsViewable ? "; window viewable" : attributes.map_state == IsUnmapped ? "; window unmapped" : "; window unviewable";
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        said += parent == root ? ", a child of the root" : ", in a frame of the manager's";
        if (children)
            XFree(children);
    }
    if (const QByteArray told = manager.readAllStandardError().trimmed(); !told.isEmpty())
        said += "; the manager said: " + told.toStdString();
    return said;
}

// A port nobody listens on: the box's update check fails at once and reaches no other host.
QUrl DeadAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QUrl(QStringLiteral("http://127.0.0.1:%1/update.html").arg(probe.serverPort()));
}

TEST(FrmAboutOnItsOwnDisplay, HasNoTitleBarOfTheWindowManager)
{
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    InitVeltranaResources();
    ASSERT_NE(TestDisplay(), nullptr);
    QProcess manager;
    manager.start("openbox", { "--sm-disable" });
    ASSERT_TRUE(manager.waitForStarted());
    ASSERT_TRUE(WaitFor(WindowManagerNamed));

    pages::FrmAbout about(pages::FrmAbout::Actions {}, QStringLiteral("4.0.1.3"), DeadAddress());
    about.move(300, 200);
    about.show();
    const Window window = Window(about.winId());
    QList<long> extents;
    ASSERT_TRUE(WaitFor([&] { return !(extents = FrameExtents(window)).isEmpty(); }))
        << ManagerAndWindow(manager, window);
    EXPECT_EQ(extents, QList<long>({ 0, 0, 0, 0 })) << "the manager framed the box";
    // Where it was put, not pushed down by a title bar.
    EXPECT_TRUE(WaitFor([&] {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(TestDisplay(), window, DefaultRootWindow(TestDisplay()), 0, 0, &x, &y, &child);
        return QPoint(x, y) == QPoint(300, 200);
    }));
    if (const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR"); !dir.isEmpty()) {
        QThread::msleep(300);
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("about-under-openbox.png"));
    }
    about.close();
    manager.terminate();
    manager.waitForFinished(10000);
}

} // namespace
