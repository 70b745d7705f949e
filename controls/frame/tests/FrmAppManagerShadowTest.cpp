#include "controls/frame/FrmAppManager_Shadow.h"
#include "controls/window/WindowUtils.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using controls::FrmAppManager_Shadow;

namespace {

TEST(AppManagerFrame, OpensCentredAndCarriesTheManagerInside)
{
    InitVeltranaResources();
    QWidget manager;
    FrmAppManager_Shadow frame(&manager);
    const QRect screen = controls::PrimaryScreenRect();
    // 581 pixels less 100 twips of width (574.33 → 574) by 320.
    EXPECT_EQ(frame.size(), QSize(574, 320));
    EXPECT_LE(qAbs(frame.geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(qAbs(frame.geometry().center().y() - screen.center().y()), 1);

    frame.move(300, 200);
    frame.TimerTick();
    // +140 twips (9.33 → 9), +120 (8), 320 twips narrower and lower (21.33 → 21 each).
    EXPECT_EQ(manager.geometry(), QRect(309, 208, 574 - 21, 320 - 21));

    // After a size change the composition places it once at +130 twips with 240 less width.
    frame.resize(600, 400);
    frame.ComposeFrame();
    EXPECT_EQ(manager.geometry(), QRect(309, 209, 600 - 16, 400 - 21));
    frame.TimerTick();
    EXPECT_EQ(manager.geometry(), QRect(309, 208, 600 - 21, 400 - 21));
}

TEST(AppManagerFrame, LimitsAndTopmost)
{
    InitVeltranaResources();
    QWidget manager;
    FrmAppManager_Shadow frame(&manager);
    controls::MinMaxInfo limits;
    ASSERT_TRUE(controls::WindowSizeLimits(&frame, &limits));
    EXPECT_EQ(limits.ptMinTrackSize, QSize(250, 63));
    EXPECT_EQ(limits.ptMaxSize.width(), controls::PrimaryScreenRect().width() + 6);
    EXPECT_EQ(limits.ptMaxPosition, QPoint(-3, -3));
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(manager.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(AppManagerFrame, CloseZoneClosesBothAndAManagerGoneLeavesTheFrameWorking)
{
    InitVeltranaResources();
    auto* manager = new QWidget;
    FrmAppManager_Shadow frame(manager);
    frame.show();
    manager->show();
    delete manager;
    frame.TimerTick();
    frame.swM();
    EXPECT_EQ(frame.ManagerWindow(), nullptr);
}

// Hidden, the frame carries nothing anyone sees: its timer rests until the frame is shown, and
// the show places the manager at once rather than a tick later.
TEST(AppManagerFrame, TimerRunsOnlyWhileTheFrameIsShown)
{
    InitVeltranaResources();
    QWidget manager;
    FrmAppManager_Shadow frame(&manager);
    EXPECT_FALSE(frame.Ticking());
    frame.move(300, 200);
    frame.show();
    EXPECT_TRUE(frame.Ticking());
    EXPECT_EQ(manager.geometry().topLeft(), frame.geometry().topLeft() + QPoint(9, 8));
    frame.hide();
    EXPECT_FALSE(frame.Ticking());
    frame.show();
    EXPECT_TRUE(frame.Ticking());
}

// A frame that was never shown holds no canvas (a screen-sized picture); its first composition
// makes one of the screen's size, which later sizes reuse.
TEST(AppManagerFrame, CanvasComesWithTheFirstComposition)
{
    InitVeltranaResources();
    QWidget manager;
    FrmAppManager_Shadow frame(&manager);
    EXPECT_TRUE(frame.Canvas().isNull());
    frame.ComposeFrame();
    const QSize screen = controls::PrimaryScreenRect().size();
    EXPECT_EQ(frame.Canvas().size(), screen.expandedTo(frame.size()));
    const uchar* bits = frame.Canvas().constBits();
    frame.resize(600, 400);
    frame.ComposeFrame();
    EXPECT_EQ(frame.Canvas().constBits(), bits);
}

} // namespace
