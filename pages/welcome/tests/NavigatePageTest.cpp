/*
 * Checks the navigation page, a directory of site links in rows with a few featured buttons. The
 * first tests read its static tables and slide arithmetic without a window. The later ones show
 * the page, send mouse events to its labels and buttons, and compare the signals that come out,
 * the highlight's place and opacity, and the sliding pictures. The featured slide runs on a
 * stepped clock, so its positions after a tick are exact; the title slide and the highlight run in
 * real time and are waited for. The last test follows a click through the welcome form.
 */
#include "imaging/control/PngImage.h"
#include "imaging/control/tests/SteppedClock.h"
#include "pages/welcome/mWelNavigate.h"
#include "pages/welcome/mWelNavigateCmd.h"
#include "pages/welcome/tests/WelcomeFixture.h"

#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>

using namespace welcome;
using welcome::testing::WelcomeFixture;

namespace {

using NavigatePageTest = WelcomeFixture;

TEST(NavigateDirectory, CategoriesLinksAndAddresses)
{
    const QStringList categories { "视频", "音乐", "游戏", "购物", "银行", "社交" };
    // The loop runs to kCategories and reads the list at each index, so a new category needs its
    // name added above.
    for (int r = 0; r < mWelNavigate::kCategories; ++r)
        EXPECT_EQ(mWelNavigate::CategoryName(r), categories.at(r));

    struct Case {
        int link;
        const char* name;
        int column;
    };
    // Seven links make a row, so the column is the remainder by seven: link 24 gives 3. In the
    // last row it is six less the remainder: link 35 gives 6 and link 41 gives 0.
    const Case cases[] = {
        { 0, "优酷", 0 }, { 6, "搜狐视频", 6 }, { 10, "一听音乐网", 3 }, { 18, "4999小游戏", 4 },
        { 24, "苏宁易购", 3 }, { 27, "拍拍网", 6 }, { 34, "支付宝", 6 },
        // The last row counts from its right end.
        { 35, "开心网", 6 }, { 38, "QQ空间", 3 }, { 41, "新浪微博", 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mWelNavigate::LinkName(c.link), QString::fromUtf8(c.name)) << c.link;
        EXPECT_EQ(mWelNavigate::LinkColumn(c.link), c.column) << c.link;
    }
    // A set drops repeats, so its size falls below kLinks as soon as two links share an address.
    QSet<QString> addresses;
    for (int i = 0; i < mWelNavigate::kLinks; ++i) {
        const QString url = mWelNavigate::LinkUrl(i);
        EXPECT_TRUE(url.startsWith(QStringLiteral("http"))) << i;
        addresses.insert(url);
    }
    // Every link of the directory has an address of its own.
    EXPECT_EQ(addresses.size(), mWelNavigate::kLinks);
    // The first number past the table gives an empty name instead of reading beyond the end.
    EXPECT_EQ(mWelNavigate::LinkName(mWelNavigate::kLinks), QString());

    const QStringList featured { "谷歌搜索", "百度一下", "微博", "QQ空间", "淘宝" };
    for (int k = 0; k < mWelNavigate::kFeatured; ++k) {
        EXPECT_EQ(mWelNavigate::FeaturedName(k), featured.at(k));
        EXPECT_TRUE(mWelNavigate::FeaturedUrl(k).startsWith(QStringLiteral("http"))) << k;
    }
}

TEST(NavigateDirectory, AddressesFollowTheOutsideTable)
{
    // The variable's name ends in the link's number, or the featured button's. The environment
    // belongs to the whole process, so both are removed again below; the checks between are
    // EXPECTs, which do not leave the test before that.
    qputenv("VELTRANA_ADDRESS_NAV35", "http://127.0.0.1:9/friends");
    qputenv("VELTRANA_ADDRESS_NAVFEATURED2", "http://127.0.0.1:9/micro");
    EXPECT_EQ(mWelNavigate::LinkUrl(35), QStringLiteral("http://127.0.0.1:9/friends"));
    EXPECT_EQ(mWelNavigate::FeaturedUrl(2), QStringLiteral("http://127.0.0.1:9/micro"));
    qunsetenv("VELTRANA_ADDRESS_NAV35");
    qunsetenv("VELTRANA_ADDRESS_NAVFEATURED2");
}

TEST(NavigateDirectory, SlideSteps)
{
    // Title: from off the right edge to within 2 twips of its place, no snap.
    double left = 13500 + 1600;
    int ticks = 0;
    for (int d = mWelNavigate::TitleStep(left); d != 0; d = mWelNavigate::TitleStep(left)) {
        left += d;
        ASSERT_LT(++ticks, 200);
    }
    EXPECT_LE(std::abs(left - mWelNavigate::kTitleRest), 2.0);

    // Featured picture: a third of the remaining way, halves to even.
    struct Case {
        double top;
        bool hovered;
        int step;
    };
    // Hovered, the goal is -40, half the height of 80: from 0 the step is -40 / 3, rounded to -13,
    // and from -13 it is -27 / 3 = -9. Not hovered, the step is a third of the top itself, so it
    // is negative too, and moving back down means subtracting it. Within one unit of the goal the
    // third rounds to 0.
    const Case cases[] = {
        { 0, true, -13 }, { -13, true, -9 }, { -39, true, 0 }, { -38, true, -1 }, { -37.5, true, -1 },
        { -40, false, -13 }, { -2, false, -1 }, { -1, false, 0 }, { 0, false, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mWelNavigateCmd::SlideStep(c.top, 80, c.hovered), c.step) << c.top << " " << c.hovered;
}

TEST_F(NavigatePageTest, LinksAndFeaturedButtonsAskToOpenTheirSites)
{
    mWelNavigate page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QSignalSpy open(&page, &mWelNavigate::ReOpenUrl);

    // The rightmost link of the last row is link 35.
    QLabel* rightmost = nullptr;
    // Looks for the rightmost label by its real position, which ties the reversed column numbers
    // of the last row to what is on screen.
    for (int i = 35; i < mWelNavigate::kLinks; ++i) {
        if (!rightmost || page.LbSit(i)->x() > rightmost->x())
            rightmost = page.LbSit(i);
    }
    EXPECT_EQ(rightmost, page.LbSit(35));
    QTest::mouseClick(rightmost, Qt::LeftButton, {}, rightmost->rect().center());
    QTest::mouseClick(page.LbSit(3), Qt::LeftButton, {}, page.LbSit(3)->rect().center());
    // The button's picture takes the mouse, so the click goes to ImgOn() and not to the button
    // itself.
    QTest::mouseClick(page.Nav(4)->ImgOn(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open.at(0).at(0).toString(), mWelNavigate::LinkUrl(35));
    EXPECT_EQ(open.at(1).at(0).toString(), mWelNavigate::LinkUrl(3));
    EXPECT_EQ(open.at(2).at(0).toString(), mWelNavigate::FeaturedUrl(4));
    EXPECT_EQ(page.LbSit(35)->toolTip(), mWelNavigate::LinkUrl(35));

    // A button without a site yet does nothing; pressing off the link and releasing elsewhere neither.
    page.Nav(1)->Setnc_Url(mWelNavigate::kNoSite);
    QTest::mouseClick(page.Nav(1)->ImgOn(), Qt::LeftButton, {}, QPoint(20, 20));
    // The release at x = -40 lies left of the label, so press and release together do not make a
    // click.
    QTest::mousePress(page.LbSit(0), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(page.LbSit(0), Qt::LeftButton, {}, QPoint(-40, 2));
    EXPECT_EQ(open.size(), 3);
}

TEST_F(NavigatePageTest, HighlightFollowsTheLinksAndEmptyPartsReportTheMouse)
{
    mWelNavigate page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QSignalSpy moves(&page, &mWelNavigate::MouseMove);
    QSignalSpy downs(&page, &mWelNavigate::MouseDown);
    imaging::PngImage* light = page.ImgSitBj();
    QLabel* link = page.LbSit(16);

    // Centred within a pixel (odd widths round).
    const auto centred = [&](QLabel* on) {
        // Each geometry is relative to the widget's parent, so the comparison holds as long as the
        // highlight and the links share one.
        const QPoint d = light->geometry().center() - on->geometry().center();
        return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
    };
    SendMouse(link, QEvent::MouseMove, QPoint(3, 3), Qt::NoButton);
    EXPECT_TRUE(centred(link));
    // Moving onto a link places the highlight at once but fades it in, so the opacity has to be
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return light->Opacity() == mWelNavigate::kHighlightOpacity; }, 5000));
    EXPECT_EQ(moves.size(), 0);

    SendMouse(page.PicNp(), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(moves.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return light->Opacity() == 0; }, 5000));

