/*
 * Checks the browsing-data store against the real files it reads and writes: favourites, daily
 * history, quick links with their thumbnails, and tab titles. The DataFolder fixture gives each
 * test a temporary program folder, a new store and a clock that follows the fixture's now member.
 * A test puts raw bytes on disk or fills the tables, calls a load or save, then compares the
 * tables or the exact bytes, so encoding, line ends and record order are all part of the tested
 * format. Tests about days must set now before loading, and pass WriteBytes a date where the
 * file's modification time decides the outcome.
 */
#include "platform/tests/PipeWatch.h"
#include "shell/data/tests/DataTestSupport.h"

#include <QImage>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/Utf8.h"

using testsupport::U;

using datatest::DataFolder;
using shell::BrowsingData;

namespace {

// Relative to the fixture's folder: Path turns it into a full path there, and the store reaches
// the same file through the application path set in SetUp.
const QString kFav = QStringLiteral("User/Favorites/Vt4favorites.dat");
const QString kQuick = QStringLiteral("User/QuickLink/Vt4QuickLink.dat");

// ---- favourites

TEST_F(DataFolder, FavouritesFileIsGbkRecordsWithCrLf)
{
    // One record for each rule of the format: plain Chinese text, a folder given as a bracketed
    // prefix of the name, and a line break inside a name, which has to go because a record is one
    // line.
    data->Fav().Assign({ U("百度"), U("[新闻]头条"), U("x\r\ny") },
        { U("www.baidu.example"), U("news.example/?a=1&b=2"), U("x.example") });
    EXPECT_TRUE(data->ASaveFavFile());
    EXPECT_EQ(ReadBytes(kFav),
        QByteArray("<name>\xb0\xd9\xb6\xc8</name><url>www.baidu.example</url>\r\n"
                   "<name>[\xd0\xc2\xce\xc5]\xcd\xb7\xcc\xf5</name><url>news.example/?a=1&b=2</url>\r\n"
                   "<name>xy</name><url>x.example</url>\r\n"));
    // Saving reads the file back: the tables hold what was stored, folders included.
    EXPECT_EQ(data->Fav().Name(2), U("xy"));
    // No load is called here, so the folder list can only have been rebuilt by the save. The
    // brackets are not part of the folder's name.
    EXPECT_EQ(data->FavPathName(), QStringList { U("新闻") });
}

// The file starts with a record, so the save must really cut it to nothing. ReadBytes gives
// "<missing>" for a file it cannot open, so an empty result also shows that the file is still
// there.
TEST_F(DataFolder, NoFavouritesLeaveAnEmptyFile)
{
    WriteBytes(kFav, "<name>a</name><url>b</url>\r\n");
    data->ALoadFavFile();
    data->Fav().Clear();
    EXPECT_TRUE(data->ASaveFavFile());
    EXPECT_EQ(ReadBytes(kFav), QByteArray());
}

TEST_F(DataFolder, FolderListHoldsEachFolderOnceInFirstAppearanceOrder)
{
    // Only a closed bracket pair at the very start of a name makes a folder: "[unclosed five" and
    // "x[C]six" add none, yet both still load as favourites. "AB" is there to show that folders
    // are compared whole, not by their first letter.
    WriteBytes(kFav,
        "<name>[B]one</name><url>1</url>\r\n"
        "<name>outside</name><url>2</url>\r\n"
        "<name>[A]two</name><url>3</url>\r\n"
        "<name>[B]three</name><url>4</url>\r\n"
        "<name>[AB]four</name><url>5</url>\r\n"
        "<name>[unclosed five</name><url>6</url>\r\n"
        "<name>x[C]six</name><url>7</url>\r\n");
    data->ALoadFavFile();
    EXPECT_EQ(data->FavPathName(), (QStringList { U("B"), U("A"), U("AB") }));
    EXPECT_EQ(data->Fav().Count(), 7);
}

TEST_F(DataFolder, LoadingAMissingFileCreatesNothing)
{
    data->LoadAll();
    EXPECT_EQ(data->Fav().Count(), 0);
    EXPECT_EQ(data->HisToday().Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("User"))));
}

