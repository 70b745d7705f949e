// The page form's controls wired to the rest of the running Veltrana4, as a person meets them:
// the start panel's navigation button and the Navigation sub-page it brings up, the address bar
// cleared and the next address, the back button's window drag and the toolbar's right button,
// and the closed-pages list the data window shows. Pages are served here on 127.0.0.1.

#include "RunningBrowser.h"

#include "platform/dde/DdeEndpoint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace browsertest;

namespace {

// Within `steps` of `colour` in each channel.
bool Near(QRgb pixel, const QColor& colour, int steps)
{
    return std::abs(qRed(pixel) - colour.red()) <= steps && std::abs(qGreen(pixel) - colour.green()) <= steps
        && std::abs(qBlue(pixel) - colour.blue()) <= steps;
}

// The bounding box of the pixels that pass `test`.
template <typename Test> QRect AreaWhere(const QImage& image, Test test)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (test(row[x]))
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

// The app's icon: plain magenta, whatever opacity its tile gives it.
bool Magenta(QRgb c)
{
    return qRed(c) - qGreen(c) > 100 && qBlue(c) - qGreen(c) > 100 && qAbs(qRed(c) - qBlue(c)) < 30;
}

// The unread badge's red.
bool BadgeRed(QRgb c)
{
    return qRed(c) > 210 && qGreen(c) > 60 && qGreen(c) < 120 && qBlue(c) > 50 && qBlue(c) < 110;
}

// Pixels of `area` darker than light grey: text drawn there.
int DarkPixels(const QImage& image, const QRect& area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < rgb.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < rgb.width(); ++x)
            n += qGray(rgb.pixel(x, y)) < 120 ? 1 : 0;
    return n;
}

// The pointer to a screen point, with the left button going down or up there when asked.
void Pointer(const QPoint& at, int press = 0)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XSync(display, False);
    // The 40 ms are the hand's own pace between its moves and presses, not waits for the program.
    QThread::msleep(40);
    if (press != 0) {
        XTestFakeButtonEvent(display, 1, press > 0 ? True : False, CurrentTime);
        XSync(display, False);
        QThread::msleep(40);
    }
    XCloseDisplay(display);
}

class PageFormWiringProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage("/one", ColourPage("one", "#2b6cb0"));
        server.AddPage("/two", ColourPage("two", "#2f855a"));
        server.AddPage("/three", ColourPage("three", "#c05621"));
        // The extension "test": answers to its commands come to this endpoint through the manager.
        app = std::make_unique<platform::dde::DdeServer>("test", "veltranaapp");
        ASSERT_TRUE(app->Listen());
        QObject::connect(app.get(), &platform::dde::DdeServer::Execute, app.get(),
            [this](const QString& text) { answers << text; });
    }

    QImage Frame() { return window.GrabSized(pid, frame.size()); }

    void Shot(const char* name, const QImage& picture = {})
    {
        const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (!dir.isEmpty())
            (picture.isNull() ? Frame() : picture).save(dir + '/' + name);
    }

    QProcess* Start(const QStringList& arguments)
    {
        QProcess* browser = Launch(arguments);
        pid = browser->processId();
        frame = SettledWindow(window, pid);
        return browser;
    }

    // Until the frame keeps its picture for a moment (slides and fades are over).
    void Still()
    {
        WaitStill(window, pid, frame.size());
    }

    bool Painted(const char* title, int times = 1)
    {
        return WaitPainted(server, title, times);
    }

    // Where the frame is on the screen now.
    QRect FramePlace()
    {
        for (const QRect& r : window.Places(pid))
            if (r.size() == frame.size())
                return r;
        return {};
    }

    QByteArray Titles() { return TabTitles(); }

    int TabCount() { return Titles().count("<name>"); }

    // What `veltrana.re.url` answers, once it answers `expected` (or the last answer).
    QString AddressUntil(const QString& expected)
    {
        QString last;
        WaitUntil([&] {
            answers.clear();
            SendAppCommand("veltrana.re.url");
            // Asked again only once answered, or after an answer has had its time: it is lost
            // only while the manager that carries it does not listen yet.
            WaitUntil([&] { return !answers.isEmpty(); }, 10000);
            if (!answers.isEmpty())
                last = answers.last();
            return last == "url=" + expected;
        }, 60000);
        return last;
    }

    // The start panel's navigation button: right of its middle button, near the panel's foot.
    QPoint NavigationButton() const
    {
        const int pageTop = 64;
        const int pageHeight = frame.height() - pageTop - favouritesBar;
        return frame.topLeft() + QPoint(frame.width() / 2 + 120, pageTop + pageHeight - 60);
    }

    // The Navigation sub-page's first featured site (150 × 80 px), from the middle band of its
    // picture's colour; empty while it is not on view.
    QRect FeaturedSite(const QImage& picture) const
    {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        const QColor middle(0x36, 0x72, 0xde);
        int left = -1;
        for (int x = 0; x < rgb.width() && left < 0; ++x)
            for (int y = 0; y < rgb.height() && left < 0; ++y)
                if (Near(rgb.pixel(x, y), middle, 4))
                    left = x;
        if (left < 0)
            return {};
        // The band's rows at the button's left edge (the next button's lighter top matches too,
        // further right).
        int top = -1, bottom = -1;
        for (int y = 0; y < rgb.height(); ++y) {
            bool row = false;
            for (int x = left; x < left + 20 && x < rgb.width(); ++x)
                row = row || Near(rgb.pixel(x, y), middle, 4);
            if (row) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        const int centre = (top + bottom) / 2;
        return bottom - top < 40 ? QRect(left, centre - 40, 150, 80) : QRect();
    }

    // The data window's list of closed pages' titles, in its pixels.
    QRect closedList { 24, 214, 126, 120 };

    std::unique_ptr<platform::dde::DdeServer> app;
    WindowPixels window;
    qint64 pid = 0;
    QRect frame;
    int favouritesBar = 0;
    QStringList answers;
};

