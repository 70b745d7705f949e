#include "controls/window/CompositorWatch.h"
#include "controls/window/WindowUtils.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"
#include "shell/frame/tests/StandInPages.h"
#include "shell/frame/frmMain.h"
#include "shell/frame/frmMain_Shadow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <memory>

// clang-format off
// Last: the X headers define macros (None, Bool, Status) that other headers must not see.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "tests/support/XPicture.h"
#include <X11/extensions/XTest.h>
// clang-format on

// Places in failure messages as "x,y".
inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << point.x() << "," << point.y();
}

namespace {

using shell::frmMain_Shadow;

// The root window's grey ("grey" of the X colour names).
constexpr int kGrey = 0xBE;

Display* TestDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Lets the program and the display work until `done` holds; false when it never does. Tests
// wait for what they check, never for a time: the limit only ends a test that would hang.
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

// What the screen shows.
QImage GrabRoot()
{
    Display* display = TestDisplay();
    XSync(display, False);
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

// Keeps a picture of the screen where VELTRANA_FRAME_SHOTS names a folder.
void KeepShot(const QImage& shot, const QRect& window, const char* name)
{
    const QString folder = qEnvironmentVariable("VELTRANA_FRAME_SHOTS");
    if (folder.isEmpty())
        return;
    shot.save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
    // The window's top-left corner, four times as large, to see the border pixel by pixel.
    const QRect corner(window.topLeft() - QPoint(24, 24), QSize(160, 100));
    shot.copy(corner).scaled(corner.size() * 4).save(
        QDir(folder).filePath(QString::fromLatin1(name) + "-corner.png"));
}

QList<Atom> AtomList(Window window, const char* property)
{
    Display* display = TestDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<Atom> atoms;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, AnyPropertyType,
            &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (format == 32) {
            for (unsigned long i = 0; i < count; ++i)
                atoms.append(Atom(reinterpret_cast<unsigned long*>(data)[i]));
        }
        XFree(data);
    }
    return atoms;
}

bool HasState(QWidget* window, const char* state)
{
    return AtomList(Window(window->winId()), "_NET_WM_STATE").contains(XInternAtom(TestDisplay(), state, False));
}

// Where `window` stands on the screen, read from the display (under a window manager the window
// sits inside the manager's own frame window).
QPoint RootPlace(Display* display, Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QPoint(x, y);
}

bool Viewable(Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(TestDisplay(), window, &attributes) && attributes.map_state == IsViewable;
}

// A drag with the left button, as a person's hand makes it, on a connection and a thread of its
// own: the program under test runs its move loop on the test's thread until the button is up.
// The button stays down until the main window has followed the pointer (or 10 s have passed), so
// that where the windows stood during the drag can be told.
class HandDrag
{
public:
    HandDrag(Window main, Window shadow, QPoint from, QPoint by)
        : m_thread([=] { Run(main, shadow, from, by); })
    {
    }
    ~HandDrag() { m_thread.join(); }
    bool Done() const { return m_done; }
    // During the drag, while the button was down: where the main window and its shadow stood.
    QPoint MainDuring() const { return m_mainDuring; }
    QPoint ShadowDuring() const { return m_shadowDuring; }
    QPoint MainBefore() const { return m_mainBefore; }

private:
    void Run(Window main, Window shadow, QPoint from, QPoint by)
    {
        Display* display = XOpenDisplay(nullptr);
        m_mainBefore = RootPlace(display, main);
        XTestFakeMotionEvent(display, -1, from.x(), from.y(), CurrentTime);
        XSync(display, False);
        QThread::msleep(50);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        QThread::msleep(100);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) {
            const QPoint at = from + by * i / kSteps;
            XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
            XSync(display, False);
            QThread::msleep(30);
        }
        QElapsedTimer clock;
        clock.start();
        while (RootPlace(display, main) != m_mainBefore + by && clock.elapsed() < 10000)
            QThread::msleep(20);
        // The frame's band is in step with the window within a few ticks of the follow timer.
        while (RootPlace(display, main) - RootPlace(display, shadow) != QPoint(9, 8) && clock.elapsed() < 10000)
            QThread::msleep(20);
        m_mainDuring = RootPlace(display, main);
        m_shadowDuring = RootPlace(display, shadow);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
        m_done = true;
    }

    std::atomic<bool> m_done { false };
    QPoint m_mainBefore, m_mainDuring, m_shadowDuring;
    std::thread m_thread;
};

