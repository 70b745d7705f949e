// Fades and hover with a clock stepped by hand.

#include "imaging/control/cCrossComm.h"
#include "imaging/control/tests/ControlFixture.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QStringList>

namespace imaging::test {
namespace {

// One fade and the opacities it must pass through, split at the point where FadeInOut returns.
struct FadeCase
{
    const char* name;
    qint32 start;
    qint32 target;
    qint32 step;
    qint32 delay;
    QList<qint32> inCall; // opacities set during the FadeInOut call
    QList<qint32> afterward; // one opacity per tick after that
    // The interval expected in practice, which differs from delay when the delay is too short: 5
    // runs at 10.
    qint32 tickMs;
};

class Fades : public ControlTest, public ::testing::WithParamInterface<FadeCase>
{
};

TEST_P(Fades, StepThroughToTheTarget)
{
    const FadeCase& c = GetParam();
    // The control has no host and is not shown; the stepped clock alone drives its fade.
    PngImage control;
    control.SetOpacity(c.start);
    QList<qint32> terminated;
    QObject::connect(&control, &PngImage::FadeTerminated, [&](qint32 o) { terminated << o; });

    control.FadeInOut(c.target, c.step, c.delay);
    // The first step is taken inside FadeInOut itself, before any time passes.
    QList<qint32> seen { control.Opacity() };
    EXPECT_EQ(seen, c.inCall);
    EXPECT_TRUE(terminated.isEmpty());

    QList<qint32> ticks;
    for (int i = 0; i < c.afterward.size(); ++i) {
        // Stops one millisecond short of the tick to show that nothing changes early, then
        // completes it. Before the first tick the list is still empty, so the value set in the
        // call is used for comparison.
        clock.Advance(c.tickMs - 1);
        EXPECT_EQ(control.Opacity(), i == 0 ? c.inCall.last() : ticks.last()) << "early tick " << i;
        clock.Advance(1);
        ticks << control.Opacity();
        if (i + 1 < c.afterward.size()) {
            EXPECT_TRUE(terminated.isEmpty());
        }
    }
    EXPECT_EQ(ticks, c.afterward);
    // The event comes once, with the final opacity. Another second of clock time must not raise it
    // again.
    EXPECT_EQ(terminated, QList<qint32> { c.afterward.last() });
    clock.Advance(1000);
    EXPECT_EQ(terminated.size(), 1);
}

// The step's sign is ignored, as the target gives the direction: step -15 takes 20 to 35 and then
// 50. The last step stops at the target, so 5 goes to 0 and not to -5, and a target of 120 counts
// as 100.
INSTANTIATE_TEST_SUITE_P(Sequences, Fades,
    ::testing::Values(FadeCase { "upByTen", 30, 100, 10, 30, { 40 }, { 50, 60, 70, 80, 90, 100 }, 30 },
        FadeCase { "downBySeven", 100, 30, 7, 30, { 93 }, { 86, 79, 72, 65, 58, 51, 44, 37, 30 }, 30 },
        FadeCase { "targetAboveRangeIsFull", 80, 120, 10, 30, { 90 }, { 100 }, 30 },
        FadeCase { "shortDelayRunsAtTen", 50, 80, 10, 5, { 60 }, { 70, 80 }, 10 },
        FadeCase { "negativeStepStillRises", 20, 50, -15, 40, { 35 }, { 50 }, 40 },
        FadeCase { "downToZero", 25, 0, 10, 30, { 15 }, { 5, 0 }, 30 }),
    [](const auto& info) { return std::string(info.param.name); });

class FadeHoverTest : public ControlTest
{
};

// From 95, the default step of 10 would pass 100, so the first step already ends the fade. The
// event is raised before FadeInOut returns, which is why the handler is connected first, and no
// timer stays behind.
TEST_F(FadeHoverTest, OneStepFadeEndsInsideTheCall)
{
    PngImage control;
    control.SetOpacity(95);
    QList<qint32> terminated;
    QObject::connect(&control, &PngImage::FadeTerminated, [&](qint32 o) { terminated << o; });
    control.FadeInOut(100);
    EXPECT_EQ(terminated, QList<qint32> { 100 });
    EXPECT_EQ(clock.ActiveTimers(), 0);
}

TEST_F(FadeHoverTest, StepZeroOrSameOpacityStopsWithoutEvent)
{
    PngImage control;
    control.SetOpacity(30);
    int terminated = 0;
    QObject::connect(&control, &PngImage::FadeTerminated, [&](qint32) { ++terminated; });
    control.FadeInOut(100);
    clock.Advance(30);
    // The defaults are a step of 10 and a delay of 30: 40 within the call, 50 after the first
    // tick.
    EXPECT_EQ(control.Opacity(), 50);
    // A step of 0 cancels the running fade where it stands. Asking for the opacity the control
    // already has starts nothing. Neither counts as a finished fade.
    control.FadeInOut(100, 0);
    clock.Advance(300);
    EXPECT_EQ(control.Opacity(), 50);
    control.FadeInOut(50);
    clock.Advance(300);
    EXPECT_EQ(terminated, 0);
}

// The first fade goes from 50 to 70 within the call, and its handler starts the second at once,
// which takes its own first step to 60. The outer call must therefore leave the new fade alone
// once the event returns. Two more ticks of 30 ms bring it to 40.
TEST_F(FadeHoverTest, TerminatedHandlerMayChainTheNextFade)
{
    PngImage control;
    control.SetOpacity(50);
    QList<qint32> terminated;
    QObject::connect(&control, &PngImage::FadeTerminated, [&](qint32 o) {
        terminated << o;
        if (o == 70)
            control.FadeInOut(40, 10);
    });
    control.FadeInOut(70, 20);
    EXPECT_EQ(terminated, (QList<qint32> { 70 }));
    EXPECT_EQ(control.Opacity(), 60);
    clock.Advance(60);
    EXPECT_EQ(terminated, (QList<qint32> { 70, 40 }));
}

TEST_F(FadeHoverTest, HostSettingOpacityMovesTheFadeAlong)
{
    PngImage control;
    control.SetOpacity(0);
    control.FadeInOut(100, 10);
    // Each tick adds to the current opacity, not to a value remembered by the fade, so the next
    // one gives 85 instead of 20.
    control.SetOpacity(75);
    clock.Advance(30);
    EXPECT_EQ(control.Opacity(), 85);
}

TEST_F(FadeHoverTest, HidingStopsAFade)
{
    auto host = MakeHost();
    PngImage* control = new PngImage(host.get());
    // The host has to be visible, so that hide() is a real change of state for the control.
    host->show();
    control->SetOpacity(10);
    int terminated = 0;
    QObject::connect(control, &PngImage::FadeTerminated, [&](qint32) { ++terminated; });
    control->FadeInOut(100);
    control->hide();
    clock.Advance(1000);
    // The value from the step inside the call stays, and a stopped fade does not report an end.
    EXPECT_EQ(control->Opacity(), 20);
    EXPECT_EQ(terminated, 0);
}

// Two controls side by side in one window, events recorded in one list.
class Hover : public ControlTest
{
protected:
    void SetUp() override
    {
        // The base class installs the stepped clock, so it must run before the controls are made.
        ControlTest::SetUp();
        host = MakeHost(100, 40);
        a = new PngImage(host.get());
        b = new PngImage(host.get());
        a->setGeometry(0, 0, 20, 20);
        b->setGeometry(20, 0, 20, 20);
        a->LoadImage_FromStdPicture(Solid(20, 20, Qt::red));
        b->LoadImage_FromStdPicture(Solid(20, 20, Qt::blue));
        host->show();
        // Both signals are connected after the window is up, so events during showing do not get
        // into the log.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        for (auto [control, name] : { std::pair { a, "A" }, std::pair { b, "B" } }) {
            const QString n = QString::fromLatin1(name);
            QObject::connect(control, &PngImage::MouseEnter, [this, n] { log << n + ".enter"; });
            QObject::connect(control, &PngImage::MouseExit, [this, n] { log << n + ".exit"; });
        }
    }
    // The cursor stands at `pos` of `w` (and the window says so).
    void MoveTo(PngImage* w, QPoint pos)
    {
        // The hover timer asks the clock where the cursor is, not the last mouse event, so both
        // must tell the same story.
        clock.SetCursor(w->mapToGlobal(pos), w);
        SendMouse(w, QEvent::MouseMove, pos);
    }

