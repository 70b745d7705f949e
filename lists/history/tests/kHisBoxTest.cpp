#include "lists/history/kHisBox.h"

#include "controls/timer/mTimer.h"
#include "lists/rows/kHisList.h"
#include "lists/tests/ListFixture.h"
#include "shell/data/BrowsingData.h"

#include <QLabel>
#include <QSignalSpy>

using lists::kHisBox;
using lists::kHisList;

namespace {

class HisBoxTest : public lists::test::ListTest
{
protected:
    // Fills a list with entries "<prefix>0".. (oldest first, as the lists hold them).
    static void Fill(shell::PairedList& list, const QString& prefix, int n)
    {
        for (int i = 0; i < n; ++i)
            list.Append(
                prefix + QString::number(i), QStringLiteral("http://%1.example/%2").arg(prefix).arg(i));
    }

    std::unique_ptr<kHisBox> MakeBox(int height = 381)
    {
        auto box = std::make_unique<kHisBox>();
        box->SetData(&data);
        box->resize(300, height); // the box keeps its own width
        box->show();
        box->DoLoadlist();
        return box;
    }

    // Presses on row k of a section, moves the pointer by dy and releases where it then is.
    static void Drag(kHisBox& box, kHisBox::Section s, int k, int dy)
    {
        kHisList* row = box.RowWidget(s, k);
        ASSERT_NE(row, nullptr);
        QWidget* hit = row->HitArea();
        lists::test::SendMouse(
            hit, QEvent::MouseButtonPress, QPointF(60, 10), Qt::LeftButton, Qt::LeftButton);
        lists::test::SendMouse(hit, QEvent::MouseMove, QPointF(60, 10 + dy), Qt::NoButton, Qt::LeftButton);
        // The row has followed the pointer: the release reports the same place in the row.
        lists::test::SendMouse(
            hit, QEvent::MouseButtonRelease, QPointF(60, 10), Qt::LeftButton, Qt::NoButton);
    }

    // Runs the glide to its end, recording the canvas top after each tick.
    static std::vector<int> Glide(kHisBox& box)
    {
        std::vector<int> tops;
        for (int i = 0; i < 200 && box.TimMoveBack().Enabled(); ++i) {
            box.TimMoveBack_Timer();
            tops.push_back(box.CanvasTop());
        }
        return tops;
    }

    shell::BrowsingData data;
};

TEST_F(HisBoxTest, NoHistoryShowsThePlaceholderAndClicksNothing)
{
    auto box = MakeBox(381);
    EXPECT_EQ(box->width(), 248);
    kHisList* row = box->RowWidget(kHisBox::Today, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption(), QStringLiteral("无历史记录"));
    EXPECT_EQ(row->URL(), QString());
    EXPECT_FALSE(box->SectionShown(kHisBox::Yesterday));
    EXPECT_FALSE(box->SectionShown(kHisBox::Before));
    EXPECT_FALSE(box->Header(kHisBox::Yesterday)->isVisible());
    EXPECT_EQ(box->CanvasHeight(), 381);

    QSignalSpy clicks(box.get(), &kHisBox::ListClick);
    lists::test::ClickAt(row->HitArea(), QPointF(60, 10));
    EXPECT_EQ(clicks.count(), 0); // the placeholder names no entry

    // A box lower than the 104 px the empty canvas needs (26 + 28, and 22 + 28 for the hidden
    // earlier section) gets a canvas of 104.
    auto low = MakeBox(80);
    EXPECT_EQ(low->CanvasHeight(), 104);
}

// Sections with none, one and many entries: where lists and headers go, which rows show what.
TEST_F(HisBoxTest, SectionsStackWithZeroOneAndManyEntries)
{
    struct Case
    {
        int today, yesterday, before;
    };
    const Case cases[] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 3, 2, 5 }, { 2, 0, 3 }, { 0, 4, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.today << "/" << c.yesterday << "/" << c.before);
        shell::BrowsingData fresh;
        Fill(fresh.HisToday(), QStringLiteral("t"), c.today);
        Fill(fresh.HisYesterday(), QStringLiteral("y"), c.yesterday);
        Fill(fresh.HisBefore(), QStringLiteral("b"), c.before);
        kHisBox box;
        box.SetData(&fresh);
        box.resize(248, 600);
        box.show();
        box.DoLoadlist();

