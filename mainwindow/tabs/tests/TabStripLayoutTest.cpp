/*
 * Checks TabStripLayout::Lay through a table of frame widths and tab counts, plus single tests for
 * the new-tab caption, the rounding of the budget and a frame too narrow for its fixed parts.
 * Frame widths go in as pixels times 15, while the places that come back are compared in pixels.
 */
#include "mainwindow/tabs/TabStripLayout.h"

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

QStringList Captions(int n, const QString& caption = QStringLiteral("示例页面"))
{
    return QStringList(QList<QString>(n, caption));
}

struct Row
{
    const char* name;
    int framePixels;
    int tabs;
    bool wide;
    double width;
    bool captions;  // captions and close buttons shown
};

class TabStripLayoutTable : public testing::TestWithParam<Row> {};

TEST_P(TabStripLayoutTable, WidthsPlacesAndVisibility)
{
    const Row& row = GetParam();
    const TabStripPlaces p = TabStripLayout::Lay(row.framePixels * 15, Captions(row.tabs));
    EXPECT_EQ(p.wide, row.wide);
    // Stops here on a wrong count, because the loop below would check nothing at all for an empty
    // strip.
    ASSERT_EQ(p.tabs.size(), row.tabs);
    // The first tab starts at 130 px and each next one where the last ended, so after the loop
    // `left` gives the expected place of the add button too.
    double left = 130;
    for (const TabPlace& t : p.tabs) {
        EXPECT_DOUBLE_EQ(t.left, left);
        EXPECT_DOUBLE_EQ(t.width, row.width);
        EXPECT_EQ(t.captionVisible, row.captions);
        EXPECT_EQ(t.closeVisible, row.captions);
        EXPECT_TRUE(t.iconVisible);
        EXPECT_DOUBLE_EQ(t.captionWidth, row.width - 50);
        EXPECT_DOUBLE_EQ(t.captionLeft, left + 25);
        EXPECT_DOUBLE_EQ(t.closeLeft, left + row.width - 24);
        EXPECT_DOUBLE_EQ(t.lineX, left + row.width - 1);
        // Without captions the icon is centred as 16 px wide: a 62.5 px tab at 130 puts it at 130
        // + 31.25 − 8 = 153.25.
        EXPECT_DOUBLE_EQ(t.iconLeft, row.captions ? left + 6 : left + row.width / 2 - 8);
        left += row.width;
    }
    EXPECT_DOUBLE_EQ(p.addLeft, left + 4);
    EXPECT_EQ(p.underlineEnd, row.framePixels);
}

// Budget = frame − 280 px; wide while 207 × N fits in it; icon-only below 66 px per tab.
const Row Rows[] = {
    { "OneTab", 1280, 1, true, 207, true },
    { "FourTabsFit", 1280, 4, true, 207, true },
    { "FiveShareTheBudget", 1280, 5, false, 200, true },
    { "ExactlyTheBudgetIsWide", 1315, 5, true, 207, true },
    { "OnePixelShortIsNarrow", 1314, 5, false, 1034.0 / 5, true },
    { "FifteenStillCaptioned", 1280, 15, false, 1000.0 / 15, true },
    { "SixteenShowIconsOnly", 1280, 16, false, 62.5, false },
    { "TwentyIconsOnly", 1280, 20, false, 50, false },
    { "WideAgainShowsCaptions", 4000, 16, true, 207, true },
};

INSTANTIATE_TEST_SUITE_P(Rows, TabStripLayoutTable, testing::ValuesIn(Rows),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(TabStripLayout, NewTabCaptionHidesTheIconInEveryLayout)
{
    QStringList captions = Captions(20);
    captions[3] = QStringLiteral("新标签页");
    // 20 tabs need 207 × 20 = 4140 px: 1280 leaves 1000 and gives the icon-only layout, 5000
    // leaves 4720 and gives the wide one.
    for (int pixels : { 1280, 5000 }) {
        const TabStripPlaces p = TabStripLayout::Lay(pixels * 15, captions);
        for (int i = 0; i < captions.size(); ++i)
            EXPECT_EQ(p.tabs[i].iconVisible, i != 3) << pixels << " px, tab " << i;
    }
}

TEST(TabStripLayout, BudgetRoundsHalfToEven)
{
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(1000.53), 1001);
    // 1280.53 px of frame: budget 1001, so five tabs get 200.2 px.
    const TabStripPlaces p = TabStripLayout::Lay(19208, Captions(5));
    EXPECT_DOUBLE_EQ(p.tabs[0].width, 200.2);
}

TEST(TabStripLayout, TinyFrameDoesNotDivideByZeroOrGoWide)
{
    // 100 − 280 gives a budget below zero, which must neither count as wide nor show captions.
    const TabStripPlaces p = TabStripLayout::Lay(100 * 15, Captions(3));
    EXPECT_FALSE(p.wide);
    EXPECT_FALSE(p.tabs[0].captionVisible);
}

} // namespace
} // namespace mainwindow