// The start panel's navigation button leaves the page form for the welcome page on its
// Navigation sub-page (also when the welcome page was never shown before); a directory link and
// a featured site open their addresses in the page form.
TEST_F(PageFormWiringProcessTest, StartPanelNavigationButtonShowsTheNavigationSubPageWhoseLinksOpen)
{
    qputenv("VELTRANA_ADDRESS_NAV00", server.Url("/nav00").toLatin1());
    qputenv("VELTRANA_ADDRESS_NAVFEATURED0", server.Url("/featured0").toLatin1());
    server.AddPage("/nav00", ColourPage("nav00", "#6b46c1"));
    server.AddPage("/featured0", ColourPage("featured0", "#b83280"));
    Start({ server.Url("/one") });
    qunsetenv("VELTRANA_ADDRESS_NAV00");
    qunsetenv("VELTRANA_ADDRESS_NAVFEATURED0");
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(Painted("one"));

    const auto navigationSubPage = [&](const char* shot) {
        // The keys go to the page on view once it was clicked.
        Still();
        EXPECT_TRUE(ClickAt(frame.center()));
        const QImage page = Frame();
        EXPECT_TRUE(Key(XK_t, { XK_Control_L }));
        // The new tab's start panel takes the page's place; once it stands, it takes the click.
        double changed = 0;
        EXPECT_TRUE(WaitUntil([&] {
            return (changed = WindowPixels::Differing(Frame(), page, QRect(0, 70, frame.width(), frame.height() - 70))) > 0.2;
        }, 20000)) << "no start panel " << changed;
        Still();
        Shot("navigation-start-panel.png");
        EXPECT_TRUE(ClickAt(NavigationButton()));
        QRect featured;
        EXPECT_TRUE(WaitUntil([&] { return !(featured = FeaturedSite(Frame())).isEmpty(); }, 20000))
            << "no Navigation sub-page";
        Still();
        featured = FeaturedSite(Frame());
        Shot(shot);
        return featured;
    };

    // First time: the welcome page has not been on view in this run.
    QRect featured = navigationSubPage("navigation-subpage.png");
    ASSERT_FALSE(featured.isEmpty());
    // The first link of the directory, under the featured sites: its page opens.
    const QPoint subPage = featured.topLeft() - QPoint(60, 116);
    ASSERT_TRUE(ClickAt(frame.topLeft() + subPage + QPoint(204, 233)));
    EXPECT_TRUE(Painted("nav00")) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(AddressUntil(server.Url("/nav00")), "url=" + server.Url("/nav00"));

    // Second time, from a new tab again: the featured site opens.
    featured = navigationSubPage("navigation-subpage-again.png");
    ASSERT_FALSE(featured.isEmpty());
    ASSERT_TRUE(ClickAt(frame.topLeft() + featured.center()));
    EXPECT_TRUE(Painted("featured0")) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(AddressUntil(server.Url("/featured0")), "url=" + server.Url("/featured0"));
}