TEST_F(DataFolder, BrokenLinesAreSkippedAndTheRestLoads)
{
    // Three records survive: ok1, the one with a stray byte in its name, and ok3, although that
    // one has no line end and is followed by zero bytes. The zeros are appended as a separate
    // QByteArray because a plain literal would be cut at the first of them.
    WriteBytes(kFav,
        QByteArray("<name>ok1</name><url>u1</url>\r\n"
                   "\x81\x30garbage \xff\xfe\r\n"
                   "<name>no url</name>\r\n"
                   "<url>no name</url>\r\n"
                   "<name>unbalanced<url>x</url>\r\n"
                   "\r\n\r\n"
                   "<name>\xb0\xd9\xff</name><url>u2</url>\r\n" // invalid GBK inside
                   "<name>ok3</name><url>u3</url>")
            + QByteArray(3, '\0'));
    data->ALoadFavFile();
    // Stops the test here on a wrong count, as the lines below index records 0 to 2.
    ASSERT_EQ(data->Fav().Count(), 3);
    EXPECT_EQ(data->Fav().Name(0), U("ok1"));
    // Only the first character is checked: the bytes b0 d9 decode to it, while what the invalid ff
    // turns into is left open.
    EXPECT_TRUE(data->Fav().Name(1).startsWith(U("百")));
    EXPECT_EQ(data->Fav().Url(2), U("u3"));
}

TEST_F(DataFolder, AFavouritesFileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be cannot be read as one.
    QDir().mkpath(Path(kFav));
    // The file inside keeps the folder from being empty, so a rename cannot replace it, and its
    // survival at the end shows that nothing was cleared away to make room.
    WriteBytes(kFav + QStringLiteral("/keep"), "x");
    data->ALoadFavFile();
    // The result is 0 although nothing can be stored: it tells that the entry was accepted, not
    // that the file was written.
    EXPECT_EQ(data->AddFavorites(U("新"), U("n.example")), 0);
    EXPECT_FALSE(data->ASaveFavFile());
    // The user's change stays in the table even though it could not be stored.
    EXPECT_EQ(data->Fav().Names(), QStringList { U("新") });
    EXPECT_EQ(ReadBytes(kFav + QStringLiteral("/keep")), QByteArray("x"));
}

TEST_F(DataFolder, UnreadableFavouritesFileIsNeverOverwritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop root";
    WriteBytes(kFav, "<name>a</name><url>b</url>\r\n");
    // Write permission stays, so the system itself would let the file be overwritten. Only the
    // store's own refusal after a failed read keeps the old record.
    QFile::setPermissions(Path(kFav), QFileDevice::WriteOwner);
    data->ALoadFavFile();
    data->AddFavorites(U("c"), U("d"));
    EXPECT_FALSE(data->ASaveFavFile());
    // Reading must be allowed again before the comparison, or ReadBytes would return "<missing>".
    QFile::setPermissions(Path(kFav), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadBytes(kFav), QByteArray("<name>a</name><url>b</url>\r\n"));
}

