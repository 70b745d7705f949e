// Surfaces of the running browser reached the way a person reaches them: the favourites bar at
// the bottom of the page form (its titles, a click, a folder's pop-up, the delete command of its
// menu), the quick-link editor (its pick list, its bad-address error and its cancel), the
// page-properties card from the page's menu, the settings tip after the settings page, and a
// theme link of the maker's site, which brings no hint.
//
// With PROVEN_SHOTS set to a folder, each test also leaves pictures of what it saw there.

#include "RunningBrowser.h"

#include "platform/AnsiCodec.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include <algorithm>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

// Share of `region` of `picture` within a few steps of `colour`.
double ShareIn(const QImage& picture, const QRect& region, const QColor& colour)
{
    if (picture.isNull())
        return 0;
    return WindowPixels::Share(picture.copy(region), colour);
}

// Pixels of `region` dark enough to be the ink of text on the bar's light face.
int Ink(const QImage& picture, const QRect& region)
{
    int ink = 0;
    const QRect r = region & picture.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += qGray(picture.pixel(x, y)) < 110;
    return ink;
}

const QColor kGreen(0x3f, 0xa3, 0x4d);
const QColor kBlue(0x2b, 0x6c, 0xb0);
const QColor kOrange(0xdd, 0x6b, 0x20);

class ProvenSurfacesProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage("/pick/one", ColourPage("one", "#2b6cb0"));
        server.AddPage("/pick/two", ColourPage("two", "#dd6b20"));
    }
    void TearDown() override
    {
        RunningBrowserTest::TearDown();
        qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    }

    // The browser on `path`, drawn and still; false when it did not get that far.
    bool StartOn(const QString& path, const char* title)
    {
        browser = Launch({ server.Url(path) });
        pid = browser->processId();
        const QString painted = QStringLiteral("/painted?") + QLatin1String(title);
        if (!WaitUntil([&] { return Count(server.Requested(), painted) >= 1; }, 60000))
            return false;
        frame = SettledWindow(window, pid);
        return !frame.isEmpty();
    }

    // The frame's own picture among the process's windows (its shadow and pop-ups are others).
    QImage Frame() { return window.GrabSized(pid, frame.size()); }

    // Waits until the frame's picture has changed over `share` of `region` against `before`
    // and then kept still for a moment (the fades are over); the last picture, or null.
    QImage ChangedPicture(const QImage& before, double share, QRect region = QRect())
    {
        return WaitChangedPicture([&] { return Frame(); }, before, share, region);
    }

    // Waits until the frame's picture holds still; that picture.
    QImage StillPicture()
    {
        QImage last;
        QImage now;
        int still = 0;
        WaitUntil([&] {
            now = Frame();
            still = !last.isNull() && Changed(last, now) < 0.001 ? still + 1 : 0;
            last = now;
            QThread::msleep(150);
            return still >= 3;
        }, 20000);
        return now;
    }

    // A rectangle of `size` centred on the frame (the panel layer covers the whole page form).
    QRect Centred(const QSize& size) const
    {
        return QRect(qRound(frame.width() / 2.0 - size.width() / 2.0), qRound(frame.height() / 2.0 - size.height() / 2.0),
            size.width(), size.height());
    }

    // The process's windows as they lie on the screen (frame, shadow, menus), around the frame.
    void Keep(const char* name)
    {
        KeepWindows(window, pid, frame, "PROVEN_SHOTS", name);
    }

    QProcess* browser = nullptr;
    qint64 pid = 0;
    WindowPixels window;
    QRect frame;
};