        const int todayBottom = 26 + qMax(1, c.today) * 28;
        EXPECT_EQ(box.ListTop(kHisBox::Today), 26);
        EXPECT_EQ(box.Header(kHisBox::Today)->y(), 0);
        EXPECT_EQ(box.Header(kHisBox::Yesterday)->y(), todayBottom);
        EXPECT_EQ(box.SectionShown(kHisBox::Yesterday), c.yesterday > 0);
        EXPECT_EQ(box.SectionShown(kHisBox::Before), c.before > 0);
        const int a = c.yesterday > 0 ? 22 + c.yesterday * 28 : 0;
        EXPECT_EQ(box.Header(kHisBox::Before)->y(), todayBottom + a);
        EXPECT_EQ(box.ListTop(kHisBox::Before), todayBottom + a + 22);
        EXPECT_EQ(box.CanvasHeight(), qMax(600, todayBottom + a + 22 + qMax(1, c.before) * 28));

        // Row k shows entry n - 1 - k: the newest on top.
        for (auto [s, n, prefix] : { std::tuple { kHisBox::Today, c.today, "t" },
                 std::tuple { kHisBox::Yesterday, c.yesterday, "y" },
                 std::tuple { kHisBox::Before, c.before, "b" } }) {
            for (int k = 0; k < n; ++k) {
                kHisList* row = box.RowWidget(s, k);
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->Caption(), QString::fromLatin1(prefix) + QString::number(n - 1 - k));
                EXPECT_EQ(row->y(), box.ListTop(s) + 28 * k);
            }
        }
    }
}

TEST_F(HisBoxTest, ClickedRowReportsItsEntryEvenWhenATitleLooksLikeThePlaceholder)
{
    Fill(data.HisBefore(), QStringLiteral("b"), 10);
    // Titles that once made row 0 count as free: each still gets a row of its own.
    data.HisToday().Append(QStringLiteral("最早"), QStringLiteral("http://a/"));
    data.HisToday().Append(QStringLiteral("无历史记录"), QStringLiteral("http://b/"));
    data.HisToday().Append(QStringLiteral("最新"), QStringLiteral("http://c/"));
    data.HisYesterday().Append(QString(), QStringLiteral("http://untitled/"));
    auto box = MakeBox(600);
    QSignalSpy clicks(box.get(), &kHisBox::ListClick);

    struct Case
    {
        kHisBox::Section s;
        int k;
        const char* word;
        int index;
    };
    const Case cases[] = {
        { kHisBox::Today, 0, "today", 2 }, { kHisBox::Today, 1, "today", 1 },
        { kHisBox::Today, 2, "today", 0 }, { kHisBox::Yesterday, 0, "yesterday", 0 },
        { kHisBox::Before, 2, "before", 7 }, // third row of ten
    };
    EXPECT_TRUE(box->SectionShown(kHisBox::Yesterday)); // one entry without a title still shows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        clicks.clear();
        kHisList* row = box->RowWidget(c.s, c.k);
        ASSERT_NE(row, nullptr);
        lists::test::ClickAt(row->HitArea(), QPointF(60, 10));
        ASSERT_EQ(clicks.count(), 1);
        EXPECT_EQ(clicks.at(0).at(0).toString(), QString::fromLatin1(c.word));
        EXPECT_EQ(clicks.at(0).at(1).toInt(), c.index);
    }
    EXPECT_EQ(box->RowWidget(kHisBox::Today, 1)->Caption(), QStringLiteral("无历史记录"));
    EXPECT_EQ(box->RowWidget(kHisBox::Today, 1)->URL(), QStringLiteral("http://b/"));
}

