/*
 * Drives the history card through opening, choosing a row, its corner button and the wheel, on a
 * clock that moves only by Advance. Entries go into the day lists of the data before the card is
 * shown. The fade passes a half-way point at which the content appears or goes, so the tests stop
 * there as well as at the end. What the host is told collects in its log, and Take returns and
 * empties it, so a check sees only what came since the last Take.
 */
#include "panels/layer/tests/AddressFixture.h"

#include "lists/history/kHisBox.h"
#include "lists/rows/kHisList.h"

namespace panels::test {
namespace {

class HistoryCardTest : public AddressTest
{
protected:
    // The fade in takes 300 ms, so 1000 outlasts it. Take drops the entries made by opening, and
    // later checks of the log see only what the test itself causes.
    void OpenFully()
    {
        layer->aShowHistory(Picture());
        Advance(1000);
        host->Take();
    }
};

TEST_F(HistoryCardTest, OpensInTwoHalvesAlongTheLeftEdge)
{
    Fill(data->HisToday(), { { "今天", "http://t.cn/" } });
    layer->aShowHistory(Picture());
    // The host is asked for size and visibility at once, before the clock has moved; the content
    // waits for the second half.
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    EXPECT_EQ(layer->Control("His_Bj")->geometry(), QRect(0, 0, 266, 700));
    EXPECT_TRUE(Shown("His_CmdBack"));
    EXPECT_FALSE(Shown("His_Pic"));
    EXPECT_EQ(layer->History().HisBox()->EntryCount(lists::kHisBox::Today), 1);
    Advance(150); // 0 → 50
    EXPECT_TRUE(Shown("His_Pic"));
    EXPECT_EQ(layer->Control("His_Pic")->geometry(), QRect(0, 0, 248, 700));
    // The list starts 72 below the top and leaves 5 free at the bottom: 623 of 700.
    EXPECT_EQ(layer->History().HisBox()->geometry(), QRect(0, 72, 248, 700 - 72 - 5));
    Advance(150);
    EXPECT_EQ(Opacity("His_Bj"), 100);
}

TEST_F(HistoryCardTest, ChoosingARowOpensItsAddressThenCloses)
{
    Fill(data->HisYesterday(), { { "a", "http://y0.cn/" }, { "b", "http://y1.cn/" }, { "c", "http://y2.cn/" } });
    OpenFully();
    QSignalSpy open(layer, &nMenu::OpenHistoryURL);
    // Rows show newest first: the first row of yesterday is entry 2, the third entry 0.
    lists::kHisList* row = layer->History().HisBox()->RowWidget(lists::kHisBox::Yesterday, 2);
    ASSERT_TRUE(row);
    QTest::mouseClick(row->HitArea(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("http://y0.cn/"));
    Advance(150); // 100 → 49: content away
    EXPECT_FALSE(Shown("His_Pic"));
    // Half-way out the host has not been told yet; ChangeVisible(0) comes only with the end of the
    // fade.
    EXPECT_TRUE(host->log.isEmpty());
    Advance(150);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

// The two cases differ in the card: a click on the row of an empty day leaves it open, an unknown
// section closes it. Neither opens an address.
TEST_F(HistoryCardTest, AnEmptyHistoryRowOrAnUnknownSection)
{
    OpenFully();
    QSignalSpy open(layer, &nMenu::OpenHistoryURL);
    QSignalSpy hidden(layer, &nMenu::HisHide);
    emit layer->History().HisBox()->ListClick(QStringLiteral("today"), 0); // the "无历史记录" row
    Advance(1000);
    EXPECT_TRUE(Shown("His_Pic"));
    EXPECT_EQ(open.size(), 0);
    emit layer->History().HisBox()->ListClick(QStringLiteral("tomorrow"), 0);
    Advance(1000);
    EXPECT_EQ(open.size(), 0);
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_FALSE(Shown("His_Bj"));
}

TEST_F(HistoryCardTest, CornerButtonPressLookAndClose)
{
    OpenFully();
    imaging::PngImage* cmd = layer->Image("His_Cmd");
    QSignalSpy hidden(layer, &nMenu::HisHide);
    emit cmd->MouseDown(1, 0, 20, 20);
    Advance(200);
    EXPECT_EQ(cmd->Opacity(), 50);
    EXPECT_TRUE(cmd->ShadowEnabled());
    // The shadow goes with the release itself, without a clock step. Closing hangs on Click, which
    // is emitted separately.
    emit cmd->MouseUp(1, 0, 20, 20);
    EXPECT_FALSE(cmd->ShadowEnabled());
    emit cmd->Click(1);
    Advance(1000);
    EXPECT_EQ(hidden.size(), 1);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(HistoryCardTest, TheWheelReachesTheListOnlyWhenFullyOpen)
{
    // The list must be longer than its box, or the last check could not see it move.
    for (int i = 0; i < 60; ++i)
        data->HisToday().Append(QStringLiteral("页%1").arg(i), QStringLiteral("http://h%1.cn/").arg(i));
    layer->aShowHistory(Picture());
    Advance(150);
    const qint32 top = layer->History().HisBox()->CanvasTop();
    // A wheel step at the half-way point is dropped, not kept for later: the 2000 ms that follow
    // finish the opening and the top is still the same. The same call then moves the list, and
    // CanvasTop falls.
    layer->SetScroll(false);
    Advance(2000);
    EXPECT_EQ(layer->History().HisBox()->CanvasTop(), top); // only half faded in then
    layer->SetScroll(false);
    Advance(2000);
    EXPECT_LT(layer->History().HisBox()->CanvasTop(), top);
}

} // namespace
} // namespace panels::test