    // A press shows it at once, over the pressed link.
    QLabel* other = page.LbSit(40);
    SendMouse(other, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    // Read without waiting, unlike after the move above: a press skips the fade.
    EXPECT_EQ(light->Opacity(), mWelNavigate::kHighlightOpacity);
    EXPECT_TRUE(centred(other));
    EXPECT_EQ(downs.size(), 0);

    // Presses on the surface and the title are reported once each, in twips of the page.
    SendMouse(page.PicNp(), QEvent::MouseButtonPress, QPoint(10, 2), Qt::LeftButton);
    SendMouse(page.Title(), QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton);
    ASSERT_EQ(downs.size(), 2);
    // The third argument is x. The press at 10 is first moved by the surface's own offset in the
    // page, then turned into twips at 15 to a pixel.
    EXPECT_FLOAT_EQ(downs.at(0).at(2).toFloat(), float((page.PicNb()->x() + 10) * 15));
    EXPECT_FLOAT_EQ(downs.at(1).at(2).toFloat(), float((page.Title()->x() + 1) * 15));
}

// The slide steps on the image controls' clock, stepped here a tick at a time.
TEST_F(NavigatePageTest, FeaturedPictureSlidesUpAndBackFromWhereItIs)
{
    // The clock is installed before the page is built and, being declared first, outlives it, so
    // the page's controls do not outlast the clock they run on.
    imaging::test::SteppedClock clock;
    const imaging::test::DefaultClock installed(&clock);
    mWelNavigate page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    mWelNavigateCmd* button = page.Nav(0);
    EXPECT_EQ(button->size(), QSize(150, 80));
    // Ticks until the slide has stopped (at most a second of the clock's).
    const auto slideEnds = [&] {
        // Stops after a second of stepped time even if the slide does not end, so a fault shows as
        // a false result and not as a hang.
        for (int ticks = 0; ticks * mWelNavigateCmd::kFlashMs < 1000 && button->Sliding(); ++ticks)
            clock.Advance(mWelNavigateCmd::kFlashMs);
        return !button->Sliding();
    };
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(button->ImgOn()->mapToGlobal(QPoint(20, 20))));
    QApplication::sendEvent(button->ImgOn(), &enter);
    // Two ticks: more than half of the way up, and still on it.
    clock.Advance(2 * mWelNavigateCmd::kFlashMs);
    EXPECT_LE(button->PictureTop(), -20);
    EXPECT_GT(button->PictureTop(), -40);
    EXPECT_TRUE(button->Sliding());
    // The strip follows the picture.
    EXPECT_EQ(button->LbBj()->y(), button->PictureTop() + 80);

