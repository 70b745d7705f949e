/*
 * Checks the history page from its plain rules up to the whole form. The first tests call static
 * functions that pick the newest entries, build screenshot requests, parse replies and step the
 * title slide. The fixture then gives a page a made-up history and picture files under Temp. A
 * load runs on a timer: LoadHistory starts it, TickDone runs the event loop until it is over, and
 * then the tiles and the requests sent can be compared. Picture replies go in through getMessage
 * and are judged by the colour a tile paints.
 */
#include "controls/quicklink/mQuickLink.h"
#include "pages/welcome/mWelHistory.h"
#include "pages/welcome/tests/WelcomeFixture.h"
#include "platform/AnsiCodec.h"

#include <QFile>
#include <QSignalSpy>

using namespace welcome;
using welcome::testing::WelcomeFixture;

namespace {

// Entry i is put in at place i, so the highest number is the newest: Table("t", 3) ends in t2. The
// address repeats prefix and number as "t/2", which lets a check tell whether a title and an
// address still belong together.
HistoryTable Table(const QString& prefix, int count)
{
    HistoryTable table;
    for (int i = 0; i < count; ++i) {
        table.titles << QStringLiteral("%1%2").arg(prefix).arg(i);
        table.urls << QStringLiteral("http://127.0.0.1/%1/%2").arg(prefix).arg(i);
    }
    return table;
}

TEST(HistoryRules, NewestEightWalkEachListFromItsEnd)
{
    struct Case {
        std::vector<HistoryTable> tables;
        QStringList expected;
    };
    HistoryTable both = Table(QStringLiteral("t"), 1);
    // In the first case the lists give 3 and 4 entries, which leaves one of the eight places, so
    // the third list adds just its last entry, b9. In the second the first list fills all eight
    // from t11 down to t4, and the other lists are not reached.
    const Case cases[] = {
        { { Table("t", 3), Table("y", 4), Table("b", 10) },
            { "t2", "t1", "t0", "y3", "y2", "y1", "y0", "b9" } },
        { { Table("t", 12), {}, Table("b", 3) }, { "t11", "t10", "t9", "t8", "t7", "t6", "t5", "t4" } },
        { { {}, {}, Table("b", 2) }, { "b1", "b0" } },
        // The same page in two lists fills two tiles.
        { { both, both, {} }, { "t0", "t0" } },
        { { {}, {}, {} }, {} },
    };
    for (const Case& c : cases) {
        const HistoryTable newest = mWelHistory::NewestEntries(c.tables);
        EXPECT_EQ(newest.titles, c.expected);
        // The loop below reads urls at each title's index, so unequal lengths have to end the test
        // here.
        ASSERT_EQ(newest.urls.size(), newest.titles.size());
        for (int i = 0; i < newest.titles.size(); ++i) {
            const QString title = newest.titles.at(i);
            // Turns title "t11" into "t/11" and looks for it at the end of the address. Had titles
            // and addresses been picked in different orders, this would fail though the titles
            // alone look right.
            EXPECT_TRUE(newest.urls.at(i).endsWith(title.left(1) + QLatin1Char('/') + title.mid(1))) << newest.urls.at(i).toStdString();
        }
    }
}

TEST(HistoryRules, RequestAndReplyTexts)
{
    // Each field ends in three backslashes, written as six in the literal. The tile number follows
    // "qh" directly, and the reply carries the same number back.
    EXPECT_EQ(mWelHistory::ScreenshotRequest(3, QStringLiteral("http://a.cn/x")),
        QStringLiteral("veltranascreenshot://ID=qh3\\\\\\URL=http://a.cn/x\\\\\\"));

    struct Case {
        const char* message;
        int index; // -1: nothing
        const char* file;
    };
    // The accepted replies show what the parser puts up with: a number inside a file name
    // (scqh6.jpg gives 6), a last field without its closing backslashes, and line breaks in the
    // middle of a value, which are dropped. Numbers run from 0 to 7, so qh8 and qh-1 give nothing,
    // just like a missing or non-numeric one.
    const Case cases[] = {
        { "veltranascreenshotback://ID=qh3\\\\\\FILE=/t/scqh3.jpg\\\\\\", 3, "/t/scqh3.jpg" },
        { "veltranascreenshotback://ID=scqh6.jpg\\\\\\FILE=/t/a.jpg", 6, "/t/a.jpg" },
        { "veltranascreenshotback://ID=qh\r\n7\\\\\\FILE=/t/b\r\n.jpg\\\\\\", 7, "/t/b.jpg" },
        { "veltranascreenshotback://ID=qh\\\\\\FILE=/t/a.jpg\\\\\\", -1, "" },
        { "veltranascreenshotback://ID=qhx\\\\\\FILE=/t/a.jpg\\\\\\", -1, "" },
        { "veltranascreenshotback://ID=qh8\\\\\\FILE=/t/a.jpg\\\\\\", -1, "" },
        { "veltranascreenshotback://ID=qh-1\\\\\\FILE=/t/a.jpg\\\\\\", -1, "" },
        // The keys are case-sensitive.
        { "veltranascreenshotback://id=qh3\\\\\\file=/t/a.jpg\\\\\\", -1, "" },
        { "", -1, "" },
    };
    for (const Case& c : cases) {
        const auto reply = mWelHistory::ParseReply(QString::fromLatin1(c.message));
        if (c.index < 0) {
            EXPECT_FALSE(reply.has_value()) << c.message;
            continue;
        }
        // The optional is dereferenced next, so an empty one has to stop the test first.
        ASSERT_TRUE(reply.has_value()) << c.message;
        EXPECT_EQ(reply->index, c.index);
        EXPECT_EQ(reply->file, QString::fromLatin1(c.file));
    }
}

TEST(HistoryRules, TitleSlideComesToRestNearItsPlace)
{
    double left = mWelHistory::kTitleStart;
    int ticks = 0;
    // The step is worked out anew from the current place, and a step of 0 is the end of the slide.
    // The limit of 200 ticks keeps a step that never reaches 0 from hanging the run.
    for (int d = mWelHistory::TitleStep(left); d != 0; d = mWelHistory::TitleStep(left)) {
        left += d;
        ASSERT_LT(++ticks, 200);
    }
    // Whole-number steps can run out just short of the place, hence the tolerance of 2. More than
    // ten ticks shows that the title glides there instead of jumping.
    EXPECT_LE(std::abs(left - mWelHistory::kTitleRest), 2.0);
    EXPECT_GT(ticks, 10);
}

// Gives each test a Temp folder together with helpers that write the files the page reads, read
// tile colours back and wait for a load.
class HistoryPageTest : public WelcomeFixture
{
protected:
    void SetUp() override
    {
        WelcomeFixture::SetUp();
        // QFile and QImage do not create missing folders, so Temp has to exist before the helpers
        // below write into it.
        QDir().mkpath(AppPath() + QStringLiteral("Temp"));
    }

