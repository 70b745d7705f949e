// The skinned controls where the running browser hosts them, driven by keys and clicks on the
// test display: the default button of the notice and the message box under Enter and Space, the
// touch setting of the address box's long press as the settings page's slide switch sets it, and
// the bookmark card's folder chooser, whose list drops below its face.
//
// With VELTRANA_SHOT_DIR set, the tests also keep pictures of what they saw there.

#include "RunningBrowser.h"

#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

void MoveTo(const QPoint& at)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }
    // The hand comes to rest before it goes on (the person's pace; the display keeps the order
    // of the pointer's moves and the keys).
    Pause(60);
}

// The darkest grey level in `region`: a text drawn in black there, or in a disabled grey.
int Darkest(const QImage& picture, const QRect& region)
{
    int darkest = 255;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    return darkest;
}

// The settings file's bytes for "<TouchMode>=开" and "=关" (the file is GBK text).
const QByteArray kTouchOn = "<TouchMode>=\xbf\xaa";
const QByteArray kTouchOff = "<TouchMode>=\xb9\xd8";

class ControlsWiringProcessTest : public RunningBrowserTest
{
protected:
    bool Start(const QStringList& arguments, const char* painted)
    {
        browser = Launch(arguments);
        pid = browser->processId();
        if (!WaitPainted(server, painted))
            return false;
        frame = SettledWindow(window, pid);
        return !frame.isEmpty();
    }
    // The frame's own picture, not its shadow's.
    QImage Shot() { return window.GrabSized(pid, frame.size()); }
    // Waits (up to 15 s) for the frame's picture to hold still; asked for once a condition showed
    // that what was sent has taken effect.
    void Settle()
    {
        SettlePicture([&] { return Shot(); }, 0);
    }
    // "返回浏览" brings the settings tip over the page: it is waited for to come and go, from the
    // trace's line `from` on (the browser was launched with its trace on).
    void WaitSettingsTip(int from)
    {
        WaitSettingsTipComeAndGo([&] { return DebugTraceLines(); }, from, frame.size(),
            [&](const QRect& part) { return window.GrabSized(pid, frame.size(), part); });
        Settle();
    }
    // Waits until `region` of the frame differs from `before` over `share` and has settled.
    QImage ChangedFrom(const QImage& before, double share, const QRect& region = QRect())
    {
        if (!WaitUntil([&] { return Changed(before, Shot(), region) > share; }, 20000))
            return {};
        Settle();
        return Shot();
    }
    // Windows of the process on view: the frame and its shadow, and a pop-up menu over them.
    int Windows() { return int(window.Grab(pid).size()); }
    // The pop-up windows of the process (a menu, a drop-down list) as they lie on the screen.
    QList<QRect> PopUps()
    {
        QList<QRect> popUps;
        for (const QRect& r : window.Places(pid))
            if (r.width() < frame.width() && r.height() < frame.height())
                popUps << r;
        return popUps;
    }
    // The frame with its pop-ups over it, as the screen shows them.
    QImage ShotWithPopUps()
    {
        QImage canvas = Shot().convertToFormat(QImage::Format_RGB32);
        const QList<QImage> pictures = window.Grab(pid);
        const QList<QRect> places = window.Places(pid);
        QPainter painter(&canvas);
        for (int i = 0; i < pictures.size() && i < places.size(); ++i)
            if (places[i].width() < frame.width() && places[i].height() < frame.height())
                painter.drawImage(places[i].topLeft() - frame.topLeft(), pictures[i]);
        return canvas;
    }

    QProcess* browser = nullptr;
    qint64 pid = 0;
    WindowPixels window;
    QRect frame;
};