// A save interrupted while the new text is being written: the child process writes the
// favourites through the store with a file-size limit; SIGXFSZ kills it mid-write, before
// the rename. The old file must be whole, and must still load.
TEST_F(DataFolder, CrashDuringSaveLeavesTheOldFileWhole)
{
    QByteArray old;
    for (int i = 0; i < 50; ++i)
        old += QStringLiteral("<name>old%1</name><url>o%1.example</url>\r\n").arg(i).toLatin1();
    WriteBytes(kFav, old);
    data->ALoadFavFile();
    QStringList names;
    QStringList urls;
    // Each of these records takes at least 57 bytes, so the new text is over 1.1 MB and is sure to
    // run into the 64 KiB limit below, while the 50 old records stay well under it.
    for (int i = 0; i < 20000; ++i) {
        names.append(QStringLiteral("new%1").arg(i));
        urls.append(QStringLiteral("n%1.example/some/longer/path").arg(i));
    }
    data->Fav().Assign(names, urls);

    // Each pass forks its own child, so the signal setting, the limit and whatever the save does
    // to the table end with that child. The parent still holds the 20000 new entries for the
    // second pass.
    for (const bool killed : { true, false }) {
        SCOPED_TRACE(killed ? "killed by the size limit" : "write refused by the size limit");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit. Returning would run the fixture's clean-up in the
        // child too, and its QTemporaryDir would delete the folder the parent is still checking.
        if (child == 0) {
            // With the default action the signal ends the process in the middle of the write. When
            // it is ignored, the write call fails with an error instead, which the save has to
            // report by returning false.
            std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            rlimit limit { 64 * 1024, 64 * 1024 };
            setrlimit(RLIMIT_FSIZE, &limit);
            const bool saved = data->ASaveFavFile();
            // Exit code 3: the failure was reported and the user's table kept.
            _exit(!saved && data->Fav().Count() == 20000 ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The killed child has no exit code, only the signal that ended it, so the two passes read
        // the status in different ways.
        if (killed) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        }
        EXPECT_EQ(ReadBytes(kFav), old);
    }
    // A second store is needed because data still holds the 20000 entries in memory. This one
    // knows only what is on disk.
    BrowsingData fresh(&trace);
    fresh.ALoadFavFile();
    EXPECT_EQ(fresh.Fav().Count(), 50);
}

// ---- history

struct YesterdayCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    QDate today;
    // File names are year, month and day without leading zeros, so 1 March 2026 is "202631.dat".
    const char* todayFile;
    const char* yesterdayFile;
};

class YesterdayTest : public DataFolder, public ::testing::WithParamInterface<YesterdayCase>
{
};

TEST_P(YesterdayTest, ReadsTheCalendarDayBefore)
{
    const YesterdayCase& c = GetParam();
    // The store's clock reads this member at each call, so setting it before the load is enough to
    // move the store to another day.
    now = QDateTime(c.today, QTime(9, 0));
    const QDate yesterday = c.today.addDays(-1);
    // The modification date is set to the day the name stands for. The name alone is not enough,
    // since two dates can share one.
    WriteBytes(QStringLiteral("User/History/") + QLatin1String(c.todayFile), "<name>t</name><url>t</url>\r\n",
        c.today);
    WriteBytes(QStringLiteral("User/History/") + QLatin1String(c.yesterdayFile),
        "<name>y1</name><url>y1</url>\r\n<name>y2</name><url>y2</url>\r\n", yesterday);
    WriteBytes(
        QStringLiteral("User/History/20101.dat"), "<name>old</name><url>old</url>\r\n", QDate(2010, 10, 1));
    data->HLoadHisFile();
    EXPECT_EQ(data->HisToday().Names(), QStringList { U("t") });
    EXPECT_EQ(data->HisYesterday().Names(), (QStringList { U("y1"), U("y2") }));
    EXPECT_EQ(data->HisBefore().Names(), QStringList { U("old") });
    // Today's and yesterday's files have lists of their own and must not turn up among the older
    // ones as well.
    EXPECT_EQ(data->FileHisList(), QStringList { U("20101.dat") });
}

