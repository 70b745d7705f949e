// A paint is told apart by where it goes: to the window on screen, or into a picture taken of the
// widget (grab(), render(): a card's snapshot). Only the first is "painted" in the debug trace.

#include "imaging/control/ScreenPaint.h"
#include "imaging/control/tests/ControlFixture.h"
#include "platform/Trace.h"
#include "tests/support/StandardError.h"

#include <QPixmap>

#include <functional>
#include <vector>

namespace imaging::test {
namespace {

// A widget that notes, at each of its paints, whether the paint reached the screen: as its own
// paintEvent tells with its painter, and as an event filter tells before it paints.
class Noting : public QWidget
{
public:
    explicit Noting(QWidget* parent)
        : QWidget(parent)
    {
        installEventFilter(this);
    }
    std::vector<bool> painted; // by the painter
    std::vector<bool> filtered; // by the event filter

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::blue);
        painted.push_back(PaintReachesScreen(this, painter));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == this && event->type() == QEvent::Paint)
            filtered.push_back(PaintReachesScreen(this));
        return QWidget::eventFilter(watched, event);
    }
};

class ScreenPaint : public ControlTest
{
};

TEST_F(ScreenPaint, OnlyAPaintIntoTheShownWindowReachesTheScreen)
{
    auto host = MakeHost(120, 80);
    Noting noting(host.get());
    noting.setGeometry(10, 10, 50, 40);
    // Taken as a picture before the window was ever shown, and after.
    (void)noting.grab();
    ASSERT_EQ(noting.painted, std::vector<bool>({false}));
    ASSERT_EQ(noting.filtered, std::vector<bool>({false}));
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return noting.painted.size() >= 2; }, 20000));
    EXPECT_EQ(noting.painted.back(), true);
    EXPECT_EQ(noting.filtered.back(), true);
    struct Taking
    {
        const char* name;
        std::function<void()> take;
    };
    const Taking takings[] = {
        {"the widget's grab()", [&] { (void)noting.grab(); }},
        {"the window's grab()", [&] { (void)host->grab(); }},
        {"render() into a picture", [&] { (void)RenderHost(*host); }},
    };
    for (const Taking& t : takings) {
        const size_t before = noting.painted.size();
        t.take();
        ASSERT_EQ(noting.painted.size(), before + 1) << t.name;
        EXPECT_EQ(noting.painted.back(), false) << t.name;
        EXPECT_EQ(noting.filtered.back(), false) << t.name;
    }
    // And on screen again once it is repainted.
    const size_t before = noting.painted.size();
    noting.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return noting.painted.size() > before; }, 20000));
    EXPECT_EQ(noting.painted.back(), true);
    EXPECT_EQ(noting.filtered.back(), true);
}

using testsupport::StandardErrorOf;

// The paint trace is read as on or off once, at the program's first paint: it is on for this
// program from its start (the other tests' paints write to standard error too, seen only when
// one fails).
const bool kTraceOn = qputenv("VELTRANA_TRACE", "1");

// A named picture's fade steps are in the trace as they are painted; a snapshot taken of it (as a
// card's is) draws it off screen and is no step that reached the screen.
TEST_F(ScreenPaint, ASnapshotOfANamedPictureIsNoPaintedStep)
{
    ASSERT_TRUE(kTraceOn && platform::PaintTraceOn());
    auto host = MakeHost(120, 80);
    PngImage control(host.get());
    control.setObjectName(QStringLiteral("Shot_Me"));
    control.setGeometry(10, 10, 40, 40);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(40, 40, Qt::red)));
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // The window's own paint, on screen.
    const QByteArray shown = StandardErrorOf([&] {
        control.repaint();
    });
    EXPECT_TRUE(shown.contains("painted Shot_Me at 10,10 40x40 opacity ")) << shown.constData();
    const QByteArray taken = StandardErrorOf([&] {
        (void)host->grab();
        (void)control.grab();
    });
    EXPECT_FALSE(taken.contains("painted Shot_Me")) << taken.constData();
    EXPECT_EQ(taken.count("drawn off screen Shot_Me at 10,10 40x40 opacity "), 2) << taken.constData();
}

} // namespace
} // namespace imaging::test
