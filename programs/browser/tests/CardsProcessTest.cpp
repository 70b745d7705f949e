// The panel layer's cards in the running browser, reached the way a person or an extension
// reaches them: the bookmark card opened by an extension's command, the address box with its
// suggestions from the user's history, the history drop-down, the quick-link editor whose tile
// gets its picture from the real screenshot worker, the tile menu, the four-way menu and the
// message box that asks before the window closes.
//
// With CARDS_SHOTS set to a folder, each test also leaves pictures of what it saw there.

#include "RunningBrowser.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QThread>

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

// The frame's own picture among the process's windows (its shadow and pop-ups are others).
QImage FramePicture(WindowPixels& pixels, qint64 pid, const QRect& frame)
{
    return pixels.GrabSized(pid, frame.size());
}

// Share of `region` of `picture` in the served tile page's purple, as the tile shows it: a
// scaled and compressed copy under the tile's own light veil, so a hue rather than one colour.
double PurpleIn(const QImage& picture, const QRect& region)
{
    if (picture.isNull())
        return 0;
    int purple = 0;
    int all = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2) {
        for (int x = region.left(); x <= region.right(); x += 2) {
            const QRgb p = picture.pixel(x, y);
            ++all;
            purple += qBlue(p) > qGreen(p) + 60 && qRed(p) > qGreen(p) + 20;
        }
    }
    return all ? double(purple) / all : 0;
}

// The process's windows as they lie on the screen (frame, shadow, menus), around the frame.
void Shot(WindowPixels& pixels, qint64 pid, const QRect& frame, const char* name)
{
    KeepWindows(pixels, pid, frame, "CARDS_SHOTS", name);
}

// A day's history file of the user: one record a line, the newest last.
QByteArray HistoryLines(const QList<QPair<QString, QString>>& records)
{
    QByteArray bytes;
    for (const auto& r : records)
        bytes += "<name>" + r.first.toUtf8() + "</name><url>" + r.second.toUtf8() + "</url>\r\n";
    return bytes;
}

QString TodayHistoryFile()
{
    const QDate today = QDate::currentDate();
    return QStringLiteral("User/History/%1%2%3.dat").arg(today.year()).arg(today.month()).arg(today.day());
}

const QColor kBlue(0x2b, 0x6c, 0xb0);

class CardsProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage("/pick/one", ColourPage("one", "#2b6cb0"));
        server.AddPage("/pick/two", ColourPage("two", "#dd6b20"));
        server.AddPage("/tile", ColourPage("tile", "#6b46c1"));
    }

    // The browser on `path`, drawn and still; the frame's place on the screen.
    QRect StartOn(const QString& path, const char* title)
    {
        const QRect frame = StartSettled(path, QLatin1String(title), window, &browser);
        pid = browser->processId();
        return frame;
    }

    // Waits until the frame's picture has changed over `share` of `region` against `before`
    // and then kept (all but) still for a moment (the fades are over); the last picture.
    QImage ChangedPicture(const QImage& before, const QRect& frame, double share, QRect region = QRect())
    {
        return WaitChangedPicture([&] { return FramePicture(window, pid, frame); }, before, share, region);
    }

    // A second launch hands "/red" over as a second tab: the frame's picture once that page is
    // drawn and the window stands, or an empty picture when it did not come.
    QImage SecondTabShown(const QRect& frame)
    {
        QProcess* second = Launch({ server.Url("/red") });
        if (!WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000)
            || !WaitUntil([&] { return Count(server.Requested(), "/painted?red") >= 1; }, 60000)
            || SettledWindow(window, pid).isEmpty())
            return {};
        return FramePicture(window, pid, frame);
    }

    // The exit box stands in the middle of the frame (in its coordinates); its Cancel is the left
    // one of its two buttons (on the screen).
    static QRect ExitBox(const QRect& frame)
    {
        return { qRound(frame.width() / 2.0 - 206), qRound(frame.height() / 2.0 - 115.5), 412, 231 };
    }
    static QPoint ExitBoxCancel(const QRect& frame)
    {
        return frame.topLeft() + ExitBox(frame).topLeft() + QPoint(29 + 6 + 84, 20 + 131 + 18);
    }

    QProcess* browser = nullptr;
    qint64 pid = 0;
    WindowPixels window;
};