// A program of the desktop (a compositing or window manager) on the test's display, ended with
// the test.
class Helper
{
public:
    bool Start(const QString& program, const QStringList& arguments)
    {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
        m_process.start(program, arguments);
        return m_process.waitForStarted();
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    ~Helper() { Stop(); }

private:
    QProcess m_process;
};

// The browser's main frame with its shadow frame, shown on a grey screen.
class FrameOnItsOwnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        ASSERT_NE(TestDisplay(), nullptr);
        ASSERT_TRUE(program.isValid());
        platform::SetAppPath(program.path());
        settings.LoadDefaultSettings();
        // A grey picture named as the desktop's background, which compositing managers draw too.
        Display* display = TestDisplay();
        const Window root = DefaultRootWindow(display);
        const Pixmap grey = XCreatePixmap(display, root, 1, 1, unsigned(DefaultDepth(display, DefaultScreen(display))));
        GC gc = XCreateGC(display, grey, 0, nullptr);
        XSetForeground(display, gc, (kGrey << 16) | (kGrey << 8) | kGrey);
        XFillRectangle(display, grey, gc, 0, 0, 1, 1);
        XFreeGC(display, gc);
        XSetWindowBackgroundPixmap(display, root, grey);
        XChangeProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&grey), 1);
        XClearWindow(display, root);
        XSync(display, False);
    }
    void TearDown() override
    {
        main.reset();
        platform::SetAppPath(QString());
    }
    void Show()
    {
        main = std::make_unique<shell::frmMain>(settings);
        shell::StandInPages::Actions actions;
        actions.drag = [this] { main->Drag(); };
        actions.minimise = [this] { main->Minimise(); };
        actions.maximise = [this] { main->ToggleMaximised(); };
        pages = std::make_unique<shell::StandInPages>(main.get(), settings, actions);
        main->SetPages(pages.get());
        main->SetShutdownSteps([] {});
        main->show();
        main->FirstActivation();
        shadow = main->Shadow();
        ASSERT_NE(shadow, nullptr);
        shadow->TimerTick();
        ASSERT_TRUE(WaitFor([this] { return shadow->isVisible() && main->isVisible(); }));
        // A manager takes a mapped window over a moment later, and marks it normal then; it drops
        // a request about a window it does not know yet.
        if (controls::WindowManagerRunning()) {
            ASSERT_TRUE(WaitFor([this] { return AtomList(Window(main->winId()), "WM_STATE").value(0) == 1; }));
        }
    }
    // The screen's pixel `distance` pixels out from the window's left edge, half way down.
    static QRgb BesideLeft(const QImage& screen, const QRect& window, int distance)
    {
        return screen.pixel(window.left() - distance, window.center().y());
    }
    static QRgb BelowBottom(const QImage& screen, const QRect& window, int distance)
    {
        return screen.pixel(window.center().x(), window.bottom() + distance);
    }
    // The band around the window shows no black: every pixel of the shadow band on each side is
    // the grey screen or a light border.
    static bool NoBlackBand(const QImage& screen, const QRect& window)
    {
        for (int d = 1; d <= 13; ++d) {
            const QRgb pixels[] = { screen.pixel(window.left() - qMin(d, 9), window.center().y()),
                screen.pixel(window.right() + qMin(d, 9), window.center().y()),
                screen.pixel(window.center().x(), window.top() - qMin(d, 8)), BelowBottom(screen, window, d) };
            for (QRgb pixel : pixels) {
                if (qGray(pixel) < 100)
                    return false;
            }
        }
        return true;
    }
    // The soft shadow over the grey screen: darkest next to the window, fading out to the grey.
    static bool SoftShadow(const QImage& screen, const QRect& window)
    {
        const int inner = qGray(BesideLeft(screen, window, 1));
        const int middle = qGray(BesideLeft(screen, window, 6));
        const int outer = qGray(BesideLeft(screen, window, 9));
        const int below = qGray(BelowBottom(screen, window, 1));
        return inner > 100 && inner < middle && middle < outer && qAbs(outer - kGrey) <= 8 && below < inner
            && qGray(BesideLeft(screen, window, 20)) == kGrey;
    }
    // Without a compositor: the frame's whole band drawn as a plain border, 9 pixels beside the
    // window and 13 below it (where its resize handles take their drags), the grey screen beyond.
    static bool PlainBorder(const QImage& screen, const QRect& window)
    {
        const QRgb grey = qRgb(kGrey, kGrey, kGrey);
        for (int d = 1; d <= 13; ++d) {
            if ((d <= 9 && BesideLeft(screen, window, d) == grey) || BelowBottom(screen, window, d) == grey)
                return false;
        }
        // Beyond the band the grey screen, where the screen reaches that far.
        const QPoint left(window.left() - 10, window.center().y());
        const QPoint below(window.center().x(), window.bottom() + 14);
        return NoBlackBand(screen, window) && (!screen.rect().contains(left) || screen.pixel(left) == grey)
            && (!screen.rect().contains(below) || screen.pixel(below) == grey);
    }

    // Two drags by the title bar, as a hand makes them: the window and its shadow frame follow
    // the pointer together while the button is down, and stay where the hand left them, on the
    // screen. `name` names the screen pictures kept after each drag.
    void DragTwiceByTheTitle(const char* name)
    {
        Display* display = TestDisplay();
        const Window mainWindow = Window(main->winId());
        const Window shadowWindow = Window(shadow->winId());
        ASSERT_TRUE(WaitFor([&] {
            return Viewable(mainWindow) && Viewable(shadowWindow)
                && RootPlace(display, mainWindow) - RootPlace(display, shadowWindow) == QPoint(9, 8);
        }));
        const QPoint moves[] = { QPoint(50, 30), QPoint(-140, 70) };
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "first drag" : "second drag");
            const QPoint grip = RootPlace(display, mainWindow) + QPoint(300, 20);
            std::unique_ptr<HandDrag> drag = std::make_unique<HandDrag>(mainWindow, shadowWindow, grip, moves[i]);
            ASSERT_TRUE(WaitFor([&] { return drag->Done(); }));
            const QPoint before = drag->MainBefore();
            EXPECT_EQ(drag->MainDuring(), before + moves[i]) << "the window did not follow the pointer";
            EXPECT_EQ(drag->MainDuring() - drag->ShadowDuring(), QPoint(9, 8)) << "the shadow was left behind";
            drag.reset();
            EXPECT_TRUE(WaitFor([&] {
                return RootPlace(display, mainWindow) == before + moves[i]
                    && RootPlace(display, mainWindow) - RootPlace(display, shadowWindow) == QPoint(9, 8)
                    && main->geometry().topLeft() == before + moves[i];
            })) << "window at " << RootPlace(display, mainWindow).x() << "," << RootPlace(display, mainWindow).y()
                << ", shadow at " << RootPlace(display, shadowWindow).x() << ","
                << RootPlace(display, shadowWindow).y() << ", expected " << (before + moves[i]).x() << ","
                << (before + moves[i]).y();
            EXPECT_TRUE(controls::WorkArea().contains(QRect(RootPlace(display, mainWindow), main->size())));
            EXPECT_TRUE(Viewable(mainWindow));
            EXPECT_TRUE(Viewable(shadowWindow));
            EXPECT_FALSE(main->isMinimized());
            EXPECT_FALSE(settings.MaximizedFlag);
        }
        // What is saved for the next start is where the hand left the frame.
        EXPECT_EQ(settings.WindowX.toLongLong(), controls::PixelsToTwips(shadow->x()));
        EXPECT_EQ(settings.WindowY.toLongLong(), controls::PixelsToTwips(shadow->y()));
        KeepShot(GrabRoot(), main->geometry(), name);
    }

    QTemporaryDir program;
    shell::Settings settings;
    std::unique_ptr<shell::frmMain> main;
    std::unique_ptr<shell::StandInPages> pages;
    frmMain_Shadow* shadow = nullptr;
};

