// Hit areas: which points hit the control, and where a click on its transparent part goes.

#include "imaging/control/tests/ControlFixture.h"

namespace imaging::test {
namespace {

// A widget that records the presses that reach it.
class Recorder : public QWidget
{
public:
    using QWidget::QWidget;
    // Starts at 0 and goes up once per press, so a test can tell "no press arrived" from "one
    // arrived" without resetting anything.
    int presses = 0;
    QPoint lastPos;

protected:
    // The base handler is not called, so the event stays accepted and Qt does not pass it on to
    // the parent widget. That lets the click test below tell a press taken by the inner recorder
    // from one that went up to the host.
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        lastPos = e->position().toPoint();
    }
};

// A 10 x 10 picture: left half transparent, right half opaque; row 0 fully transparent.
QImage HalfPicture()
{
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    // Starting at row 1 leaves row 0 clear. The visible pixels then lie in columns 5 to 9 and rows
    // 1 to 9, the box that the expected answers below are worked out from.
    for (int y = 1; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 255, 255));
    picture.setPixel(7, 5, qRgba(0, 0, 0, 0)); // a hole inside
    return picture;
}

// One query: the hit mode to set, a point in the control's coordinates, and the answer expected.
// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
struct HitCase
{
    const char* name;
    qint32 mode;
    QPoint point;
    bool hits;
};

class HitModes : public ControlTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P(HitModes, AnswerTheQuery)
{
    auto host = MakeHost(40, 40);
    PngImage control(host.get());
    // The control is as large as the picture, so a point in a case names the same pixel of
    // HalfPicture.
    control.setGeometry(0, 0, 10, 10);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(HalfPicture()));
    control.SetHitTest(GetParam().mode);
    EXPECT_EQ(control.HitAreaContains(GetParam().point), GetParam().hits);
}

// The hole at (7, 5) tells the modes apart: modes 1 and 2 count it as hit because visible pixels
// surround it, mode 3 does not. Mode 0 takes even (1, 1), where nothing is drawn.
INSTANTIATE_TEST_SUITE_P(Points, HitModes,
    ::testing::Values(HitCase { "wholeRectOnTransparent", 0, { 1, 1 }, true },
        HitCase { "boxLeftOfPicture", 1, { 2, 5 }, false }, HitCase { "boxOnHole", 1, { 7, 5 }, true },
        HitCase { "boxAboveVisibleRows", 1, { 7, 0 }, false }, HitCase { "spanOnHole", 2, { 7, 5 }, true },
        HitCase { "spanLeft", 2, { 4, 5 }, false }, HitCase { "exactOnHole", 3, { 7, 5 }, false },
        HitCase { "exactOnPicture", 3, { 8, 5 }, true },
        HitCase { "exactTransparentRow", 3, { 8, 0 }, false }),
    [](const auto& info) { return std::string(info.param.name); });

class HitTest : public ControlTest
{
};

TEST_F(HitTest, HitAreaFollowsTheScaledPicture)
{
    auto host = MakeHost(60, 60);
    PngImage control(host.get());
    control.SetAutoSize(false);
    // The 10 x 10 picture is drawn at 20 x 20, so its first visible column, 5, lands at x = 10.
    control.SetScaleMethod(1);
    control.SetStretchQuality(false);
    control.setGeometry(0, 0, 20, 20);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(HalfPicture()));
    control.SetHitTest(1);
    EXPECT_EQ(control.HitRect().left(), 10);
    // (5, 10) falls on picture pixel (2, 5), left of the visible box. (15, 10) falls on (7, 5),
    // the hole, which mode 1 still counts.
    EXPECT_FALSE(control.HitAreaContains(QPointF(5, 10)));
    EXPECT_TRUE(control.HitAreaContains(QPointF(15, 10)));
}

TEST_F(HitTest, DisabledControlKeepsItsAreaUntilEnabled)
{
    auto host = MakeHost(40, 40);
    PngImage control(host.get());
    control.setGeometry(0, 0, 10, 10);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(HalfPicture()));
    control.SetHitTest(3);
    control.SetEnabled(false);
    // (2, 5) is transparent, so mode 3 misses it while disabled and again after enabling. Only the
    // change to mode 0 makes the same point hit, which shows the area is worked out anew once the
    // control is enabled.
    EXPECT_FALSE(control.HitAreaContains(QPointF(2, 5)));
    control.SetEnabled(true);
    EXPECT_FALSE(control.HitAreaContains(QPointF(2, 5)));
    control.SetHitTest(0);
    EXPECT_TRUE(control.HitAreaContains(QPointF(2, 5)));
}

TEST_F(HitTest, ClickOnATransparentPixelReachesWhatLiesBeneath)
{
    auto host = std::make_unique<Recorder>();
    host->resize(60, 40);
    // Siblings stack in the order they are created, so from bottom to top they are beneath, lower,
    // upper. Creating them in another order would change which one a click meets first.
    auto* beneath = new Recorder(host.get());
    beneath->setGeometry(0, 0, 30, 30);
    PngImage* lower = new PngImage(host.get());
    lower->setGeometry(0, 0, 10, 10);
    PngImage* upper = new PngImage(host.get());
    upper->setGeometry(0, 0, 10, 10);
    ASSERT_TRUE(lower->LoadImage_FromStdPicture(HalfPicture()));
    // Mirrored left to right, column x moves to 9 - x: the opaque half becomes columns 0 to 4 and
    // the hole goes from (7, 5) to (2, 5).
    ASSERT_TRUE(upper->LoadImage_FromStdPicture(HalfPicture().mirrored(true, false)));
    lower->SetHitTest(3);
    upper->SetHitTest(3);
    host->show();
    // The clicks below go to the window, not to a chosen widget, so that the receiver is found by
    // position. The window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

    int upperDown = 0, lowerDown = 0, upperClicks = 0;
    QObject::connect(upper, &PngImage::MouseDown, [&](qint16, qint16, float, float) { ++upperDown; });
    QObject::connect(upper, &PngImage::Click, [&](qint16) { ++upperClicks; });
    QObject::connect(lower, &PngImage::MouseDown, [&](qint16, qint16, float, float) { ++lowerDown; });

    // Upper is opaque on its left half (its hole is at (2, 5)).
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(1, 5));
    EXPECT_EQ(upperDown, 1);
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerDown, 0);
    // Right half: upper is transparent there, lower is opaque.
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(8, 5));
    EXPECT_EQ(upperDown, 1);
    EXPECT_EQ(lowerDown, 1);
    // Row 0 is transparent in both: the widget beneath gets the press, at its own position.
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(3, 0));
    EXPECT_EQ(upperDown, 1);
    EXPECT_EQ(lowerDown, 1);
    EXPECT_EQ(beneath->presses, 1);
    EXPECT_EQ(beneath->lastPos, QPoint(3, 0));
    // The inner recorder accepted the press, so it did not travel on to its parent.
    EXPECT_EQ(host->presses, 0);

    // With the whole rectangle as hit area the control takes the click.
    upper->SetHitTest(0);
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(3, 0));
    // The same point as before now adds a press to upper, from 1 to 2, and the widget beneath
    // stays at 1.
    EXPECT_EQ(upperDown, 2);
    EXPECT_EQ(beneath->presses, 1);
}

} // namespace
} // namespace imaging::test
