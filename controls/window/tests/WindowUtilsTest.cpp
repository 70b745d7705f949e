/*
 * Checks the shared window helpers: text search, frame fitting and twips rounding through tables
 * of cases, and size limits, opacity and the synthetic right click on real widgets. Each table
 * pairs inputs with the expected result, and its name field becomes the suffix of the test's name.
 * The widget tests need a running QApplication, and the click test skips itself when the display
 * has not put its window where it was asked to be.
 */
#include "controls/window/WindowUtils.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One search: whether part is to be found in text. The strings are UTF-8 bytes, which the test
// decodes before the call.
struct ContainsCase
{
    // googletest builds the test name from this, so it must be unique in its table and hold no
    // spaces or punctuation.
    const char* name;
    const char* text;
    const char* part;
    bool contained;
};

class ContainsTextTable : public ::testing::TestWithParam<ContainsCase>
{
};

TEST_P(ContainsTextTable, Matches)
{
    const ContainsCase& c = GetParam();
    EXPECT_EQ(controls::ContainsText(QString::fromUtf8(c.text), QString::fromUtf8(c.part)), c.contained);
}

// Covers case differences in both directions, an empty string on either side and on both, and
// Chinese text, which has no letter case.
INSTANTIATE_TEST_SUITE_P(Cases, ContainsTextTable,
    ::testing::Values(ContainsCase { "lowerPartInCapitals", "HTTP://WWW.BAIDU.COM/S?WD=", "baidu", true },
        ContainsCase { "searchTemplateEncoding", "http://x/?ie=GB2312&q=%s", "gb2312", true },
        ContainsCase { "emptyPart", "anything", "", false }, ContainsCase { "emptyText", "", "a", false },
        ContainsCase { "bothEmpty", "", "", false }, ContainsCase { "overlapping", "aaa", "aa", true },
        ContainsCase { "chinese", "星澜浏览器", "浏览", true },
        ContainsCase { "absent", "example.org", "sina", false }),
    [](const auto& info) { return std::string(info.param.name); });

// A frame, and the rectangle FitInside should make of it in the fixed area used by the test.
struct FitCase
{
    const char* name;
    QRect frame;
    QRect fitted;
};

class FitInsideTable : public ::testing::TestWithParam<FitCase>
{
};

// On a 1600 × 1000 area whose corner is (0, 40), as with a panel on top.
TEST_P(FitInsideTable, BringsTheFrameInsideTheLeastWay)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(controls::FitInside(c.frame, QRect(0, 40, 1600, 1000)), c.fitted);
}

// The area ends at x 1600 and y 1040. The frame over the right and bottom therefore moves to 1600
// - 1596 = 4 and 1040 - 996 = 44. The far-off one moves only sideways, to 1600 - 1000 = 600, since
// 80 + 600 already fits the height. The oversized one is cut to the area and so can stand only at
// its corner.
INSTANTIATE_TEST_SUITE_P(Cases, FitInsideTable,
    ::testing::Values(FitCase { "inside", { 100, 100, 1200, 700 }, { 100, 100, 1200, 700 } },
        FitCase { "wholeArea", { 0, 40, 1600, 1000 }, { 0, 40, 1600, 1000 } },
        FitCase { "overTheRightAndBottom", { 200, 100, 1596, 996 }, { 4, 44, 1596, 996 } },
        FitCase { "aboveAndLeft", { -300, -20, 1200, 700 }, { 0, 40, 1200, 700 } },
        FitCase { "largerThanTheArea", { 50, 60, 2000, 1400 }, { 0, 40, 1600, 1000 } },
        FitCase { "farOffToTheRight", { 2667, 80, 1000, 600 }, { 600, 80, 1000, 600 } }),
    [](const auto& info) { return std::string(info.param.name); });

// A length in twips and the whole pixels expected, at 15 twips to the pixel.
struct RoundCase
{
    const char* name;
    double twips;
    int pixels;
};

class TwipsRounding : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(TwipsRounding, NearestWithHalvesToEven)
{
    EXPECT_EQ(controls::TwipsToPixels(GetParam().twips), GetParam().pixels);
}

// The two half cases belong together: 7.5 goes up to 8 while 12.5 goes down to 12, which neither
// always rounding halves up nor always down would give. 130 / 15 is about 8.67 and gives 9; -331 /
// 15 is about -22.07 and gives -22.
INSTANTIATE_TEST_SUITE_P(Cases, TwipsRounding,
    ::testing::Values(RoundCase { "whole", 150, 10 }, RoundCase { "twoThirds", 130, 9 },
        RoundCase { "halfDown", 7.5 * 15, 8 }, RoundCase { "halfEven", 12.5 * 15, 12 },
        RoundCase { "negative", -331, -22 }, RoundCase { "large", 40000.0 * 15, 40000 }),
    [](const auto& info) { return std::string(info.param.name); });

