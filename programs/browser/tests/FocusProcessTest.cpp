// Focus and hover in the running browser under a window manager (which makes the window active,
// as on a desktop), seen on the screen as a person sees it: the keys go to the page when a
// favourite opens in a new tab and when a card closes, without the engine's keyboard focus ring
// on a link (which only the user's own Tab brings); and the cards lie over the page form's own
// picture, taken through the form's capture control as they open.
//
// With FOCUS_SHOTS set to a folder, each test also leaves pictures of what it saw there.

#include "RunningBrowser.h"

#include "platform/AnsiCodec.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

const QColor kGround(0x3f, 0xa3, 0x4d);

// Two links on a flat green, their text in the same green: nothing on the page but a focus ring
// can draw another colour around them. The page tells the test which element took the focus
// (and whether the engine counts it as keyboard focus, which draws the ring) and each key it gets.
QByteArray LinksPage(const char* title)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title><style>body{margin:0;background:#3fa34d;height:100vh;overflow:hidden}"
          "a{position:absolute;left:460px;padding:6px;font:24px sans-serif;color:#3fa34d;text-decoration:none}"
          "</style></head><body>"
          "<a id='first' href='/red' style='top:90px'>first link</a>"
          "<a id='second' href='/red' style='top:190px'>second link</a>"
          "<script>"
          "document.addEventListener('focusin', e => fetch('/focusin?' + e.target.id"
          " + (e.target.matches(':focus-visible') ? '-ring' : '')).catch(() => {}));"
          "document.addEventListener('keydown', e => fetch('/key?' + e.key).catch(() => {}));"
          "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?"
        + title + "').catch(() => {})));</script></body></html>";
}

void MoveTo(const QPoint& at)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }
}

// Pixels of `region` of `picture` more than a few steps away from `colour`.
int Other(const QImage& picture, const QRect& region, const QColor& colour)
{
    if (picture.isNull())
        return -1;
    int other = 0;
    const QRect r = region & picture.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            other += qAbs(qRed(p) - colour.red()) > 12 || qAbs(qGreen(p) - colour.green()) > 12
                || qAbs(qBlue(p) - colour.blue()) > 12;
        }
    return other;
}

class FocusProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage("/links", LinksPage("links"));
        server.AddPage("/focusin", "");
        server.AddPage("/key", "");
        server.AddPage("/leaf", ColourPage("leaf", "#3fa34d"));
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
        manager.start("openbox", { "--sm-disable" });
        ASSERT_TRUE(manager.waitForStarted());
    }
    void TearDown() override
    {
        RunningBrowserTest::TearDown();
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            if (!manager.waitForFinished(10000))
                manager.kill();
            manager.waitForFinished();
        }
    }

    // The display has no other windows: the screen shows the browser as it is.
    static QImage Screen()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }

    // The screen once it has held still for a moment (slides and fades are over).
    static QImage StillScreen()
    {
        QImage last;
        QImage now;
        int still = 0;
        WaitUntil([&] {
            now = Screen();
            still = !last.isNull() && Changed(last, now) < 0.0005 ? still + 1 : 0;
            last = now;
            QThread::msleep(150);
            return still >= 3;
        }, 20000);
        return now;
    }

    // The browser on `path` drawn and still; the page's green area on the screen.
    QRect StartOn(const QString& path, const char* title)
    {
        browser = Launch({ server.Url(path) });
        if (!WaitPainted(server, QLatin1String(title)))
            return {};
        return AreaOf(StillScreen(), kGround);
    }

    // A key the page reports, with the pointer over the page; true once it has reached the page.
    // Whatever the browser did with the focus before has reached the page by then as well.
    bool KeyReachesThePage(const QRect& page, unsigned long keysym, const char* name)
    {
        MoveTo(page.bottomRight() - QPoint(60, 60));
        const QString request = QStringLiteral("/key?") + QLatin1String(name);
        const int before = server.Requested().count(request);
        if (!Key(keysym))
            return false;
        return WaitUntil([&] { return server.Requested().count(request) > before; }, 20000);
    }

    // Requests for keyboard focus (the ring) on an element of the page.
    int Rings() const
    {
        int rings = 0;
        for (const QString& r : server.Requested())
            rings += r.startsWith(QLatin1String("/focusin?")) && r.endsWith(QLatin1String("-ring"));
        return rings;
    }

    // The mean colour of `region` of `picture`.
    static QColor Mean(const QImage& picture, const QRect& region)
    {
        qint64 r = 0, g = 0, b = 0, n = 0;
        const QRect area = region & picture.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x, ++n) {
                const QRgb p = picture.pixel(x, y);
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
        return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
    }

    // Around the two links of the links page.
    static QRect LinkArea(const QRect& page) { return QRect(page.topLeft() + QPoint(430, 60), QSize(340, 240)); }

    static void Keep(const QImage& picture, const char* name)
    {
        if (const QString dir = qEnvironmentVariable("FOCUS_SHOTS"); !dir.isEmpty())
            picture.save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
    }

    QProcess manager;
    QProcess* browser = nullptr;
};