TEST_F(CardsProcessTest, AddFavouriteCommandOpensTheBookmarkCardWhoseOkSavesTheFavourite)
{
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage before = FramePicture(window, pid, frame);
    const QString favourite = server.Url("/red");

    // An extension asks for the card with a title and an address.
    ASSERT_EQ(SendAppCommand("veltrana.do.addnewfav.title=Served red;.url=" + favourite + ";"), 0);
    // The card lies at the top left of the page area, over the page's picture.
    const QRect card(61, 41, 251, 262);
    const QImage shown = ChangedPicture(before, frame, 0.3, card);
    ASSERT_FALSE(shown.isNull()) << "the bookmark card did not appear";
    EXPECT_LT(Changed(before, shown, QRect(400, 350, 400, 200)), 0.05) << "the page behind the card stays";
    Shot(window, pid, frame, "bookmark-card");

    // Nothing is stored before the user confirms.
    const QString file = program.filePath("User/Favorites/Vt4favorites.dat");
    EXPECT_FALSE(ReadFile(file).contains("Served red"));
    // The card's OK button (right of the title box).
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(61 + 17 + 156 + 15, 41 + 23 + 84 + 15)));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(file).contains("<name>Served red</name><url>" + favourite.toUtf8()); },
        20000))
        << ReadFile(file).toStdString();
    // The card goes away again.
    EXPECT_FALSE(ChangedPicture(shown, frame, 0.3, card).isNull());
}

// The card an extension's add-bookmark command opens is on a page not stored yet, whose title
// a stored bookmark of another address already has: its delete button removes nothing and its
// OK adds the page; neither touches the stored bookmark.
TEST_F(CardsProcessTest, BookmarkCardOnANewPageLeavesTheStoredBookmarkOfItsTitleAlone)
{
    const QString file = program.filePath("User/Favorites/Vt4favorites.dat");
    const QByteArray stored = "<name>Served red</name><url>" + server.Url("/stored").toLatin1() + "</url>";
    ASSERT_TRUE(WriteFile(file, stored + "\r\n"));
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QString page = server.Url("/red");
    const QRect card(61, 41, 251, 262);
    const QPoint ok = frame.topLeft() + QPoint(61 + 17 + 156 + 15, 41 + 23 + 84 + 15);
    const QPoint remove = frame.topLeft() + QPoint(61 + 17 + 184 + 15, 41 + 23 + 83 + 15);
    // Opens the card for the page and presses one of its buttons; true once it has gone again.
    const auto press = [&](const QPoint& button) {
        const QImage before = FramePicture(window, pid, frame);
        if (SendAppCommand("veltrana.do.addnewfav.title=Served red;.url=" + page + ";") != 0)
            return false;
        const QImage shown = ChangedPicture(before, frame, 0.3, card);
        if (shown.isNull() || !ClickAt(button))
            return false;
        return !ChangedPicture(shown, frame, 0.3, card).isNull();
    };

    ASSERT_TRUE(press(remove)) << "the bookmark card did not come and go";
    EXPECT_TRUE(ReadFile(file).contains(stored)) << ReadFile(file).toStdString();

    ASSERT_TRUE(press(ok)) << "the bookmark card did not come and go";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(file).contains("<name>Served red</name><url>" + page.toUtf8()); },
        20000))
        << ReadFile(file).toStdString();
    EXPECT_TRUE(ReadFile(file).contains(stored)) << ReadFile(file).toStdString();
}