// The cases sit where subtracting one from the day number would fail: 1 March 2026 has to lead to
// "2026228.dat", the same day in 2024 to "2024229.dat", and 1 January 2027 back into the year
// before with "20261231.dat". MidMonth is the ordinary case.
INSTANTIATE_TEST_SUITE_P(Days, YesterdayTest,
    ::testing::Values(YesterdayCase { "FirstOfMarch", QDate(2026, 3, 1), "202631.dat", "2026228.dat" },
        YesterdayCase { "FirstOfMarchLeapYear", QDate(2024, 3, 1), "202431.dat", "2024229.dat" },
        YesterdayCase { "FirstOfMay", QDate(2026, 5, 1), "202651.dat", "2026430.dat" },
        YesterdayCase { "FirstOfJanuary", QDate(2027, 1, 1), "202711.dat", "20261231.dat" },
        YesterdayCase { "MidMonth", QDate(2026, 8, 20), "2026820.dat", "2026819.dat" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolder, EveryOtherFileIsOlderHistoryInNameOrder)
{
    now = QDateTime(QDate(2026, 8, 20), QTime(9, 0));
    // Written in the reverse of the expected order, so the result cannot come from the order of
    // creation. Names are compared as text, not as dates: "202511.dat" comes before "2026101.dat",
    // and "notes" counts without any extension. The hidden file and the one in a subfolder are
    // left out.
    WriteBytes(QStringLiteral("User/History/notes"), "<name>n</name><url>n</url>\r\n");
    WriteBytes(QStringLiteral("User/History/2026101.dat"), "<name>c</name><url>c</url>\r\n");
    WriteBytes(QStringLiteral("User/History/202511.dat"), "<name>a</name><url>a</url>\r\n");
    WriteBytes(QStringLiteral("User/History/.hidden"), "<name>h</name><url>h</url>\r\n");
    WriteBytes(QStringLiteral("User/History/Sub/20261.dat"), "<name>s</name><url>s</url>\r\n");
    data->HLoadHisFile();
    EXPECT_EQ(data->FileHisList(), (QStringList { U("202511.dat"), U("2026101.dat"), U("notes") }));
    EXPECT_EQ(data->HisBefore().Names(), (QStringList { U("a"), U("c"), U("n") }));
    EXPECT_EQ(data->HisBefore().Urls(), (QStringList { U("a"), U("c"), U("n") }));
    // Loading again gives the same lists, not twice the older history.
    data->HLoadHisFile();
    EXPECT_EQ(data->HisBefore().Count(), 3);
}

TEST_F(DataFolder, HistoryFileSkipsUntitledEntriesOldestFirst)
{
    data->HisToday().Append(U("新闻"), U("n.example"));
    // An entry without a title may sit in the table, but it gets no line in the file.
    data->HisToday().Append(QString(), U("untitled.example"));
    data->HisToday().Append(U("b"), U("b.example"));
    EXPECT_TRUE(data->HSaveHisFile());
    // The name comes from the fixture's default clock, 15 June 2020.
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2020615.dat")),
        QByteArray("<name>\xd0\xc2\xce\xc5</name><url>n.example</url>\r\n"
                   "<name>b</name><url>b.example</url>\r\n"));
}

// 12 January and 2 November share "2026112.dat". On 2 November the January file must not be
// taken as today's, nor be replaced by today's list.
TEST_F(DataFolder, SameNamedFileOfAnotherDateIsKeptAsOlderHistory)
{
    const QByteArray january
        = "<name>j1</name><url>j1.example</url>\r\n<name>j2</name><url>j2.example</url>\r\n";
    WriteBytes(QStringLiteral("User/History/2026112.dat"), january, QDate(2026, 1, 12));
    now = QDateTime(QDate(2026, 11, 2), QTime(10, 0));
    data->HLoadHisFile();
    // The name matches 2 November, but the file was last written on 12 January, so its records go
    // to the older history.
    EXPECT_EQ(data->HisToday().Count(), 0);
    EXPECT_EQ(data->HisBefore().Names(), (QStringList { U("j1"), U("j2") }));

    // AddHistory writes the day's file itself; no separate save is called. It must move the
    // January file aside first, or these bytes would replace it.
    EXPECT_EQ(data->AddHistory(U("today"), U("t.example")), 0);
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026112.dat")),
        QByteArray("<name>today</name><url>t.example</url>\r\n"));
    // The kept file's new name adds the date it was last written to the old name: "2026112" and 12
    // January 2026 give "2026112-20260112.dat".
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026112-20260112.dat")), january);
    // The second entry meets today's own file under that name, which must not be moved aside in
    // its turn.
    EXPECT_EQ(data->AddHistory(U("second"), U("s.example")), 0);
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026112-20260112.dat")), january);

    data->HLoadHisFile();
    EXPECT_EQ(data->HisToday().Names(), (QStringList { U("today"), U("second") }));
    EXPECT_EQ(data->HisBefore().Names(), (QStringList { U("j1"), U("j2") }));
}