// A favourite opened from the favourites bar comes in a new tab: its page takes the keys, with
// no link marked. On that page the star of the address bar opens the bookmark card; closed by
// its close mark or by a click beside it, the keys go back to the page, again with no link
// marked. The user's own Tab then walks to the first link, ring and all, as the engine draws it.
TEST_F(FocusProcessTest, NoFocusRingAfterAFavouriteOpensOrACardClosesButAfterTheUsersTab)
{
    ASSERT_TRUE(WriteFile(program.filePath("User/Favorites/Vt4favorites.dat"),
        "<name>Links</name><url>" + server.Url("/links").toLatin1() + "</url>\r\n"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), platform::ToAnsi(QStringLiteral("<ShowFav>=开\r\n"))));
    const QRect green = StartOn("/green", "green");
    ASSERT_FALSE(green.isEmpty());

    // The favourites bar lies below the page; its one item.
    ASSERT_TRUE(ClickAt(QPoint(green.left() + 37, green.bottom() + 15)));
    ASSERT_TRUE(WaitPainted(server, QStringLiteral("links"))) << server.Requested().join(' ').toStdString();
    const QRect page = AreaOf(StillScreen(), kGround);
    ASSERT_TRUE(KeyReachesThePage(page, XK_Shift_L, "Shift")) << "the favourite's page did not get the keys";
    QImage seen = StillScreen();
    Keep(seen, "favourite-opened");
    EXPECT_EQ(Rings(), 0) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Other(seen, LinkArea(page), kGround), 0) << "a focus ring around a link of the favourite";
    // A click on the page's empty ground: whatever was marked is no longer.
    ASSERT_TRUE(ClickAt(page.topLeft() + QPoint(200, 400)));
    const int rings = Rings();

    // The star opens the card over the page (a favourite already), `close` closes it.
    const QRect card(page.topLeft() + QPoint(78, 0), QSize(217, 206));
    const auto round = [&](const QPoint& close, const char* shot) {
        const QImage before = StillScreen();
        EXPECT_TRUE(ClickAt(page.topLeft() + QPoint(144, -16)));
        const QImage shown = WaitChangedPicture([] { return Screen(); }, before, 0.3, card);
        EXPECT_FALSE(shown.isNull()) << "no bookmark card (" << shot << ")";
        EXPECT_TRUE(ClickAt(close));
        EXPECT_FALSE(WaitChangedPicture([] { return Screen(); }, shown, 0.3, card).isNull())
            << "the card stayed (" << shot << ")";
        EXPECT_TRUE(KeyReachesThePage(page, XK_Shift_L, "Shift")) << "the page did not get the keys back (" << shot << ")";
        const QImage after = StillScreen();
        Keep(after, shot);
        EXPECT_EQ(Rings(), rings) << shot << ": " << server.Requested().join(' ').toStdString();
        EXPECT_EQ(Other(after, LinkArea(page), kGround), 0) << "a focus ring around a link (" << shot << ")";
    };
    round(page.topLeft() + QPoint(276, 22), "card-closed-by-its-mark");
    round(page.topLeft() + QPoint(700, 420), "card-closed-by-a-click-beside-it");

    // The user's Tab: the first link, marked.
    ASSERT_TRUE(KeyReachesThePage(page, XK_Tab, "Tab"));
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().contains(QStringLiteral("/focusin?first-ring")); }, 20000))
        << server.Requested().join(' ').toStdString();
    int ring = 0;
    EXPECT_TRUE(WaitUntil([&] { return (ring = Other(Screen(), LinkArea(page), kGround)) > 20; }, 20000)) << ring;
    Keep(Screen(), "after-tab");
}

// Pixels of `region` of `picture` in the back button's blue hover face (blue well above red).
int Blue(const QImage& picture, const QRect& region)
{
    int blue = 0;
    const QRect r = region & picture.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            blue += qBlue(p) > qRed(p) + 100;
        }
    return blue;
}