TEST_F(HisBoxTest, PulledDownCanvasEasesBackWithoutAClick)
{
    Fill(data.HisToday(), QStringLiteral("t"), 5);
    auto box = MakeBox(381);
    QSignalSpy clicks(box.get(), &kHisBox::ListClick);
    Drag(*box, kHisBox::Today, 0, 100);
    EXPECT_EQ(box->CanvasTop(), 100);
    EXPECT_EQ(clicks.count(), 0); // the canvas moved since the press
    EXPECT_EQ(box->TargetTop(), 0);
    EXPECT_TRUE(box->TimMoveBack().Enabled());
    EXPECT_EQ(box->TimMoveBack().Interval(), 20);
    EXPECT_EQ(Glide(*box), (std::vector<int> { 76, 56, 42, 32, 24, 18, 14, 10, 8, 6, 4, 4 }));
    EXPECT_FALSE(box->TimMoveBack().Enabled());
    EXPECT_FALSE(box->Dragging());
}

TEST_F(HisBoxTest, DragWithinBoundsStaysAndPastTheEndEasesBack)
{
    Fill(data.HisToday(), QStringLiteral("t"), 40); // 26 + 1120 px of today, then the earlier gap
    auto box = MakeBox(381);
    const int h = box->CanvasHeight();
    ASSERT_EQ(h, 26 + 40 * 28 + 22 + 28);

    Drag(*box, kHisBox::Today, 3, -50);
    EXPECT_EQ(box->CanvasTop(), -50);
    EXPECT_EQ(Glide(*box), (std::vector<int> { -50 }));

    // Drag the bottom of the canvas 100 px above the bottom of the box: it eases towards SH - H.
    box->DragStart(0);
    box->MoveStep(float(381 - h - 100 + 50));
    box->Release(0); // the pointer has not moved since
    EXPECT_EQ(box->TargetTop(), 381 - h);
    const std::vector<int> tops = Glide(*box);
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.front(), 381 - h - 76);
    EXPECT_EQ(tops.back(), 381 - h - 4);
}

TEST_F(HisBoxTest, WheelStepMovesFortyEightPixels)
{
    Fill(data.HisToday(), QStringLiteral("t"), 40);
    auto box = MakeBox(381);
    box->iSetScroll(false);
    EXPECT_EQ(box->CanvasTop(), -30);
    EXPECT_EQ(box->TargetTop(), -75);
    EXPECT_EQ(Glide(*box), (std::vector<int> { -42, -46, -48, -48 }));
    box->iSetScroll(true);
    Glide(*box);
    EXPECT_EQ(box->CanvasTop(), 0);
}

TEST_F(HisBoxTest, SecondLoadRebuildsTodayOnly)
{
    Fill(data.HisToday(), QStringLiteral("t"), 2);
    Fill(data.HisYesterday(), QStringLiteral("y"), 2);
    auto box = MakeBox(600);
    EXPECT_FALSE(box->FirstLoad());
    data.HisToday().Append(QStringLiteral("new"), QStringLiteral("http://new/"));
    data.HisYesterday().Append(QStringLiteral("late"), QStringLiteral("http://late/"));
    box->DoLoadlist();
    EXPECT_EQ(box->EntryCount(kHisBox::Today), 3);
    EXPECT_EQ(box->RowWidget(kHisBox::Today, 0)->Caption(), QStringLiteral("new"));
    EXPECT_EQ(box->EntryCount(kHisBox::Yesterday), 2);
    EXPECT_EQ(box->RowWidget(kHisBox::Yesterday, 0)->Caption(), QStringLiteral("y1"));
    EXPECT_EQ(box->Header(kHisBox::Yesterday)->y(), 26 + 3 * 28);
}

