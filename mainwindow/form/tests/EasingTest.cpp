#include "mainwindow/form/Easing.h"

#include <gtest/gtest.h>

#include <vector>

namespace mainwindow {
namespace {

std::vector<int> ProgressRun(int width, int target)
{
    std::vector<int> widths;
    for (int tick = 0; tick < 50; ++tick) {
        const ProgressTick t = ProgressStep(width, target);
        width = t.width;
        widths.push_back(width);
        if (t.stop)
            break;
    }
    return widths;
}

TEST(ProgressStrip, EasesByQuartersAndSnaps)
{
    struct { int from, to; std::vector<int> widths; } rows[] = {
        { 1, 41, { 11, 19, 25, 29, 32, 34, 36, 37, 38, 39, 41 } },  // 7.5 → 8, 5.5 → 6; 2 / 4 → 0 snaps
        { 100, 100, { 100 } },
        { 100, 102, { 102 } },                     // 2 / 4 rounds to 0: snap at once
        // −10 / 4 = −2.5 rounds to −2: below the width, so the strip restarts at 1 and eases up.
        { 100, 90, { 1, 23, 40, 52, 62, 69, 74, 78, 81, 83, 85, 86, 87, 88, 90 } },
        { 100, 98, { 98 } },                       // −0.5 rounds to 0: a snap down
    };
    for (const auto& r : rows)
        EXPECT_EQ(ProgressRun(r.from, r.to), r.widths) << r.from << " → " << r.to;
}

TEST(FavouritesBar, SlidesByFifthsUntilTheRoundedTopArrives)
{
    double top = 800;
    const int target = 772;
    int ticks = 0;
    double pageGrowth = 0;
    for (;; ++ticks) {
        const FavBarTick t = FavBarStep(top, target);
        pageGrowth += t.step;
        top = t.top;
        if (t.done)
            break;
        ASSERT_LT(ticks, 100);
    }
    EXPECT_EQ(top, 772.0);
    EXPECT_EQ(ticks, 19);  // 28 × 0.8^19 < 0.5
    EXPECT_NEAR(pageGrowth, -27.6, 0.2);  // the page area shrank as the bar came up
    EXPECT_DOUBLE_EQ(FavBarStep(800, 772).top, 794.4);
    EXPECT_TRUE(FavBarStep(772.5, 772).done);   // 772.5 rounds to the even 772
    EXPECT_FALSE(FavBarStep(773.5, 772).done);  // 773.5 rounds to 774
}

} // namespace
} // namespace mainwindow