// The back button takes its blue face under the pointer. Pressed and moved by a pixel it drags
// the window; let go at the left edge of the screen, the window snaps to the left half and the
// pointer is no longer on the button: its face goes back to plain, and stays so once the
// pointer has left the window altogether.
TEST_F(FocusProcessTest, BackButtonLosesItsHoverFaceWhenTheWindowSnapsAwayFromThePointer)
{
    const QRect page = StartOn("/green", "green");
    ASSERT_FALSE(page.isEmpty());
    const QPoint back = page.topLeft() + QPoint(31, -33);
    const auto face = [](const QPoint& centre) { return QRect(centre - QPoint(18, 18), QSize(36, 36)); };
    EXPECT_LT(Blue(Screen(), face(back)), 30) << "blue before the pointer came";
    MoveTo(back);
    ASSERT_TRUE(WaitUntil([&] { return Blue(Screen(), face(back)) > 300; }, 10000)) << "no hover face";
    Pause(1500); // a hand resting on the button, until its tip shows

    {
        // The pauses below are the hand's own timing in its drag, not waits for the program.
        HeldButton hand(back);
        QThread::msleep(150);
        hand.MoveTo(back + QPoint(1, 0)); // the window follows the pointer from here on
        // A quick, shaking hand, in long strides: the window catches up with the pointer a
        // moment after each one, and the hover can end in between.
        for (int i = 0; i < 24; ++i) {
            QThread::msleep(25);
            hand.MoveTo(back + (i % 2 ? QPoint(-200, 250) : QPoint(250, 350)));
        }
        QThread::msleep(50);
        hand.MoveTo(QPoint(0, 400));
        QThread::msleep(300); // the hand stays a moment at the edge before it lets go
        hand.Release();
    }
    QRect snapped;
    ASSERT_TRUE(WaitUntil([&] {
        snapped = AreaOf(StillScreen(), kGround);
        return snapped.left() < 20 && snapped.width() < page.width();
    }, 20000)) << "the window did not snap to the left half";
    const QPoint moved = snapped.topLeft() + QPoint(31, -33);
    int blue = 0;
    EXPECT_TRUE(WaitUntil([&] { return (blue = Blue(Screen(), face(moved))) < 30; }, 10000))
        << "the button kept its hover face after the snap: " << blue;
    Keep(Screen(), "back-button-after-the-snap");

    // Out of the window in one jump: still plain.
    MoveTo(QPoint(snapped.right() + 200, 300));
    const QImage away = StillScreen();
    Keep(away, "back-button-pointer-away");
    EXPECT_LT(Blue(away, face(moved)), 30) << "the button kept its hover face with the pointer away";
}

// The cards lie over the page form's own picture, taken as they open: around the bookmark card
// the page's green and the tool bar stand as they were (an empty picture would leave the layer
// white), and the exit box's dark veil lies over the page's green, darkened, not over black or
// white.
TEST_F(FocusProcessTest, CardsLieOverThePictureOfThePageFormTakenAsTheyOpen)
{
    const QRect page = StartOn("/green", "green");
    ASSERT_FALSE(page.isEmpty());
    const QPoint star = page.topLeft() + QPoint(144, -16);
    const QString favourites = program.filePath("User/Favorites/Vt4favorites.dat");

    // The first press on the star stores the page; the second opens its card.
    ASSERT_TRUE(ClickAt(star));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(favourites).contains(server.Url("/green").toLatin1()); }, 20000));
    const QImage before = StillScreen();
    ASSERT_TRUE(ClickAt(star));
    const QRect card(page.topLeft() + QPoint(78, 0), QSize(217, 206));
    const QImage shown = WaitChangedPicture([] { return Screen(); }, before, 0.3, card);
    ASSERT_FALSE(shown.isNull()) << "no bookmark card";
    Keep(shown, "bookmark-card-over-the-page");
    EXPECT_EQ(Other(shown, QRect(page.topLeft() + QPoint(330, 20), QSize(450, 300)), kGround), 0)
        << "the page's green does not stand around the card";
    const QRect toolBar(page.topLeft() + QPoint(300, -60), QSize(page.width() - 400, 55));
    EXPECT_LT(Changed(before, shown, toolBar), 0.01) << "the tool bar does not stand under the layer";
    ASSERT_TRUE(ClickAt(page.topLeft() + QPoint(276, 22)));
    ASSERT_FALSE(WaitChangedPicture([] { return Screen(); }, shown, 0.3, card).isNull()) << "the card stayed";

    // A second tab, and the window's close: the exit box asks over its veil.
    Launch({ server.Url("/leaf") });
    ASSERT_TRUE(WaitPainted(server, QStringLiteral("leaf")));
    const QImage two = StillScreen();
    ASSERT_TRUE(ClickAt(page.topRight() + QPoint(-14, -48)));
    const QRect box(page.topLeft() + QPoint(348, 164), QSize(383, 202));
    const QImage asked = WaitChangedPicture([] { return Screen(); }, two, 0.3, box);
    ASSERT_FALSE(asked.isNull()) << "no exit box";
    Keep(asked, "exit-box-over-its-veil");
    for (const QRect& beside : { QRect(page.topLeft() + QPoint(40, 200), QSize(250, 150)),
             QRect(page.topLeft() + QPoint(800, 300), QSize(200, 150)) }) {
        const QColor veiled = Mean(asked, beside);
        EXPECT_GT(veiled.green(), veiled.red() + 40) << "not the page's green under the veil";
        EXPECT_GT(veiled.green(), veiled.blue() + 40) << "not the page's green under the veil";
        EXPECT_LT(veiled.green(), kGround.green() - 15) << "no veil over the page";
        EXPECT_GT(veiled.green(), 60) << "black under the veil";
    }
    // Its cancel closes it, and the browser stays.
    ASSERT_TRUE(ClickAt(page.topLeft() + QPoint(453, 319)));
    EXPECT_FALSE(WaitChangedPicture([] { return Screen(); }, asked, 0.3, box).isNull()) << "the exit box stayed";
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