TEST_F(CardsProcessTest, LettersTypedInTheAddressBoxSuggestHistoryAndDownEnterOpensTheChosenRow)
{
    const QString one = server.Url("/pick/one").remove("http://");
    const QString two = server.Url("/pick/two").remove("http://");
    ASSERT_TRUE(WriteFile(program.filePath(TodayHistoryFile()),
        HistoryLines({ { "Pick one", one }, { "Pick two", two }, { "Other", server.Url("/other").remove("http://") } })));

    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage before = FramePicture(window, pid, frame);

    // A click on the address bar opens the box over it, its text selected; the letters replace it.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(200, 48)));
    ASSERT_FALSE(ChangedPicture(before, frame, 0.2, QRect(130, 35, 400, 28)).isNull()) << "no address box";
    const QImage boxOnly = FramePicture(window, pid, frame);
    ASSERT_TRUE(TypeAt(frame.topLeft() + QPoint(200, 48), "pick", false));
    // The rows appear under the box: today's entries, the newest first.
    const QRect rows(130, 64, 400, 60);
    const QImage listed = ChangedPicture(boxOnly, frame, 0.2, rows);
    ASSERT_FALSE(listed.isNull()) << "no suggestion rows";
    EXPECT_LT(Changed(boxOnly, listed, QRect(130, 64 + 2 * 30 + 4, 400, 30)), 0.05) << "only two rows match";
    Shot(window, pid, frame, "address-box-suggestions");

    // The right button in the box: its own text menu.
    const QList<QRect> known = window.Places(pid);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(300, 48), 3));
    EXPECT_TRUE(WaitUntil([&] { return window.Grab(pid).size() >= 3; }, 10000)) << "no text menu";
    WaitNewWindow(window, pid, known); // drawn whole, it takes the keys
    Shot(window, pid, frame, "address-text-menu");
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitUntil([&] { return window.Grab(pid).size() <= 2; }, 10000));

    // Down twice walks to the second row (the older entry), Enter opens it in this tab.
    MoveTo(frame.topLeft() + QPoint(200, 48));
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?one") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/pick/two"), 0);
    double share = 0;
    EXPECT_TRUE(WaitUntil([&] { return (share = WindowPixels::Share(window.Grab(pid), kBlue)) > 0.5; }, 30000))
        << share;
}

TEST_F(CardsProcessTest, HistoryDropDownOfTheBackButtonOpensTheClickedPage)
{
    const QString one = server.Url("/pick/one").remove("http://");
    ASSERT_TRUE(WriteFile(program.filePath(TodayHistoryFile()), HistoryLines({ { "Pick one", one } })));
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage before = FramePicture(window, pid, frame);

    // The right button on the back button drops the history down.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(30, 30), 3));
    const QImage shown = ChangedPicture(before, frame, 0.3, QRect(10, 64, 300, 200));
    ASSERT_FALSE(shown.isNull()) << "no history drop-down";
    Shot(window, pid, frame, "history-drop-down");
    const int pages = Count(server.Requested(), "/painted");

    // Under "今天" the rows of today, newest first: the served page just visited, then the one
    // from the history file.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(90, 141)));
    const bool opened = WaitUntil([&] { return Count(server.Requested(), "/pick/one") >= 1; }, 30000);
    ASSERT_TRUE(opened) << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?one") >= 1; }, 60000));
    EXPECT_GE(Count(server.Requested(), "/painted"), pages + 1);
}

