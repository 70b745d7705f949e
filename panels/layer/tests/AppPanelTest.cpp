// The app box panel over the real layer: opening, badges, a tile clicked with the mouse, and
// closing without a choice.

#include "apps/mAppBox.h"
#include "apps/tests/AppFolders.h"
#include "panels/layer/tests/LayerFixture.h"
#include "panels/layer/AppBoxPanel.h"
#include "resources/Resources.h"

#include <QSignalSpy>

namespace panels::test {
namespace {

class AppPanelTest : public LayerTest
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        LayerTest::SetUp();
        QObject::connect(layer, &nMenu::DwnHide, host.get(), [this] { host->log << "DwnHide"; });
        QObject::connect(layer, &nMenu::AppBoxClick, host.get(),
            [this](const QString& name) { host->log << "AppBoxClick(" + name + ")"; });
        QObject::connect(layer, &nMenu::aReAppAllMsgNum, host.get(),
            [this](qint16 n) { host->log << QStringLiteral("aReAppAllMsgNum(%1)").arg(n); });
    }
    // Steps the fades until the condition holds (at most `ms`).
    bool StepUntil(const std::function<bool()>& done, int ms = 3000)
    {
        for (int t = 0; t < ms && !done(); t += 15)
            Advance(15);
        return done();
    }
    void OpenFully()
    {
        layer->aShowAppBox(Picture());
        ASSERT_TRUE(StepUntil([this] { return Opacity("App_Bj") == 100; }));
        ASSERT_TRUE(Shown("App_Box"));
    }

    apps::test::AppFolders folders;
};

TEST_F(AppPanelTest, OpensAtTheRightEdgeAndShowsTheBoxAtHalfFade)
{
    folders.AddTyped("mail", "EXE");
    folders.AddTyped("news", "URL");
    EXPECT_EQ(layer->ReAppAllMsgNum(), 0); // never built
    layer->aShowAppBox(Picture());
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    EXPECT_EQ(layer->Control("App_Bj")->geometry(), QRect(1000 - 710, 0, 710, 470));
    EXPECT_EQ(layer->AppPanel().AppBox()->pos(), QPoint(1000 - 710 + 14, 41));
    EXPECT_EQ(layer->AppPanel().AppBox()->TileCount(), 3); // rebuilt at the opening
    EXPECT_FALSE(Shown("App_Box"));
    ASSERT_TRUE(StepUntil([this] { return Shown("App_Box"); }));
    EXPECT_GE(Opacity("App_Bj"), 50);
    ASSERT_TRUE(StepUntil([this] { return Opacity("App_Bj") == 100; }));

    // A count given while open shows at once, 0 included, and the total goes to the host.
    layer->SetAppMsgNum("news", 0);
    EXPECT_TRUE(layer->AppPanel().AppBox()->TileCount(1)->isVisible());
    layer->SetAppMsgNum("mail", 7);
    EXPECT_EQ(layer->ReAppAllMsgNum(), 7);
    EXPECT_EQ(host->Take(), (QStringList { "aReAppAllMsgNum(0)", "aReAppAllMsgNum(7)" }));
}

TEST_F(AppPanelTest, ATileClickedReachesTheHostAfterTheFadeOut)
{
    folders.AddTyped("mail", "EXE");
    OpenFully();
    layer->SetAppMsgNum("mail", 2);
    host->Take();
    QTest::mouseClick(layer->AppPanel().AppBox()->TileIcon(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(layer->AppPanel().ChosenAppName(), "mail");
    EXPECT_EQ(host->Take(), QStringList { "aReAppAllMsgNum(0)" }); // nothing else before the fade ends
    ASSERT_TRUE(StepUntil([this] { return !layer->isVisible(); }));
    EXPECT_EQ(host->Take(), (QStringList { "DwnHide", "ChangeVisible(0)", "AppBoxClick(mail)" }));
}

TEST_F(AppPanelTest, ClosingWithoutAChoiceReportsAnEmptyName)
{
    OpenFully();
    host->Take();
    PressLayer();
    ASSERT_TRUE(StepUntil([this] { return !layer->isVisible(); }));
    EXPECT_EQ(host->Take(), (QStringList { "DwnHide", "ChangeVisible(0)", "AppBoxClick()" }));

    // The add tile, and the next opening forgets the last choice.
    OpenFully();
    host->Take();
    QTest::mouseClick(layer->AppPanel().AppBox()->TileIcon(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(StepUntil([this] { return !layer->isVisible(); }));
    EXPECT_TRUE(host->Take().contains("AppBoxClick(" + apps::mAppBox::AddCaption() + ")"));
}

TEST_F(AppPanelTest, CountsGivenWhileClosedGoAtTheNextOpening)
{
    folders.AddTyped("mail", "EXE");
    layer->LoadAppData(); // an install or uninstall builds the box while the panel is closed
    QSignalSpy totals(layer, &nMenu::aReAppAllMsgNum);
    layer->SetAppMsgNum("mail", 3);
    ASSERT_EQ(totals.count(), 1);
    EXPECT_EQ(layer->ReAppAllMsgNum(), 3);
    layer->aShowAppBox(Picture());
    EXPECT_EQ(layer->ReAppAllMsgNum(), 0);
    EXPECT_EQ(totals.count(), 1); // the host keeps the last total it was given
}

// Opened over the download panel (an app's command while the panel is up): the host's picture
// of its form now shows the layer itself, yet only the app panel may be left on the screen.
TEST_F(AppPanelTest, OpeningOverTheDownloadPanelLeavesOnlyTheAppPanel)
{
    folders.AddTyped("mail", "EXE");
    const QImage page = Picture().toImage();
    layer->aShowDownload(Picture());
    ASSERT_TRUE(StepUntil([this] { return Opacity("Dwn_Bj") == 100; }));
    // Below the app panel, at the right edge: the download panel is white, the page is not.
    const QPoint below(1000 - 100, 700 - 20);
    ASSERT_NE(host->grab().toImage().pixel(below), page.pixel(below));
    host->Take();

    layer->aShowAppBox(host->grab()); // as the page form takes it: the layer included
    ASSERT_TRUE(StepUntil([this] { return Opacity("App_Bj") == 100; }));
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" })); // no DwnHide
    for (const char* name : { "Dwn_Bj", "Dwn_Cmd", "Dwn_Pic" })
        EXPECT_FALSE(Shown(name)) << name;
    const QImage shot = host->grab().toImage();
    for (const QPoint at : { below, QPoint(1000 - 250, 600), QPoint(40, 300) })
        EXPECT_EQ(shot.pixel(at), page.pixel(at)) << at.x() << "," << at.y();

    // Closed: the layer goes and the next opening takes a fresh picture again.
    PressLayer(Qt::LeftButton, QPoint(40, 600));
    ASSERT_TRUE(StepUntil([this] { return !layer->isVisible(); }));
    QPixmap red(1000, 700);
    red.fill(Qt::red);
    layer->aShowAppBox(red);
    EXPECT_EQ(host->grab().toImage().pixel(below), QColor(Qt::red).rgb());
}

} // namespace
} // namespace panels::test