// A tab whose address was cleared in the bar is empty: the address typed next, and an address
// handed over by a second launch after another clear, open in that same tab.
TEST_F(PageFormWiringProcessTest, AddressClearedInTheBarTakesTheNextAddressInTheSameTab)
{
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(Painted("one"));
    ASSERT_EQ(TabCount(), 1);
    const QPoint bar = frame.topLeft() + QPoint(420, 49);

    // The bar's menu, "清除(&D)": the address box opens empty over the page.
    const auto clear = [&] {
        Still();
        const QImage before = Frame();
        const QList<QRect> known = window.Places(pid);
        EXPECT_TRUE(ClickAt(bar, 3));
        EXPECT_FALSE(WaitNewWindow(window, pid, known).isEmpty()) << "no menu"; // it takes the key
        EXPECT_TRUE(Key(XK_d));
        double changed = 0;
        EXPECT_TRUE(WaitUntil([&] { return (changed = WindowPixels::Differing(Frame(), before, QRect(130, 30, 600, 40))) > 0.02; }, 10000))
            << changed;
        Still();
    };

    clear();
    Shot("address-cleared.png");
    ASSERT_TRUE(TypeAt(bar, server.Url("/two").toLatin1()));
    EXPECT_TRUE(Painted("two"));
    EXPECT_EQ(AddressUntil(server.Url("/two")), "url=" + server.Url("/two"));
    EXPECT_EQ(TabCount(), 1);

    // Cleared again and left with a click beside the box: the bar shows its prompt, and an
    // address handed over opens in this tab.
    clear();
    ClickAt(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 20));
    EXPECT_EQ(AddressUntil(QStringLiteral("输入网址或搜索")), QStringLiteral("url=输入网址或搜索"));
    QProcess* second = Launch({ server.Url("/three") });
    EXPECT_TRUE(second->waitForFinished(30000));
    EXPECT_TRUE(Painted("three")) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(AddressUntil(server.Url("/three")), "url=" + server.Url("/three"));
    EXPECT_EQ(TabCount(), 1) << Titles().toStdString();
    Still();
    Shot("address-handed-over-same-tab.png");
}