// The favourites bar shown by the setting: a folder first, then the favourites outside any
// folder, each with its title. A click on a favourite opens it (in a new tab: this one shows a
// page), the folder pops up its favourites and the chosen one opens, and the delete row of a
// favourite's menu takes it out of the bar and of the stored file.
TEST_F(ProvenSurfacesProcessTest, FavouritesBarShowsTitlesOpensFavouritesAndFoldersAndDeletes)
{
    // Titles long enough to fill an item's 120 pixels of text: items are 150 pixels apart.
    const QByteArray one = server.Url("/pick/one").toLatin1();
    const QByteArray two = server.Url("/pick/two").toLatin1();
    const QByteArray gone = server.Url("/red").toLatin1();
    const QString file = program.filePath("User/Favorites/Vt4favorites.dat");
    ASSERT_TRUE(WriteFile(file,
        "<name>[Folder of served pages]Orange page in the folder</name><url>[Folder of served pages]" + two + "</url>\r\n"
        "<name>Blue page outside any folder</name><url>" + one + "</url>\r\n"
        "<name>Red page that will be deleted</name><url>" + gone + "</url>\r\n"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), platform::ToAnsi(QStringLiteral("<ShowFav>=开\r\n"))));
    ASSERT_TRUE(StartOn("/green", "green"));
    const QImage page = Frame();
    Keep("favourites-bar");

    // The bar along the bottom of the page form: the ink of each item's title after its icon.
    const int bar = frame.height() - 28;
    const auto title = [&](int i) { return QRect(150 * i + 24, bar + 4, 118, 20); };
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(Ink(page, title(i)), 40) << "no title on item " << i;
    EXPECT_EQ(Ink(page, title(3)), 0) << "a fourth item";
    const auto item = [&](int i) { return frame.topLeft() + QPoint(150 * i + 75, bar + 14); };

    // The blue favourite opens in a new tab.
    ASSERT_TRUE(ClickAt(item(1)));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?one") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    double share = 0;
    EXPECT_TRUE(WaitUntil([&] { return (share = ShareIn(Frame(), QRect(0, 100, frame.width(), 300), kBlue)) > 0.9; }, 30000))
        << share;
    StillPicture();

    // The folder pops up its favourites (a menu window of its own); the first one opens.
    const int windows = window.Grab(pid).size();
    QList<QRect> known = window.Places(pid);
    ASSERT_TRUE(ClickAt(item(0)));
    ASSERT_TRUE(WaitUntil([&] { return window.Grab(pid).size() > windows; }, 10000)) << "no folder pop-up";
    WaitNewWindow(window, pid, known, frame.size()); // drawn whole, it takes the keys
    Keep("favourites-folder-pop-up");
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?two") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return (share = ShareIn(Frame(), QRect(0, 100, frame.width(), 300), kOrange)) > 0.9; }, 30000))
        << share;
    EXPECT_EQ(Count(server.Requested(), "/red"), 0);

    // The right button on the red favourite: its menu, whose "删除(&D)" deletes it.
    ASSERT_TRUE(WaitUntil([&] { return window.Grab(pid).size() == windows; }, 10000));
    known = window.Places(pid);
    ASSERT_TRUE(ClickAt(item(2), 3));
    ASSERT_TRUE(WaitUntil([&] { return window.Grab(pid).size() > windows; }, 10000)) << "no favourite menu";
    WaitNewWindow(window, pid, known, frame.size());
    Keep("favourites-item-menu");
    ASSERT_TRUE(Key(XK_d));
    EXPECT_TRUE(WaitUntil([&] { return !ReadFile(file).contains(gone); }, 20000)) << ReadFile(file).toStdString();
    EXPECT_TRUE(ReadFile(file).contains("<name>Blue page outside any folder</name><url>" + one + "</url>"))
        << ReadFile(file).toStdString();
    EXPECT_TRUE(ReadFile(file).contains("[Folder of served pages]" + two)) << ReadFile(file).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Ink(Frame(), title(2)) == 0; }, 20000)) << "the deleted item is still shown";
    EXPECT_GT(Ink(Frame(), title(1)), 40);
    EXPECT_EQ(Count(server.Requested(), "/red"), 0);
    Keep("favourites-after-delete");
}