TEST_F(HisBoxTest, HeadersPinAndThePushedHeaderMovesWithTheContent)
{
    Fill(data.HisToday(), QStringLiteral("t"), 3); // today's list 26..110
    Fill(data.HisYesterday(), QStringLiteral("y"), 10); // header 110, list 132..412
    Fill(data.HisBefore(), QStringLiteral("b"), 10); // header 412, list 434..714
    auto box = MakeBox(381);
    QWidget* today = box->Header(kHisBox::Today);
    QWidget* yesterday = box->Header(kHisBox::Yesterday);
    QWidget* before = box->Header(kHisBox::Before);

    box->DragStart(0);
    struct Step
    {
        int top, today, yesterday, before;
    };
    // Each move step goes 10 px further up.
    const Step expected[] = {
        { -10, 0, 100, 402 }, { -80, 0, 30, 332 },
        { -90, -10, 20, 322 }, // today's list end has come up into its header: it moves with the content
        { -120, -40, 0, 292 }, // yesterday's header pinned
        { -380, -300, 0, 32 }, { -390, -310, 0, 22 },
        { -400, -320, -10, 12 }, // the earlier header reaches it: pushed up with the content
        { -410, -330, -20, 2 }, { -420, -340, -30, 0 }, // earlier header pinned
    };
    int t = 0;
    for (const Step& e : expected) {
        while (t > e.top) {
            box->MoveStep(-10);
            t -= 10;
        }
        SCOPED_TRACE(e.top);
        EXPECT_EQ(box->CanvasTop(), e.top);
        EXPECT_EQ(today->y(), e.today);
        EXPECT_EQ(yesterday->y(), e.yesterday);
        EXPECT_EQ(before->y(), e.before);
    }
}

TEST_F(HisBoxTest, OnlyVisibleRowsAreBuiltAndFollowTheCanvas)
{
    Fill(data.HisToday(), QStringLiteral("t"), 100000);
    auto box = MakeBox(381);
    // 381 px show 14 rows of today's list below its 26-px header.
    EXPECT_LE(box->BuiltRowCount(), 15);
    box->DragStart(0);
    box->MoveStep(-28 * 50000);
    EXPECT_LE(box->BuiltRowCount(), 16);
    kHisList* row = box->RowWidget(kHisBox::Today, 50000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption(), QStringLiteral("t49999"));
    EXPECT_EQ(row->y(), 26); // the canvas top is 32-bit: 1.4 million px up
    EXPECT_EQ(box->CanvasTop(), -1400000);
}

// The row under a held button stays while the canvas carries it out of view, so that the
// press keeps its input; it is let go once the button is up.
TEST_F(HisBoxTest, PressedRowSurvivesScrollingOutOfView)
{
    Fill(data.HisToday(), QStringLiteral("t"), 200);
    auto box = MakeBox(381);
    kHisList* row = box->RowWidget(kHisBox::Today, 1);
    ASSERT_NE(row, nullptr);
    QWidget* hit = row->HitArea();
    lists::test::SendMouse(hit, QEvent::MouseButtonPress, QPointF(60, 10), Qt::LeftButton, Qt::LeftButton);
    lists::test::SendMouse(hit, QEvent::MouseMove, QPointF(60, 10 - 2000), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box->CanvasTop(), -2000);
    EXPECT_EQ(box->RowWidget(kHisBox::Today, 1), row); // still bound, far above the box
    EXPECT_EQ(row->Caption(), QStringLiteral("t198"));
    EXPECT_LE(box->BuiltRowCount(), 17);
    kHisList* inView = box->RowWidget(kHisBox::Today, (2000 - 26) / 28 + 1);
    ASSERT_NE(inView, nullptr);
    EXPECT_NE(inView, row);

    lists::test::SendMouse(hit, QEvent::MouseMove, QPointF(60, 10 - 30), Qt::NoButton, Qt::LeftButton);
    lists::test::SendMouse(hit, QEvent::MouseButtonRelease, QPointF(60, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box->CanvasTop(), -2030);
    EXPECT_FALSE(box->Dragging());
    box->iSetScroll(false); // any later move lets the row go
    EXPECT_EQ(box->RowWidget(kHisBox::Today, 1), nullptr);
}

} // namespace