TEST_F(FrameOnItsOwnDisplay, ShadowIsSoftWithACompositorAndAPlainBorderWithout)
{
    ASSERT_FALSE(controls::CompositorWatch::Instance().Running());
    Show();
    QImage screen;
    {
        SCOPED_TRACE("no compositing manager");
        EXPECT_FALSE(shadow->Translucent());
        EXPECT_TRUE(WaitFor([&] {
            screen = GrabRoot();
            return PlainBorder(screen, main->geometry());
        })) << "beside the window: " << std::hex << BesideLeft(screen, main->geometry(), 1) << " "
            << BesideLeft(screen, main->geometry(), 6);
        KeepShot(screen, main->geometry(), "frame-without-compositor");
    }
    Helper compositor;
    if (!compositor.Start("xcompmgr", {}))
        GTEST_SKIP() << "xcompmgr is not installed (scripts/setup.sh installs it)";
    {
        SCOPED_TRACE("xcompmgr started");
        ASSERT_TRUE(WaitFor([] { return controls::CompositorWatch::Instance().Running(); }));
        EXPECT_TRUE(WaitFor([&] { return shadow->Translucent(); }));
        EXPECT_TRUE(WaitFor([&] {
            screen = GrabRoot();
            return SoftShadow(screen, main->geometry());
        })) << "beside the window: " << std::hex << BesideLeft(screen, main->geometry(), 1) << " "
            << BesideLeft(screen, main->geometry(), 6) << " " << BesideLeft(screen, main->geometry(), 9);
        KeepShot(screen, main->geometry(), "frame-with-xcompmgr");
    }
    {
        SCOPED_TRACE("xcompmgr ended");
        compositor.Stop();
        ASSERT_TRUE(WaitFor([] { return !controls::CompositorWatch::Instance().Running(); }));
        EXPECT_TRUE(WaitFor([&] { return !shadow->Translucent(); }));
        EXPECT_TRUE(WaitFor([&] {
            screen = GrabRoot();
            return PlainBorder(screen, main->geometry());
        }));
    }
}