// The favourites bar stands as it was while the history drop-down and the tool box's find box
// are open: the layer over the page form shows the form's picture, bar and titles included.
TEST_F(ProvenSurfacesProcessTest, FavouritesBarStandsWhileTheHistoryBoxAndTheFindBoxAreOpen)
{
    QByteArray favourites;
    for (int i = 0; i < 6; ++i)
        favourites += "<name>Favourite page number " + QByteArray::number(i) + " of the bar</name><url>"
            + server.Url("/pick/one").toLatin1() + "?" + QByteArray::number(i) + "</url>\r\n";
    ASSERT_TRUE(WriteFile(program.filePath("User/Favorites/Vt4favorites.dat"), favourites));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), platform::ToAnsi(QStringLiteral("<ShowFav>=开\r\n"))));
    ASSERT_TRUE(StartOn("/green", "green"));
    const QImage before = StillPicture();
    const int bar = frame.height() - 28;
    const auto title = [&](int i) { return QRect(150 * i + 24, bar + 4, 118, 20); };
    for (int i = 0; i < 6; ++i)
        ASSERT_GT(Ink(before, title(i)), 40) << "no title on item " << i;

    // The right button on the back button drops the history down along the left edge; the bar
    // right of it stands as it was.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(30, 30), 3));
    const QImage history = ChangedPicture(before, 0.3, QRect(10, 64, 300, 200));
    ASSERT_FALSE(history.isNull()) << "no history drop-down";
    Keep("favourites-bar-under-the-history-box");
    const QRect rightOfTheBox(500, frame.height() - 37, frame.width() - 500, 37);
    EXPECT_LT(Changed(before, history, rightOfTheBox), 0.02) << "the bar changed beside the history box";
    for (int i = 4; i < 6; ++i)
        EXPECT_GT(Ink(history, title(i)), 40) << "no title on item " << i << " beside the history box";

    // A click on the page beside it closes it.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(700, 300)));
    ASSERT_TRUE(WaitUntil([&] { return Changed(before, Frame(), QRect(10, 64, 300, 200)) < 0.02; }, 20000))
        << "the history box stayed";

    // The tool box's find command brings the find box over the page's picture; the bar stands in
    // that picture beside the box, titles and all (pushed left by the box's card when it slides).
    const QImage closed = StillPicture();
    ASSERT_TRUE(ClickAt(QPoint(frame.right() - 36, frame.top() + 46)));
    const QImage toolBox = ChangedPicture(closed, 0.3, QRect(frame.width() - 60, 120, 50, 400));
    ASSERT_FALSE(toolBox.isNull()) << "no tool box";
    ASSERT_TRUE(ClickAt(QPoint(frame.right() - 33, frame.top() + 96 + 52 * 2)));
    const QImage find = ChangedPicture(toolBox, 0.2, QRect(frame.width() - 400, 150, 300, 80));
    ASSERT_FALSE(find.isNull()) << "no find box";
    Keep("favourites-bar-under-the-find-box");
    int titles = 0;
    for (int x = 0; x + 118 < frame.width() - 100; x += 150)
        titles += Ink(find, QRect(x, bar + 4, 150, 20)) > 40;
    EXPECT_GE(titles, 5) << "the bar's titles are gone beside the find box";
    EXPECT_LT(WindowPixels::Share(find.copy(QRect(0, frame.height() - 37, frame.width() - 100, 37)), Qt::white), 0.5)
        << "the bar is blank beside the find box";
}

