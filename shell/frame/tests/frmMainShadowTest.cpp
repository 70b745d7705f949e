#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"
#include "shell/frame/tests/StandInPages.h"
#include "shell/frame/frmMain.h"
#include "shell/frame/frmMain_Shadow.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using shell::frmMain_Shadow;

QRect Screen()
{
    return controls::PrimaryScreenRect();
}

// The main frame with its shadow frame, placed from a given saved window state.
class ShadowFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        ASSERT_TRUE(program.isValid());
        platform::SetAppPath(program.path());
        settings.LoadDefaultSettings();
        main = std::make_unique<shell::frmMain>(settings);
        pages = std::make_unique<shell::StandInPages>(main.get(), settings, shell::StandInPages::Actions {});
        main->SetPages(pages.get());
        main->SetShutdownSteps([] {});
    }
    void TearDown() override
    {
        main.reset();
        platform::SetAppPath(QString());
    }
    // The first activation makes the shadow frame, whose load places it.
    void Make()
    {
        main->FirstActivation();
        shadow = main->Shadow();
        ASSERT_NE(shadow, nullptr);
    }
    void ShowBoth()
    {
        main->show();
        shadow->show();
        shadow->TimerTick();
    }

    QTemporaryDir program;
    shell::Settings settings;
    std::unique_ptr<shell::frmMain> main;
    std::unique_ptr<shell::StandInPages> pages;
    frmMain_Shadow* shadow = nullptr; // the main frame's
};

struct PlacementCase
{
    const char* name;
    const char* x;
    const char* y;
    const char* w;
    const char* h;
    const char* s;
    QSize size; // expected frame size
    bool centred;
    QPoint where; // when not centred
};

class FirstPlacement : public ShadowFrameTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(FirstPlacement, FromTheSavedState)
{
    const PlacementCase& c = GetParam();
    settings.WindowX = QString::fromUtf8(c.x);
    settings.WindowY = QString::fromUtf8(c.y);
    settings.WindowW = QString::fromUtf8(c.w);
    settings.WindowH = QString::fromUtf8(c.h);
    settings.WindowS = QString::fromUtf8(c.s);
    Make();
    EXPECT_EQ(shadow->size(), c.size);
    if (c.centred) {
        EXPECT_LE(qAbs(shadow->geometry().center().x() - Screen().center().x()), 1);
        EXPECT_LE(qAbs(shadow->geometry().center().y() - Screen().center().y()), 1);
    } else {
        EXPECT_EQ(shadow->pos(), c.where);
        EXPECT_EQ(main->geometry(), frmMain_Shadow::MainPlace(shadow->geometry()));
    }
    EXPECT_FALSE(settings.MaximizedFlag);
}