TEST_F(CardsProcessTest, QuickLinkSetInTheEditorShowsTheScreenshotWorkersPicture)
{
    // The manager starts the screenshot worker of the program folder.
    ASSERT_TRUE(QFile::copy(SCREENSHOT_BINARY, program.filePath("VeltranaScreenshot")));
    QFile::setPermissions(program.filePath("VeltranaScreenshot"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(window, pid, frame);

    // The new-tab button opens the start panel with its quick-link tiles.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(352, 18)));
    const QImage panel = ChangedPicture(page, frame, 0.5, QRect(0, 70, frame.width(), frame.height() - 70));
    ASSERT_FALSE(panel.isNull()) << "no start panel";
    Shot(window, pid, frame, "start-panel");
    EXPECT_EQ(PurpleIn(panel, QRect(139, 175, 200, 139)), 0);

    // A click on the first, empty tile opens the editor over the panel.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(239, 242)));
    const QImage editor = ChangedPicture(panel, frame, 0.05);
    Shot(window, pid, frame, "quick-link-editor");
    ASSERT_FALSE(editor.isNull()) << "no quick-link editor";

    // Title and address typed into the editor's two boxes, then its tick.
    const QString address = server.Url("/tile");
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(592, 205)));
    ASSERT_TRUE(TypeAt(frame.topLeft() + QPoint(592, 205), "Tile", false));
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(592, 246)));
    ASSERT_TRUE(TypeAt(frame.topLeft() + QPoint(592, 246), address.toLatin1(), false));
    SettlePicture([&] { return FramePicture(window, pid, frame); }, 0);
    Shot(window, pid, frame, "quick-link-editor-typed");
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(669, 148)));

    // The link is stored once the card has faded out; the worker loads the page and its picture
    // fills the tile.
    const QString links = program.filePath("User/QuickLink/Vt4QuickLink.dat");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(links).contains(address.toUtf8()); }, 20000)) << ReadFile(links).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/tile") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    const QRect tile(139, 175, 200, 139);
    double share = 0;
    EXPECT_TRUE(WaitUntil([&] { return (share = PurpleIn(FramePicture(window, pid, frame), tile)) > 0.5; }, 60000))
        << share;
    EXPECT_TRUE(QFile::exists(program.filePath("User/QuickLink/Vt4QuickLinkPic0.jpg")));
    SettlePicture([&] { return FramePicture(window, pid, frame); }, 0);
    Shot(window, pid, frame, "quick-link-tile");

    // A tab opened now shows the new tile in its start panel too, though its page view may have
    // been made before the link was set (once the last slide had ended). The new-tab button
    // stands one tab (207 pixels) further right than it did.
    const QImage beforeThird = FramePicture(window, pid, frame);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(352 + 207, 18)));
    ASSERT_FALSE(ChangedPicture(beforeThird, frame, 0.01, QRect(0, 0, frame.width(), 35)).isNull()) << "no third tab";
    ASSERT_FALSE(SettledWindow(window, pid).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return (share = PurpleIn(FramePicture(window, pid, frame), tile)) > 0.5; }, 20000))
        << share;
    Shot(window, pid, frame, "quick-link-new-tab");

    // The right button on the tile: its menu of three rows; the second, "在后台打开", opens the
    // link in a new tab.
    const QImage tiled = FramePicture(window, pid, frame);
    const QRect menuArea(239 - 100, 242 - 100, 300, 300);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(239, 242), 3));
    QImage menu = ChangedPicture(tiled, frame, 0.1, menuArea);
    Shot(window, pid, frame, "tile-menu");
    ASSERT_FALSE(menu.isNull()) << "no tile menu";
    const int loads = Count(server.Requested(), "/tile");
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(319, 286)));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/tile") > loads; }, 30000))
        << server.Requested().join(' ').toStdString();

    // Back on the start panel's tab (the second), the menu again for its third row.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(440, 18)));
    ASSERT_TRUE(WaitUntil([&] { return PurpleIn(FramePicture(window, pid, frame), tile) > 0.5; }, 20000));
    ASSERT_FALSE(SettledWindow(window, pid).isEmpty());
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(239, 242), 3));
    menu = ChangedPicture(FramePicture(window, pid, frame), frame, 0.1, menuArea);
    ASSERT_FALSE(menu.isNull()) << "no tile menu the second time";

    // Its third row, "删除", empties the slot: the file forgets it and the tile is empty again.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(300, 325)));
    EXPECT_TRUE(WaitUntil([&] { return !ReadFile(links).contains(address.toUtf8()); }, 20000)) << ReadFile(links).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return PurpleIn(FramePicture(window, pid, frame), tile) == 0; }, 20000));
    EXPECT_FALSE(QFile::exists(program.filePath("User/QuickLink/Vt4QuickLinkPic0.jpg")));
}