// The quick-link editor over the start panel's first, empty tile. Cancel closes it and stores
// nothing, whatever was typed; OK with no address closes it and the error box comes instead;
// the bookmark tab of its pick list fills both boxes from the clicked row, which OK stores.
TEST_F(ProvenSurfacesProcessTest, QuickLinkEditorCancelsRejectsABadAddressAndTakesAPickedBookmark)
{
    const QByteArray two = server.Url("/pick/two").toLatin1();
    ASSERT_TRUE(WriteFile(program.filePath("User/Favorites/Vt4favorites.dat"), "<name>Pick two</name><url>" + two + "</url>\r\n"));
    const QString links = program.filePath("User/QuickLink/Vt4QuickLink.dat");
    ASSERT_TRUE(StartOn("/green", "green"));
    const QImage page = Frame();

    // The new-tab button opens the start panel with its quick-link tiles.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(352, 18)));
    const QImage panel = ChangedPicture(page, 0.5, QRect(0, 70, frame.width(), frame.height() - 70));
    ASSERT_FALSE(panel.isNull()) << "no start panel";

    // The editor's card is centred on the layer; its content box lies 14, 10 inside it.
    const QRect card = Centred(QSize(384, 422));
    const QPoint box = frame.topLeft() + card.topLeft() + QPoint(14, 10);
    const QPoint address = box + QPoint(236, 117);
    const QPoint ok = box + QPoint(305, 23);
    const QPoint cancel = box + QPoint(334, 23);
    const QPoint tile = frame.topLeft() + QPoint(239, 242);
    const auto openEditor = [&] {
        if (!ClickAt(tile))
            return false;
        return !ChangedPicture(panel, 0.3, card).isNull();
    };
    const auto backOnThePanel = [&] {
        return WaitUntil([&] { return Changed(panel, Frame(), card) < 0.02; }, 20000);
    };

    // Cancel after typing an address: the card goes, no box comes, nothing is stored.
    ASSERT_TRUE(openEditor()) << "no quick-link editor";
    ASSERT_TRUE(ClickAt(address));
    ASSERT_TRUE(TypeAt(address, "http://127.0.0.1:9/cancelled", false));
    ASSERT_TRUE(ChangedPicture(panel, 0.3, card).width() > 0);
    Keep("quick-link-editor-typed");
    ASSERT_TRUE(ClickAt(cancel));
    EXPECT_TRUE(backOnThePanel()) << "the editor stayed after Cancel";
    EXPECT_LT(Changed(panel, StillPicture(), card), 0.02) << "something came after Cancel";
    EXPECT_FALSE(ReadFile(links).contains("cancelled")) << ReadFile(links).toStdString();

    // OK with the address box empty: the card closes and the error box takes its place.
    ASSERT_TRUE(openEditor()) << "no quick-link editor the second time";
    ASSERT_TRUE(ClickAt(ok));
    const QRect messageBox = Centred(QSize(412, 231));
    const QImage error = ChangedPicture(panel, 0.3, messageBox);
    ASSERT_FALSE(error.isNull()) << "no error box";
    EXPECT_GT(Changed(panel, error, messageBox.adjusted(40, 40, -40, -40)), 0.05);
    Keep("quick-link-bad-address");
    // Its one button closes it.
    ASSERT_TRUE(ClickAt(frame.topLeft() + messageBox.topLeft() + QPoint(29 + 178, 20 + 144)));
    EXPECT_TRUE(backOnThePanel()) << "the error box stayed";
    EXPECT_FALSE(ReadFile(links).contains("<url>http")) << ReadFile(links).toStdString();

    // The bookmark tab of the pick list, its first row: both boxes take the bookmark.
    ASSERT_TRUE(openEditor()) << "no quick-link editor the third time";
    const QImage history = Frame();
    ASSERT_TRUE(ClickAt(box + QPoint(267, 167)));
    const QImage bookmarks = ChangedPicture(history, 0.01, QRect(card.topLeft() + QPoint(14, 10 + 146), QSize(356, 248)));
    ASSERT_FALSE(bookmarks.isNull()) << "the bookmark tab did not come";
    ASSERT_TRUE(ClickAt(box + QPoint(178, 188 + 14)));
    const QImage filled = ChangedPicture(bookmarks, 0.01, QRect(card.topLeft() + QPoint(14 + 136, 10 + 60), QSize(205, 75)));
    ASSERT_FALSE(filled.isNull()) << "the row filled no box";
    Keep("quick-link-picked");
    ASSERT_TRUE(ClickAt(ok));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(links).startsWith("<name>Pick two</name><url>" + two + "</url>"); }, 20000))
        << ReadFile(links).toStdString();
}