// The back button pressed and moved by a pixel drags the window, which stays where the hand left
// it and does not go back; pressed and moved by 5 pixels at once it drags nothing. A right click
// on the refresh button reloads as a left click does.
TEST_F(PageFormWiringProcessTest, BackButtonDragsTheWindowAndToolbarButtonsTakeTheRightButton)
{
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(Painted("one"));
    // A second page in this tab, so that going back would show.
    Still();
    const QImage closed = Frame();
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(420, 49)));
    // The box opens over the bar; once it stands it takes the keys.
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Frame(), closed, QRect(130, 30, 600, 40)) > 0.05; }, 10000));
    Still();
    ASSERT_TRUE(TypeAt(frame.topLeft() + QPoint(420, 49), server.Url("/two").toLatin1()));
    ASSERT_TRUE(Painted("two"));
    Still();

    const QRect start = FramePlace();
    ASSERT_FALSE(start.isEmpty());
    const QPoint back = start.topLeft() + QPoint(40, 40);
    const QPoint by(60, 40);
    Pointer(back, 1);
    Pointer(back + QPoint(1, 0));
    for (int i = 1; i <= 10; ++i)
        Pointer(back + by * i / 10);
    // The window follows from where the drag began, a step or two after the press.
    const auto movedAlong = [&] {
        const QPoint off = FramePlace().topLeft() - (start.topLeft() + by);
        return std::abs(off.x()) <= 12 && std::abs(off.y()) <= 12;
    };
    const bool followed = WaitUntil(movedAlong, 10000);
    Pointer(back + by, -1);
    EXPECT_TRUE(followed) << "the window stood at " << FramePlace().x() << "," << FramePlace().y() << " from "
                          << start.x() << "," << start.y();
    QThread::msleep(500); // a while for the window to go back if it were to (that must not happen)
    EXPECT_TRUE(movedAlong()) << "the window stood at " << FramePlace().x() << "," << FramePlace().y();
    EXPECT_EQ(AddressUntil(server.Url("/two")), "url=" + server.Url("/two"));
    EXPECT_EQ(Count(server.Requested(), "/painted?one"), 1);

    // Pressed and jumped 5 pixels with the first move: no drag.
    frame = FramePlace();
    Still();
    const QPoint back2 = frame.topLeft() + QPoint(40, 40);
    Pointer(back2, 1);
    Pointer(back2 + QPoint(5, 5));
    for (int i = 1; i <= 10; ++i)
        Pointer(back2 + QPoint(5, 5) + by * i / 10);
    QThread::msleep(500); // a while for the window to follow if it were to (that must not happen)
    EXPECT_EQ(FramePlace().topLeft(), frame.topLeft());
    Pointer(back2 + QPoint(5, 5) + by, -1);
    EXPECT_EQ(FramePlace().topLeft(), frame.topLeft());

    // The refresh button's right button reloads the page.
    Still();
    const int painted = Count(server.Requested(), "/painted?two");
    // The refresh button, at the right end of the address field.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 83, 48), 3));
    EXPECT_TRUE(Painted("two", painted + 1)) << server.Requested().join(' ').toStdString();
}

// Tabs that move left when a tab before them closes keep the icon of their own page (the search
// page's magnifier stays with the search page); the tab on view rests at its quiet look once its
// slide has ended.
TEST_F(PageFormWiringProcessTest, MovedTabsKeepTheirPagesIconAndTheTabOnViewRestsAfterItsSlide)
{
    server.AddPage("/s", ColourPage("天气_百度搜索", "#805ad5"));
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(Painted("one"));
    Pointer(frame.center());
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/s")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/s") >= 1; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return TabCount() == 2; }, 20000));
    Still();
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/two")), 0);
    ASSERT_TRUE(Painted("two"));
    ASSERT_TRUE(WaitUntil([&] { return TabCount() == 3; }, 20000));
    Still();
    QImage strip = Frame();
    Shot("tabs-three.png", strip);

    // The third tab slid in and rests at opacity 20 of the tab colour over the strip.
    const QRgb plain = strip.pixel(frame.width() - 300, 30);
    const QRgb tab = strip.pixel(130 + 2 * 207 + 30, 30);
    const double opacity = double(qRed(plain) - qRed(tab)) / double(qRed(plain) - 128);
    EXPECT_NEAR(opacity, 0.20, 0.04) << qRed(plain) << " " << qRed(tab);

    // The magnifier is drawn into the icon's lower right corner; the globe leaves it clear.
    const auto magnifier = [&](const QImage& picture, int position) {
        const QPoint icon(130 + position * 207 + 6, 10);
        int dark = 0;
        for (int y = 12; y <= 14; ++y)
            for (int x = 12; x <= 14; ++x)
                dark += qGray(picture.pixel(icon + QPoint(x, y))) < 170 ? 1 : 0;
        return dark >= 3;
    };
    EXPECT_FALSE(magnifier(strip, 0));
    EXPECT_TRUE(magnifier(strip, 1));
    EXPECT_FALSE(magnifier(strip, 2));

    // The first tab closed: the search page and the third page move left with their icons.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(230, 17)));
    Still();
    ASSERT_TRUE(ClickAt(frame.center()));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return TabCount() == 2; }, 20000));
    Still();
    strip = Frame();
    Shot("tabs-after-close.png", strip);
    EXPECT_TRUE(magnifier(strip, 0));
    EXPECT_FALSE(magnifier(strip, 1));
}