// A filled tile from the user's quick-link file: the edit row of its menu opens the editor with
// the tile's title and address; a changed address stored by OK keeps the title, and the tile gets
// the screenshot worker's picture of the new address.
TEST_F(CardsProcessTest, TileMenuEditRowChangesTheLinkWhichGetsANewPicture)
{
    ASSERT_TRUE(QFile::copy(SCREENSHOT_BINARY, program.filePath("VeltranaScreenshot")));
    QFile::setPermissions(program.filePath("VeltranaScreenshot"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    server.AddPage("/tile2", ColourPage("tile2", "#dd6b20"));
    const QString address = server.Url("/tile");
    const QString links = program.filePath("User/QuickLink/Vt4QuickLink.dat");
    const QString picture = program.filePath("User/QuickLink/Vt4QuickLinkPic0.jpg");
    ASSERT_TRUE(WriteFile(links, "<name>Tile</name><url>" + address.toUtf8() + "</url>\r\n"));
    QImage purple(206, 124, QImage::Format_RGB32);
    purple.fill(QColor(0x6b, 0x46, 0xc1));
    ASSERT_TRUE(purple.save(picture, "JPG"));
    const QByteArray oldPicture = ReadFile(picture);

    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(window, pid, frame);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(352, 18)));
    const QImage panel = ChangedPicture(page, frame, 0.5, QRect(0, 70, frame.width(), frame.height() - 70));
    ASSERT_FALSE(panel.isNull()) << "no start panel";
    const QRect tile(139, 175, 200, 139);
    ASSERT_GT(PurpleIn(panel, tile), 0.5);

    // The tile's menu; its first row, "编辑", a little right of the pointer's tip.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(239, 242), 3));
    const QImage menu = ChangedPicture(panel, frame, 0.1, QRect(139, 142, 300, 300));
    ASSERT_FALSE(menu.isNull()) << "no tile menu";
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(299, 250)));
    const QImage editor = ChangedPicture(menu, frame, 0.05);
    ASSERT_FALSE(editor.isNull()) << "no quick-link editor";
    Shot(window, pid, frame, "tile-menu-editor");

    // The address box holds the tile's address: End and one more character make the new one.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(592, 246)));
    ASSERT_TRUE(Key(XK_End));
    ASSERT_TRUE(TypeAt(frame.topLeft() + QPoint(592, 246), "2", false));
    SettlePicture([&] { return FramePicture(window, pid, frame); }, 0);
    Shot(window, pid, frame, "tile-menu-editor-changed");
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(669, 148)));

    // Stored with the title it had; the worker loads the new address and its picture replaces
    // the old one in the file and on the tile.
    const QByteArray stored = "<name>Tile</name><url>" + address.toUtf8() + "2</url>";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(links).startsWith(stored); }, 20000)) << ReadFile(links).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/tile2") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] {
        const QByteArray now = ReadFile(picture);
        return !now.isEmpty() && now != oldPicture;
    }, 60000));
    double share = 1;
    EXPECT_TRUE(WaitUntil([&] { return (share = PurpleIn(FramePicture(window, pid, frame), tile)) < 0.05; }, 60000))
        << share;
    EXPECT_EQ(Count(server.Requested(), "/tile"), 0);
    SettlePicture([&] { return FramePicture(window, pid, frame); }, 0);
    Shot(window, pid, frame, "tile-menu-edited-tile");
}