// A page with links of the maker's theme store: `link` in its lower left corner, `other` in its
// lower right one.
QByteArray ThemeLinkPage(const QByteArray& link, const QByteArray& other)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>themes</title></head>"
           "<body style='margin:0;background:#3fa34d;height:100vh;overflow:hidden'>"
           "<a href='" + link + "' style='position:fixed;left:0;bottom:0;width:300px;height:120px;"
           "background:#2b6cb0;display:block'></a>"
           "<a href='" + other + "' style='position:fixed;right:0;bottom:0;width:300px;height:120px;"
           "background:#dd6b20;display:block'></a>"
           "<script>requestAnimationFrame(() => requestAnimationFrame(() =>"
           " fetch('/painted?themes').catch(() => {})));</script></body></html>";
}

// Cards of the panel layer in one running browser. The page menu's last row opens the
// page-properties card, whose copy link puts title and address on the clipboard and whose
// "关闭" closes it (an extension's command opens it too); leaving the settings page by
// "返回浏览" brings the settings tip, which goes by itself. A link of the maker's theme store
// brings no card while the theme is fetched; the link of the default theme brings the
// "更换主题" box at once.
TEST_F(ProvenSurfacesProcessTest, PagePropertiesCardAndSettingsTipShowAndThemeLinksBringNoHint)
{
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", server.Url("/").toLatin1());
    const QByteArray link = server.Url("/veltrana4theme/downloads/veltrana4theme_ocean.html").toLatin1();
    const QByteArray defaultTheme =
        server.Url("/veltrana4theme/downloads/veltrana4theme_%E9%BB%98%E8%AE%A4%E8%93%9D%E9%9B%85.html").toLatin1();
    server.AddPage("/themes", ThemeLinkPage(link, defaultTheme));
    traced = true;
    ASSERT_TRUE(StartOn("/themes", "themes"));
    const QImage page = Frame();

    // The right button on the page: its menu; Up reaches the last row, "查看网页属性".
    const int windows = window.Grab(pid).size();
    const QList<QRect> known = window.Places(pid);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() / 2, 220), 3));
    ASSERT_TRUE(WaitUntil([&] { return window.Grab(pid).size() > windows; }, 10000)) << "no page menu";
    WaitNewWindow(window, pid, known, frame.size()); // drawn whole, it takes the keys
    Keep("page-menu");
    ASSERT_TRUE(Key(XK_Up));
    ASSERT_TRUE(Key(XK_Return));
    const QRect card = Centred(QSize(384, 422));
    const QImage properties = ChangedPicture(page, 0.5, card);
    ASSERT_FALSE(properties.isNull()) << "no page-properties card";
    EXPECT_LT(Changed(page, properties, QRect(0, 100, card.left() - 20, 200)), 0.05) << "the page behind the card stays";
    Keep("page-properties");
    const QPoint content = frame.topLeft() + card.topLeft() + QPoint(14, 10);

    // "复制信息": the card's title and address lines, two spaces apart.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(ClickAt(content + QPoint(110, 84)));
    QString copied;
    EXPECT_TRUE(WaitUntil([&] {
        copied = QGuiApplication::clipboard()->text();
        return copied.startsWith(QStringLiteral("网页标题：themes  网页地址："));
    }, 10000)) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("/themes"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("127.0.0.1"))) << copied.toStdString();

    // "关闭" closes it.
    ASSERT_TRUE(ClickAt(content + QPoint(284, 364)));
    ASSERT_TRUE(WaitUntil([&] { return Changed(page, Frame(), card) < 0.02; }, 20000)) << "the card stayed";
    // An extension's command opens the same card, and a press beside it closes it.
    ASSERT_EQ(SendAppCommand("veltrana.do.property"), 0);
    ASSERT_FALSE(ChangedPicture(page, 0.5, card).isNull()) << "no page-properties card for the command";
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(card.left() / 2, 300)));
    ASSERT_TRUE(WaitUntil([&] { return Changed(page, Frame(), card) < 0.02; }, 20000)) << "the card stayed";

    // The tool box's settings command, then "返回浏览": the tip shows over the page and goes.
    ASSERT_TRUE(ClickAt({ frame.right() - 36, frame.top() + 46 }));
    ASSERT_FALSE(ChangedPicture(page, 0.05).isNull()) << "no tool box";
    const QImage toolBox = Frame();
    ASSERT_TRUE(ClickAt({ frame.right() - 33, frame.top() + 96 + 52 * 8 }));
    ASSERT_FALSE(ChangedPicture(toolBox, 0.5).isNull()) << "no settings page";
    Keep("settings-page");
    // The tip stands less than a second: what was painted of it is read from the trace, and the
    // screen is asked only for the page back in its place.
    const int beforeTip = int(DebugTraceLines().size());
    ASSERT_TRUE(ClickAt({ frame.right() - 64, frame.top() + 21 }));
    ASSERT_TRUE(WaitSettingsTipComeAndGo([&] { return DebugTraceLines(); }, beforeTip, frame.size(),
        [&](const QRect& part) { return window.GrabSized(pid, frame.size(), part); }));
    EXPECT_TRUE(WaitUntil([&] { return ShareIn(Frame(), Centred(QSize(253, 78)), kGreen) > 0.95; }, 20000))
        << "the settings tip stayed";
    // A hint card (the settings tip's or the theme hint's look): its white face with its blue
    // disc, the page's green around it.
    const auto hintShown = [&](const QImage& picture, const QSize& size) {
        const QRect hint = Centred(size);
        const QRect disc(hint.left() + 8 + 32 - 8, hint.center().y() - 8, 16, 16);
        const QRect above(hint.left(), hint.top() - 60, hint.width(), 40);
        return ShareIn(picture, hint.adjusted(60, 4, -8, -4), Qt::white) > 0.4
            && ShareIn(picture, disc, QColor(46, 134, 222)) > 0.3 && ShareIn(picture, above, kGreen) > 0.8;
    };

    // The theme store's link: the browser asks first, in its own question over the page. After
    // 安装 the theme's folder is made for the manager's download, the question goes and the page
    // stays as it was, with no hint over it.
    const QImage beforeLink = StillPicture();
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Theme/ocean")));
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(150, frame.height() - 60)));
    // The card stands where the trace says it was placed, and 安装 counts once the trace says the
    // card is armed (the pointer then comes onto it).
    QRect question, install;
    ASSERT_TRUE(WaitUntil([&] {
        QRect face;
        const bool counts = InstallCardCounts(&face, &install);
        question = face.adjusted(-29, -20, 29, 37);
        return counts;
    }, 20000)) << "no install question";
    Keep("theme-question");
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Theme/ocean")));
    const int beforeInstall = int(DebugTraceLines().size());
    ASSERT_TRUE(ClickAt(frame.topLeft() + install.center()));
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(program.filePath("Theme/ocean")); }, 20000));
    EXPECT_FALSE(WaitUntil([&] { return hintShown(Frame(), QSize(254, 77)); }, 4000)) << "a theme hint came";
    // Not even for a moment between two looks: nothing of the hint was painted.
    const QStringList hints = After(DebugTraceLines().mid(beforeInstall), QStringLiteral("painted Theme_Change at "));
    EXPECT_TRUE(hints.isEmpty()) << "a theme hint was painted at " << hints.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Changed(beforeLink, Frame(), question) < 0.02; }, 20000))
        << "a card stayed over the page";
    const QImage afterLink = StillPicture();
    Keep("theme-link");

    // The default theme's link: it is applied at once and the "更换主题" box says so.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 150, frame.height() - 60)));
    const QImage box = ChangedPicture(afterLink, 0.3, Centred(QSize(412, 231)));
    ASSERT_FALSE(box.isNull()) << "no box for the default theme";
    EXPECT_FALSE(hintShown(box, QSize(254, 77)));
    Keep("theme-applied-box");
}

} // namespace
