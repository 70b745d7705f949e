/*
 * Exercises the card that edits one quick link: its two text boxes, its OK and cancel marks, and
 * the list below them that offers history or bookmarks to pick from. Tests fill the tables in data
 * first, because aShowQLEdit builds the list from them, then let the card fade in and act on it by
 * real clicks or by emitting a control's signals. OK and Enter merely mark the card as confirmed;
 * the address is checked and reported to the host after the card has closed. ListTop() and the Qle
 * accessors expose the list's position and state between time steps.
 */
#include "panels/layer/tests/QuickLinkFixture.h"

namespace panels::test {
namespace {

using imaging::PngImage;

void FillHistory(shell::PairedList& list, const QString& prefix, int n)
{
    for (int i = 0; i < n; ++i)
        list.Append(QStringLiteral("%1%2").arg(prefix).arg(i), QStringLiteral("http://%1.cn/%2").arg(prefix).arg(i));
}

TEST_F(QuickLinkTest, OkChecksTheAddressExactlyWhenTheCardHasClosed)
{
    const struct
    {
        const char* url;
        const char* title;
        const char* event;
    } cases[] = {
        { "http://", "t", "NewQlError(1)" },
        { " ", "t", "NewQlError(1)" },
        { "", "t", "NewQlError(1)" },
        { "about:startpage", "t", "NewQlError(1)" },
        { "about:blank", "t", "NewQlError(1)" },
        { "HTTP://", "t", "SetNewQl(4,HTTP://,t)" },
        { "http:// ", "t", "SetNewQl(4,http:// ,t)" },
        { "about:Startpage", "t", "SetNewQl(4,about:Startpage,t)" },
        { " a.cn ", "", "SetNewQl(4, a.cn ,未命名)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        layer->aShowQLEdit(Picture(), 4, QString::fromUtf8(c.title), QString::fromUtf8(c.url));
        Advance(1000);
        host->Take();
        emit Img("Qle_Ok")->Click(1);
        // The confirmation is a flag at this point; the outcome of the address check is not known
        // to the host yet.
        EXPECT_TRUE(layer->QlEditor().QleConfirmed());
        Advance(150);
        EXPECT_TRUE(host->log.isEmpty()); // nothing before the card has faded out
        Advance(1000);
        // The closing is reported first and the result second. A refused address closes the card
        // just the same, so the error arrives when the card is already gone.
        EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", QString::fromUtf8(c.event) }));
        EXPECT_FALSE(Shown("Qle_Bj"));
    }
}

TEST_F(QuickLinkTest, TypedTitleAndAddressAreReportedOnEnter)
{
    layer->aShowQLEdit(Picture(), 2, QString(), QString());
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    EXPECT_FALSE(Shown("Qle_Pic"));
    // The card is placed from the middle of the host, (500, 350), which gives (308, 139). Its
    // content sits 14 and 10 pixels further in, at (322, 149).
    EXPECT_EQ(Img("Qle_Bj")->pos(), QPoint(500 - 192, 350 - 211));
    Advance(1000);
    EXPECT_TRUE(Shown("Qle_Pic"));
    EXPECT_EQ(Opacity("Qle_Bj"), 100);
    EXPECT_EQ(layer->Control("Qle_Pic")->pos(), QPoint(500 - 192 + 14, 350 - 211 + 10));
    // The title box has the focus in edit mode.
    controls::mTextBox* title = Box("Qle_Title");
    ASSERT_TRUE(title->Editing());
    // Chinese text arrives as key events that carry it (as an input method sends it).
    QTest::sendKeyEvent(QTest::Click, title->Edit(), Qt::Key_unknown, QStringLiteral("新闻"), Qt::NoModifier);
    controls::mTextBox* url = Box("Qle_Url");
    // Clicking the label of the address box turns it into an editor and ends the editing of the
    // title, whose typed text must survive that.
    Click(url->Label(), QPoint(20, 10));
    ASSERT_TRUE(url->Editing());
    QTest::keyClicks(url->Edit(), "http://news.cn/");
    // The address box is still in edit mode here, so confirming has to pick up text that no change
    // of focus has committed.
    layer->setOKCommand(); // the host's Enter
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", "SetNewQl(2,http://news.cn/,新闻)" }));

    // The next opening shows its own arguments, nothing of the typed texts.
    layer->aShowQLEdit(Picture(), 5, "a", "b");
    EXPECT_EQ(title->Text(), "a");
    EXPECT_EQ(url->Text(), "b");
    EXPECT_EQ(layer->QlEditor().QleIndex(), 5);
}

TEST_F(QuickLinkTest, CancelOutsideClickAndReopeningReportNothing)
{
    layer->aShowQLEdit(Picture(), 1, "t", "http://a.cn/");
    Advance(1000);
    emit Img("Qle_Cancel")->Click(1);
    Advance(1000);
    EXPECT_FALSE(Shown("Qle_Bj"));
    // "Ql" occurs in both SetNewQl and NewQlError, so a single search rules out a report and an
    // error alike.
    EXPECT_FALSE(host->Take().join(',').contains("Ql"));

    layer->aShowQLEdit(Picture(), 1, "t", "http://a.cn/");
    Advance(1000);
    PressLayer();
    Advance(1000);
    EXPECT_FALSE(host->Take().join(',').contains("Ql"));

    // OK then reopened before the fade ended: the new opening starts unconfirmed.
    layer->aShowQLEdit(Picture(), 1, "t", "http://a.cn/");
    Advance(1000);
    emit Img("Qle_Ok")->Click(1);
    // Part of the way through the fade-out: OK is confirmed but not yet reported.
    Advance(60);
    layer->aShowQLEdit(Picture(), 1, "t", "http://a.cn/");
    // If the flag outlived the reopening, the outside click below would report a link that nobody
    // confirmed in this opening.
    EXPECT_FALSE(layer->QlEditor().QleConfirmed());
    Advance(1000);
    PressLayer();
    Advance(1000);
    EXPECT_FALSE(host->Take().join(',').contains("Ql"));

    // Cancelled, then Enter while the card fades out: the cancel stands.
    layer->aShowQLEdit(Picture(), 1, "t", "http://a.cn/");
    Advance(1000);
    emit Img("Qle_Cancel")->Click(1);
    Advance(60);
    // Enter sets the confirmation on an open card; here the card is already closing by cancel and
    // must ignore it.
    layer->setOKCommand();
    Advance(1000);
    EXPECT_FALSE(Shown("Qle_Bj"));
    EXPECT_FALSE(host->Take().join(',').contains("Ql"));
}

TEST_F(QuickLinkTest, DuringTheFadeInOutsideClickClosesUnseenAndEnterStillConfirms)
{
    layer->aShowQLEdit(Picture(), 0, "t", "http://a.cn/");
    Advance(60);
    PressLayer();
    bool contentShown = false;
    // Samples 40 times 30 ms, 1200 ms in all. A single look at the end would miss content that
    // flashed up and vanished again.
    for (int i = 0; i < 40; ++i) {
        Advance(30);
        contentShown |= Shown("Qle_Pic");
    }
    EXPECT_FALSE(contentShown);
    EXPECT_FALSE(Shown("Qle_Bj"));
    EXPECT_FALSE(host->Take().join(',').contains("Ql"));

    layer->aShowQLEdit(Picture(), 0, "t", "http://a.cn/");
    Advance(60);
    // Enter during the fade-in must not get lost, although the content is not on view yet.
    layer->setOKCommand();
    Advance(1500);
    // The opening events were not taken here, so just the last entry is compared.
    EXPECT_EQ(host->Take().last(), "SetNewQl(0,http://a.cn/,t)");
}

TEST_F(QuickLinkTest, ButtonLooksFollowThePointer)
{
    layer->aShowQLEdit(Picture(), 0, "t", "u");
    Advance(1000);
    PngImage* ok = Img("Qle_Ok");
    PngImage* cancel = Img("Qle_Cancel");
    // Emitting the signals directly tests the reaction of the card without depending on where the
    // pointer is.
    emit ok->MouseEnter();
    emit ok->MouseDown(1, 0, 5, 5);
    Advance(300);
    // Pressed, the mark goes to opacity 45 and gains a shadow. Leaving brings it back to 25, but
    // the shadow waits for MouseUp.
    EXPECT_EQ(ok->Opacity(), 45);
    EXPECT_TRUE(ok->ShadowEnabled());
    emit ok->MouseExit(); // the OK mark keeps its shadow until the release
    Advance(300);
    EXPECT_EQ(ok->Opacity(), 25);
    EXPECT_TRUE(ok->ShadowEnabled());
    emit ok->MouseUp(1, 0, 40, 40);
    EXPECT_FALSE(ok->ShadowEnabled());

    // The cancel mark has its own pair of values, 50 pressed and 30 at rest.
    emit cancel->MouseDown(1, 0, 5, 5);
    Advance(300);
    EXPECT_EQ(cancel->Opacity(), 50);
    EXPECT_TRUE(cancel->ShadowEnabled());
    emit cancel->MouseExit(); // the cross drops it at once
    EXPECT_FALSE(cancel->ShadowEnabled());
    Advance(300);
    EXPECT_EQ(cancel->Opacity(), 30);
    // Pressing and releasing do not close the card; that takes the Click signal, which is never
    // emitted here.
    EXPECT_TRUE(Shown("Qle_Bj"));
}

TEST_F(QuickLinkTest, HistoryListsTwentyNewestFirstWithTheSkipRules)
{
    // The tables are read today, yesterday, before, each from its newest entry, until 20 rows are
    // reached. 25 of today end at today5. 5 of today leave room for 15 of yesterday, 29 down to
    // 15, so the 4 older ones are not reached. With 0, 1 and 2 entries the list simply ends after
    // 3 rows.
    const struct
    {
        int today, yesterday, before;
        QStringList head;
        int count;
        QString last;
    } cases[] = {
        { 25, 3, 0, { "today24", "today23" }, 20, "today5" },
        { 5, 30, 4, { "today4", "today3", "today2", "today1", "today0", "yesterday29" }, 20, "yesterday15" },
        { 0, 1, 2, { "yesterday0", "before1", "before0" }, 3, "before0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        // The tables keep their entries between rows of the table above, so they are emptied
        // before being filled again.
        data.HisToday().Clear();
        data.HisYesterday().Clear();
        data.HisBefore().Clear();
        FillHistory(data.HisToday(), "today", c.today);
        FillHistory(data.HisYesterday(), "yesterday", c.yesterday);
        FillHistory(data.HisBefore(), "before", c.before);
        layer->aShowQLEdit(Picture(), 0, "", "");
        const QStringList captions = Captions();
        EXPECT_EQ(captions.mid(0, c.head.size()), c.head);
        EXPECT_EQ(captions.size(), c.count);
        EXPECT_EQ(captions.last(), c.last);
        // Rows follow each other without gaps, and the content is as tall as they are.
        const auto rows = layer->QlEditor().QleRows();
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->y(), rows[i - 1]->y() + rows[i - 1]->height());
            EXPECT_EQ(rows[i]->geometry().left(), -28);
            EXPECT_EQ(rows[i]->width(), 356 + 31);
        }
        // The bottom of the last row is the height of the content. The limits of scrolling are
        // derived from it, so a mismatch would cut off rows or leave blank space.
        EXPECT_EQ(layer->Control("Qle_LstScl")->height(), rows.back()->y() + rows.back()->height());
    }

    // Today's entries need an address, the older ones a title.
    data.HisToday().Clear();
    data.HisYesterday().Clear();
    data.HisBefore().Clear();
    data.HisToday().Append("no address", "");
    data.HisToday().Append("", "http://untitled.cn/");
    data.HisYesterday().Append("", "http://y.cn/");
    data.HisYesterday().Append("title only", "");
    layer->LoadList(true);
    // Two of the four entries are dropped: today's without an address and yesterday's without a
    // title. The first row left has an empty caption and the second an empty address.
    EXPECT_EQ(Captions(), (QStringList { "", "title only" }));
    EXPECT_EQ(Urls(), (QStringList { "http://untitled.cn/", "" }));

    // A page titled like the empty list's placeholder keeps its row.
    data.HisToday().Clear();
    data.HisYesterday().Clear();
    data.HisToday().Append("b", "http://b.cn/");
    data.HisToday().Append(QStringLiteral("无"), "http://none.cn/");
    layer->LoadList(true);
    EXPECT_EQ(Urls(), (QStringList { "http://none.cn/", "http://b.cn/" }));
}

TEST_F(QuickLinkTest, PickingARowFillsBothBoxesUnlessItHasNoAddress)
{
    // Although appended first, this entry becomes the second row, because the rows of today come
    // before those of yesterday.
    data.HisYesterday().Append("title only", "");
    data.HisToday().Append("新闻", "http://news.cn/");
    layer->aShowQLEdit(Picture(), 0, "old", "http://old.cn/");
    Advance(1000);
    auto rows = layer->QlEditor().QleRows();
    ASSERT_EQ(rows.size(), 2u);
    // A row without an address is listed but picking it changes nothing, not even the title.
    Click(rows[1]->HitArea(), QPoint(100, 10));
    EXPECT_EQ(Box("Qle_Title")->Text(), "old");
    Click(rows[0]->HitArea(), QPoint(100, 10));
    EXPECT_EQ(Box("Qle_Title")->Text(), QStringLiteral("新闻"));
    EXPECT_EQ(Box("Qle_Url")->Text(), "http://news.cn/");
    EXPECT_TRUE(Shown("Qle_Bj")); // the editor stays open

    // A drag of a pixel or more is no pick; less than a pixel still is.
    Box("Qle_Title")->SetText("old");
    emit rows[0]->MouseDown(1, 0, 100, 10);
    // The move from 10 to 11 is one whole pixel. The release is back at 10, so the drag has to be
    // noticed during the move; comparing press and release would call this a pick.
    emit rows[0]->MouseMove(1, 0, 100, 11);
    emit rows[0]->MouseUp(1, 0, 100, 10);
    emit rows[0]->Click();
    EXPECT_EQ(Box("Qle_Title")->Text(), "old");
    // From 10.2 to 10.6 is 0.4 of a pixel, which still counts as a click.
    emit rows[0]->MouseDown(1, 0, 100, 10.2f);
    emit rows[0]->MouseMove(1, 0, 100, 10.6f);
    emit rows[0]->MouseUp(1, 0, 100, 10.6f);
    emit rows[0]->Click();
    EXPECT_EQ(Box("Qle_Title")->Text(), QStringLiteral("新闻"));

    // Empty tables: one row "无" that does nothing.
    data.HisToday().Clear();
    data.HisYesterday().Clear();
    layer->LoadList(true);
    // The rows are asked for again, since the vector from before describes the list that LoadList
    // has just replaced.
    rows = layer->QlEditor().QleRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->Caption(), QStringLiteral("无"));
    emit rows[0]->Click();
    // Still the address picked earlier: the placeholder row fills in nothing.
    EXPECT_EQ(Box("Qle_Url")->Text(), "http://news.cn/");
}

TEST_F(QuickLinkTest, BookmarksTabListsEveryBookmarkWithItsRealAddress)
{
    data.Fav().Append("首页", "http://home.cn/");
    // The folder name in brackets stands in front of both texts. The list keeps it in the title
    // and strips it from the address.
    data.Fav().Append("[工作]日报", "[工作]http://daily.cn/");
    data.Fav().Append("空", "");
    // Nothing is left of this address once the folder is stripped, so the bookmark is skipped like
    // the one with an empty address.
    data.Fav().Append("[工作]空", "[工作]");
    data.Fav().Append("地图", "http://map.cn/");
    for (int i = 0; i < 30; ++i)
        data.Fav().Append(QStringLiteral("b%1").arg(i), QStringLiteral("http://b%1.cn/").arg(i));
    data.HisToday().Append("h", "http://h.cn/");
    layer->aShowQLEdit(Picture(), 0, "", "");
    Advance(1000);
    emit Img("Qle_Cmd(1)")->Click(1);
    EXPECT_EQ(layer->Control("Qle_Line")->x(), 170);
    const QStringList captions = Captions();
    // 5 bookmarks less the 2 without an address, plus 30 from the loop, make 33, beyond the 20
    // that limit the history.
    EXPECT_EQ(captions.size(), 33); // no cap on bookmarks
    EXPECT_EQ(captions.mid(0, 3), (QStringList { "首页", "[工作]日报", "地图" }));
    EXPECT_EQ(Urls().mid(0, 3), (QStringList { "http://home.cn/", "http://daily.cn/", "http://map.cn/" }));
    const auto rows = layer->QlEditor().QleRows();
    // Two skipped bookmarks lie between these rows in the table, yet they must leave no gap in the
    // list.
    EXPECT_EQ(rows[2]->y(), rows[1]->y() + rows[1]->height());
    emit rows[1]->Click();
    EXPECT_EQ(Box("Qle_Title")->Text(), "[工作]日报");
    EXPECT_EQ(Box("Qle_Url")->Text(), "http://daily.cn/");

    // Reopening always starts on the history tab.
    emit Img("Qle_Cmd(0)")->Click(1);
    EXPECT_EQ(layer->Control("Qle_Line")->x(), -4);
    // Leaves the bookmarks tab active, so that the reopening has something to reset.
    emit Img("Qle_Cmd(1)")->Click(1);
    layer->aShowQLEdit(Picture(), 0, "", "");
    EXPECT_EQ(layer->Control("Qle_Line")->x(), -4);
    EXPECT_EQ(Captions(), QStringList { "h" });
}

TEST_F(QuickLinkTest, DraggedListSlidesBackIntoRangeByThirds)
{
    for (int i = 0; i < 20; ++i)
        data.Fav().Append(QStringLiteral("b%1").arg(i), QStringLiteral("http://b%1.cn/").arg(i));
    layer->aShowQLEdit(Picture(), 0, "", "");
    Advance(1000);
    emit Img("Qle_Cmd(1)")->Click(1);
    lists::kHisList* row = layer->QlEditor().QleRows()[3];
    const int h = layer->Control("Qle_LstScl")->height();
    // The list must be taller than its viewport of 206 pixels; otherwise it would have no lower
    // end to slide back to.
    ASSERT_GT(h, 206);

    // Below the start: back to 0, 90 pixels moving 30, 20, 13.3 ... per tick.
    emit row->MouseDown(1, 0, 50, 10);
    emit row->MouseMove(1, 0, 50, 100);
    // While the button is held the list follows the pointer freely, even out of range: 100 - 10 =
    // 90.
    EXPECT_EQ(ListTop(), 90);
    emit row->MouseUp(1, 0, 50, 100);
    EXPECT_EQ(layer->QlEditor().QleListTarget(), 0);
    QList<int> tops;
    for (int i = 0; i < 3; ++i) {
        Advance(15);
        tops << ListTop();
    }
    // Each tick covers a third of the remaining way: 90 - 30 = 60, 60 - 20 = 40, 40 - 13.3 = 26.7,
    // seen as 27. The fraction has to be kept between ticks and rounded just for display.
    EXPECT_EQ(tops, (QList<int> { 60, 40, 27 }));
    Advance(1000);
    EXPECT_EQ(ListTop(), 0);
    EXPECT_FALSE(layer->QlEditor().QleSliding());

    // Beyond the last row: until its bottom meets the viewport's.
    emit row->MouseDown(1, 0, 50, 10);
    emit row->MouseMove(1, 0, 50, 10 - h);
    emit row->MouseUp(1, 0, 50, 10 - h);
    // The list was dragged from 0 to -h. Its bottom meets the viewport's when its top is at 206 -
    // h, a negative number here.
    EXPECT_EQ(layer->QlEditor().QleListTarget(), 206 - h);
    Advance(1000);
    EXPECT_EQ(ListTop(), 206 - h);

    // In range: no slide. The wheel moves 15 pixels and slides back past an end.
    emit row->MouseDown(1, 0, 50, 10);
    emit row->MouseMove(1, 0, 50, 40);
    emit row->MouseUp(1, 0, 50, 40);
    EXPECT_FALSE(layer->QlEditor().QleSliding());
    // 30 pixels down from 206 - h gives 236 - h. That is in range as long as the list is at least
    // 236 high, so it stays where it was dropped.
    EXPECT_EQ(ListTop(), 236 - h);
    layer->SetScroll(false);
    EXPECT_EQ(ListTop(), 221 - h);
    layer->SetScroll(false);
    layer->SetScroll(false);
    // Two more steps of 15 from 221 - h end 15 pixels past the limit. No time passes in between,
    // so the slide back has not begun to interfere.
    EXPECT_EQ(ListTop(), 191 - h);
    Advance(1000);
    EXPECT_EQ(ListTop(), 206 - h);
}

TEST_F(QuickLinkTest, ShortListAlwaysSlidesBackToTheTop)
{
    data.HisToday().Append("a", "http://a.cn/");
    layer->aShowQLEdit(Picture(), 0, "", "");
    Advance(1000);
    // For a list shorter than the viewport 206 - h would be positive and pull it down. Dragged
    // either way, it has to return to 0 instead.
    for (float dy : { -50.f, 50.f }) {
        lists::kHisList* row = layer->QlEditor().QleRows()[0];
        emit row->MouseDown(1, 0, 50, 10);
        emit row->MouseMove(1, 0, 50, 10 + dy);
        emit row->MouseUp(1, 0, 50, 10 + dy);
        Advance(1000);
        EXPECT_EQ(ListTop(), 0);
    }
    // The wheel only moves the list while the card is fully open.
    layer->SetScroll(true);
    EXPECT_EQ(ListTop(), 15);
    PressLayer();
    Advance(30);
    layer->SetScroll(true);
    // A wheel step that still took effect would give 30. The bound is not an exact 15 because the
    // slide back to 0 may already have moved the list.
    EXPECT_LE(ListTop(), 15);
}

} // namespace
} // namespace panels::test