    // Left on the way, it turns back from where it is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button->ImgOn(), &leave);
    // Leaving must not move the picture by itself; the next tick starts from this place, and a
    // jump to either end would show.
    const int turnedAt = button->PictureTop();
    clock.Advance(mWelNavigateCmd::kFlashMs);
    EXPECT_GT(button->PictureTop(), turnedAt);
    EXPECT_TRUE(slideEnds());
    EXPECT_EQ(button->PictureTop(), 0);

    // sendEvent does not take ownership, so the same event object can be sent a second time.
    QApplication::sendEvent(button->ImgOn(), &enter);
    EXPECT_TRUE(slideEnds());
    // The step is already 0 at -39, so the steps alone would stop one short; the picture still has
    // to end exactly at -40.
    EXPECT_EQ(button->PictureTop(), -40);
    // The caption sits 17 below the top of the strip, which itself starts 80 below the picture's
    // top, so it ends at 57.
    EXPECT_EQ(button->LbCap()->y(), -40 + 80 + 17);
}

TEST_F(NavigatePageTest, TitleSlideRestartsFromTheRightEdge)
{
    mWelNavigate page;
    page.mComicStart();
    // Lets the first slide get under way, so the second start has to put the title back and not
    // find it still there.
    QTest::qWait(100);
    page.mComicStart();
    EXPECT_EQ(page.TitleLeft(), 13500 + 1600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.Sliding(); }, 5000));
    EXPECT_LE(std::abs(page.TitleLeft() - mWelNavigate::kTitleRest), 2.0);
}

TEST_F(NavigatePageTest, FormOpensTheSitesInThePageForm)
{
    auto form = MakeForm();
    ASSERT_TRUE(ShowAndSettle(*form));
    mWelNavigate* page = form->NavigateDirectory();
    ASSERT_NE(page, nullptr);
    form->SwitchTo(SubPage::Navigate);
    // The click waits until the directory has slid into place.
    ASSERT_TRUE(SlideEnds(*form));
    QSignalSpy opened(form.get(), &FrmWelPage::OpenPage);
    QTest::mouseClick(page->LbSit(21), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(opened.size(), 1);
    // The first argument names the form that is to open the page, the second is the address.
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("frmpage"));
    EXPECT_EQ(opened.at(0).at(1).toString(), mWelNavigate::LinkUrl(21));
}

} // namespace