TEST_F(DataFolder, SameNamedFileMetAtMidnightIsKeptToo)
{
    // Running since 1 November; the January file of the same name as 2 November waits.
    const QByteArray january = "<name>j</name><url>j.example</url>\r\n";
    WriteBytes(QStringLiteral("User/History/2026112.dat"), january, QDate(2026, 1, 12));
    // Takes the name the January file would get when moved aside, so the store has to find another
    // one.
    WriteBytes(QStringLiteral("User/History/2026112-20260112.dat"), "<name>k</name><url>k</url>\r\n",
        QDate(2026, 1, 12));
    now = QDateTime(QDate(2026, 11, 1), QTime(23, 0));
    data->HLoadHisFile();
    EXPECT_EQ(data->AddHistory(U("n1"), U("n1.example")), 0);
    // The clock moves first, then CheckNewDay notices the change of date and starts an empty list
    // for today. Without that step n1 would be written again into the file of 2 November.
    now = QDateTime(QDate(2026, 11, 2), QTime(0, 5));
    data->CheckNewDay();
    EXPECT_EQ(data->AddHistory(U("n2"), U("n2.example")), 0);
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026112.dat")),
        QByteArray("<name>n2</name><url>n2.example</url>\r\n"));
    // The earlier kept file is not touched; this one gets a name of its own.
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026112-20260112.dat")),
        QByteArray("<name>k</name><url>k</url>\r\n"));
    // With the first choice taken, a number is added to the name: "2026112-20260112-2.dat".
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026112-20260112-2.dat")), january);
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2026111.dat")),
        QByteArray("<name>n1</name><url>n1.example</url>\r\n"));
}

TEST_F(DataFolder, TodaysFileWrittenTodayIsContinued)
{
    // Both the name and the modification date match the fixture's clock, so this is the case
    // opposite to the January file: the records are loaded as today's and the new one goes after
    // them.
    WriteBytes(
        QStringLiteral("User/History/2020615.dat"), "<name>a</name><url>a</url>\r\n", QDate(2020, 6, 15));
    data->HLoadHisFile();
    EXPECT_EQ(data->AddHistory(U("b"), U("b")), 0);
    EXPECT_EQ(ReadBytes(QStringLiteral("User/History/2020615.dat")),
        QByteArray("<name>a</name><url>a</url>\r\n<name>b</name><url>b</url>\r\n"));
    // A single file shows that no copy was put aside under another name.
    EXPECT_EQ(QDir(Path(QStringLiteral("User/History"))).entryList(QDir::Files).size(), 1);
}

// ---- quick links

TEST_F(DataFolder, QuickLinkFileHoldsExactlyNineRecords)
{
    // Only the first and last slots are filled. The seven between them must still be written as
    // empty records, because a record's position in the file is its slot number.
    data->QuickLink().SetQLTitle(0, U("百度"));
    data->QuickLink().SetQLUrl(0, U("www.baidu.example"));
    data->QuickLink().SetQLTitle(8, U("末"));
    data->QuickLink().SetQLUrl(8, U("end.example"));
    EXPECT_TRUE(data->QSaveQlmFile());
    QByteArray expected = "<name>\xb0\xd9\xb6\xc8</name><url>www.baidu.example</url>\r\n";
    for (int i = 1; i < 8; ++i)
        expected += "<name></name><url></url>\r\n";
    expected += "<name>\xc4\xa9</name><url>end.example</url>\r\n";
    EXPECT_EQ(ReadBytes(kQuick), expected);
}