// Two windows get different limits before either is read, so a record shared between them would
// show up.
TEST(SizeLimits, RecordPerWindowWithBorderRoom)
{
    QWidget main;
    QWidget manager;
    controls::SetWindowSizeLimits(&main, 1000, 600, 1200, 900);
    // Zero maxima stand for the primary screen's size, read below for the comparison.
    controls::SetWindowSizeLimits(&manager, 250, 63, 0, 0);
    const QRect screen = controls::PrimaryScreenRect();

    controls::MinMaxInfo info;
    ASSERT_TRUE(controls::WindowSizeLimits(&main, &info));
    EXPECT_EQ(info.ptMinTrackSize, QSize(1000, 600));
    EXPECT_EQ(info.ptMaxSize, QSize(1206, 906));
    EXPECT_EQ(info.ptMaxTrackSize, QSize(1206, 906));
    EXPECT_EQ(info.ptMaxPosition, QPoint(-3, -3));

    ASSERT_TRUE(controls::WindowSizeLimits(&manager, &info));
    EXPECT_EQ(info.ptMinTrackSize, QSize(250, 63));
    // The 6 pixels of border room are added to the screen's size just as to a given maximum.
    EXPECT_EQ(info.ptMaxSize, screen.size() + QSize(6, 6));

    // Our own size loops hold the limits of each window.
    EXPECT_EQ(controls::ClampToSizeLimits(&main, QSize(400, 300)), QSize(1000, 600));
    // The same request is raised to the minimum for the other window, but passes here because it
    // is above 250 × 63.
    EXPECT_EQ(controls::ClampToSizeLimits(&manager, QSize(400, 300)), QSize(400, 300));
    EXPECT_EQ(controls::ClampToSizeLimits(&main, QSize(5000, 5000)), QSize(1206, 906));
    // Code may still size the window freely.
    main.resize(500, 300);
    // Setting limits puts no minimum on the widget itself: 500 × 300 is below the 1000 × 600
    // record and still holds.
    EXPECT_EQ(main.size(), QSize(500, 300));
}

TEST(SizeLimits, RecordGoesWithItsWindow)
{
    auto* window = new QWidget;
    controls::SetWindowSizeLimits(window, 10, 10, 20, 20);
    // Kept purely as a lookup key; after the delete nothing may read through it.
    const QWidget* address = window;
    delete window;
    // A null info is allowed when only the existence of a record matters.
    EXPECT_FALSE(controls::WindowSizeLimits(address, nullptr));
    // No record is ever stored for a null window, so the size comes back unchanged.
    EXPECT_EQ(controls::ClampToSizeLimits(nullptr, QSize(3, 4)), QSize(3, 4));
}

TEST(FormAlpha, TranslucentThenOpaque)
{
    QWidget form;
    controls::SetFormAlpha(&form, 180);
    EXPECT_EQ(controls::FormAlpha(&form), 180);
    // Compared with a tolerance because the opacity may be held in coarser steps than a double.
    EXPECT_NEAR(form.windowOpacity(), 180 / 255.0, 0.01);
    controls::SetFormAlpha(&form, 255);
    EXPECT_EQ(controls::FormAlpha(&form), 255);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
    controls::SetFormAlpha(&form, 999); // one byte at most
    EXPECT_EQ(controls::FormAlpha(&form), 255);
    // Passes simply by returning: a null window is ignored.
    controls::SetFormAlpha(nullptr, 10);
}

// Notes the mouse and menu events it receives in order of arrival, so one list comparison checks
// both their kind and their sequence.
class ClickTarget : public QWidget
{
public:
    QStringList seen;

protected:
    void mousePressEvent(QMouseEvent* e) override { seen << QStringLiteral("press%1").arg(int(e->button())); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        seen << QStringLiteral("release%1").arg(int(e->button()));
    }
    void contextMenuEvent(QContextMenuEvent*) override { seen << QStringLiteral("menu"); }
};

TEST(TouchRightClick, ClicksTheWidgetUnderThePoint)
{
    ClickTarget target;
    target.setGeometry(100, 100, 200, 200);
    target.show();
    for (int i = 0; i < 50 && !target.isVisible(); ++i)
        QApplication::processEvents();
    const QPoint inside = target.mapToGlobal(QPoint(50, 50));
    if (QApplication::widgetAt(inside) != &target)
        GTEST_SKIP() << "the display did not place the window there";
    // Tests share one display, so the pointer itself is left alone here.
    controls::DoTouchRightClickAt(inside);
    // Qt::RightButton has the value 2. The menu must come last, after the release.
    EXPECT_EQ(target.seen, QStringList({ "press2", "release2", "menu" }));
    target.seen.clear();
    // The point (500, 500) lies outside the 200 × 200 target, so none of the three events may
    // reach it.
    controls::DoTouchRightClickAt(target.mapToGlobal(QPoint(500, 500)));
    EXPECT_TRUE(target.seen.isEmpty());
}

} // namespace