// The unread badge beside the apps button belongs to that button: a left click opens the app box
// when the button comes up (not while it is down), a right click the download panel, and a drag
// from it far enough to the left opens the download panel while the button is still down.
TEST_F(PageFormWiringProcessTest, AppMessageBadgeOpensItsPanelsOnReleaseAndByADragToTheLeft)
{
    const QColor magenta(230, 0, 230);
    ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/badger")));
    ASSERT_TRUE(WriteFile(program.filePath("Apps/badger/app.ini"),
        "type=EXE\r\nversion=1.0\r\ncompany=Test\r\nautorun=false\r\n"));
    QImage icon(45, 45, QImage::Format_ARGB32);
    icon.fill(magenta);
    ASSERT_TRUE(icon.save(program.filePath("Apps/badger/App_Icon.png")));
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(Painted("one"));
    Still();
    const QImage plain = Frame();
    const auto closePanel = [&] {
        ClickAt(frame.topLeft() + QPoint(12, frame.height() - 12));
        EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Frame(), plain, QRect(0, 70, frame.width(), frame.height() - 70)) < 0.01; }, 15000));
        Still();
    };
    const auto appBox = [&] { return AreaWhere(Frame(), Magenta).width() >= 30; };
    const auto panelShown = [&] {
        return WindowPixels::Differing(Frame(), plain, QRect(0, 70, frame.width(), frame.height() - 70)) > 0.2;
    };

    // The app box lists the app; its unread count goes up beside the apps button.
    ASSERT_EQ(SendAppCommand("veltrana.open.appbox"), 0);
    const bool listed = WaitUntil(appBox, 20000);
    Shot("app-box.png");
    ASSERT_TRUE(listed);
    closePanel();
    ASSERT_EQ(SendAppCommand("app.msgnum=5", "badger"), 0);
    QRect badge;
    ASSERT_TRUE(WaitUntil([&] { return (badge = AreaWhere(Frame(), BadgeRed)).width() >= 10; }, 20000));
    Still();
    const QImage badged = Frame();
    Shot("app-badge.png", badged);
    const QPoint at = frame.topLeft() + badge.center();

    // Left button: nothing while it is down, the app box once it is up.
    Pointer(at, 1);
    QThread::msleep(1000); // the button held down a second: nothing must come meanwhile
    EXPECT_LT(WindowPixels::Differing(Frame(), badged, QRect(0, 70, frame.width(), frame.height() - 70)), 0.01);
    Pointer(at, -1);
    EXPECT_TRUE(WaitUntil(appBox, 20000));
    closePanel();

    // Right button: the download panel.
    ASSERT_TRUE(ClickAt(at, 3));
    EXPECT_TRUE(WaitUntil(panelShown, 20000));
    Still();
    EXPECT_FALSE(appBox());
    Shot("app-badge-right-click.png");
    closePanel();

    // Dragged to the left with the left button: the download panel while the button is down,
    // and no app box when it comes up.
    Pointer(at, 1);
    for (int i = 1; i <= 8; ++i)
        Pointer(at - QPoint(10 * i, 0));
    EXPECT_TRUE(WaitUntil(panelShown, 20000));
    Pointer(at - QPoint(80, 0), -1);
    Still();
    EXPECT_FALSE(appBox());
    Shot("app-badge-drag-left.png");
}

// A closed tab is listed in the configuration form's closed pages, which the data window shows.
TEST_F(PageFormWiringProcessTest, ClosedTabIsListedInTheDataWindow)
{
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(Painted("one"));
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/two")), 0);
    ASSERT_TRUE(Painted("two"));
    ASSERT_EQ(TabCount(), 2);
    Still();
    ASSERT_TRUE(ClickAt(frame.center()));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return TabCount() == 1; }, 20000));

    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=veltrana://monitor/"), 0);
    QImage data;
    ASSERT_TRUE(WaitUntil([&] { return !(data = window.GrabSized(pid, QSize(900, 700))).isNull(); }, 20000));
    WaitStill(window, pid, QSize(900, 700)); // drawn whole
    data = window.GrabSized(pid, QSize(900, 700));
    Shot("data-window.png", data);
    EXPECT_GT(DarkPixels(data, closedList), 20);
}

} // namespace