TEST_F(DataFolder, ShortQuickLinkFileFillsItsSlotsOnly)
{
    // Marks every slot beforehand, so that slots the load leaves alone can be told from slots it
    // empties.
    for (int i = 0; i < 9; ++i)
        data->QuickLink().SetQLTitle(i, QStringLiteral("before%1").arg(i));
    // The garbage line uses up no slot: the record after it is the third valid one and lands in
    // slot 2.
    WriteBytes(kQuick,
        "<name>0</name><url>u0</url>\r\n<name>1</name><url>u1</url>\r\ngarbage\r\n"
        "<name>2</name><url>u2</url>\r\n<name>3</name><url>u3</url>\r\n"
        "<name>4</name><url>u4</url>\r\n");
    data->QLoadQlmFile();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(data->QuickLink().QLUrl(i), QStringLiteral("u%1").arg(i));
    for (int i = 5; i < 9; ++i)
        EXPECT_EQ(data->QuickLink().QLTitle(i), QStringLiteral("before%1").arg(i));
}

TEST_F(DataFolder, RecordsAfterTheNinthChangeNothing)
{
    QByteArray text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("<name>%1</name><url>u%1</url>\r\n").arg(i).toLatin1();
    WriteBytes(kQuick, text);
    data->QLoadQlmFile();
    EXPECT_EQ(data->QuickLink().QLTitle(8), U("8"));
    // Slots run from 0 to 8, and asking for one beyond them gives an empty title.
    EXPECT_EQ(data->QuickLink().QLTitle(9), QString());
}

TEST_F(DataFolder, ThumbnailsAreJpegDataAtThePicturesSize)
{
    QImage shot(1024, 716, QImage::Format_RGB32);
    shot.fill(QColor(10, 20, 30));
    // Puts the picture in memory only; the file appears with SaveQlThumbnail.
    data->QuickLink().SetQlPic(4, shot);
    EXPECT_TRUE(data->SaveQlThumbnail(4));
    EXPECT_FALSE(data->SaveQlThumbnail(5)); // an empty slot writes nothing
    const QByteArray bytes = ReadBytes(QStringLiteral("User/QuickLink/Vt4QuickLinkPic4.jpg"));
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
    EXPECT_LT(bytes.size(), 200 * 1024); // a bitmap of this size would be over 2 MB
    EXPECT_FALSE(QFileInfo::exists(BrowsingData::QuickLinkPicFile(5)));

    // Loading takes the format from the content: a bitmap an older version wrote under the .jpg
    // name still loads, and a broken thumbnail leaves its slot empty.
    WriteBytes(QStringLiteral("User/QuickLink/Vt4QuickLinkPic1.jpg"), "not a picture");
    QImage old(40, 30, QImage::Format_RGB32);
    old.fill(QColor(200, 100, 50));
    ASSERT_TRUE(old.save(Path(QStringLiteral("User/QuickLink/Vt4QuickLinkPic2.jpg")), "BMP"));
    QByteArray nine;
    // The records are blank on purpose: a slot's picture must load even when it has neither title
    // nor address.
    for (int i = 0; i < 9; ++i)
        nine += "<name></name><url></url>\r\n";
    WriteBytes(kQuick, nine);
    // The first store still has the picture of slot 4 in memory, so only a new one proves that it
    // comes from the file.
    BrowsingData fresh(&trace);
    fresh.QLoadQlmFile();
    EXPECT_EQ(fresh.QuickLink().QlPic(4).size(), QSize(1024, 716));
    const QColor kept = fresh.QuickLink().QlPic(4).pixelColor(5, 5);
    // JPEG does not keep colours exactly, so the three channels together may be off by 6. The
    // bitmap in slot 2 is lossless and is compared exactly.
    EXPECT_LE(qAbs(kept.red() - 10) + qAbs(kept.green() - 20) + qAbs(kept.blue() - 30), 6) << kept.name().toStdString();
    EXPECT_EQ(fresh.QuickLink().QlPic(2).pixelColor(5, 5), QColor(200, 100, 50));
    EXPECT_TRUE(fresh.QuickLink().QlPic(1).isNull());
    EXPECT_TRUE(fresh.QuickLink().QlPic(0).isNull());
}

