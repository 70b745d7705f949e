/*
 * Checks the face rules without a widget: fade lengths and order, picture colours, stretching and
 * caption layout, against fixed numbers or source pixels. The fade tests call Tick by hand, one
 * call standing for one timer tick, so no clock is involved.
 */
#include "controls/button/ButtonSkin.h"

#include <gtest/gtest.h>

using namespace controls::ButtonSkin;

namespace {

// Ticks until the fade into `state` has finished (its last frame at 255).
int TicksToFinish(int state, int speed, bool fast = false)
{
    Transition t;
    t.Begin(state);
    t.SetFastStep(fast);
    // The bound keeps a fade that never ends from hanging the run; that case and an idle
    // Transition both give -1, which matches no expected count.
    for (int n = 1; n < 100000; ++n) {
        auto f = t.Tick(speed);
        if (!f)
            return -1;
        if (f->finished)
            return n;
    }
    return -1;
}

} // namespace

// The counts are 255 divided by the step and rounded up: 20 gives 13 (12 steps reach only 240), 5
// gives 51, 15 gives 17. The fade into Normal steps by 5 whatever the speed, hence 51 even at
// Speed 255.
TEST(ButtonSkinTest, FadeLengthsFollowTheStepTable)
{
    struct Case
    {
        const char* name;
        int state;
        int speed;
        bool fast;
        int ticks;
    } cases[] = {
        { "hover at Speed 20", Hover, 20, false, 13 },
        { "press at Speed 20", Pressed, 20, false, 13 },
        { "back to normal", Normal, 20, false, 51 },
        { "normal ignores Speed", Normal, 255, false, 51 },
        { "hover at Speed 255 is instant", Hover, 255, false, 1 },
        { "hover at Speed 1000 is instant", Hover, 1000, false, 1 },
        { "first fade into default", DefaultA, 20, true, 17 },
        { "default pulse", DefaultB, 20, false, 51 },
        // A Speed of 0 or less would never reach 255: it counts as 1.
        { "Speed 0 still ends", Hover, 0, false, 255 },
        { "negative Speed still ends", Pressed, -40, false, 255 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicksToFinish(c.state, c.speed, c.fast), c.ticks) << c.name;
}

TEST(ButtonSkinTest, FramesRiseByTheStepAndTheDefaultLookPulsesWithoutEnd)
{
    Transition t;
    t.Begin(Hover);
    EXPECT_EQ(t.Tick(20)->alpha, 20);
    EXPECT_EQ(t.Tick(20)->alpha, 40);

    t.Begin(DefaultA);
    t.SetFastStep(true);
    // Sixteen steps of 15 reach 240, so the seventeenth is the last; its frame still names
    // DefaultA although the state has moved on to DefaultB.
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(t.Tick(20)->finished);
    auto last = t.Tick(20);
    EXPECT_TRUE(last->finished);
    EXPECT_EQ(last->surface, DefaultA);
    EXPECT_EQ(t.State(), DefaultB);
    EXPECT_FALSE(t.FastStep());
    // With the fast flag cleared, fifty steps of 5 make 250 and the next one finishes DefaultB.
    for (int i = 0; i < 50; ++i)
        t.Tick(20);
    EXPECT_EQ(t.Tick(20)->surface, DefaultB);
    EXPECT_EQ(t.State(), DefaultA);

    // Begin leads out of the endless pulse, and a Hover fade has an end, so the loop below stops.
    t.Begin(Hover);
    while (t.State() == Hover)
        t.Tick(20);
    EXPECT_EQ(t.State(), Idle);
    EXPECT_FALSE(t.Tick(20).has_value());
}

// pixel() returns an opaque alpha byte above the colour, so it is masked off. The first points
// cover one area each: corner, border, first band and last band.
TEST(ButtonSkinTest, StatePicturesCarryTheTableColours)
{
    const QImage n = StatePicture(false, Normal);
    EXPECT_EQ(n.size(), QSize(6, 32));
    EXPECT_EQ(n.pixel(0, 0) & 0xFFFFFF, 0xE4E4FFu);
    EXPECT_EQ(n.pixel(2, 0) & 0xFFFFFF, 0xD1D1FFu);
    EXPECT_EQ(n.pixel(2, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(n.pixel(2, 29) & 0xFFFFFF, 0xFAFAFFu);
    const QImage p = StatePicture(false, Pressed);
    EXPECT_EQ(p.pixel(1, 1) & 0xFFFFFF, 0xCCCCFFu);
    EXPECT_EQ(p.pixel(2, 1) & 0xFFFFFF, 0xCFCFFFu);
    EXPECT_EQ(p.pixel(4, 10) & 0xFFFFFF, 0xD6D6FFu);
    EXPECT_EQ(p.pixel(3, 10) & 0xFFFFFF, 0xDDDDFFu);
    EXPECT_EQ(StatePicture(false, DefaultB).pixel(3, 0) & 0xFFFFFF, 0xA3BDFFu);
    EXPECT_EQ(StatePicture(true, Normal).pixel(2, 15) & 0xFFFFFF, 0x89B3D1u);
    EXPECT_EQ(StatePicture(true, Hover).pixel(0, 5) & 0xFFFFFF, 0x7DACCEu);
    EXPECT_EQ(StatePicture(true, Pressed).pixel(2, 2) & 0xFFFFFF, 0x528DBAu);
    EXPECT_EQ(StatePicture(true, DefaultB), StatePicture(true, Normal));
}

// At 80 x 30 the centre point (40, 15) comes from column 3 and row 16, yet equals (2, 15): in this
// picture columns 2 and 3 match and rows 3 to 30 are alike. Target row 28 maps to source row 30.
TEST(ButtonSkinTest, NineSliceKeepsTwoPixelCornersAndEdges)
{
    const QImage src = StatePicture(true, Pressed);
    const QImage out = NineSlice(src, 80, 30);
    ASSERT_EQ(out.size(), QSize(80, 30));
    EXPECT_EQ(out.pixel(0, 0), src.pixel(0, 0)); // corner
    EXPECT_EQ(out.pixel(79, 29), src.pixel(5, 31));
    EXPECT_EQ(out.pixel(40, 0), src.pixel(2, 0)); // top edge
    EXPECT_EQ(out.pixel(1, 15), src.pixel(1, 15)); // left edge, stretched rows
    EXPECT_EQ(out.pixel(78, 15), src.pixel(4, 15));
    EXPECT_EQ(out.pixel(40, 15), src.pixel(2, 15)); // centre
    EXPECT_EQ(out.pixel(40, 28), src.pixel(2, 30)); // bottom edge ring row

    QImage a = NineSlice(StatePicture(false, DefaultB), 40, 20);
    const QRgb ring = a.pixel(10, 1);
    ThickenRing(a, DefaultB);
    EXPECT_EQ(a.pixel(10, 2), ring);
    EXPECT_EQ(a.pixel(10, 3), ring);
    EXPECT_EQ(a.pixel(2, 10), a.pixel(1, 10));
    QImage b = NineSlice(StatePicture(false, Hover), 40, 20);
    const QImage before = b;
    ThickenRing(b, Hover);
    EXPECT_EQ(b, before);
}

TEST(ButtonSkinTest, CaptionRules)
{
    EXPECT_EQ(DefaultCaption("cmdVADivudOk"), "cmdOk");
    EXPECT_EQ(DefaultCaption("VADivudaVADivud"), "a");
    // The removal is case-sensitive, so the lower-case name stays whole.
    EXPECT_EQ(DefaultCaption("cmdvadivudOk"), "cmdvadivudOk");
    EXPECT_EQ(StripAccessKeys("关闭(&C)"), "关闭(C)");
    EXPECT_EQ(StripAccessKeys("A&&B"), "A&B");

    // One line centred; a caption 2.5 times the width takes three lines.
    auto one = LayoutCaption(40, 17, 80, 30);
    EXPECT_EQ(one.height, 17);
    EXPECT_EQ(one.top, 6);
    auto three = LayoutCaption(200, 17, 80, 30);
    EXPECT_EQ(three.height, 51);
    EXPECT_EQ(three.top, -10);
    // Text of no width has a ratio of 0 and so takes no lines.
    EXPECT_EQ(LayoutCaption(0, 17, 80, 30).height, 0);
}
