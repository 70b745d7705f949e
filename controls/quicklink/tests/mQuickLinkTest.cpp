/*
 * Drives a real tile in a small window with made-up mouse, key and enter events and a clock moved
 * by hand. The tests follow the address to the search template, the search box from opening to
 * closing, the click and hover signals, and the pictures and stored properties. Because time
 * passes only through clock.Advance, a fade can be checked halfway and at its end without waiting.
 */
#include "controls/quicklink/mQuickLink.h"

#include "controls/common/tests/ControlsTestKit.h"
#include "controls/quicklink/QuickLinkSites.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "resources/Resources.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace controls;
using namespace controls::test;

namespace {

// Gives each test a fresh window with one tile of type quicklink at (10, 10). The type is set here
// so that a later Setql_Url finds it when it looks up the template.
class mQuickLinkTest : public ClockTest
{
protected:
    void SetUp() override
    {
        ClockTest::SetUp();
        InitVeltranaResources();
        rows = QuickLinkSiteTable();
        window = std::make_unique<QWidget>();
        window->resize(260, 200);
        tile = new mQuickLink(window.get());
        tile->move(10, 10);
        tile->Setql_Type("quicklink");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window owns the tile and deletes it too; the tile pointer is not valid after this.
        window.reset();
        ClockTest::TearDown();
    }
    void Enter()
    {
        // The tile sits at (10, 10) in the window, so (50, 50) in the tile is (60, 60) in the
        // window.
        QEnterEvent e(QPointF(50, 50), QPointF(60, 60), tile->mapToGlobal(QPointF(50, 50)));
        QCoreApplication::sendEvent(tile, &e);
    }
    QVector<SiteRow> rows;
    std::unique_ptr<QWidget> window;
    mQuickLink* tile = nullptr;
};

QImage Solid(QColor c)
{
    QImage img(200, 140, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST_F(mQuickLinkTest, SiteSearchFollowsTheAddressAndIsDroppedForUnknownSites)
{
    tile->Setql_Caption("视频");
    tile->Setql_Url("https://" + rows[3].match + "/");
    EXPECT_EQ(tile->SearchTemplate(), rows[3].searchTemplate);
    EXPECT_FALSE(tile->SearchIcon()->isHidden());
    // An address of no known site loses the old site's search.
    tile->Setql_Url("https://unknown.test/");
    // The template has to be empty too, not just the icon hidden, since ShowSearchBox and
    // RunSearch go by the template.
    EXPECT_EQ(tile->SearchTemplate(), "");
    EXPECT_TRUE(tile->SearchIcon()->isHidden());

    // A history tile never offers site search.
    mQuickLink history;
    // Type before address, as in the fixture; the lookup then stops at the type even though the
    // site is a known one.
    history.Setql_Type("history");
    history.Setql_Url("https://" + rows[0].match + "/");
    EXPECT_TRUE(history.SearchIcon()->isHidden());
    EXPECT_EQ(history.SearchTemplate(), "");
}

TEST_F(mQuickLinkTest, SearchBoxRunsTheSearchAndAnEmptyKeywordClosesIt)
{
    tile->Setql_Caption("搜索");
    tile->Setql_Url("https://" + rows[0].match + "/");
    QSignalSpy search(tile, &mQuickLink::mqlSearchText);
    tile->ShowSearchBox();
    EXPECT_TRUE(tile->SearchBoxOpen());
    EXPECT_FALSE(tile->SearchTip()->isHidden());
    // setText raises textChanged, which hides the tip without a key event.
    tile->SearchField()->setText("中文");
    EXPECT_TRUE(tile->SearchTip()->isHidden());
    QTest::keyClick(tile->SearchField(), Qt::Key_Return);
    ASSERT_EQ(search.count(), 1);
    // The expected address is built by the same function the tile uses; the next check pins the
    // GB2312 bytes on its own.
    EXPECT_EQ(search.at(0).at(0).toString(), SiteSearchAddress(rows[0].searchTemplate, "中文"));
    EXPECT_TRUE(search.at(0).at(0).toString().contains("%D6%D0%CE%C4"));
    EXPECT_TRUE(tile->SearchBoxOpen()); // stays open

    tile->SearchField()->clear();
    tile->RunSearch();
    // Still 1 from the search before: an empty keyword sends nothing.
    EXPECT_EQ(search.count(), 1);
    EXPECT_FALSE(tile->SearchBoxOpen());
}

TEST_F(mQuickLinkTest, SearchBoxFadesShutWhenThePointerLeavesIt)
{
    tile->Setql_Caption("视频");
    tile->Setql_Url("https://" + rows[3].match + "/");
    int rightClicks = 0;
    // Replaces the real right click at the pointer with a counter, so no menu opens during the
    // test.
    tile->SetTipRightClickAction([&] { ++rightClicks; });
    tile->ShowSearchBox();
    QWidget* box = tile->SearchField()->parentWidget();
    Leave(box);
    // The fade needs 20 steps from 100 to 0. They are not through after 300, but are after the
    // 2000 used below.
    clock.Advance(300);
    EXPECT_TRUE(tile->SearchBoxOpen()); // still fading
    Move(tile->SearchField(), { 5, 5 }); // back over the field: opaque again
    // Long enough for the first fade to have ended, so an open box proves that the move stopped
    // it.
    clock.Advance(2000);
    EXPECT_TRUE(tile->SearchBoxOpen());
    Leave(box);
    clock.Advance(2000); // 100 to 0 in steps of 5
    EXPECT_FALSE(tile->SearchBoxOpen());

    // A right press on the tip hides it, its release opens the field's own menu.
    tile->ShowSearchBox();
    // The label inside the tip is needed here: eventFilter gives the right button its special
    // meaning on the label, not on the tip around it.
    QWidget* tipLabel = tile->SearchTip()->findChild<QLabel*>();
    ASSERT_NE(tipLabel, nullptr);
    Press(tipLabel, { 5, 5 }, Qt::RightButton);
    EXPECT_TRUE(tile->SearchTip()->isHidden());
    Release(tipLabel, { 5, 5 }, Qt::RightButton);
    EXPECT_EQ(rightClicks, 1);
}

TEST_F(mQuickLinkTest, ClicksHoverAndPressedLook)
{
    tile->Setql_Caption("新闻");
    tile->Setql_Url("https://news.test/");
    QSignalSpy click(tile, &mQuickLink::mqlClick);
    QSignalSpy rclick(tile, &mQuickLink::mqlRClick);
    QSignalSpy down(tile, &mQuickLink::mqlMouseDown);
    QStringList order;
    // Both signals write to one list, so their order is checked and not just their arrival.
    QObject::connect(tile, &mQuickLink::mqlMouseMove, [&] { order << "move"; });
    QObject::connect(tile, &mQuickLink::mqlMouseEnter, [&] { order << "enter"; });

    Enter();
    EXPECT_EQ(order, (QStringList { "move", "enter" }));
    clock.Advance(1000);
    // Opacity 35 at rest rises to 70, as caption and address are both set.
    EXPECT_EQ(tile->Strip()->Opacity(), 70);

    Press(tile, { 30, 40 });
    EXPECT_TRUE(tile->Picture()->ShadowEnabled());
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down.at(0).at(0).toInt(), 1);
    EXPECT_FLOAT_EQ(down.at(0).at(1).toFloat(), 30.0f);
    Release(tile, { 30, 40 });
    EXPECT_FALSE(tile->Picture()->ShadowEnabled());
    ASSERT_EQ(click.count(), 1);
    EXPECT_EQ(click.at(0).at(0).toString(), "https://news.test/");
    Press(tile, { 30, 40 }, Qt::RightButton);
    Release(tile, { 30, 40 }, Qt::RightButton);
    EXPECT_EQ(rclick.count(), 1);
    Press(tile, { 30, 40 }, Qt::MiddleButton);
    Release(tile, { 30, 40 }, Qt::MiddleButton);
    // One left and one right click so far; the middle button must add to neither.
    EXPECT_EQ(click.count() + rclick.count(), 2);

    Leave(tile);
    clock.Advance(1000);
    EXPECT_EQ(tile->Strip()->Opacity(), 35);

    // A caption without an address: the filled look, but no hover fades.
    tile->Setql_Url("");
    EXPECT_TRUE(tile->Filled());
    Enter();
    clock.Advance(1000);
    EXPECT_EQ(tile->Strip()->Opacity(), 35);
}

TEST_F(mQuickLinkTest, PicturesPlaceholdersAndFixedSize)
{
    EXPECT_FALSE(tile->Filled());
    EXPECT_TRUE(tile->Strip()->isHidden());
    tile->zSetPic(Solid(Qt::red)); // no address: the placeholder stays
    QImage placeholder = tile->grab().toImage();
    tile->Setql_Url("https://a.test/");
    tile->zSetPic(Solid(Qt::red));
    EXPECT_NE(tile->grab().toImage(), placeholder);
    EXPECT_EQ(tile->Picture()->geometry(), QRect(-1, -1, 202, 142));
    // The fixed size bounds this request to 200 x 140 again.
    tile->resize(400, 300);
    EXPECT_EQ(tile->size(), QSize(200, 140));
    EXPECT_EQ(tile->Picture()->geometry(), QRect(-1, -1, 202, 142));

    imaging::PngImagePropertyStore bag;
    // The names differ in letter case from those ReadProperties asks for, so the lookup must
    // ignore case.
    bag.Set("QL_CAPTION", "首页");
    bag.Set("ql_url", "https://" + rows[14].match + "/f");
    bag.Set("ql_type", "quicklink");
    mQuickLink loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.ql_Caption(), "首页");
    EXPECT_EQ(loaded.SearchTemplate(), rows[14].searchTemplate);
    imaging::PngImagePropertyStore out;
    mQuickLink empty;
    empty.WriteProperties(out);
    // Empty values equal their defaults, and so none is stored.
    EXPECT_EQ(out.Count(), 0);
}