// A page that opens a window by itself brings the notice; Enter presses its default button
// "允许" and the window opens. Closing the window over the two tabs asks with the message box;
// Space presses its default button "确认" and the browser ends.
TEST_F(ControlsWiringProcessTest, EnterAndSpacePressTheDefaultButtonOfTheNoticeAndTheMessageBox)
{
    server.AddPage("/opener", ColourPage("opener", "#3fa34d") + "<script>setTimeout(() => window.open('/popped'), 300);</script>");
    server.AddPage("/popped", ColourPage("popped", "#b83280"));
    ASSERT_TRUE(Start({ server.Url("/green") }, "green"));
    // A click on the page: the window has the keyboard (no window manager gives it here).
    ASSERT_TRUE(ClickAt(frame.center()));
    Settle();
    // The bar comes over the top of the page, under the toolbar.
    const QImage page = Shot();
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/opener")), 0);
    const QImage notice = ChangedFrom(page, 0.3, QRect(0, 64, frame.width(), 45));
    ASSERT_FALSE(notice.isNull()) << "no notice";
    Keep(notice, "notice");
    EXPECT_EQ(Count(server.Requested(), "/popped"), 0);
    MoveTo(frame.center());
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?popped") >= 1; }, 30000))
        << server.Requested().join(' ').toStdString();
    Settle();

    // The exit box stands in the middle of the frame.
    const QImage twoTabs = Shot();
    const QRect box(qRound(frame.width() / 2.0 - 206), qRound(frame.height() / 2.0 - 115.5), 412, 231);
    ASSERT_TRUE(ClickAt({ frame.right() - 14, frame.top() + 17 }));
    const QImage asked = ChangedFrom(twoTabs, 0.3, box);
    ASSERT_FALSE(asked.isNull()) << "no exit box";
    Keep(asked, "exit-box");
    EXPECT_EQ(browser->state(), QProcess::Running);
    MoveTo(frame.center() + QPoint(0, 200));
    ASSERT_TRUE(Key(XK_space));
    EXPECT_TRUE(WaitUntil([&] { return browser->state() == QProcess::NotRunning; }, 30000))
        << "Space did not confirm the exit box";
}

// The touch setting off: a left press held still in the address box opens nothing. On the
// settings page the row's slide switch, dragged to the right, turns it on and "返回浏览"
// stores it; from then on the same press opens the box's text menu.
TEST_F(ControlsWiringProcessTest, TouchSettingFromTheSlideSwitchDecidesTheAddressBoxLongPress)
{
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), kTouchOff + "\r\n"));
    traced = true;
    ASSERT_TRUE(Start({ server.Url("/green") }, "green"));
    const QPoint addressBar = frame.topLeft() + QPoint(431, 48);
    const QPoint inTheBox = frame.topLeft() + QPoint(300, 48);
    // Opens the address box over the bar; true once it stands.
    const auto openBox = [&] {
        const QImage before = Shot();
        if (!ClickAt(addressBar))
            return false;
        return !ChangedFrom(before, 0.2, QRect(130, 35, 400, 28)).isNull();
    };
    // A press held still in the box: whether the text menu came while it was held (the long
    // press needs 0.8 s; it is given over six times that, for a loaded machine's late ticks).
    const auto longPress = [&] {
        HeldButton held(inTheBox);
        const bool menu = WaitUntil([&] { return Windows() >= 3; }, 5000);
        held.Release();
        if (menu) {
            Key(XK_Escape);
            WaitUntil([&] { return Windows() <= 2; }, 10000);
        }
        return menu;
    };

    ASSERT_TRUE(openBox()) << "no address box";
    Keep(Shot(), "address-box");
    EXPECT_FALSE(longPress()) << "a long press opened the menu with the touch setting off";
    // A click on the page beside the box closes it.
    const QImage withBox = Shot();
    ASSERT_TRUE(ClickAt(frame.center()));
    ChangedFrom(withBox, 0, QRect(130, 35, 400, 28));

    // The settings page from the tool box, its "页面设置" tab.
    const QImage page = Shot();
    ASSERT_TRUE(ClickAt({ frame.right() - 36, frame.top() + 46 }));
    // It slides in at the right edge.
    const QImage toolBox = ChangedFrom(page, 0.3, QRect(frame.width() - 150, 70, 150, frame.height() - 70));
    ASSERT_FALSE(toolBox.isNull()) << "no tool box";
    Keep(toolBox, "tool-box");
    ASSERT_TRUE(ClickAt({ frame.right() - 33, frame.top() + 96 + 52 * 8 }));
    const QImage settings = ChangedFrom(toolBox, 0.3); // the settings page over the page
    ASSERT_TRUE(ClickAt({ frame.left() + 327, frame.top() + 21 }));
    ChangedFrom(settings, 0); // its tab
    const QImage before = Shot();
    Keep(before, "settings-touch-off");
    // The third row's switch, its knob at the left: dragged to the right end.
    const QPoint knob = frame.topLeft() + QPoint(frame.width() - 16 - 65 + 12, 41 + 2 * 68 + 34);
    ASSERT_TRUE(Drag(knob, knob + QPoint(45, 0)));
    ChangedFrom(before, 0, QRect(knob - frame.topLeft() - QPoint(20, 15), QSize(80, 30)));
    const QImage after = Shot();
    Keep(after, "settings-touch-on");
    EXPECT_GT(Changed(before, after, QRect(knob - frame.topLeft() - QPoint(20, 15), QSize(80, 30))), 0.1)
        << "the knob did not move";
    // "返回浏览" stores the settings and goes back to the page. The settings tip that follows
    // stands for less than a second: what was painted of it is read from the trace.
    const int beforeTip = int(DebugTraceLines().size());
    ASSERT_TRUE(ClickAt({ frame.right() - 64, frame.top() + 21 }));
    WaitSettingsTip(beforeTip);
    const QString file = program.filePath("User/Vt4Setting.dat");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(file).contains(kTouchOn); }, 20000))
        << platform::FromAnsi(ReadFile(file)).toStdString();

    ASSERT_TRUE(openBox()) << "no address box the second time";
    EXPECT_TRUE(longPress()) << "a long press opened no menu with the touch setting on";
}

