/*
 * Runs a BrowsingData store against a data folder with a clock the tests set, and checks the
 * return codes, the lists in memory and the bytes of the files. Tables of cases cover the answers
 * of AddHistory, AddFavorites and LoadQlPic; single tests cover sequences in which the order
 * matters, such as a save still waiting at midnight. Many of these move `now`, act, then call
 * HLoadHisFile, so that what is compared has been through the file and was sorted by day again.
 */
#include "shell/data/tests/DataTestSupport.h"

#include <QImage>
#include <QSignalSpy>

#include "tests/support/Utf8.h"

using testsupport::U;

using datatest::DataFolder;
using shell::BrowsingData;
using shell::PairedList;

namespace {

// ---- AddHistory

struct HistoryCase
{
    const char* name;
    bool privacy;
    const char* title;
    const char* url;
    // -2 in privacy mode, -1 for an error page or a duplicate, -3 for a title that names no page,
    // otherwise 0. An address that is not worth keeping also gives 0, so the code alone does not
    // tell whether an entry was stored; storedUrl does.
    qint16 result;
    const char* storedUrl; // nullptr: nothing stored
};

// DataFolder is a test fixture already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class AddHistoryTest : public DataFolder, public ::testing::WithParamInterface<HistoryCase>
{
};

TEST_P(AddHistoryTest, ResultAndStoredEntry)
{
    const HistoryCase& c = GetParam();
    // The entry the duplicate cases run into. It goes straight into the list, so a stored case
    // ends with two entries and the new one at index 1.
    data->HisToday().Append(U("已有页面"), U("known.example/"));
    data->SetPrivacyMode([&c] { return c.privacy; });

    EXPECT_EQ(data->AddHistory(U(c.title), U(c.url)), c.result);

    const PairedList& today = data->HisToday();
    if (c.storedUrl) {
        ASSERT_EQ(today.Count(), 2);
        EXPECT_EQ(today.Name(1), U(c.title));
        EXPECT_EQ(today.Url(1), U(c.storedUrl));
    } else {
        EXPECT_EQ(today.Count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddHistoryTest,
    ::testing::Values(
        HistoryCase { "PrivacyModeStoresNothing", true, "新页面", "http://new.example/", -2, nullptr },
        HistoryCase { "PrivacyModeBeforeErrorPage", true, "无法载入这个网页", "x.example", -2, nullptr },
        HistoryCase { "ErrorPage", false, "无法载入这个网页", "http://x.example/", -1, nullptr },
        HistoryCase { "NewTabTitle", false, "新标签页", "http://x.example/", -3, nullptr },
        HistoryCase { "BlankTitle", false, "about:blank", "http://x.example/", -3, nullptr },
        HistoryCase { "StartPageTitle", false, "about:startpage", "http://x.example/", -3, nullptr },
        HistoryCase { "EmptyTitle", false, "", "http://x.example/", -3, nullptr },
        HistoryCase { "BlankAddress", false, "标题", "about:blank", 0, nullptr },
        HistoryCase { "StartPageAddress", false, "标题", "about:startpage", 0, nullptr },
        HistoryCase { "AddressBoxTip", false, "标题", "输入网址或搜索", 0, nullptr },
        HistoryCase { "AddressOnlyHttp", false, "标题", "http://", 0, nullptr },
        // The engine's own addresses, as the engine gives them or with "about:" already cut off
        // (a blocked pop-up's page).
        HistoryCase { "BlockedPopUp", false, "about:blank#blocked", "about:blank#blocked", 0, nullptr },
        HistoryCase { "BlockedPopUpCut", false, "blank#blocked", "blank#blocked", 0, nullptr },
        HistoryCase { "BlankWithFragment", false, "标题", "about:blank#top", 0, nullptr },
        HistoryCase { "SourceDocument", false, "标题", "about:srcdoc", 0, nullptr },
        HistoryCase { "EngineErrorPage", false, "标题", "chrome-error://chromewebdata/", 0, nullptr },
        HistoryCase { "EnginePage", false, "标题", "chrome://gpu/", 0, nullptr },
        HistoryCase { "EngineToolsPage", false, "标题", "devtools://devtools/bundled/inspector.html", 0, nullptr },
        HistoryCase { "SiteNamedBlank", false, "空白", "http://blank.example/", 0, "blank.example/" },
        HistoryCase { "SameTitle", false, "已有页面", "http://other.example/", -1, nullptr },
        HistoryCase { "SameAddressAfterHttpDropped", false, "另一个", "http://known.example/", -1, nullptr },
        HistoryCase { "NewEntryHttpDropped", false, "新页面", "http://new.example/", 0, "new.example/" },
        HistoryCase { "HttpsKept", false, "新页面", "https://known.example/", 0, "https://known.example/" },
        HistoryCase { "LocalFile", false, "本地", "file:///home/u/a.html", 0, "/home/u/a.html" },
        HistoryCase { "ParameterAddressKept", false, "跳转", "http://r.example/?u=http://b.example/", 0,
            "r.example/?u=http://b.example/" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolder, AddHistoryWritesTodaysFileAfterEveryEntry)
{
    EXPECT_EQ(data->AddHistory(U("百度"), U("http://www.baidu.example/")), 0);
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2020615.dat")),
        QByteArray("<name>\xb0\xd9\xb6\xc8</name><url>www.baidu.example/</url>\r\n"));
    EXPECT_EQ(data->AddHistory(U("b"), U("b.example")), 0);
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2020615.dat")),
        QByteArray("<name>\xb0\xd9\xb6\xc8</name><url>www.baidu.example/</url>\r\n"
                   "<name>b</name><url>b.example</url>\r\n"));
}

// A line break left in a field would split the record into two lines, neither of them a valid
// record, and the entry would be missing after the reload.
TEST_F(DataFolder, AddHistoryStoresLineBreakFreeRecords)
{
    EXPECT_EQ(data->AddHistory(U("两\r\n行"), U("http://a.example/\nx")), 0);
    EXPECT_EQ(data->HisToday().Name(0), U("两行"));
    EXPECT_EQ(data->HisToday().Url(0), U("a.example/x"));
    // The cleaned title is what later duplicates are compared with.
    EXPECT_EQ(data->AddHistory(U("两行"), U("c.example")), -1);
    data->HLoadHisFile();
    EXPECT_EQ(data->HisToday().Names(), QStringList { U("两行") });
}

TEST_F(DataFolder, DuplicateTestsFollowChangesMadeByOthers)
{
    // Other windows edit the lists directly; the lookup index must follow every change.
    EXPECT_EQ(data->AddHistory(U("a"), U("a.example")), 0);
    EXPECT_EQ(data->AddHistory(U("b"), U("b.example")), 0);
    // Leaves only b, so both the title and the address of a are free again; an index still holding
    // them would answer -1.
    data->HisToday().RemoveAt(0);
    EXPECT_EQ(data->AddHistory(U("a"), U("a.example")), 0);
    data->HisToday().SetName(0, U("renamed"));
    // The title b is free after the rename, but b.example is still the address of the renamed
    // entry, hence the new address here.
    EXPECT_EQ(data->AddHistory(U("b"), U("b2.example")), 0);
    // Refused for its title alone: z.example is not in the list.
    EXPECT_EQ(data->AddHistory(U("renamed"), U("z.example")), -1);
    data->HisToday().Clear();
    EXPECT_EQ(data->AddHistory(U("renamed"), U("z.example")), 0);
}

// ---- midnight

TEST_F(DataFolder, NewDayEmptiesTodayOnFirstTickAfterMidnight)
{
    // Set before the load, so the store loads its lists as of 15 June 2026.
    now = QDateTime(QDate(2026, 6, 15), QTime(23, 59, 59));
    data->HLoadHisFile();
    EXPECT_EQ(data->AddHistory(U("晚上"), U("night.example")), 0);
    EXPECT_FALSE(data->CheckNewDay());
    // The tick lands well after 00:00:00: the clear still happens, once.
    now = QDateTime(QDate(2026, 6, 16), QTime(0, 0, 3));
    EXPECT_TRUE(data->CheckNewDay());
    EXPECT_EQ(data->HisToday().Count(), 0);
    EXPECT_EQ(data->HisYesterday().Count(), 0); // nothing moves to yesterday's list
    EXPECT_FALSE(data->CheckNewDay());
    // The same title and address as before midnight; the answer would be -1 if today's list still
    // held them.
    EXPECT_EQ(data->AddHistory(U("晚上"), U("night.example")), 0);
}

// No CheckNewDay is called here: AddHistory has to notice the new day by itself and empty the list
// before its duplicate test and its save. 30 June gives 2026630.dat and 1 July gives 202671.dat,
// and each file must end up with its own single entry.
TEST_F(DataFolder, EntryAfterMidnightWithoutTickGoesToTheNewDaysFileOnly)
{
    now = QDateTime(QDate(2026, 6, 30), QTime(23, 59));
    data->HLoadHisFile();
    EXPECT_EQ(data->AddHistory(U("a"), U("a.example")), 0);
    now = QDateTime(QDate(2026, 7, 1), QTime(0, 1));
    EXPECT_EQ(data->AddHistory(U("a"), U("a.example")), 0); // not a duplicate on a new day
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026630.dat")),
        QByteArray("<name>a</name><url>a.example</url>\r\n"));
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/202671.dat")),
        QByteArray("<name>a</name><url>a.example</url>\r\n"));
}

TEST_F(DataFolder, LargeTodayListCoalescesSavesAndLosesNothing)
{
    QStringList names;
    QStringList urls;
    // Fills the list up to the size from which saves are coalesced. Assign puts the entries in
    // without AddHistory, so the numbered titles and addresses must not clash with the x entries
    // added below.
    for (int i = 0; i < BrowsingData::kCoalesceFrom; ++i) {
        names.append(QStringLiteral("t%1").arg(i));
        urls.append(QStringLiteral("u%1").arg(i));
    }
    data->HisToday().Assign(names, urls);
    EXPECT_EQ(data->AddHistory(U("x1"), U("x1")), 0);
    EXPECT_EQ(data->AddHistory(U("x2"), U("x2")), 0);
    EXPECT_EQ(data->AddHistory(U("x3"), U("x3")), 0);
    // Writes what still waits; the reload after it would otherwise read a file without the last
    // entries.
    data->FlushPendingSaves();
    data->HLoadHisFile();
    EXPECT_EQ(data->HisToday().Count(), BrowsingData::kCoalesceFrom + 3);
    EXPECT_EQ(data->HisToday().Name(BrowsingData::kCoalesceFrom + 2), U("x3"));

    // A pending save also reaches the file when the store goes away.
    EXPECT_EQ(data->AddHistory(U("x4"), U("x4")), 0);
    EXPECT_EQ(data->AddHistory(U("x5"), U("x5")), 0);
    // The new store is built first, and the assignment then destroys the old one, which writes its
    // waiting save. Only after this line does the file hold x4 and x5, so the load has to follow
    // it. The new store also needs the test's clock, or it would take another day's file for
    // today's.
    data = std::make_unique<BrowsingData>(&trace);
    data->SetClock([this] { return now; });
    data->HLoadHisFile();
    EXPECT_EQ(data->HisToday().Count(), BrowsingData::kCoalesceFrom + 5);
}

// A large day (saves coalesced) whose last entry is still waiting to be saved at midnight.
void FillLargeDay(BrowsingData& data)
{
    QStringList names;
    QStringList urls;
    for (int i = 0; i < BrowsingData::kCoalesceFrom; ++i) {
        names.append(QStringLiteral("t%1").arg(i));
        urls.append(QStringLiteral("u%1").arg(i));
    }
    data.HisToday().Assign(names, urls);
    EXPECT_EQ(data.AddHistory(U("x1"), U("x1")), 0); // written at once
    EXPECT_EQ(data.AddHistory(U("x2"), U("x2")), 0); // waits
}

TEST_F(DataFolder, WaitingSaveReachesTheEndedDaysFileWhenOthersClearAtMidnight)
{
    // Someone else empties today's lists at midnight: the ended day's waiting save is written
    // to its own file first, and nothing of it lands in the new day's.
    now = QDateTime(QDate(2020, 6, 15), QTime(23, 59, 59));
    FillLargeDay(*data);
    now = QDateTime(QDate(2020, 6, 16), QTime(0, 0, 0));
    // The clock already shows the 16th when the list changes. The store must take this as the end
    // of the 15th and write x2 to 2020615.dat before the entries are gone.
    data->HisToday().Clear();
    EXPECT_FALSE(data->CheckNewDay()); // the day has been ended already
    EXPECT_EQ(data->AddHistory(U("new"), U("new.example")), 0);
    data->HLoadHisFile();
    // The file of the 15th is read back as yesterday's. The filled entries plus x1 and x2 make
    // kCoalesceFrom + 2, so x2 sits at index kCoalesceFrom + 1.
    EXPECT_EQ(data->HisYesterday().Count(), BrowsingData::kCoalesceFrom + 2);
    EXPECT_EQ(data->HisYesterday().Name(BrowsingData::kCoalesceFrom + 1), U("x2"));
    EXPECT_EQ(data->HisToday().Names(), QStringList { U("new") });
}

TEST_F(DataFolder, MidnightHookOnEveryTickOfTheFirstSecondClearsOnce)
{
    // The frame's 15 ms timer runs its midnight hook on every tick during 00:00:00; the hook
    // is CheckNewDay. An entry added within that second stays, and the ended day's waiting
    // save is in the ended day's file.
    now = QDateTime(QDate(2020, 6, 15), QTime(23, 59, 59, 990));
    FillLargeDay(*data);
    int clears = 0;
    // 67 ticks, from 0 to 990 ms. 300 is a multiple of 15, so the entry below is added exactly
    // once, after that tick's CheckNewDay, and 46 more ticks follow that must leave it alone.
    for (int ms = 0; ms < 1000; ms += 15) {
        now = QDateTime(QDate(2020, 6, 16), QTime(0, 0, 0, ms));
        clears += data->CheckNewDay() ? 1 : 0;
        if (ms == 300) {
            EXPECT_EQ(data->AddHistory(U("早"), U("early.example")), 0);
        }
    }
    // The first tick, at 0 ms, is the one that clears.
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(data->HisToday().Names(), QStringList { U("早") });
    // The same expectations once more from the files: the early entry in the new day's, the whole
    // large day in the old one's.
    data->HLoadHisFile();
    EXPECT_EQ(data->HisToday().Names(), QStringList { U("早") });
    EXPECT_EQ(data->HisYesterday().Count(), BrowsingData::kCoalesceFrom + 2);
}

TEST_F(DataFolder, ClearingTodayOnTheSameDayIsNotANewDay)
{
    // The user's own clearing of today's list is no day's end: the list keeps its date.
    now = QDateTime(QDate(2020, 6, 15), QTime(12, 0));
    EXPECT_EQ(data->AddHistory(U("a"), U("a.example")), 0);
    // The same call as at midnight, but with the clock still on the list's own day, so it must not
    // count as the day's end.
    data->HisToday().Clear();
    EXPECT_FALSE(data->CheckNewDay());
    EXPECT_EQ(data->AddHistory(U("b"), U("b.example")), 0);
    // A save writes the list as it now is over the whole file, so the cleared entry a is gone from
    // it too.
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2020615.dat")),
        QByteArray("<name>b</name><url>b.example</url>\r\n"));
}