// A row of the tile menu clicked, and the pointer gone from the menu at once, while it still
// fades out: the clicked row's command is carried out all the same.
TEST_F(CardsProcessTest, TileMenuRowClickedStandsWhenThePointerLeavesDuringTheFadeOut)
{
    const QString address = server.Url("/tile");
    ASSERT_TRUE(WriteFile(program.filePath("User/QuickLink/Vt4QuickLink.dat"),
        "<name>Tile</name><url>" + address.toUtf8() + "</url>\r\n"));
    QImage purple(206, 124, QImage::Format_RGB32);
    purple.fill(QColor(0x6b, 0x46, 0xc1));
    ASSERT_TRUE(purple.save(program.filePath("User/QuickLink/Vt4QuickLinkPic0.jpg"), "JPG"));
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(window, pid, frame);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(352, 18)));
    const QImage panel = ChangedPicture(page, frame, 0.5, QRect(0, 70, frame.width(), frame.height() - 70));
    ASSERT_FALSE(panel.isNull()) << "no start panel";
    ASSERT_GT(PurpleIn(panel, QRect(139, 175, 200, 139)), 0.5);

    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(239, 242), 3));
    ASSERT_FALSE(ChangedPicture(panel, frame, 0.1, QRect(139, 142, 300, 300)).isNull()) << "no tile menu";
    EXPECT_EQ(Count(server.Requested(), "/tile"), 0);
    // Its second row, "在后台打开", then straight away to the far side of the panel.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(319, 286)));
    MoveTo(frame.topLeft() + QPoint(800, 500));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/tile") >= 1; }, 30000))
        << server.Requested().join(' ').toStdString();
}

TEST_F(CardsProcessTest, FourWayMenuFollowsTheRightButtonGestureOverAPage)
{
    // A page taller than the view, which reports where it was scrolled to.
    server.AddPage("/tall", "<!DOCTYPE html><html><head><title>tall</title></head>"
        "<body style='margin:0;background:#3fa34d;height:6000px'><script>"
        "addEventListener('scroll', () => fetch('/scrolled?' + Math.round(scrollY)).catch(() => {}));"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?tall').catch(() => {})));"
        "</script></body></html>");
    server.AddPage("/scrolled", "");
    const QRect frame = StartOn("/tall", "tall");
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(window, pid, frame);
    const QPoint middle = frame.center();

    // The right button held and moved on the page: the four arms open around the pointer.
    HeldButton right(middle, 3);
    QThread::msleep(60); // the hand's own pace between pressing and moving
    right.MoveTo(middle + QPoint(3, 3));
    const QImage menu = ChangedPicture(page, frame, 0.1, QRect(middle - frame.topLeft() - QPoint(150, 150), QSize(300, 300)));
    Shot(window, pid, frame, "four-way-menu");
    ASSERT_FALSE(menu.isNull()) << "no four-way menu";
    // Down into the lower arm, "下翻页", and let go: the arms fade and the page scrolls down.
    EXPECT_EQ(Count(server.Requested(), "/scrolled"), 0);
    for (int step = 1; step <= 8; ++step) {
        right.MoveTo(middle + QPoint(3, 3 + step * 8));
        QThread::msleep(40); // the steps of the hand's move
    }
    // The lower arm lit under the pointer, before the button goes up.
    SettlePicture([&] { return FramePicture(window, pid, frame); }, 0);
    Shot(window, pid, frame, "four-way-menu-down");
    right.Release();
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/scrolled") >= 1; }, 20000))
        << server.Requested().join(' ').toStdString();
}

// Closing the window over two tabs asks first. Cancel, and an Enter a moment after it while the
// box is still fading out, keep the browser open: the answer Cancel stands. The next close asks
// again.
TEST_F(CardsProcessTest, CancelOfTheExitBoxStandsAgainstAnEnterDuringItsFadeOut)
{
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = SecondTabShown(frame);
    ASSERT_FALSE(page.isNull()) << "no second tab";

    const QRect box = ExitBox(frame);
    const QPoint cancel = ExitBoxCancel(frame);
    const QPoint closeButton(frame.right() - 14, frame.top() + 17);
    const auto boxShown = [&] { return Changed(page, FramePicture(window, pid, frame), box) > 0.3; };

    ASSERT_TRUE(ClickAt(closeButton));
    const QImage asked = ChangedPicture(page, frame, 0.3, box);
    ASSERT_FALSE(asked.isNull()) << "no exit box";
    Shot(window, pid, frame, "exit-box");

    // Cancel, then Enter at once: the box is still fading out when the key comes.
    ASSERT_TRUE(ClickAt(cancel));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return browser->state() != QProcess::Running || !boxShown(); }, 20000));
    Shot(window, pid, frame, "exit-box-cancelled");

    // Still there, and the next close asks again.
    ASSERT_TRUE(ClickAt(closeButton));
    EXPECT_TRUE(WaitUntil([&] { return browser->state() != QProcess::Running || boxShown(); }, 20000));
    EXPECT_EQ(browser->state(), QProcess::Running);
    EXPECT_TRUE(boxShown());
}