// The bookmark card's folder chooser shows the folder in black, not greyed; a folder picked in
// its list is the folder the bookmark is stored in.
TEST_F(ControlsWiringProcessTest, FolderChosenInTheBookmarkCardsListIsWhereTheBookmarkIsStored)
{
    const QString file = program.filePath("User/Favorites/Vt4favorites.dat");
    const QByteArray stored = "<name>[Work]Report</name><url>[Work]" + server.Url("/report").toLatin1()
        + "</url>\r\n<name>[News]Daily</name><url>[News]" + server.Url("/daily").toLatin1() + "</url>\r\n";
    ASSERT_TRUE(WriteFile(file, stored));
    ASSERT_TRUE(Start({ server.Url("/green") }, "green"));
    const QImage page = Shot();

    // An extension's add-bookmark command opens the card at the top left of the page area.
    const QString address = server.Url("/red");
    ASSERT_EQ(SendAppCommand("veltrana.do.addnewfav.title=Served red;.url=" + address + ";"), 0);
    const QRect card(61, 41, 251, 262);
    const QImage shown = ChangedFrom(page, 0.3, card);
    ASSERT_FALSE(shown.isNull()) << "no bookmark card";
    Keep(shown, "bookmark-card");
    // The chooser, at (12, 156) in the card's content, shows the root folder's name in black.
    const QPoint chooser = card.topLeft() + QPoint(17 + 12, 23 + 156);
    const QRect label(chooser + QPoint(12, 6), QSize(120, 17));
    EXPECT_LT(Darkest(shown, label), 0x40) << "the chooser's text is greyed";

    // A press on its text drops the list; the third entry is the second folder.
    ASSERT_TRUE(ClickAt(frame.topLeft() + chooser + QPoint(60, 14)));
    ASSERT_TRUE(WaitUntil([&] { return Windows() >= 3; }, 10000)) << "no list";
    ASSERT_FALSE(PopUps().isEmpty());
    WaitStill(window, pid, PopUps().first().size()); // drawn whole: it takes the click
    const QImage dropped = ShotWithPopUps();
    Keep(dropped, "bookmark-card-list");
    const QList<QRect> popUps = PopUps();
    ASSERT_EQ(popUps.size(), 1);
    // Four rows: the root folder, "Work", "News" and "创建新目录...".
    const QRect list = popUps.first();
    // The list drops below the face (29 pixels high), which stays in view with its text.
    const QRect face(frame.topLeft() + chooser, QSize(193, 29));
    EXPECT_GE(list.top(), face.bottom()) << "list " << list.top() << " face " << face.top() << "-" << face.bottom();
    EXPECT_LT(Changed(shown, dropped, label), 0.02) << "the list covers the face's text";
    ASSERT_TRUE(ClickAt({ list.left() + 40, list.top() + list.height() * 5 / 8 }));
    ASSERT_TRUE(WaitUntil([&] { return Windows() <= 2; }, 10000));
    Settle();
    Keep(Shot(), "bookmark-card-news");

    // The card's OK, right of the title box.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(61 + 17 + 156 + 15, 41 + 23 + 84 + 15)));
    EXPECT_TRUE(WaitUntil([&] {
        return ReadFile(file).contains("<name>[News]Served red</name><url>[News]" + address.toUtf8() + "</url>");
    }, 20000)) << ReadFile(file).toStdString();
    EXPECT_TRUE(ReadFile(file).startsWith(stored)) << ReadFile(file).toStdString();
}

} // namespace