INSTANTIATE_TEST_SUITE_P(States, FirstPlacement,
    ::testing::Values(
        // Design size 16485 + 90 − 100 twips wide (1098.33 → 1098) by 10095 + 90 (679).
        PlacementCase { "nothingSaved", "", "", "", "", "", { 1098, 679 }, true, {} },
        PlacementCase { "saved", "1500", "750", "18000", "10500", "F", { 1200, 700 }, false, { 100, 50 } },
        PlacementCase { "negativeX", "-3000", "750", "18000", "10500", "F", { 1200, 700 }, true, {} },
        PlacementCase { "negativeY", "1500", "-15", "18000", "10500", "F", { 1200, 700 }, true, {} },
        PlacementCase { "unreadable", "1500", "abc", "18000", "10500", "F", { 1098, 679 }, true, {} },
        PlacementCase { "belowTheLeastSize", "0", "0", "3000", "3000", "F", { 1000, 600 }, false, { 0, 0 } },
        // Beyond 16-bit twips (2,184 pixels) a place is still read, and brought onto the screen.
        PlacementCase {
            "beyondSixteenBits", "40005", "600", "15000", "9000", "F", { 1000, 600 }, false, { 600, 40 } },
        // (200, 100) with 1596 × 996 on the 1600 × 1000 test screen: the window buttons would be off it.
        PlacementCase { "overTheScreensEdge", "3000", "1500", "23940", "14940", "F", { 1596, 996 }, false, { 4, 4 } },
        PlacementCase { "partlyBelowTheScreen", "15000", "12000", "18000", "10500", "F", { 1200, 700 }, false,
            { 400, 300 } },
        PlacementCase { "largerThanTheScreen", "0", "0", "36000", "22500", "F", { 1596, 996 }, false, { 0, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadowFrameTest, SavedMaximisedCoversTheWorkAreaWithTheFrameHidden)
{
    // No size saved: the normal window to restore to is the design size, centred.
    settings.WindowX = "300";
    settings.WindowY = "300";
    settings.WindowS = "T";
    Make();
    EXPECT_TRUE(settings.MaximizedFlag);
    ShowBoth();
    // The first tick is no move: the frame's place counts as seen.
    EXPECT_TRUE(settings.MaximizedFlag);
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(main->geometry(), controls::WorkArea());
    main->ToggleMaximised();
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->size(), frmMain_Shadow::DesignSize());
    EXPECT_LE(qAbs(shadow->geometry().center().x() - Screen().center().x()), 1);
}

// A window maximised after a first, centred start has no place kept: it still starts maximised,
// and the centred place it restores to is kept from then on.
TEST_F(ShadowFrameTest, MaximisedWithoutAKeptPlaceStartsMaximisedAndKeepsTheCentredPlace)
{
    settings.WindowS = "T";
    Make();
    ShowBoth();
    EXPECT_TRUE(settings.MaximizedFlag);
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(main->geometry(), controls::WorkArea());
    const QRect centred = shadow->geometry();
    EXPECT_LE(qAbs(centred.center().x() - Screen().center().x()), 1);

    main->close();
    shell::Settings reread;
    reread.LoadDefaultSettings();
    reread.LoadSettings();
    EXPECT_EQ(reread.WindowS, "T");
    EXPECT_EQ(reread.WindowX, QString::number(centred.x() * 15));
    EXPECT_EQ(reread.WindowY, QString::number(centred.y() * 15));
}

// A start in the maximised state keeps the saved normal place: the restore goes back to it (not
// to a window as large as the screen), and the next save still holds it.
TEST_F(ShadowFrameTest, MaximisedStartRestoresAndSavesTheNormalPlace)
{
    settings.WindowX = "1500";
    settings.WindowY = "750";
    settings.WindowW = "18000";
    settings.WindowH = "10500";
    settings.WindowS = "T";
    Make();
    ShowBoth();
    EXPECT_TRUE(settings.MaximizedFlag);
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(main->geometry(), controls::WorkArea());
    EXPECT_EQ(shadow->geometry(), QRect(100, 50, 1200, 700));

    main->ToggleMaximised();
    EXPECT_FALSE(settings.MaximizedFlag);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->geometry(), QRect(100, 50, 1200, 700));
    EXPECT_EQ(main->geometry(), frmMain_Shadow::MainPlace(QRect(100, 50, 1200, 700)));

    // Maximised again and closed: the file keeps the normal place with the maximised state.
    main->ToggleMaximised();
    main->close();
    EXPECT_EQ(settings.WindowS, "T");
    shell::Settings reread;
    reread.LoadDefaultSettings();
    reread.LoadSettings();
    EXPECT_EQ(reread.WindowX, "1500");
    EXPECT_EQ(reread.WindowY, "750");
    EXPECT_EQ(reread.WindowW, "18000");
    EXPECT_EQ(reread.WindowH, "10500");
    EXPECT_EQ(reread.WindowS, "T");
}

// A later launch hands the browser over to this one, which keeps the place the user gave the
// window; only a window that is off the screen is brought back onto it.
TEST_F(ShadowFrameTest, HandOverKeepsTheUsersPlace)
{
    Make();
    ShowBoth();
    shadow->move(300, 200);
    shadow->TimerTick();
    main->CentreOnScreen();
    EXPECT_EQ(shadow->pos(), QPoint(300, 200));
    shadow->move(Screen().width() - 100, Screen().height() - 50);
    main->CentreOnScreen();
    EXPECT_TRUE(controls::WorkArea().contains(shadow->geometry()));
    shadow->TimerTick();
    EXPECT_EQ(main->geometry(), frmMain_Shadow::MainPlace(shadow->geometry()));
}

TEST_F(ShadowFrameTest, DragToTheTopMaximisesAndBack)
{
    Make();
    ShowBoth();
    const QRect work = controls::WorkArea();
    shadow->ApplyEdgeRules(QPoint(work.center().x(), work.top()), work);
    EXPECT_TRUE(settings.MaximizedFlag);
    shadow->TimerTick();
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(main->geometry(), work);
    // A press there without a move on the maximised window restores it.
    shadow->ApplyEdgeRules(QPoint(work.center().x(), work.top() + 1), work);
    EXPECT_FALSE(settings.MaximizedFlag);
    shadow->TimerTick();
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(main->geometry(), frmMain_Shadow::MainPlace(shadow->geometry()));
}

TEST_F(ShadowFrameTest, SideSnapsKeepTheSizeFromBeforeTheFirst)
{
    Make();
    shadow->resize(1100, 650);
    ShowBoth();
    const QRect work = controls::WorkArea();
    shadow->ApplyEdgeRules(QPoint(work.left(), work.center().y()), work);
    EXPECT_TRUE(shadow->HalfSnapped());
    EXPECT_EQ(main->geometry(), QRect(work.left(), work.top(), work.width() / 2, work.height()));
    // The frame reaches above the screen around the snapped window; the timer leaves it there.
    shadow->TimerTick();
    EXPECT_EQ(main->geometry(), QRect(work.left(), work.top(), work.width() / 2, work.height()));
    shadow->ApplyEdgeRules(QPoint(work.right(), work.center().y()), work);
    EXPECT_EQ(main->geometry().right(), work.right());
    EXPECT_EQ(main->geometry().width(), work.width() / 2);
    EXPECT_EQ(shadow->SavedSize(), QSize(1100, 650));
    EXPECT_EQ(shadow->geometry(), frmMain_Shadow::FrameAround(main->geometry()));

    // The next drag gives the size back before it moves; in the middle the snap ends.
    shadow->SetPointer([work] { return work.center(); });
    shadow->swD();
    EXPECT_FALSE(shadow->HalfSnapped());
    EXPECT_EQ(shadow->size(), QSize(1100, 650));
    EXPECT_EQ(settings.WindowX, QString::number(shadow->x() * 15));
    EXPECT_EQ(settings.WindowS, "F");
    EXPECT_EQ(controls::FormAlpha(main.get()), 255);
}

TEST_F(ShadowFrameTest, SnapsUseTheWorkAreaSizeWhereverItStarts)
{
    Make();
    ShowBoth();
    const QRect work(200, 100, 1000, 800); // a panel on the left and one on top
    shadow->ApplyEdgeRules(QPoint(1199, 500), work);
    EXPECT_EQ(main->geometry(), QRect(700, 100, 500, 800));
    shadow->ApplyEdgeRules(QPoint(500, 899), work);
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_FALSE(shadow->HalfSnapped());
    // Centred in the work area for the restore from the taskbar.
    EXPECT_LE(qAbs(shadow->geometry().center().x() - work.center().x()), 1);
    EXPECT_LE(qAbs(shadow->geometry().center().y() - work.center().y()), 1);
}

TEST_F(ShadowFrameTest, DragWithTheDisplaysOwnPointerRecordsThePlace)
{
    Make();
    ShowBoth();
    // No button is down: the drag ends at once and the edge rules read the real pointer.
    shadow->swD();
    EXPECT_FALSE(settings.WindowX.isEmpty());
    EXPECT_FALSE(settings.WindowS.isEmpty());
    EXPECT_EQ(controls::FormAlpha(main.get()), 255);
}

TEST_F(ShadowFrameTest, TimerKeepsTheFrameOnScreenAndEndsMaximiseOnMove)
{
    Make();
    ShowBoth();
    shadow->move(100, -40);
    shadow->TimerTick();
    EXPECT_EQ(shadow->y(), 0);

    settings.MaximizedFlag = true;
    shadow->TimerTick(); // takes the place as seen
    shadow->move(150, 10);
    shadow->SetPointer([] { return QPoint(400, 300); });
    shadow->TimerTick();
    EXPECT_FALSE(settings.MaximizedFlag);
    EXPECT_EQ(shadow->pos(), QPoint(400, 300));
}

TEST_F(ShadowFrameTest, MaximiseButtonFollowsTheStateOnlyForPagesThatHaveOne)
{
    settings.StartPage.clear(); // no first page: no button touched yet
    Make();
    ShowBoth();
    imaging::PngImage* button = pages->PageMaximiseButton();
    settings.CurrentPageName = "frmpage";
    shadow->TimerTick();
    EXPECT_EQ(button->toolTip(), "最大化窗口");
    settings.MaximizedFlag = true;
    shadow->TimerTick();
    EXPECT_EQ(button->toolTip(), "还原窗口大小");
    EXPECT_EQ(pages->WelcomeMaximiseButton()->toolTip(), "");

    settings.CurrentPageName = "frmoption";
    settings.MaximizedFlag = false;
    shadow->TimerTick();
    EXPECT_EQ(button->toolTip(), "还原窗口大小");
    EXPECT_EQ(pages->WelcomeMaximiseButton()->toolTip(), "");
}

TEST_F(ShadowFrameTest, MidnightClearsOnceAndNotWhileClosed)
{
    int clears = 0;
    main->SetMidnightClear([&] { ++clears; });
    Make();
    ShowBoth();
    QTime now(23, 59, 59);
    shadow->SetClock([&] { return now; });
    shadow->TimerTick();
    EXPECT_EQ(clears, 0);
    now = QTime(0, 0, 0);
    shadow->TimerTick();
    EXPECT_EQ(clears, 1);
    settings.MainWindowClosed = true;
    shadow->TimerTick();
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(shadow->isVisible());
}

TEST_F(ShadowFrameTest, TimerRestsWhenIdleAndWakesOnChange)
{
    Make();
    ShowBoth();
    EXPECT_TRUE(shadow->TimerActive());
    EXPECT_EQ(shadow->TimerInterval(), frmMain_Shadow::kTimerMilliseconds);
    // Idle once the display's own reports of the first show have come in (late on a busy machine).
    QElapsedTimer clock;
    clock.start();
    while (shadow->TimerActive() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(shadow->TimerActive());
    shadow->move(shadow->pos() + QPoint(5, 5));
    EXPECT_TRUE(shadow->TimerActive());
    EXPECT_EQ(shadow->TimerInterval(), frmMain_Shadow::kTimerMilliseconds);
    // Hiding the main window takes the frame away at once.
    main->hide();
    QApplication::processEvents();
    EXPECT_FALSE(shadow->isVisible());
}

TEST_F(ShadowFrameTest, SizeChangesWriteTheSizeAndRecompose)
{
    Make();
    ShowBoth();
    shadow->resize(1200, 700);
    shadow->ComposeFrame();
    EXPECT_EQ(settings.WindowW, "18000");
    EXPECT_EQ(settings.WindowH, "10500");
    EXPECT_EQ(shadow->LayerSize(), QSize(1200, 700));
    EXPECT_EQ(qAlpha(shadow->Canvas().pixel(1199, 400)), 4);
    EXPECT_EQ(main->geometry(), frmMain_Shadow::MainPlace(shadow->geometry()));
    // The window covers the transparent interior: shadow right beside it on every side.
    const QRect inner = main->geometry().translated(-shadow->pos());
    EXPECT_EQ(inner, QRect(9, 8, 1200 - 18, 700 - 21));
    const QImage& canvas = shadow->Canvas();
    EXPECT_EQ(qAlpha(canvas.pixel(inner.left() - 1, 300)), 75);
    EXPECT_EQ(qAlpha(canvas.pixel(inner.right() + 1, 300)), 75);
    EXPECT_EQ(qAlpha(canvas.pixel(600, inner.top() - 1)), 64);
    EXPECT_EQ(qAlpha(canvas.pixel(600, inner.bottom() + 1)), 107);
    // The handles follow the size (inner-area places, 3 pixels inside the window), those at the
    // outside reaching over the 3-pixel border to the window's edge.
    const int W = 1200 - 38;
    const int H = 700 - 62;
    EXPECT_EQ(shadow->FSize(controls::LayeredFrame::HTBOTTOMRIGHT)->geometry(),
        QRect(W + 14 + 3, H + 33 + 3, 18 + 3, 23 + 3));
    EXPECT_EQ(shadow->FSize(controls::LayeredFrame::HTTOP)->geometry(), QRect(16 + 3, 0, W, 6 + 3));
    EXPECT_EQ(shadow->FSize(controls::LayeredFrame::HTLEFT)->geometry(), QRect(0, 16 + 3, 16 + 3, H + 17));
    // The test display has no compositing manager: the frame's whole band beside the window is
    // drawn and takes the mouse, and together the handles cover all of it.
    EXPECT_FALSE(shadow->Translucent());
    const QRegion band = QRegion(0, 0, 1200, 700).subtracted(QRegion(inner));
    EXPECT_EQ(shadow->Shape(), band);
    QRegion handles;
    for (int handle = controls::LayeredFrame::HTLEFT; handle <= controls::LayeredFrame::HTBOTTOMRIGHT;
         ++handle)
        handles |= shadow->FSize(handle)->geometry();
    EXPECT_EQ(band.subtracted(handles), QRegion());
    // Size limits: at least 1000 × 600, at most the screen less 4.
    controls::MinMaxInfo limits;
    ASSERT_TRUE(controls::WindowSizeLimits(shadow, &limits));
    EXPECT_EQ(limits.ptMinTrackSize, QSize(1000, 600));
    EXPECT_EQ(limits.ptMaxTrackSize, Screen().size() - QSize(4, 4));
}

} // namespace
