/*
 * Drives the bookmark card through the layer and checks what it shows, what it signals and what
 * the host is told. The fixture fills the favourites with entries whose name and address both
 * begin with a folder tag in brackets, and two signal spies record edits and deletes. Tests mostly
 * open the card with its fade finished and the host's log emptied, then press a button by emitting
 * its click. The last test connects the edit signal to ApplyFavoriteEdit and reads the result back
 * from a real file.
 */
#include "panels/layer/tests/AddressFixture.h"

#include "controls/combo/Combo.h"
#include "controls/textbox/mTextBox.h"
#include "panels/address/FavoriteEdits.h"
#include "platform/AppPath.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

namespace panels::test {
namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

class BookmarkCardTest : public AddressTest
{
protected:
    // The base SetUp must run first, since the lines after it already use data and layer. The
    // favourites have to be in place before a card opens, as its folder chooser offers their tags.
    void SetUp() override
    {
        AddressTest::SetUp();
        Fill(data->Fav(), { { "[工作]星澜", "[工作]http://v.cn/" }, { "[娱乐]视频", "[娱乐]http://tv.cn/" } });
        data->ASaveFavFile(); // no program folder yet: only the folder list is rebuilt
        edits = std::make_unique<QSignalSpy>(layer, &nMenu::FavEdit);
        deletes = std::make_unique<QSignalSpy>(layer, &nMenu::FavDelete);
    }
    // Lets the opening fade run out and throws away the host's log of it, so a later Take()
    // returns only what the test itself caused. A test that looks at the opening has to call
    // aShowAddFav directly.
    void Open(const char* name, const char* url, bool iHave = false, int iLeft = 0)
    {
        layer->aShowAddFav(Picture(), U(name), U(url), iHave, qint16(iLeft));
        Advance(1000);
        host->Take();
    }
    void Click(const char* button) { emit layer->Image(QLatin1String(button))->Click(1); }
    void ChooseFolder(const QString& entry)
    {
        // As the user picks it from the open list.
        controls::Combo* combo = layer->Bookmark().FavCombo();
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is emitted by hand. An entry that is not in the list emits nothing and leaves the
        // chooser as it was.
        for (int i = 0; i < combo->ListCount(); ++i)
            if (combo->GetItem(i) == entry)
                emit combo->InnerList()->activated(i);
    }
    // The arguments of the i-th edit signal as strings, in the order title, address, tag. The
    // index must exist, so callers first assert the number of edits.
    QStringList Edit(int i) const
    {
        QStringList out;
        for (const QVariant& v : edits->at(i))
            out << v.toString();
        return out;
    }

    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> deletes;
};

TEST_F(BookmarkCardTest, OpeningSplitsTheTagAndListsTheFolders)
{
    layer->aShowAddFav(Picture(), U("[工作]星澜"), U("[工作]http://v.cn/"));
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    controls::Combo* combo = layer->Bookmark().FavCombo();
    QStringList entries;
    for (int i = 0; i < combo->ListCount(); ++i)
        entries << combo->GetItem(i);
    // The root entry comes first and the entry for a new folder last; between them stand the tags
    // of the favourites without their brackets, in the order of the favourites.
    EXPECT_EQ(entries, (QStringList { U("书签目录"), U("工作"), U("娱乐"), U("创建新目录...") }));
    EXPECT_EQ(combo->Text(), U("工作"));
    EXPECT_EQ(layer->Bookmark().FavTitleBox()->text(), U("星澜"));
    EXPECT_EQ(layer->Bookmark().FavEditUrl(), U("http://v.cn/"));
    // Asked relative to Fav_Pic, because the whole content is still hidden at this moment: a plain
    // isVisible() would be false whatever the box's own state.
    EXPECT_FALSE(layer->Bookmark().NewFolderBox()->isVisibleTo(layer->Control("Fav_Pic")));
    // The content waits for the full card, then takes the caret.
    Advance(120); // half way: the card goes on to 100 with its content still hidden
    EXPECT_EQ(Opacity("Fav_Bj"), 60);
    EXPECT_FALSE(Shown("Fav_Pic"));
    Advance(150);
    EXPECT_EQ(Opacity("Fav_Bj"), 100);
    EXPECT_TRUE(Shown("Fav_Pic"));
    // The title has two characters, so position 2 puts the caret behind the last one.
    EXPECT_EQ(layer->Bookmark().FavTitleBox()->cursorPosition(), 2);

    Click("Fav_Ok");
    ASSERT_EQ(edits->size(), 1);
    // The signal carries the bare title and address with the tag apart; the two stored forms
    // checked next have the tag put back in front of each.
    EXPECT_EQ(Edit(0), (QStringList { U("星澜"), U("http://v.cn/"), U("[工作]") }));
    EXPECT_EQ(layer->Bookmark().FavStoredName(), U("[工作]星澜"));
    EXPECT_EQ(layer->Bookmark().FavStoredUrl(), U("[工作]http://v.cn/"));
    EXPECT_FALSE(Shown("Fav_Pic"));
    Advance(1000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(BookmarkCardTest, FolderChoiceGivesTheTag)
{
    const struct
    {
        const char* name;
        const char* stored;
        const char* choose; // nullptr: leave the chooser
        const char* newFolder; // typed into the new-folder box
        const char* tag;
    } cases[] = {
        { "root bookmark", "星澜", nullptr, nullptr, "" },
        { "moved to the root", "[工作]星澜", "书签目录", nullptr, "" },
        { "moved to another folder", "星澜", "娱乐", nullptr, "[娱乐]" },
        { "new folder", "星澜", "创建新目录...", "新夹", "[新夹]" },
        { "new folder name filtered", "星澜", "创建新目录...", "a]b<url>", "[ab]" },
        { "empty new folder means the root", "[工作]星澜", "创建新目录...", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The spy would otherwise keep the edits of earlier cases, and both the count of one and
        // Edit(0) must belong to this case.
        edits->clear();
        Open(c.stored, "u");
        if (c.choose)
            ChooseFolder(U(c.choose));
        if (c.newFolder) {
            controls::mTextBox* box = layer->Bookmark().NewFolderBox();
            EXPECT_TRUE(box->isVisibleTo(layer->Control("Fav_Pic")));
            EXPECT_TRUE(box->Editing());
            TypeInto(box->Edit(), U(c.newFolder));
        }
        Click("Fav_Ok");
        ASSERT_EQ(edits->size(), 1);
        // Only the tag is compared. For the filtered name, "a]b<url>" loses the bracket and the
        // whole "<url>", which leaves "ab" and gives the tag "[ab]".
        EXPECT_EQ(Edit(0).at(2), U(c.tag));
    }
}

TEST_F(BookmarkCardTest, TitleLosesBracketsAndRecordTagsAsTyped)
{
    Open("星澜", "u");
    QLineEdit* title = layer->Bookmark().FavTitleBox();
    title->end(false);
    TypeInto(title, U("]首页["));
    EXPECT_EQ(title->text(), U("星澜首页"));
    // Between the second and third character. The record tags arrive there in one insert and only
    // the x between them stays, so the caret ends at 2 + 1 = 3.
    title->setCursorPosition(2);
    title->insert(U("<name>x</name>"));
    EXPECT_EQ(title->text(), U("星澜x首页"));
    EXPECT_EQ(title->cursorPosition(), 3);
    // Opening with a stored name that holds them filters it too.
    Open("[f]a<url>b", "[f]u");
    EXPECT_EQ(layer->Bookmark().FavTitleBox()->text(), U("ab"));
}

TEST_F(BookmarkCardTest, DeleteCloseAndOutsideClick)
{
    Open("[工作]星澜", "[工作]http://v.cn/");
    // Changed before the delete to show that the signal carries the text now in the title box, not
    // the name the card was opened with.
    layer->Bookmark().FavTitleBox()->setText(U("改过"));
    Click("Fav_Close");
    ASSERT_EQ(deletes->size(), 1);
    EXPECT_EQ(deletes->at(0).at(0).toString(), U("改过"));
    Advance(1000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });

    // Three ways that must neither save nor delete: the close button, a right press beside the
    // card, and Enter. The first two hide the layer; Enter leaves the card open, so the host hears
    // nothing.
    for (int how = 0; how < 3; ++how) {
        Open("星澜", "u");
        if (how == 0)
            Click("Fav_CloseT");
        else if (how == 1)
            PressLayer(Qt::RightButton, QPoint(900, 600));
        else
            layer->setOKCommand(); // Enter does nothing here
        Advance(1000);
        EXPECT_EQ(host->Take(), how == 2 ? QStringList() : QStringList { "ChangeVisible(0)" }) << how;
    }
    EXPECT_EQ(edits->size(), 0);
    EXPECT_EQ(deletes->size(), 1);
}

TEST_F(BookmarkCardTest, HoldingStillOnTheTitleMakesARightClick)
{
    Open("星澜", "u");
    QLineEdit* title = layer->Bookmark().FavTitleBox();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    EXPECT_TRUE(layer->AddressBox().TouchTimerOn());
    Advance(800);
    EXPECT_EQ(longPresses, 1);
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    // The second press is let go after 300 ms. Its release stops the timer, so the count stays at
    // 1 however long the test waits afterwards.
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    Advance(300);
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    EXPECT_FALSE(layer->AddressBox().TouchTimerOn());
    Advance(1000);
    EXPECT_EQ(longPresses, 1);
}

TEST_F(BookmarkCardTest, PlacedUnderTheToolbarOrOnTheBottomEdge)
{
    // Without iHave the card has a fixed place and iLeft is ignored. With it the card stands on
    // the bottom edge at 700 - 262 = 438, and iLeft is held between 0 and 1000 - 251 = 749, so -30
    // becomes 0 and 5000 becomes 749.
    const struct
    {
        bool iHave;
        int iLeft;
        QPoint at;
    } cases[] = {
        { false, 300, QPoint(61, 41) },
        { true, 200, QPoint(200, 700 - 262) },
        { true, -30, QPoint(0, 700 - 262) },
        { true, 5000, QPoint(1000 - 251, 700 - 262) },
    };
    for (const auto& c : cases) {
        Open("t", "u", c.iHave, c.iLeft);
        EXPECT_EQ(layer->Control("Fav_Bj")->geometry(), QRect(c.at, QSize(251, 262))) << c.iLeft;
        EXPECT_EQ(layer->Control("Fav_Pic")->pos(), c.at + QPoint(17, 23));
    }
}

TEST_F(BookmarkCardTest, ButtonsRestFaintAndShowTheirPress)
{
    Open("t", "u");
    imaging::PngImage* ok = layer->Image("Fav_Ok");
    EXPECT_EQ(ok->Opacity(), 30);
    emit ok->MouseDown(1, 0, 15, 15);
    // Time for the change of opacity to reach its end value; the same wait follows the release.
    Advance(300);
    EXPECT_EQ(ok->Opacity(), 50);
    EXPECT_TRUE(ok->ShadowEnabled());
    emit ok->MouseUp(1, 0, 15, 15);
    Advance(300);
    EXPECT_EQ(ok->Opacity(), 30);
    EXPECT_FALSE(ok->ShadowEnabled());
}

// The whole way: the card opened on a bookmark of a damaged favourites file, the folder
// changed, and the host's handler writing the file.
TEST_F(BookmarkCardTest, AnEditReachesTheFavouritesFileEvenFromADamagedOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetAppPath(dir.path());
    const QString file = shell::BrowsingData::FavoritesFile();
    // Opening a QFile for writing does not create missing folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two bookmarks of one title in different folders, and lines that are no records.
        f.write("<name>[a]Same</name><url>[a]http://1.cn/</url>\r\n"
                "\xff\xfe<name>broken\r\n"
                "<name>[b]Same</name><url>[b]http://2.cn/</url>\r\n"
                "<url>no name</url>\r\n"
                "<name>Other</name><url>http://3.cn/</url>");
    }
    data->ALoadFavFile();
    // The name that is never closed and the address without a name are dropped; the last record
    // counts although no line end follows it.
    ASSERT_EQ(data->Fav().Count(), 3);
    QObject::connect(layer, &nMenu::FavEdit, layer, [this](const QString& title, const QString& url, const QString& tag) {
        // The title alone cannot tell which record is meant, as "Same" fits two of them.
        // FavOpenedOn() supplies the bookmark the card was opened on.
        ApplyFavoriteEdit(*data, layer->Bookmark().FavOpenedOn(), title, url, tag);
    });

    Open("[b]Same", "[b]http://2.cn/");
    ChooseFolder(U("书签目录"));
    Click("Fav_Ok");

    // A second object that loads from disk, so the checks see what was written and not what data
    // holds in memory.
    shell::BrowsingData reread;
    reread.ALoadFavFile();
    ASSERT_EQ(reread.Fav().Count(), 3);
    // Only the second record changes: it loses its tag in both name and address and keeps its
    // place, while the one of the same title in folder a is untouched.
    EXPECT_EQ(reread.Fav().Names(), (QStringList { "[a]Same", "Same", "Other" }));
    EXPECT_EQ(reread.Fav().Urls(), (QStringList { "[a]http://1.cn/", "http://2.cn/", "http://3.cn/" }));
    platform::SetAppPath(QString());
}

} // namespace
} // namespace panels::test