TEST_F(FrameOnItsOwnDisplay, OffScreenSaveComesBackWhole)
{
    // Saved at (200, 100) with 1596 × 996 on this 1600 × 1000 screen.
    settings.WindowX = "3000";
    settings.WindowY = "1500";
    settings.WindowW = "23940";
    settings.WindowH = "14940";
    settings.WindowS = "F";
    Show();
    const QRect screenRect = controls::PrimaryScreenRect();
    EXPECT_TRUE(screenRect.contains(shadow->geometry())) << shadow->geometry().x() << "," << shadow->geometry().y();
    EXPECT_TRUE(screenRect.contains(main->geometry()));
    QImage screen;
    EXPECT_TRUE(WaitFor([&] {
        screen = GrabRoot();
        return PlainBorder(screen, main->geometry());
    }));
    KeepShot(screen, main->geometry(), "frame-restored-after-off-screen-save");
}

TEST_F(FrameOnItsOwnDisplay, WindowManagerKnowsMaximiseAndMinimise)
{
    Helper manager;
    if (!manager.Start("openbox", { "--sm-disable" }))
        GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(WaitFor([] { return controls::WindowManagerRunning(); }));
    Show();
    {
        SCOPED_TRACE("the browser's own maximise");
        main->ToggleMaximised();
        EXPECT_TRUE(WaitFor([&] {
            return HasState(main.get(), "_NET_WM_STATE_MAXIMIZED_VERT")
                && HasState(main.get(), "_NET_WM_STATE_MAXIMIZED_HORZ");
        }));
        EXPECT_TRUE(WaitFor([&] { return main->geometry() == controls::WorkArea() && !shadow->isVisible(); }));
    }
    {
        SCOPED_TRACE("restored from the manager's side, as a taskbar does");
        Display* display = TestDisplay();
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(main->winId());
        event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 0; // remove
        event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 2; // from a pager
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
            &event);
        XFlush(display);
        EXPECT_TRUE(WaitFor([&] { return !settings.MaximizedFlag; }));
        EXPECT_TRUE(WaitFor([&] { return shadow->isVisible(); }));
        EXPECT_FALSE(HasState(main.get(), "_NET_WM_STATE_MAXIMIZED_VERT"));
    }
    {
        SCOPED_TRACE("maximise and restore again from the browser");
        main->ToggleMaximised();
        EXPECT_TRUE(WaitFor([&] { return HasState(main.get(), "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
        main->ToggleMaximised();
        EXPECT_TRUE(WaitFor([&] {
            return !HasState(main.get(), "_NET_WM_STATE_MAXIMIZED_VERT")
                && !HasState(main.get(), "_NET_WM_STATE_MAXIMIZED_HORZ");
        }));
        EXPECT_TRUE(WaitFor([&] { return main->geometry() == frmMain_Shadow::MainPlace(shadow->geometry()); }));
    }
    {
        SCOPED_TRACE("minimise");
        main->Minimise();
        EXPECT_TRUE(WaitFor([&] { return HasState(main.get(), "_NET_WM_STATE_HIDDEN"); }));
        EXPECT_TRUE(WaitFor([&] { return !shadow->isVisible(); }));
    }
}

TEST_F(FrameOnItsOwnDisplay, TitleDragMovesWindowAndShadowWithoutAWindowManager)
{
    ASSERT_FALSE(controls::WindowManagerRunning());
    Show();
    DragTwiceByTheTitle("drag-without-window-manager");
}

TEST_F(FrameOnItsOwnDisplay, TitleDragMovesWindowAndShadowUnderAWindowManager)
{
    Helper manager;
    if (!manager.Start("openbox", { "--sm-disable" }))
        GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(WaitFor([] { return controls::WindowManagerRunning(); }));
    Show();
    DragTwiceByTheTitle("drag-under-openbox");
}

TEST_F(FrameOnItsOwnDisplay, TitleDragMovesWindowAndShadowUnderAWindowAndACompositingManager)
{
    Helper manager;
    Helper compositor;
    if (!manager.Start("openbox", { "--sm-disable" }) || !compositor.Start("xcompmgr", {}))
        GTEST_SKIP() << "openbox or xcompmgr is not installed (scripts/setup.sh installs them)";
    ASSERT_TRUE(WaitFor([] { return controls::WindowManagerRunning(); }));
    ASSERT_TRUE(WaitFor([] { return controls::CompositorWatch::Instance().Running(); }));
    Show();
    ASSERT_TRUE(WaitFor([&] { return shadow->Translucent(); }));
    DragTwiceByTheTitle("drag-under-openbox-with-xcompmgr");
    compositor.Stop();
    ASSERT_TRUE(WaitFor([] { return !controls::CompositorWatch::Instance().Running(); }));
}

// The window manager moves the window itself (its keyboard move, a pager): the shadow frame goes
// with the window instead of pulling it back.
TEST_F(FrameOnItsOwnDisplay, WindowMovedByTheWindowManagerTakesItsShadowAlong)
{
    Helper manager;
    if (!manager.Start("openbox", { "--sm-disable" }))
        GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(WaitFor([] { return controls::WindowManagerRunning(); }));
    Show();
    Display* display = TestDisplay();
    const Window mainWindow = Window(main->winId());
    const Window shadowWindow = Window(shadow->winId());
    ASSERT_TRUE(WaitFor([&] { return RootPlace(display, mainWindow) - RootPlace(display, shadowWindow) == QPoint(9, 8); }));
    const QPoint target = RootPlace(display, mainWindow) + QPoint(-80, 40);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = mainWindow;
    event.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // Static gravity (the window's own corner), x and y given, from a pager.
    event.xclient.data.l[0] = StaticGravity | (1 << 8) | (1 << 9) | (2 << 12);
    event.xclient.data.l[1] = target.x();
    event.xclient.data.l[2] = target.y();
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    EXPECT_TRUE(WaitFor([&] {
        return RootPlace(display, mainWindow) == target
            && RootPlace(display, mainWindow) - RootPlace(display, shadowWindow) == QPoint(9, 8);
    })) << "window at " << RootPlace(display, mainWindow).x() << "," << RootPlace(display, mainWindow).y();
    // It stays there: nothing pulls it back on later ticks.
    for (int i = 0; i < 20; ++i)
        shadow->TimerTick();
    EXPECT_EQ(RootPlace(display, mainWindow), target);
}

// Without a window manager nobody iconifies a window on request: the browser takes its window off
// the screen itself, and the next hand-over brings it back whole.
TEST_F(FrameOnItsOwnDisplay, MinimisedWithoutAWindowManagerLeavesTheScreenAndComesBackWhole)
{
    ASSERT_FALSE(controls::WindowManagerRunning());
    Show();
    const Window mainWindow = Window(main->winId());
    const Window shadowWindow = Window(shadow->winId());
    ASSERT_TRUE(WaitFor([&] { return Viewable(mainWindow) && Viewable(shadowWindow); }));
    const QRect place = main->geometry();
    QImage whole;
    ASSERT_TRUE(WaitFor([&] {
        whole = GrabRoot().copy(place);
        return PlainBorder(GrabRoot(), place);
    }));
    main->Minimise();
    EXPECT_TRUE(WaitFor([&] { return !Viewable(mainWindow) && !Viewable(shadowWindow); }));
    QImage screen = GrabRoot();
    EXPECT_EQ(screen.pixel(place.center()), qRgb(kGrey, kGrey, kGrey)) << "the window was left on the screen";
    KeepShot(screen, place, "minimised-without-window-manager");
    // A hand-over: the window's state made normal, then shown with its fade.
    main->SetWindowStateNormal();
    main->CentreOnScreen();
    main->ShowFrmmain();
    EXPECT_TRUE(WaitFor([&] { return Viewable(mainWindow) && Viewable(shadowWindow); }));
    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(main->geometry(), place);
    // Whole again: the same picture as before, and the frame's border around it.
    EXPECT_TRUE(WaitFor([&] {
        screen = GrabRoot();
        return screen.copy(place) == whole && PlainBorder(screen, main->geometry());
    })) << std::hex << screen.pixel(place.center()) << " where " << whole.pixel(whole.rect().center());
    KeepShot(screen, place, "restored-after-minimise-without-window-manager");
}

} // namespace