// ---- AddFavorites

struct FavoriteCase
{
    const char* name;
    const char* title;
    const char* url;
    // -2 for a name or address that cannot be kept, -1 for a name another address already has, 0
    // when the entry was appended or an existing one renamed. The names show which of the two a 0
    // was.
    qint16 result;
    QStringList names; // the table afterwards
};

class AddFavoritesTest : public DataFolder, public ::testing::WithParamInterface<FavoriteCase>
{
};

TEST_P(AddFavoritesTest, ResultAndTable)
{
    const FavoriteCase& c = GetParam();
    data->Fav().Assign({ U("甲"), U("乙") }, { U("a.example"), U("b.example") });
    EXPECT_EQ(data->AddFavorites(U(c.title), U(c.url)), c.result);
    EXPECT_EQ(data->Fav().Names(), c.names);
    // Name and address belong together by index, so the two columns must stay equally long.
    EXPECT_EQ(data->Fav().Names().size(), data->Fav().Urls().size());
}

// The address is looked up before the name. A known address is renamed even to a name already in
// use, which leaves 甲 twice in the table; the same name with a new address is refused with -1.
INSTANTIATE_TEST_SUITE_P(Cases, AddFavoritesTest,
    ::testing::Values(FavoriteCase { "EmptyName", "", "c.example", -2, { U("甲"), U("乙") } },
        FavoriteCase { "BlankName", "about:blank", "c.example", -2, { U("甲"), U("乙") } },
        FavoriteCase { "StartPageName", "about:startpage", "c.example", -2, { U("甲"), U("乙") } },
        FavoriteCase { "EmptyUrl", "丙", "", -2, { U("甲"), U("乙") } },
        FavoriteCase { "BlankUrl", "丙", "about:blank", -2, { U("甲"), U("乙") } },
        FavoriteCase { "AddressBoxTip", "丙", "输入网址或搜索", -2, { U("甲"), U("乙") } },
        FavoriteCase { "KnownUrlRenamed", "新名", "b.example", 0, { U("甲"), U("新名") } },
        FavoriteCase { "KnownUrlTakesOthersName", "甲", "b.example", 0, { U("甲"), U("甲") } },
        FavoriteCase { "NameTaken", "甲", "c.example", -1, { U("甲"), U("乙") } },
        FavoriteCase { "Appended", "丙", "c.example", 0, { U("甲"), U("乙"), U("丙") } },
        FavoriteCase { "FolderFavorite", "[工作]丙", "c.example", 0, { U("甲"), U("乙"), U("[工作]丙") } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolder, AddFavoritesSeesRenamesAndRemovals)
{
    // Traced by name: a, b becomes x, b with the rename, then x, b, a, then x, a after the
    // removal, and the last two calls append b and z.
    data->Fav().Assign({ U("a"), U("b") }, { U("a.example"), U("b.example") });
    EXPECT_EQ(data->AddFavorites(U("x"), U("a.example")), 0); // "a" renamed to "x"
    EXPECT_EQ(data->AddFavorites(U("a"), U("c.example")), 0); // so "a" is free again
    data->Fav().RemoveAt(1); // "b" gone
    EXPECT_EQ(data->AddFavorites(U("b"), U("d.example")), 0);
    EXPECT_EQ(data->AddFavorites(U("z"), U("b.example")), 0); // its address is new again
    // Renaming and appending both give 0, so an index still holding b.example would not show in
    // the return code above; the table would then lack the fourth entry.
    EXPECT_EQ(data->Fav().Names(), (QStringList { U("x"), U("a"), U("b"), U("z") }));
}

// ---- LoadQlPic

struct SlotCase
{
    const char* name;
    // The text put after "ID=" in the address.
    const char* id;
    int slot; // -1: no slot changes
};

class LoadQlPicTest : public DataFolder, public ::testing::WithParamInterface<SlotCase>
{
};

TEST_P(LoadQlPicTest, FillsOnlyAValidSlotButAlwaysSavesAndRefreshes)
{
    const SlotCase& c = GetParam();
    // An unusual size, so that the check on the slot's picture below recognises this image.
    QImage shot(32, 20, QImage::Format_RGB32);
    shot.fill(Qt::red);
    // Older screenshot workers wrote BMP data under a .jpg name: such a picture still loads.
    QDir().mkpath(Path(QStringLiteral("Temp")));
    // The format is given by name because the suffix would otherwise make it a JPEG.
    ASSERT_TRUE(shot.save(Path(QStringLiteral("Temp/shot.jpg")), "BMP"));
    // Titles to recognise the saved link file by: it must start with t0.
    for (int i = 0; i < shell::QuickLinks::kSlots; ++i)
        data->QuickLink().SetQLTitle(i, QStringLiteral("t%1").arg(i));
    QSignalSpy refresh(data.get(), &BrowsingData::RefreshQL);

    // In the text each field ends with three backslashes, as in ID=ql3\\\FILE=...\\\. Both values
    // go in with one arg call, so a "%1" within a value would not be replaced in turn.
    data->LoadQlPic(QStringLiteral("veltranascreenshotback://ID=%1\\\\\\FILE=%2\\\\\\")
                        .arg(QString::fromUtf8(c.id), Path(QStringLiteral("Temp/shot.jpg"))));

    // Every slot is looked at, so a picture put into a wrong one shows too. With -1 no index
    // matches, and all slots and picture files must be empty.
    for (int i = 0; i < shell::QuickLinks::kSlots; ++i) {
        EXPECT_EQ(!data->QuickLink().QlPic(i).isNull(), i == c.slot) << "slot " << i;
        EXPECT_EQ(QFileInfo::exists(BrowsingData::QuickLinkPicFile(i)), i == c.slot) << "slot " << i;
    }
    if (c.slot >= 0) {
        EXPECT_EQ(data->QuickLink().QlPic(c.slot).size(), QSize(32, 20));
        // JPEG data starts with these bytes and BMP data with "BM", so the picture was encoded
        // anew and not just copied under its name.
        EXPECT_TRUE(
            ReadBytes(QStringLiteral("User/QuickLink/Vt4QuickLinkPic%1.jpg").arg(c.slot)).startsWith("\xFF\xD8\xFF"));
    }
    // Outside the slot test on purpose: the links are saved and one refresh is sent even for an id
    // that names no slot.
    EXPECT_TRUE(ReadBytes(QStringLiteral("User/QuickLink/Vt4QuickLink.dat")).startsWith("<name>t0</name>"));
    EXPECT_EQ(refresh.count(), 1);
}

// The id must be a whole number once its known parts are removed: "scql5.jpg" gives 5, but
// "ql3abc" gives no slot rather than 3. ql8 and ql9 sit on either side of the last slot, and the
// huge number does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Ids, LoadQlPicTest,
    ::testing::Values(SlotCase { "Ql3", "ql3", 3 }, SlotCase { "Ql8", "ql8", 8 },
        SlotCase { "Ql0", "ql0", 0 }, SlotCase { "ScAndJpgRemoved", "scql5.jpg", 5 },
        SlotCase { "Ql9NoSlot", "ql9", -1 }, SlotCase { "NotANumber", "qlx", -1 },
        SlotCase { "Empty", "", -1 }, SlotCase { "Negative", "ql-1", -1 },
        SlotCase { "TrailingText", "ql3abc", -1 }, SlotCase { "Huge", "ql99999999999", -1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolder, LoadQlPicWithUnreadablePictureKeepsTheOldOne)
{
    QImage old(4, 4, QImage::Format_RGB32);
    old.fill(Qt::blue);
    data->QuickLink().SetQlPic(2, old);
    // Starts like a BMP, so a look at the first two bytes alone would accept it.
    WriteBytes(QStringLiteral("Temp/broken.jpg"), QByteArray("BM\x01\x02 not a picture"));
    data->LoadQlPic(U("x://ID=ql2\\\\\\FILE=") + Path(QStringLiteral("Temp/broken.jpg")) + U("\\\\\\"));
    EXPECT_EQ(data->QuickLink().QlPic(2), old);
    // No such file: the second way a picture can fail to load, with the same outcome.
    data->LoadQlPic(U("x://ID=ql2\\\\\\FILE=") + Path(QStringLiteral("Temp/none.jpg")) + U("\\\\\\"));
    EXPECT_EQ(data->QuickLink().QlPic(2), old);
}

// ---- closed pages

TEST_F(DataFolder, ReopeningAClosedPageOpensItAndKeepsTheOthersInOrder)
{
    data->LstClose().Assign({ U("一"), U("二"), U("三"), U("四") },
        { U("1.example"), U("2.example"), U("3.example"), U("4.example") });
    QSignalSpy opened(data.get(), &BrowsingData::OpenUrlRequested);
    EXPECT_TRUE(data->ReopenClosedPage(2));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), U("3.example"));
    // The entry is taken out of both columns and the later ones move up, so 四 is now at index 2
    // with 4.example still beside it.
    EXPECT_EQ(data->LstClose().Names(), (QStringList { U("一"), U("二"), U("四") }));
    EXPECT_EQ(data->LstClose().Urls(), (QStringList { U("1.example"), U("2.example"), U("4.example") }));
    // Valid before the call above, but with three entries left 3 is one past the end. A refused
    // index must not ask for a page either, as the unchanged signal count shows.
    EXPECT_FALSE(data->ReopenClosedPage(3));
    EXPECT_FALSE(data->ReopenClosedPage(-1));
    EXPECT_EQ(opened.count(), 1);
}

} // namespace