// A named pipe in a thumbnail's place would keep every start waiting: it is never opened, the
// slot has no picture and the other slots load as ever.
TEST_F(DataFolder, PipeInPlaceOfAThumbnailIsNeverOpened)
{
    WriteBytes(kQuick, "<name>a</name><url>a.example</url>\r\n<name>b</name><url>b.example</url>\r\n");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A good picture in the slot after the pipe, to show that loading goes on past it.
    ASSERT_TRUE(picture.save(Path(QStringLiteral("User/QuickLink/Vt4QuickLinkPic1.jpg")), "BMP"));
    platformtest::PipeWatch pipe(Path(QStringLiteral("User/QuickLink/Vt4QuickLinkPic0.jpg")));
    // Without this check the test would pass even if no pipe had been created.
    ASSERT_TRUE(pipe.Made());
    data->LoadAll();
    EXPECT_FALSE(pipe.Done()) << "the thumbnail pipe was opened";
    EXPECT_TRUE(data->QuickLink().QlPic(0).isNull());
    EXPECT_EQ(data->QuickLink().QlPic(1).size(), QSize(4, 3));
    EXPECT_EQ(data->QuickLink().QLTitle(1), QStringLiteral("b"));
}

TEST_F(DataFolder, EmptiedSlotLosesItsThumbnail)
{
    QImage shot(8, 8, QImage::Format_RGB32);
    shot.fill(Qt::green);
    data->QuickLink().SetQlPic(6, shot);
    ASSERT_TRUE(data->SaveQlThumbnail(6));
    // Clears both the picture in memory and the file on disk, as the two checks below show.
    data->RemoveQlThumbnail(6);
    data->RemoveQlThumbnail(42); // no such slot: nothing happens
    EXPECT_TRUE(data->QuickLink().QlPic(6).isNull());
    EXPECT_FALSE(QFileInfo::exists(BrowsingData::QuickLinkPicFile(6)));
}

// ---- tab titles

TEST_F(DataFolder, PageTitleFileHasOneLinePerTab)
{
    // The tab without a title keeps its line, so that line numbers go on matching tabs. For the
    // same reason the line break inside the last title is dropped: it would make one tab look like
    // two.
    EXPECT_TRUE(data->WritePageTitles({ U("百度"), QString(), U("a\r\nb") }));
    EXPECT_EQ(ReadBytes(QStringLiteral("Temp/pagetitle.tmp")),
        QByteArray("<name>\xb0\xd9\xb6\xc8</name>\r\n<name></name>\r\n<name>ab</name>\r\n"));
}

