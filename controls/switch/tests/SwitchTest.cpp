/*
 * Checks the switch at two levels: SwitchGlide alone, ticked by hand, and the oCheckBox widget,
 * driven by pointer events and a clock that the tests advance themselves. The widget's reports are
 * collected through ReTypeChange. Long clock advances let a glide finish before its end position
 * is compared.
 */
#include "controls/common/tests/ControlsTestKit.h"
#include "controls/switch/SwitchGlide.h"
#include "controls/switch/oCheckBox.h"

using namespace controls;
using namespace controls::test;

TEST(SwitchGlideTest, GlideFromOffEasesRightAndSnaps)
{
    SwitchGlide g;
    g.SetType(false);
    EXPECT_TRUE(g.Toggle());
    // A quarter of what is left each time: 32 / 4 = 8 gives -3, 24 / 4 = 6 gives 3, 18 / 4 = 4.5
    // gives 7.5.
    const float expected[] = { -3.0f, 3.0f, 7.5f };
    for (float e : expected) {
        EXPECT_TRUE(g.Tick());
        EXPECT_FLOAT_EQ(g.KnobLeft(), e);
    }
    int ticks = 3;
    while (g.Tick())
        ++ticks;
    EXPECT_EQ(g.KnobLeft(), SwitchGlide::kOn);
    EXPECT_EQ(ticks, 8); // eight moves, then the tick that snaps
    EXPECT_FLOAT_EQ(g.FillLeft(), -1.0f);
}

TEST(SwitchGlideTest, DragClampsAndReleaseChoosesTheNearerSide)
{
    // 5 is the lowest position that counts as on; 100 and -100 run into the clamps.
    struct Case
    {
        float dragTo;
        bool value;
        float knob;
    } cases[] = { { 4, false, -11 }, { 5, true, 21 }, { 4.9f, false, -11 }, { 100, true, 21 },
        { -100, false, -11 } };
    for (const Case& c : cases) {
        SwitchGlide g;
        g.SetType(false);
        g.Press(20); // grabbed 20 px into the knob
        // Turns the wanted edge into a pointer place inside the knob: for 4 it is 20 + 4 + 11 =
        // 35, which moves the edge by 15.
        g.Drag(20 + c.dragTo - g.KnobLeft());
        EXPECT_GE(g.KnobLeft(), -11.0f);
        EXPECT_LE(g.KnobLeft(), 21.0f);
        EXPECT_EQ(g.Release(), c.value) << c.dragTo;
        while (g.Tick()) { }
        EXPECT_EQ(g.KnobLeft(), c.knob) << c.dragTo;
    }
}

TEST(SwitchGlideTest, KnobPictureMatchesItsRows)
{
    const QImage k = KnobPicture();
    EXPECT_EQ(k.size(), QSize(55, 50));
    // Row 11 lies just above the drawn rows, as column 52 below lies just right of the shadow.
    EXPECT_EQ(qAlpha(k.pixel(20, 11)), 0);
    EXPECT_EQ(k.pixel(13, 12), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(k.pixel(12, 20)), 243);
    EXPECT_EQ(qAlpha(k.pixel(43, 20)), 60);
    EXPECT_EQ(qAlpha(k.pixel(10, 37)), 37);
    EXPECT_EQ(qAlpha(k.pixel(51, 30)), 1);
    EXPECT_EQ(qAlpha(k.pixel(52, 30)), 0);
}

class oCheckBoxTest : public ClockTest
{
};

TEST_F(oCheckBoxTest, SetTypePlacesAtOnceAndClickGlidesWithOneReport)
{
    oCheckBox s;
    QList<bool> spy;
    QObject::connect(&s, &oCheckBox::ReTypeChange, [&](bool& v) { spy << v; });
    // Not placed yet, so the knob stands one pixel left of the off position.
    EXPECT_EQ(s.KnobLeft(), -12.0f);
    s.aSetType(true);
    EXPECT_EQ(s.KnobLeft(), 21.0f);
    EXPECT_EQ(s.FillLeft(), -1.0f);
    EXPECT_EQ(spy.count(), 0);

    s.aSetType(false);
    s.aCheckBox_Click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0));
    // 15 ms is one tick, so the knob has made only its first move of 8 pixels.
    clock.Advance(15);
    EXPECT_FLOAT_EQ(s.KnobLeft(), -3.0f);
    // A second call before the midpoint still says on and keeps going right.
    s.aCheckBox_Click();
    EXPECT_TRUE(spy.at(1));
    // A full glide takes nine ticks, 135 ms, so a second is ample.
    clock.Advance(1000);
    EXPECT_EQ(s.KnobLeft(), 21.0f);
    EXPECT_FALSE(s.Gliding());
    s.aCheckBox_Click();
    EXPECT_FALSE(spy.at(2));
    clock.Advance(1000);
    EXPECT_EQ(s.KnobLeft(), -11.0f);
}

TEST_F(oCheckBoxTest, DraggingTheKnobWithRealPointerEvents)
{
    oCheckBox s;
    s.aSetType(false);
    bool last = true;
    int reports = 0;
    QObject::connect(&s, &oCheckBox::ReTypeChange, [&](bool& v) {
        last = v;
        ++reports;
        v = !v; // has no effect
    });
    // With the knob at -11, x = 10 is 21 pixels into it; the move to 25 shifts the knob by 15,
    // just short of the midpoint.
    Press(&s, { 10, 12 });
    Move(&s, { 25, 12 }, Qt::LeftButton); // knob -11 -> 4
    EXPECT_FLOAT_EQ(s.KnobLeft(), 4.0f);
    Release(&s, { 25, 12 });
    EXPECT_FALSE(last);
    clock.Advance(1000);
    EXPECT_EQ(s.KnobLeft(), -11.0f);

    Press(&s, { 10, 12 });
    Move(&s, { 26, 12 }, Qt::LeftButton); // knob 5
    Release(&s, { 26, 12 });
    EXPECT_TRUE(last);
    clock.Advance(1000);
    EXPECT_EQ(s.KnobLeft(), 21.0f);

    // A click on the knob without movement reports the unchanged value.
    Press(&s, { 45, 12 });
    Release(&s, { 45, 12 });
    EXPECT_TRUE(last);
    EXPECT_EQ(reports, 3);
    // A click on the track beside the knob does nothing. (A glide still running would carry
    // a placed knob on to its old target, so let it end first.)
    clock.Advance(1000);
    s.aSetType(false);
    clock.Advance(1000);
    // x = 60 is 71 pixels from the knob's edge, past the hit limit of 52, so no drag starts and
    // the release is ignored.
    Press(&s, { 60, 12 });
    Release(&s, { 60, 12 });
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(s.KnobLeft(), -11.0f);

    s.resize(200, 100);
    EXPECT_EQ(s.size(), QSize(65, 25));
}