    // The parts are joined as they are, so AppPath() has to end in a separator.
    QString TempFile(const QString& name) const { return AppPath() + QStringLiteral("Temp/") + name; }

    // The format is passed by name and not taken from the suffix, so a bitmap can be stored as
    // .jpg and a JPEG as .new. A failed ASSERT leaves just this helper; the calling test goes on.
    void WritePicture(const QString& path, const QColor& colour, const char* format = "JPG") const
    {
        QImage picture(200, 140, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path, format));
    }

    // Writes the newest title of an earlier run as one ANSI line. Call it before building the
    // page, whose LbOld() has the title as soon as it is constructed.
    void WriteLastTitle(const QString& title) const
    {
        QFile file(TempFile(QStringLiteral("LastHis.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::ToAnsi(title) + "\r\n");
    }

    // The colour in the middle of a tile's picture.
    static QColor TileColour(controls::mQuickLink* tile)
    {
        // grab() paints the widget into a pixmap, so the tile need not be on screen.
        return tile->grab().toImage().pixelColor(tile->width() / 2, tile->height() / 3);
    }

    static bool Near(const QColor& a, const QColor& b)
    {
        // JPEG does not keep colours exactly, so each channel may be off by up to 39. The test
        // colours lie further apart: green (30, 200, 40) and blue (20, 40, 230) differ by 160 in
        // the green channel alone.
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
            && std::abs(a.blue() - b.blue()) < 40;
    }

    // Today's history of `count` pages; the third has no address.
    static mWelHistory::HistorySource Today(int count)
    {
        // The count is captured by value, as the page calls the source long after this function
        // has returned.
        return [count] {
            HistoryTable today = Table(QStringLiteral("t"), count);
            // The third is counted from the newest: of five pages t0 to t4 it is t2, at index 5 -
            // 3 = 2, which lands on tile 2. With fewer than three pages there is no such entry and
            // the index would be negative.
            if (count > 2)
                today.urls[count - 3] = QString();
            return std::vector<HistoryTable> { today, {}, {} };
        };
    }

    // Waits up to five seconds while timers and signals run. A page that has not begun loading is
    // not waiting either, so the load has to be started before this is called.
    static bool TickDone(mWelHistory& page) { return QTest::qWaitFor([&] { return !page.Waiting(); }, 5000); }
};

TEST_F(HistoryPageTest, ChangedHistoryAsksForPicturesAndFillsTiles)
{
    mWelHistory page(AppPath());
    page.SetHistorySource(Today(5));
    // Tile 6 lies past the five entries to come; its old contents show later whether the load
    // touched it.
    page.WebHistory(6)->Setql_Caption(QStringLiteral("earlier"));
    page.WebHistory(6)->Setql_Url(QStringLiteral("http://127.0.0.1/earlier"));
    QSignalSpy sent(&page, &mWelHistory::SendToManager);

    page.LoadHistory();
    EXPECT_TRUE(page.Waiting());
    ASSERT_TRUE(TickDone(page));

    // Newest first; the page without an address gets its tile but no request.
    QStringList asked;
    for (const QList<QVariant>& args : sent)
        asked << args.at(0).toString();
    // The request numbers go 0, 1, 3, 4: the entry without an address keeps tile 2, so the later
    // ones do not move up and a reply still finds its own tile.
    EXPECT_EQ(asked,
        QStringList({ mWelHistory::ScreenshotRequest(0, "http://127.0.0.1/t/4"),
            mWelHistory::ScreenshotRequest(1, "http://127.0.0.1/t/3"),
            mWelHistory::ScreenshotRequest(3, "http://127.0.0.1/t/1"),
            mWelHistory::ScreenshotRequest(4, "http://127.0.0.1/t/0") }));
    EXPECT_EQ(page.WebHistory(0)->ql_Caption(), QStringLiteral("t4"));
    EXPECT_EQ(page.WebHistory(2)->ql_Caption(), QStringLiteral("t2"));
    EXPECT_TRUE(page.WebHistory(2)->ql_Url().isEmpty());
    EXPECT_EQ(page.WebHistory(4)->ql_Url(), QStringLiteral("http://127.0.0.1/t/0"));
    // Tiles past the entries keep what they showed.
    EXPECT_EQ(page.WebHistory(6)->ql_Caption(), QStringLiteral("earlier"));
    EXPECT_EQ(page.LbOld(), QStringLiteral("t4"));
    EXPECT_TRUE(page.Reloading());

    // Asked already: the next refresh sends nothing more.
    page.LoadHistory();
    ASSERT_TRUE(TickDone(page));
    // The spy is not cleared in between, so 4 is the total of both loads.
    EXPECT_EQ(sent.size(), 4);
}

TEST_F(HistoryPageTest, UnchangedHistoryShowsLastRunsPicturesWithoutAsking)
{
    // Today(2) has t1 as its newest title, so the saved line matches and the history counts as
    // unchanged.
    WriteLastTitle(QStringLiteral("t1"));
    WritePicture(TempFile(QStringLiteral("scqh0.jpg")), QColor(220, 30, 30));
    // Older screenshot workers wrote bitmaps under the .jpg name: they still show.
    WritePicture(TempFile(QStringLiteral("scqh1.jpg")), QColor(30, 200, 40), "BMP");
    mWelHistory page(AppPath());
    page.resize(mWelHistory::kWidth, mWelHistory::kHeight);
    EXPECT_EQ(page.LbOld(), QStringLiteral("t1"));
    page.SetHistorySource(Today(2));
    QSignalSpy sent(&page, &mWelHistory::SendToManager);

    page.LoadHistory();
    ASSERT_TRUE(TickDone(page));
    EXPECT_EQ(sent.size(), 0);
    EXPECT_EQ(page.WebHistory(1)->ql_Url(), QStringLiteral("http://127.0.0.1/t/0"));
    // Pictures may come in after the load is over, so tile 0 is polled. Tile 1 is then read
    // without a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Near(TileColour(page.WebHistory(0)), QColor(220, 30, 30)); }, 3000));
    EXPECT_TRUE(Near(TileColour(page.WebHistory(1)), QColor(30, 200, 40)));
}

TEST_F(HistoryPageTest, PictureReplyFillsItsTileAndMalformedRepliesAreIgnored)
{
    mWelHistory page(AppPath());
    // Eight pages fill all eight tiles, so tiles 5 and 6 both have an entry when the replies
    // arrive.
    page.SetHistorySource(Today(8));
    page.LoadHistory();
    ASSERT_TRUE(TickDone(page));

    const QString green = TempFile(QStringLiteral("green.jpg"));
    const QString blue = TempFile(QStringLiteral("blue.jpg"));
    WritePicture(green, QColor(30, 200, 40));
    WritePicture(blue, QColor(20, 40, 230));
    // Tile 6 has no picture yet, so this is the placeholder colour. It also serves for tile 5
    // below, which is in the same state.
    const QColor before = TileColour(page.WebHistory(6));

    page.getMessage(QStringLiteral("veltranascreenshotback://ID=qh6\\\\\\FILE=%1\\\\\\").arg(green));
    // Read without waiting: a good reply is shown before getMessage returns.
    EXPECT_TRUE(Near(TileColour(page.WebHistory(6)), QColor(30, 200, 40)));

    // No number, a tile that does not exist, a file that is not a picture: nothing changes.
    QFile broken(TempFile(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closing writes the buffered text out, so the page finds a file with contents that fail to
    // decode and not an empty one.
    broken.close();
    for (const QString& bad : { QStringLiteral("veltranascreenshotback://ID=qh\\\\\\FILE=%1\\\\\\").arg(blue),
             QStringLiteral("veltranascreenshotback://ID=qh9\\\\\\FILE=%1\\\\\\").arg(blue),
             QStringLiteral("veltranascreenshotback://ID=qh5\\\\\\FILE=%1\\\\\\").arg(broken.fileName()),
             QStringLiteral("veltranascreenshotback://ID=qh5\\\\\\FILE=%1\\\\\\").arg(TempFile("none.jpg")) }) {
        page.getMessage(bad);
    }
    EXPECT_TRUE(Near(TileColour(page.WebHistory(6)), QColor(30, 200, 40)));
    EXPECT_TRUE(Near(TileColour(page.WebHistory(5)), before));
}

// A reply can name any path: only pictures of the program's own picture folder are shown, never
// one elsewhere, one reached by climbing out of the folder, or one a link in the folder leads to.
TEST_F(HistoryPageTest, PictureReplyNamingAFileOutsideThePictureFolderShowsNothing)
{
    mWelHistory page(AppPath());
    page.SetHistorySource(Today(8));
    page.LoadHistory();
    ASSERT_TRUE(TickDone(page));
    ASSERT_TRUE(QDir().mkpath(AppPath() + QStringLiteral("User")));
    const QString outside = AppPath() + QStringLiteral("User/red.jpg");
    WritePicture(outside, QColor(220, 30, 30));
    // The link's own path lies inside the folder and just its target is outside, so comparing the
    // path text would not be enough to turn it down.
    ASSERT_TRUE(QFile::link(outside, TempFile(QStringLiteral("link.jpg"))));
    const QColor before = TileColour(page.WebHistory(3));

    for (const QString& file : { outside, TempFile(QStringLiteral("../User/red.jpg")), TempFile(QStringLiteral("link.jpg")) }) {
        SCOPED_TRACE(file.toStdString());
        page.getMessage(QStringLiteral("veltranascreenshotback://ID=qh3\\\\\\FILE=%1\\\\\\").arg(file));
        EXPECT_TRUE(Near(TileColour(page.WebHistory(3)), before));
    }
    // The counter-check: the same tile takes a picture from the folder itself, so the three
    // replies before were turned down for their paths and not because the tile takes none.
    const QString own = TempFile(QStringLiteral("scqh3.jpg"));
    WritePicture(own, QColor(20, 40, 230));
    page.getMessage(QStringLiteral("veltranascreenshotback://ID=qh3\\\\\\FILE=%1\\\\\\").arg(own));
    EXPECT_TRUE(Near(TileColour(page.WebHistory(3)), QColor(20, 40, 230)));
}

TEST_F(HistoryPageTest, EmptyHistoryWithASavedTitleKeepsLooking)
{
    WriteLastTitle(QStringLiteral("from last time"));
    mWelHistory page(AppPath());
    std::vector<HistoryTable> history(3);
    // Captured by reference, so a change made to history later is seen at the next tick without
    // setting the source again.
    page.SetHistorySource([&] { return history; });
    QSignalSpy sent(&page, &mWelHistory::SendToManager);

    page.LoadHistory();
    // Long enough for two full waits plus a margin; a load that gave up after its first empty tick
    // would have stopped waiting by now.
    QTest::qWait(mWelHistory::kWaitLoadMs * 2 + 300);
    EXPECT_TRUE(page.Waiting()); // every tick ends early and the next one follows
    EXPECT_EQ(sent.size(), 0);

    history[0] = Table(QStringLiteral("t"), 1);
    // No new LoadHistory call is made: the load still pending from above has to find the entry.
    // Its title t0 differs from the saved one, so a picture is asked for.
    ASSERT_TRUE(TickDone(page));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(page.LbOld(), QStringLiteral("t0"));
}

TEST_F(HistoryPageTest, LastTitleSurvivesTheRunAsAnsiLine)
{
    // Chinese characters make the round trip depend on the encoding; with plain ASCII a wrong one
    // would go unnoticed.
    const QString title = QStringLiteral("新闻中心 - 首页");
    {
        mWelHistory page(AppPath());
        EXPECT_TRUE(page.LbOld().isEmpty());
        page.SetHistorySource([title] {
            return std::vector<HistoryTable> { { { title }, { QStringLiteral("http://127.0.0.1/n") } } };
        });
        page.LoadHistory();
        ASSERT_TRUE(TickDone(page));
    }
    QFile file(TempFile(QStringLiteral("LastHis.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), platform::ToAnsi(title) + "\r\n");
    file.close();
    // The first page was destroyed at the end of its block, so this one can know the title just
    // from the file.
    mWelHistory again(AppPath());
    EXPECT_EQ(again.LbOld(), title);
}

TEST_F(HistoryPageTest, FormOpensAClickedTileAndPassesPictureReplies)
{
    auto form = MakeForm();
    mWelHistory* page = form->HistoryTiles();
    ASSERT_NE(page, nullptr);
    // The source has to be in place before the switch to the history page, as that switch starts
    // the load; this test does not call LoadHistory itself.
    form->SetHistorySource(Today(3));
    ASSERT_TRUE(ShowAndSettle(*form));
    QSignalSpy sent(form.get(), &FrmWelPage::SendToManager);
    QSignalSpy opened(form.get(), &FrmWelPage::OpenPage);
    form->SwitchTo(SubPage::History);
    ASSERT_TRUE(SlideEnds(*form));
    ASSERT_TRUE(TickDone(*page));
    // Three pages, the oldest without an address: tiles 0 and 1 ask, tile 2 does not.
    EXPECT_EQ(sent.size(), 2);

    QTest::mouseClick(page->WebHistory(1), Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("frmpage"));
    EXPECT_EQ(opened.at(0).at(1).toString(), QStringLiteral("http://127.0.0.1/t/1"));
    // A tile without an address opens nothing.
    QTest::mouseClick(page->WebHistory(2), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(opened.size(), 1);

    const QString green = TempFile(QStringLiteral("green.jpg"));
    WritePicture(green, QColor(30, 200, 40));
    form->HistoryTileMessage(QStringLiteral("veltranascreenshotback://ID=qh1\\\\\\FILE=%1\\\\\\").arg(green));
    EXPECT_TRUE(Near(TileColour(page->WebHistory(1)), QColor(30, 200, 40)));
}

// The history moves on while the picture files still hold the pages the tiles showed before
// (the worker writes a file anew and renames it over the old one): a tile shows the picture of
// the page it opens, or its placeholder until that picture is there.
TEST_F(HistoryPageTest, TilesShowTheirOwnPagesPictureOrThePlaceholder)
{
    std::vector<HistoryTable> history { Table(QStringLiteral("t"), 2), {}, {} };
    mWelHistory page(AppPath());
    page.resize(mWelHistory::kWidth, mWelHistory::kHeight);
    page.SetHistorySource([&] { return history; });
    QSignalSpy sent(&page, &mWelHistory::SendToManager);
    // Hands over the requests sent since the last call and clears the spy, so each comparison
    // covers one step of the story. Calling it twice for the same step would give an empty list
    // the second time.
    const auto asked = [&] {
        QStringList out;
        for (const QList<QVariant>& args : sent)
            out << args.at(0).toString();
        sent.clear();
        return out;
    };
    const auto request = [](int i, int page) {
        return mWelHistory::ScreenshotRequest(i, QStringLiteral("http://127.0.0.1/t/%1").arg(page));
    };
    // The worker's answer for tile i: a new file renamed over the old one, then its report.
    const auto answer = [&](int i, const QColor& colour) {
        const QString file = TempFile(QStringLiteral("scqh%1.jpg").arg(i));
        WritePicture(file + QStringLiteral(".new"), colour);
        // QFile::rename does not replace an existing file, so the old picture is removed first.
        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(file + QStringLiteral(".new"), file));
        page.getMessage(QStringLiteral("veltranascreenshotback://ID=qh%1\\\\\\FILE=%2\\\\\\").arg(i).arg(file));
    };
    // A history tile with an address but no picture, painted to learn the placeholder's colour.
    controls::mQuickLink reference;
    reference.Setql_Type(QStringLiteral("history"));
    reference.Setql_Url(QStringLiteral("http://127.0.0.1/none"));
    const QColor placeholder = TileColour(&reference);
    const QColor red(220, 30, 30), green(30, 200, 40), blue(20, 40, 230), yellow(230, 210, 20), purple(140, 30, 170);
    // Were one of the colours close to the placeholder, the checks below could not tell a picture
    // from a missing one.
    for (const QColor& c : { red, green, blue, yellow, purple })
        ASSERT_FALSE(Near(c, placeholder));
    const auto colourOf = [&](int i) { return TileColour(page.WebHistory(i)); };

    page.LoadHistory();
    ASSERT_TRUE(TickDone(page));
    EXPECT_EQ(asked(), QStringList({ request(0, 1), request(1, 0) }));
    answer(0, red);
    answer(1, green);
    EXPECT_TRUE(Near(colourOf(0), red));
    EXPECT_TRUE(Near(colourOf(1), green));

    // A third page: each tile now opens the page of the tile before it.
    history[0] = Table(QStringLiteral("t"), 3);
    page.LoadHistory();
    ASSERT_TRUE(TickDone(page));
    // Tiles 0 and 1 ask again although both have a picture file: what counts is the page a tile
    // opens now, t2 and t1, and not whether its file exists.
    EXPECT_EQ(asked(), QStringList({ request(0, 2), request(1, 1), request(2, 0) }));
    QTest::qWait(mWelHistory::kLoadPicMs * 2 + 200); // the files are read again meanwhile
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(colourOf(i), placeholder)) << "tile " << i << " shows another page's picture";
    // Just tile 1 is answered, which leaves tile 0 with its request for t2 still open for the next
    // step.
    answer(1, blue);
    EXPECT_TRUE(Near(colourOf(1), blue));

    // The history moves again before tile 0's picture came: its next request waits for it, as
    // two workers writing one file could finish in either order.
    history[0] = Table(QStringLiteral("t"), 4);
    page.LoadHistory();
    ASSERT_TRUE(TickDone(page));
    // Kept in a variable because asked() empties the spy and two checks need the list.
    const QStringList moved = asked();
    EXPECT_FALSE(moved.contains(request(0, 3)));
    EXPECT_TRUE(moved.contains(request(1, 2)));
    // Tile 1 now opens t2, while its blue picture belongs to t1, so it goes back to the
    // placeholder.
    EXPECT_TRUE(Near(colourOf(1), placeholder));
    answer(0, yellow); // the picture of the page tile 0 showed before
    EXPECT_TRUE(Near(colourOf(0), placeholder));
    // The late reply is not shown, but it ends the wait: the held-back request for t3 goes out
    // now, and just once.
    EXPECT_EQ(asked(), QStringList({ request(0, 3) }));
    answer(0, purple);
    EXPECT_TRUE(Near(colourOf(0), purple));
    // Leaves time for another reading of the files, which must not take the accepted picture away.
    QTest::qWait(mWelHistory::kLoadPicMs + 200);
    EXPECT_TRUE(Near(colourOf(0), purple));
}

} // namespace
