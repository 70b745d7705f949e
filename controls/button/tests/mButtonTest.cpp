/*
 * Drives the button with simulated pointer and key events on a test clock, then checks its pixels,
 * signals and stored properties. Tests that begin with Make get an enabled button whose first fade
 * is over, so tick counts start from rest; the first two build their own button to look at
 * captions and loading. A look is checked in two ways: TransitionState names the look being faded
 * to, while Face holds the pixels drawn so far. Tests move time on through clock.Advance, where 15
 * ms is one tick.
 */
#include "controls/button/mButton.h"

#include "controls/common/tests/ControlsTestKit.h"
#include "imaging/control/PngImagePropertyBag.h"

#include <QSignalSpy>

using namespace controls;
using namespace controls::test;

namespace {

class mButtonTest : public ClockTest
{
protected:
    // The default caption is not the confirm word, so the button keeps the ordinary colours. The
    // caller owns the button, and a test may hold several at once.
    std::unique_ptr<mButton> Make(const QString& caption = "取消")
    {
        auto b = std::make_unique<mButton>();
        b->resize(80, 30);
        b->SetCaption(caption);
        b->SetEnabled(true);
        clock.Advance(2000); // settle the resting fade
        return b;
    }
    // Ticks until the running transition is idle.
    int TicksUntilIdle(mButton& b)
    {
        // The limit of 1000 ticks ends the loop for a transition that never goes idle, such as the
        // default button's pulse; the test then fails on the count instead of hanging.
        int n = 0;
        while (b.TransitionState() != ButtonSkin::Idle && n < 1000) {
            clock.Advance(15);
            ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(mButtonTest, ConfirmCaptionChoosesTheBlueSetAndOtherCaptionsResetTheColours)
{
    mButton b;
    b.resize(80, 30);
    b.SetEnabled(true);
    b.SetForeColor(0x0000FF);
    b.SetHotColor(0x00FF00);
    b.SetCaption("确认");
    EXPECT_TRUE(b.BlueSet());
    EXPECT_EQ(b.ForeColor(), 0xFFFFFF);
    EXPECT_EQ(b.HotColor(), 0xFFFFFF);
    EXPECT_EQ(b.PressedColor(), 0xFFFFFF);
    // The mask drops the alpha byte of the QRgb, leaving red, green and blue to compare.
    EXPECT_EQ(b.Face().pixel(40, 2) & 0xFFFFFF, 0x89B3D1u);

    imaging::PngImagePropertyStore bag;
    // This stored flag alone selects the blue set: the bag holds no caption.
    bag.Set("zOnFocus", true);
    bag.Set("Enabled", true);
    bag.Set("ForeColor", 0x123456);
    mButton loaded;
    loaded.resize(80, 30);
    loaded.ReadProperties(bag);
    EXPECT_TRUE(loaded.BlueSet());
    EXPECT_EQ(loaded.ForeColor(), 0xFFFFFF); // the set replaces the stored colour
    // A different word from the confirm caption above, though close to it: the match is on the
    // exact word, and leaving the set puts the colours to 0 instead of back to the stored
    // 0x123456.
    loaded.SetCaption("确定");
    EXPECT_FALSE(loaded.BlueSet());
    EXPECT_EQ(loaded.ForeColor(), 0);
    EXPECT_EQ(loaded.HotColor(), 0);
    EXPECT_EQ(loaded.Face().pixel(40, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(mButtonTest, PropertiesDefaultsAndNameCaption)
{
    mButton b;
    b.setObjectName("cmdVADivudOk");
    b.resize(80, 30);
    imaging::PngImagePropertyStore empty;
    b.ReadProperties(empty);
    // With no stored caption the object name supplies it, less its inner "VADivud": "cmdVADivudOk"
    // gives "cmdOk".
    EXPECT_EQ(b.Caption(), "cmdOk");
    EXPECT_FALSE(b.Enabled()); // no stored Enabled: disabled
    EXPECT_EQ(b.Speed(), 20);
    EXPECT_EQ(b.TextColour(), QColor(0x6D, 0x6D, 0x6D)); // system grey text
    EXPECT_FALSE(b.TimerRunning());
    clock.Advance(1000);
    EXPECT_EQ(b.TransitionState(), ButtonSkin::Normal); // no transition runs

    imaging::PngImagePropertyStore out;
    b.WriteProperties(out);
    EXPECT_EQ(out.Count(), 0); // every value is its default

    // The same bag is used again; it was empty after the first write, so both values found below
    // come from the second.
    b.SetCaption("保存");
    b.SetSpeed(40);
    b.WriteProperties(out);
    EXPECT_EQ(out.Value("caption").toString(), "保存");
    EXPECT_EQ(out.Value("SPEED").toInt(), 40);
}

TEST_F(mButtonTest, HoverFadesInAndOutAndLeavingRaisesMouseOut)
{
    auto b = Make();
    QSignalSpy out(b.get(), &mButton::MouseOut);
    int moves = 0;
    QObject::connect(b.get(), &mButton::MouseMove, [&](qint16&, qint16&, float&, float&) { ++moves; });
    Move(b.get(), { 10, 10 });
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(b->LastState(), ButtonSkin::Hover);
    // The count fits a fade over 255 levels at the default speed of 20 a tick: 12 ticks reach 240
    // and the 13th passes the end.
    EXPECT_EQ(TicksUntilIdle(*b), 13);
    const QRgb hover = b->Face().pixel(40, 2);
    EXPECT_EQ(hover & 0xFFFFFF, 0xF8F8FFu);

    Move(b.get(), { 10, 10 }); // same place: nothing
    EXPECT_EQ(moves, 1);

    Leave(b.get());
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(b->LastState(), ButtonSkin::Normal);
    // The way back is slower: 51 ticks fit 255 levels in steps of 5, whatever the 20 used on the
    // way in.
    EXPECT_EQ(TicksUntilIdle(*b), 51);
    EXPECT_EQ(b->Face().pixel(40, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(mButtonTest, ZeroSpeedFadeStillEnds)
{
    auto b = Make();
    b->SetSpeed(0);
    Move(b.get(), { 10, 10 });
    // One tick for each of 255 levels, so a speed of 0 still moves the fade by one level a tick.
    EXPECT_EQ(TicksUntilIdle(*b), 255);
    EXPECT_FALSE(b->TimerRunning());
}

TEST_F(mButtonTest, ClicksFromLeftAndRightButtonsAndTheDragOutAndBack)
{
    auto b = Make();
    QSignalSpy click(b.get(), &mButton::Click);
    QSignalSpy out(b.get(), &mButton::MouseOut);
    Press(b.get(), { 20, 10 });
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Pressed);
    Release(b.get(), { 20, 10 });
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Hover);

    // The right button clicks just as the left one does, and the count goes on from 1.
    Press(b.get(), { 20, 10 }, Qt::RightButton);
    Release(b.get(), { 20, 10 }, Qt::RightButton);
    EXPECT_EQ(click.count(), 2);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Hover);

    // Held left button dragged out: MouseOut at every move outside, the normal look returns;
    // back inside the pressed look fades in again; released outside: no click.
    Press(b.get(), { 20, 10 });
    Move(b.get(), { 200, 10 }, Qt::LeftButton);
    Move(b.get(), { 210, 10 }, Qt::LeftButton);
    EXPECT_EQ(out.count(), 2);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Normal);
    Move(b.get(), { 30, 10 }, Qt::LeftButton);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Pressed);
    Move(b.get(), { 300, 10 }, Qt::LeftButton);
    Release(b.get(), { 300, 10 });
    EXPECT_EQ(click.count(), 2);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Normal);
}

TEST_F(mButtonTest, HandlerChangingTheButtonDecidesTheReaction)
{
    auto b = Make();
    // The signal passes its arguments by reference and the lambda runs inside the emit, so the
    // button sees the changed value when it goes on to choose its look.
    QObject::connect(
        b.get(), &mButton::MouseMove, [](qint16& button, qint16&, float&, float&) { button = 4; });
    Move(b.get(), { 10, 10 });
    EXPECT_NE(b->LastState(), ButtonSkin::Hover);
}

TEST_F(mButtonTest, SpaceAndAccessKeysClick)
{
    auto b = Make();
    QSignalSpy click(b.get(), &mButton::Click);
    // The look after a key release depends on where the pointer is, so the cursor is first put
    // well outside the 80 × 30 button.
    clock.SetCursor(b->mapToGlobal(QPoint(500, 500)), nullptr);
    Key(b.get(), QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Pressed);
    Key(b.get(), QEvent::KeyRelease, Qt::Key_Space, " ", true);
    Key(b.get(), QEvent::KeyPress, Qt::Key_Space, " ", true); // key repeat
    EXPECT_EQ(click.count(), 2);
    Key(b.get(), QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Normal); // pointer away

    clock.SetCursor(b->mapToGlobal(QPoint(10, 10)), nullptr);
    Key(b.get(), QEvent::KeyPress, Qt::Key_Space, " ");
    Key(b.get(), QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(b->TransitionState(), ButtonSkin::Hover); // pointer over the button

    b->AccessKeyPress(13);
    b->AccessKeyPress(32);
    b->AccessKeyPress('C');
    // The count stood at 2 after the key repeat, so the space press above and the three access
    // keys add three clicks between them, not four.
    EXPECT_EQ(click.count(), 5);
}

TEST_F(mButtonTest, DefaultButtonPulsesBetweenItsTwoLooks)
{
    auto b = Make();
    b->SetDisplayAsDefault(true);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::DefaultA);
    // 17 ticks complete the fade to look A. The state then already names B as the next goal while
    // the face still shows A's border; 51 more ticks complete B and turn the goal back to A.
    clock.Advance(17 * 15);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::DefaultB);
    EXPECT_EQ(b->Face().pixel(40, 0) & 0xFFFFFF, 0xD1D1FFu); // look A's border
    clock.Advance(51 * 15);
    EXPECT_EQ(b->TransitionState(), ButtonSkin::DefaultA);
    EXPECT_TRUE(b->TimerRunning());
    EXPECT_EQ(b->Face().pixel(40, 0) & 0xFFFFFF, 0xA3BDFFu); // look B's border
}

TEST_F(mButtonTest, CaptionWrapsCentredAndAccessKeyIsUnderlined)
{
    auto b = Make("关闭(&C)");
    EXPECT_EQ(b->TextRect().left(), 0);
    EXPECT_EQ(b->TextRect().width(), 80);
    const int top = b->TextRect().top();
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: text 14 high at top
    // 8 has bottom 21, leaving 30 - 21 - 1 = 8 rows below it.
    const int bottom = 30 - b->TextRect().bottom() - 1;
    EXPECT_LE(qAbs(top - bottom), 1);

    auto wide = Make("这是一个很长很长的按钮标题文字");
    EXPECT_GT(wide->TextRect().height(), QFontMetrics(wide->Font()).height());
    // The same margin comparison in one expression: top minus (30 - bottom - 1).
    EXPECT_LE(qAbs(wide->TextRect().top() + wide->TextRect().bottom() + 1 - 30), 1);

    // The underline: drawn in the caption colour below the C, and absent without the mark.
    auto plain = Make("关闭(C)");
    // Counts differing pixels over the size of the first image; both buttons come from Make and so
    // have equal faces.
    auto differs = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    EXPECT_GT(differs(b->Face(), plain->Face()), 0);
}