// Night mode darkens the page, but the browser's own exit box is drawn as it is without night
// mode: its buttons do not look disabled.
TEST_F(CardsProcessTest, NightModeLeavesTheExitBoxAsItIsWithoutIt)
{
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = SecondTabShown(frame);
    ASSERT_FALSE(page.isNull()) << "no second tab";

    const QRect box = ExitBox(frame);
    // The box itself, inside its shadow.
    const QRect inner = box.adjusted(29, 20, -29, -20);
    const QPoint cancel = ExitBoxCancel(frame);
    const QPoint closeButton(frame.right() - 14, frame.top() + 17);
    const QRect pageCorner(20, frame.height() - 120, 200, 100);

    // The box as it is without night mode, then Cancel.
    ASSERT_TRUE(ClickAt(closeButton));
    const QImage plain = ChangedPicture(page, frame, 0.3, box);
    ASSERT_FALSE(plain.isNull()) << "no exit box";
    ASSERT_TRUE(ClickAt(cancel));
    const QImage back = ChangedPicture(plain, frame, 0.3, inner);
    ASSERT_FALSE(back.isNull()) << "the box stayed";
    ASSERT_LT(Changed(page, back, box), 0.05);

    // Night mode: the page darkens; the box asked for now is the same box.
    ASSERT_EQ(SendAppCommand("veltrana.do.nightmode"), 0);
    const QImage night = ChangedPicture(back, frame, 0.5, pageCorner);
    ASSERT_FALSE(night.isNull()) << "no night tint";
    ASSERT_TRUE(ClickAt(closeButton));
    const QImage asked = ChangedPicture(night, frame, 0.3, box);
    ASSERT_FALSE(asked.isNull()) << "no exit box in night mode";
    Shot(window, pid, frame, "exit-box-night");
    EXPECT_LT(Changed(plain, asked, inner), 0.02) << "the box is tinted";
    EXPECT_GT(Changed(plain, asked, pageCorner), 0.5) << "the page around it is not";
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A person's click right after a card was closed lands where it was aimed, although the card is
// still fading out: the app box closed by a click beside it, and at once a click on the address
// bar opens the address box over it.
TEST_F(CardsProcessTest, ClickRightAfterACardClosesLandsWhileTheCardFadesOut)
{
    const QRect frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(window, pid, frame);

    // The app box's button, left of the window's own buttons in the title row.
    ASSERT_TRUE(ClickAt(QPoint(frame.right() - 92, frame.top() + 18)));
    const QRect boxArea(frame.width() - 500, 60, 400, 200);
    const QImage boxed = ChangedPicture(page, frame, 0.3, boxArea);
    ASSERT_FALSE(boxed.isNull()) << "no app box";

    // Beside the box, then the address bar: both clicks come before the box's fade has ended.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(150, frame.height() - 80)));
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(200, 48)));
    const QImage after = ChangedPicture(page, frame, 0.2, QRect(130, 35, 400, 28));
    Shot(window, pid, frame, "click-after-card-closed");
    EXPECT_FALSE(after.isNull()) << "the click on the address bar was taken by the closing box ("
                                 << Changed(page, FramePicture(window, pid, frame), QRect(130, 35, 400, 28)) << ")";
}

} // namespace