    // Owns both controls through Qt's parent link. As a member of the derived class it is
    // destroyed before the clock in the base class, which the controls use.
    std::unique_ptr<QWidget> host;
    PngImage* a = nullptr;
    PngImage* b = nullptr;
    QStringList log;
};

TEST_F(Hover, PassesFromOneControlToTheNext)
{
    MoveTo(a, { 5, 5 });
    EXPECT_EQ(log, QStringList { "A.enter" });
    EXPECT_TRUE(a->isMouseOver());
    MoveTo(a, { 6, 5 });
    EXPECT_EQ(log, QStringList { "A.enter" });
    // Taking the hover makes the shared object release the old holder first, so the exit of A is
    // logged before the enter of B. A move within the same control adds nothing.
    MoveTo(b, { 1, 5 });
    EXPECT_EQ(log, (QStringList { "A.enter", "A.exit", "B.enter" }));
    EXPECT_FALSE(a->isMouseOver());
    EXPECT_TRUE(b->isMouseOver());
    EXPECT_EQ(a->CrossTalkClass(), b->CrossTalkClass());
    EXPECT_EQ(a->CrossTalkClass()->CapturedControl(), b);
}

TEST_F(Hover, TimerEndsTheHoverOnceTheCursorHasLeft)
{
    MoveTo(b, { 5, 5 });
    clock.Advance(250);
    EXPECT_EQ(log, QStringList { "B.enter" }); // still over it
    // Onto the host, where no control is asked.
    clock.SetCursor(host->mapToGlobal(QPoint(80, 30)), host.get());
    // 250 + 49 = 299: the cursor has left, but without a mouse event nothing notices until the
    // tick.
    clock.Advance(49); // the next tick is due at 300
    EXPECT_EQ(log, QStringList { "B.enter" });
    clock.Advance(1);
    EXPECT_EQ(log, (QStringList { "B.enter", "B.exit" }));
    clock.Advance(500);
    EXPECT_EQ(log.size(), 2);
    EXPECT_FALSE(b->isMouseOver());
}

TEST_F(Hover, WindowOverTheControlEndsTheHoverAtTheNextTick)
{
    MoveTo(a, { 5, 5 });
    QWidget popup;
    // The position is unchanged and still inside the control; what differs is the widget found
    // there. The timer must check both.
    clock.SetCursor(a->mapToGlobal(QPoint(5, 5)), &popup);
    clock.Advance(100);
    EXPECT_EQ(log, (QStringList { "A.enter", "A.exit" }));
}

TEST_F(Hover, LeavingTheHitAreaEndsItAtOnce)
{
    QImage half = Solid(20, 20, Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            half.setPixel(x, y, qRgba(0, 0, 0, 0));
    a->LoadImage_FromStdPicture(half);
    // With this mode, fully transparent pixels do not belong to the control, which leaves the left
    // half as its hit area.
    a->SetHitTest(3);
    MoveTo(a, { 5, 5 });
    MoveTo(a, { 15, 5 });
    EXPECT_EQ(log, (QStringList { "A.enter", "A.exit" }));
    // The clock has not moved: the mouse event itself ended the hover and stopped its timer.
    EXPECT_EQ(clock.ActiveTimers(), 0);
}

TEST_F(Hover, HidingOrDisablingTheHolderRaisesNoExit)
{
    MoveTo(a, { 5, 5 });
    // Hiding gives up the hover silently. The later advance shows that no timer is left to raise
    // the exit afterwards.
    a->hide();
    EXPECT_EQ(log, QStringList { "A.enter" });
    EXPECT_FALSE(a->isMouseOver());
    EXPECT_FALSE(b->isMouseOver());
    clock.Advance(500);
    EXPECT_EQ(log, QStringList { "A.enter" });

    MoveTo(b, { 5, 5 });
    // Disabling the holder follows the same rule as hiding it.
    b->SetEnabled(false);
    EXPECT_FALSE(b->isMouseOver());
    clock.Advance(500);
    EXPECT_EQ(log, (QStringList { "A.enter", "B.enter" }));
}

TEST_F(Hover, ButtonsAreReportedAsReleased)
{
    QList<qint16> clicks, doubles;
    QObject::connect(a, &PngImage::Click, [&](qint16 b) { clicks << b; });
    QObject::connect(a, &PngImage::DblClick, [&](qint16 b) { doubles << b; });
    QList<float> downX;
    QObject::connect(a, &PngImage::MouseDown, [&](qint16, qint16, float x, float) { downX << x; });
    // The classic button numbers apply: 1 for left and 2 for right.
    SendMouse(a, QEvent::MouseButtonPress, { 4, 4 }, Qt::RightButton, Qt::RightButton);
    SendMouse(a, QEvent::MouseButtonRelease, { 4, 4 }, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(clicks, QList<qint16> { 2 });
    SendMouse(a, QEvent::MouseButtonPress, { 4, 4 }, Qt::LeftButton, Qt::LeftButton);
    SendMouse(a, QEvent::MouseButtonRelease, { 4, 4 }, Qt::LeftButton, Qt::NoButton);
    // Qt sends press, release, double click, release. The release after a double click must not
    // raise a second Click, so the left button appears once in each list.
    SendMouse(a, QEvent::MouseButtonDblClick, { 4, 4 }, Qt::LeftButton, Qt::LeftButton);
    SendMouse(a, QEvent::MouseButtonRelease, { 4, 4 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, (QList<qint16> { 2, 1 }));
    EXPECT_EQ(doubles, QList<qint16> { 1 });
    // Positions in twips of the container: 4 pixels are 60 twips.
    ASSERT_FALSE(downX.isEmpty());
    EXPECT_FLOAT_EQ(downX.first(), 60.0f);
    // Under scale mode 3 positions are given in pixels, so the same press now reports 4 instead of
    // 60.
    PngImage::SetContainerScaleMode(host.get(), 3);
    a->Refresh();
    SendMouse(a, QEvent::MouseButtonPress, { 4, 4 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(downX.last(), 4.0f);
}

TEST_F(Hover, KeysAreReportedByTheirClassicCodes)
{
    QList<qint16> down, press, up;
    QObject::connect(a, &PngImage::KeyDown, [&](qint16 k, qint16) { down << k; });
    QObject::connect(a, &PngImage::KeyPress, [&](qint16 k) { press << k; });
    QObject::connect(a, &PngImage::KeyUp, [&](qint16 k, qint16) { up << k; });
    // KeyDown and KeyUp give the key, 65 for A whether or not Shift is held, while KeyPress gives
    // the typed character, 97 for a small a. F2 carries no text and so raises no KeyPress.
    QKeyEvent pressA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent releaseA(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent pressF2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(a, &pressA);
    QCoreApplication::sendEvent(a, &releaseA);
    QCoreApplication::sendEvent(a, &pressF2);
    EXPECT_EQ(down, (QList<qint16> { 65, 0x71 }));
    EXPECT_EQ(press, QList<qint16> { 97 });
    EXPECT_EQ(up, QList<qint16> { 65 });
}

TEST_F(Hover, DropsAreRaisedOnlyWhereTurnedOn)
{
    // Drops reach a widget only inside a real drag; the handler is called as Qt would.
    struct DropTarget : PngImage
    {
        using PngImage::PngImage;
        void Drop(QDropEvent* e) { dropEvent(e); }
    };
    auto* target = new DropTarget(host.get());
    target->setGeometry(60, 0, 20, 20);
    QMimeData data;
    data.setText(QStringLiteral("x"));
    int drops = 0;
    float dropX = 0;
    QObject::connect(
        target, &PngImage::OLEDragDrop, [&](const QMimeData*, qint32, qint16, qint16, float x, float) {
            ++drops;
            dropX = x;
        });
    auto drop = [&] {
        QDropEvent e(QPointF(2, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        target->Drop(&e);
    };
    // The drop mode alone is not enough while drop events are switched off for the class.
    target->SetOLEDropMode(1);
    drop(); // the browser's copy of the control raises no drop events
    EXPECT_EQ(drops, 0);
    PngImage::SetDropEventsEnabled(true);
    // The mode is set again once the switch is on, and from then on the widget accepts drops.
    target->SetOLEDropMode(1);
    EXPECT_TRUE(target->acceptDrops());
    drop();
    // The switch is static and would otherwise carry over into later tests.
    PngImage::SetDropEventsEnabled(false);
    EXPECT_EQ(drops, 1);
    // The position is in twips of the container: 2 pixels * 15 = 30.
    EXPECT_FLOAT_EQ(dropX, 30.0f);
}

TEST_F(Hover, CustomContainerHasAHolderOfItsOwn)
{
    auto* panel = new QWidget(host.get());
    // The panel is marked before its control is made, since the control looks for its shared
    // object through its parents.
    PngImage::MarkAsContainer(panel);
    panel->setGeometry(50, 0, 40, 40);
    auto* c = new PngImage(panel);
    c->setGeometry(0, 0, 20, 20);
    c->LoadImage_FromStdPicture(Solid(20, 20, Qt::green));
    // Children added to a window that is already visible stay hidden until shown.
    panel->show();
    EXPECT_NE(c->CrossTalkClass(), a->CrossTalkClass());
    MoveTo(a, { 5, 5 });
    clock.SetCursor(c->mapToGlobal(QPoint(5, 5)), c);
    SendMouse(c, QEvent::MouseMove, { 5, 5 });
    // Each container has one holder of its own, so entering c does not release a. The clock stands
    // still, which keeps the timer of a from noticing that the cursor has moved away.
    EXPECT_TRUE(a->isMouseOver());
    EXPECT_TRUE(c->isMouseOver());
}

} // namespace
} // namespace imaging::test