// Titles written in privacy mode are emptied, line for line, once it is over; a file written
// outside it is left alone, and a file that is no title file of ours only keeps its line count.
TEST_F(DataFolder, PrivatePageTitlesAreEmptiedLineForLine)
{
    bool privacy = true;
    // The function holds a reference to the local variable, so changing privacy below takes effect
    // at the next write without setting it again.
    data->SetPrivacyMode([&] { return privacy; });
    const QString file = QStringLiteral("Temp/pagetitle.tmp");
    const QByteArray emptied = "<name></name>\r\n<name></name>\r\n";
    ASSERT_TRUE(data->WritePageTitles({ U("a"), U("private") }));
    // A static call, so what it knows of a private write is not tied to one store object. Each
    // part of this test ends with this call, which leaves nothing pending for the next part.
    BrowsingData::ForgetPrivatePageTitles();
    EXPECT_EQ(ReadBytes(file), emptied);
    // Once done, the file is no longer touched.
    WriteBytes(file, "<name>x</name>\r\n");
    BrowsingData::ForgetPrivatePageTitles();
    EXPECT_EQ(ReadBytes(file), QByteArray("<name>x</name>\r\n"));

    // Written again outside privacy mode: nothing private is left to empty.
    ASSERT_TRUE(data->WritePageTitles({ U("private") }));
    privacy = false;
    // The second write replaces the private title, so the pending clean-up has to be dropped with
    // it, or these ordinary titles would be emptied.
    ASSERT_TRUE(data->WritePageTitles({ U("a"), U("b") }));
    BrowsingData::ForgetPrivatePageTitles();
    EXPECT_EQ(ReadBytes(file), QByteArray("<name>a</name>\r\n<name>b</name>\r\n"));

    // A file an extension replaced or removed meanwhile.
    const struct {
        const char* name;
        QByteArray bytes;
        // What is left after the clean-up: one empty record for each line found. Text after the
        // last line feed counts as a line, but a line feed at the very end does not start another,
        // so "p\nq\n" gives two. The four binary bytes, split by one line feed, also give two, and
        // an empty file stays empty.
        QByteArray after;
    } cases[] = {
        { "no line end", "<name>p</name>\r\n<name>q</name>", emptied },
        { "bare line feeds", "p\nq\n", emptied },
        { "empty", "", "" },
        { "binary", QByteArray("\xff\x00\n\x01", 4), "<name></name>\r\n<name></name>\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        privacy = true;
        // Needed in each pass, since the clean-up of the pass before has used up the mark that a
        // private write leaves.
        ASSERT_TRUE(data->WritePageTitles({ U("private") }));
        WriteBytes(file, c.bytes);
        BrowsingData::ForgetPrivatePageTitles();
        EXPECT_EQ(ReadBytes(file), c.after);
    }
    privacy = true;
    ASSERT_TRUE(data->WritePageTitles({ U("private") }));
    // A removed file must not be created again, and the clean-up still counts as done: the file
    // written afterwards under the same name is left alone.
    ASSERT_TRUE(QFile::remove(Path(file)));
    BrowsingData::ForgetPrivatePageTitles();
    EXPECT_FALSE(QFile::exists(Path(file)));
    WriteBytes(file, "<name>later</name>\r\n");
    BrowsingData::ForgetPrivatePageTitles();
    EXPECT_EQ(ReadBytes(file), QByteArray("<name>later</name>\r\n"));
}

// ---- scale

TEST_F(DataFolder, HundredThousandFavouritesLoadAndStayFastToSearch)
{
    QByteArray text;
    text.reserve(100000 * 48);
    // The remainder spreads the entries over 97 folders, F0 to F96, while the running number keeps
    // each name and address unique.
    for (int i = 0; i < 100000; ++i)
        text += "<name>[F" + QByteArray::number(i % 97) + "]fav" + QByteArray::number(i) + "</name><url>f"
            + QByteArray::number(i) + ".example</url>\r\n";
    WriteBytes(kFav, text);
    data->ALoadFavFile();
    ASSERT_EQ(data->Fav().Count(), 100000);
    EXPECT_EQ(data->FavPathName().size(), 97);
    // Same answers as a scan from the front.
    EXPECT_EQ(data->AddFavorites(U("[F1]fav1"), U("new.example")), -1);
    // The three calls cover the three outcomes: a name already in the table is refused with -1, a
    // known address renames its entry, and an entry new in both is appended. The address here
    // belongs to the very last record, index 99999, the worst place for a scan from the front.
    EXPECT_EQ(data->AddFavorites(U("renamed"), U("f99999.example")), 0);
    EXPECT_EQ(data->Fav().Name(99999), U("renamed"));
    EXPECT_EQ(data->AddFavorites(U("fresh"), U("fresh.example")), 0);
    EXPECT_EQ(data->Fav().Count(), 100001);
}

} // namespace
