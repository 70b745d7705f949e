#include "panels/layer/tests/QuickLinkFixture.h"

namespace panels::test {
namespace {

using imaging::PngImage;

class TileMenuTest : public QuickLinkTest
{
protected:
    void Open(QPoint at = QPoint(300, 200))
    {
        clock.SetCursor(layer->mapToGlobal(at), layer);
        layer->aShowQMMenu(Picture(), 6, "http://a.cn/", QStringLiteral("甲"));
        Advance(1000);
        host->Take();
    }
    PngImage* Rows() { return Img("Qm_Up"); }
    void Down(float y) { emit Rows()->MouseDown(1, 0, 50, y); }
    void Move(float y) { emit Rows()->MouseMove(1, 0, 50, y); }
    void Up(float y) { emit Rows()->MouseUp(1, 0, 50, y); }
};

TEST_F(TileMenuTest, OpensWithItsPointerOnTheCursorEvenPastTheEdge)
{
    Open(QPoint(990, 690));
    EXPECT_EQ(Img("Qm_Bj")->pos(), QPoint(986, 662));
    EXPECT_EQ(Img("Qm_tp")->pos(), QPoint(995, 672));
    EXPECT_EQ(Rows()->pos(), QPoint(1002, 678));
    EXPECT_EQ(Opacity("Qm_Bj"), 100);
    EXPECT_EQ(Opacity("Qm_Up"), 100);
    EXPECT_EQ(Opacity("Qm_tp"), 0);
    EXPECT_TRUE(Shown("Qm_tp"));
}

TEST_F(TileMenuTest, ReleaseChoosesTheRowUnderThePointer)
{
    const struct
    {
        float y;
        int row;
    } cases[] = { { 0, 1 }, { 40.9f, 1 }, { 41, 2 }, { 79.9f, 2 }, { 80, 3 }, { 109, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        Open();
        emit Rows()->MouseEnter();
        Move(c.y);
        Advance(500);
        static const int bandTops[] = { 0, 10, 51, 90 };
        EXPECT_EQ(Img("Qm_tp")->y(), Img("Qm_Bj")->y() + bandTops[c.row]);
        Down(c.y);
        Up(c.y);
        Advance(1000);
        EXPECT_EQ(host->Take(),
            (QStringList { "ChangeVisible(0)", QStringLiteral("QMMMenuClick(6,%1,1,http://a.cn/,甲)").arg(c.row) }));
    }
}

TEST_F(TileMenuTest, PressMovedToAnotherRowReportsWhereItWasReleased)
{
    Open();
    emit Rows()->MouseEnter();
    Move(10);
    Down(10);
    Move(60);
    Move(95);
    Up(95);
    Advance(1000);
    EXPECT_EQ(host->Take().last(), QStringLiteral("QMMMenuClick(6,3,1,http://a.cn/,甲)"));
}

TEST_F(TileMenuTest, LeavingBeforeTheReleaseChoosesNothingAndAfterItChangesNothing)
{
    // Pressed, left and come back: the release chooses nothing and the menu stays.
    Open();
    emit Rows()->MouseEnter();
    Down(10);
    emit Rows()->MouseExit();
    emit Rows()->MouseEnter();
    Up(10);
    Advance(1000);
    EXPECT_TRUE(Shown("Qm_Bj"));
    EXPECT_TRUE(host->log.isEmpty());

    // Released on a row, then off the menu and back onto another row, pressed and released
    // there while it fades: the first row stands.
    Down(50);
    Up(50);
    Advance(60);
    emit Rows()->MouseExit();
    emit Rows()->MouseEnter();
    Down(95);
    Up(95);
    emit Rows()->MouseExit();
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", QStringLiteral("QMMMenuClick(6,2,1,http://a.cn/,甲)") }));

    // A click beside the menu closes it with nothing chosen.
    Open();
    PressLayer();
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", QStringLiteral("QMMMenuClick(6,0,1,http://a.cn/,甲)") }));
}

TEST_F(TileMenuTest, BandSlidesAThirdOfTheWayEveryTick)
{
    Open();
    emit Rows()->MouseEnter();
    const int top = Img("Qm_Bj")->y();
    EXPECT_EQ(Img("Qm_tp")->y(), top + 10);
    Move(100);
    QList<int> steps;
    int last = Img("Qm_tp")->y();
    while (layer->Tiles().QmBandSliding() && steps.size() < 20) {
        Advance(15);
        steps << Img("Qm_tp")->y() - last;
        last = Img("Qm_tp")->y();
    }
    // The last tick's step rounds to 0: it stops and puts the band on the target.
    EXPECT_EQ(steps, (QList<int> { 27, 18, 12, 8, 5, 3, 2, 2, 1, 1, 1 }));
    EXPECT_EQ(last, top + 90);
}

class FourWayTest : public QuickLinkTest
{
protected:
    void Open(QPoint at = QPoint(500, 350))
    {
        clock.SetCursor(layer->mapToGlobal(at), layer);
        layer->aShowQMenu(Picture());
        Advance(1000);
        host->Take();
    }
    PngImage* Arm(const char* name) { return Img(QLatin1String(name)); }
    PngImage* Item(const char* arm, int i) { return Img(QStringLiteral("%1(%2)").arg(QLatin1String(arm)).arg(i)); }
    QStringList Close()
    {
        layer->aMD();
        Advance(1000);
        return host->Take();
    }
};

TEST_F(FourWayTest, AnchorKeepsClearOfTheEdges)
{
    const struct
    {
        QPoint cursor;
        QPoint anchor;
    } cases[] = {
        { { 10, 10 }, { 236, 236 } },
        { { 990, 400 }, { 764, 400 } },
        { { 500, 690 }, { 500, 464 } },
        { { 500, 350 }, { 500, 350 } },
    };
    for (const auto& c : cases) {
        Open(c.cursor);
        const int x = c.anchor.x(), y = c.anchor.y();
        EXPECT_EQ(Arm("Msr_U")->pos(), QPoint(x - 48, y - 112));
        EXPECT_EQ(Arm("Msr_D")->pos(), QPoint(x - 48, y + 16));
        EXPECT_EQ(Arm("Msr_L")->pos(), QPoint(x - 112, y - 48));
        EXPECT_EQ(Arm("Msr_R")->pos(), QPoint(x + 16, y - 48));
        EXPECT_EQ(Arm("Msr_N")->geometry(), QRect(x - 24, y - 24, 53, 53));
        EXPECT_EQ(Item("Msr_Um", 0)->pos(), QPoint(x - 48, y - 240));
        EXPECT_EQ(Item("Msr_Lm", 2)->pos(), QPoint(x - 176, y + 16));
        EXPECT_EQ(Item("Msr_Rm", 1)->pos(), QPoint(x + 80, y - 112));
        EXPECT_EQ(Item("Msr_Dm", 1)->pos(), QPoint(x - 112, y + 80));
        EXPECT_EQ(Opacity("Msr_U"), 66);
        EXPECT_EQ(Item("Msr_Dm", 2)->Opacity(), 1);
        Close();
    }
    // A layer narrower than twice the margin: the far edge wins.
    host->resize(400, 700);
    Open(QPoint(10, 300));
    EXPECT_EQ(Arm("Msr_N")->x(), 400 - 236 - 24);
}

TEST_F(FourWayTest, CodeFollowsArmsItemsAndCentre)
{
    Open();
    emit Arm("Msr_U")->MouseEnter();
    EXPECT_EQ(layer->FourWay().QMenuCode(), "u");
    EXPECT_EQ(Close(), (QStringList { "ChangeVisible(0)", "REQMenuIndex(u)" }));
    EXPECT_FALSE(Shown("Msr_R"));

    // Arm, then its first item; back to the arm gives "u" and its items fade back to 62.
    Open();
    emit Arm("Msr_U")->MouseEnter();
    emit Arm("Msr_U")->MouseExit();
    emit Item("Msr_Um", 0)->MouseEnter();
    EXPECT_EQ(layer->FourWay().QMenuCode(), "u1");
    Advance(1000);
    EXPECT_EQ(Item("Msr_Um", 0)->Opacity(), 98);
    EXPECT_EQ(Opacity("Msr_U"), 46);
    EXPECT_EQ(Opacity("Msr_L"), 0);
    EXPECT_EQ(Item("Msr_Um", 1)->Opacity(), 62);
    emit Item("Msr_Um", 0)->MouseExit();
    emit Arm("Msr_U")->MouseEnter();
    EXPECT_EQ(layer->FourWay().QMenuCode(), "u");
    Advance(1000);
    EXPECT_EQ(Item("Msr_Um", 0)->Opacity(), 62);
    EXPECT_EQ(Close().last(), "REQMenuIndex(u)");

    // The items of an arm that is not active are inert.
    Open();
    emit Arm("Msr_L")->MouseEnter();
    emit Arm("Msr_L")->MouseExit();
    EXPECT_EQ(layer->FourWay().QMenuCode(), "");
    emit Item("Msr_Rm", 1)->MouseEnter();
    EXPECT_EQ(layer->FourWay().QMenuCode(), "");
    emit Arm("Msr_L")->MouseEnter();
    emit Arm("Msr_L")->MouseExit();
    emit Arm("Msr_N")->MouseEnter();
    EXPECT_EQ(Close().last(), "REQMenuIndex()");
}

TEST_F(FourWayTest, ArmHoverLeavesEveryOtherArmsItemsAtOne)
{
    Open();
    for (const char* arm : { "Msr_U", "Msr_R", "Msr_D", "Msr_L" }) {
        emit Arm(arm)->MouseEnter();
        Advance(1000);
        for (const char* items : { "Msr_Um", "Msr_Dm", "Msr_Lm", "Msr_Rm" }) {
            const bool own = items[4] == arm[4];
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Item(items, i)->Opacity(), own ? 62 : 1) << arm << items << i;
        }
        EXPECT_EQ(Opacity(arm), 98);
        emit Arm(arm)->MouseExit();
    }
}

TEST_F(FourWayTest, ClosingKeepsTheChosenCode)
{
    // Released over an arm, then moved off it, over the centre and another arm while the
    // centre fades: the arm of the release is carried out.
    Open();
    emit Arm("Msr_D")->MouseEnter();
    layer->aMD();
    EXPECT_TRUE(layer->FourWay().QMenuClosing());
    Advance(90);
    emit Arm("Msr_D")->MouseExit();
    emit Arm("Msr_N")->MouseEnter();
    emit Arm("Msr_N")->MouseExit();
    emit Arm("Msr_R")->MouseEnter();
    EXPECT_EQ(layer->FourWay().QMenuCode(), "d");
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", "REQMenuIndex(d)" }));

    // Clicked on a ring item, then off it onto another while the centre fades: the clicked one.
    Open();
    emit Arm("Msr_L")->MouseEnter();
    emit Arm("Msr_L")->MouseExit();
    emit Item("Msr_Lm", 2)->MouseEnter();
    emit Item("Msr_Lm", 2)->MouseDown(1, 0, 50, 50);
    Advance(60);
    emit Item("Msr_Lm", 2)->MouseExit();
    emit Item("Msr_Lm", 1)->MouseEnter();
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", "REQMenuIndex(l3)" }));

    // A press on an active item closes at once with its code; one event however often asked.
    Open();
    emit Arm("Msr_D")->MouseEnter();
    emit Arm("Msr_D")->MouseExit();
    emit Item("Msr_Dm", 1)->MouseEnter();
    emit Item("Msr_Dm", 1)->MouseDown(1, 0, 50, 50);
    Advance(120);
    layer->aHideQMenu();
    Advance(1000);
    layer->aHideQMenu();
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", "REQMenuIndex(d2)" }));
}

TEST_F(FourWayTest, SyntheticMouseOverTheRealLayerChoosesADirection)
{
    host->show();
    Open();
    PngImage* right = Arm("Msr_R");
    const QPoint centre(right->width() / 2, right->height() / 2);
    // Only the diamond answers: the corners of its box belong to the neighbouring arms.
    EXPECT_TRUE(right->HitAreaContains(QPointF(centre)));
    EXPECT_FALSE(right->HitAreaContains(QPointF(4, 4)));
    clock.SetCursor(right->mapToGlobal(centre), layer);
    Send(right, QEvent::MouseMove, centre);
    EXPECT_EQ(layer->FourWay().QMenuCode(), "r");
    Click(right, centre);
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", "REQMenuIndex(r)" }));
    EXPECT_FALSE(layer->isVisible());
}

// The button let go on an arm the menu has not followed the pointer to yet (the release came before
// the next tick of its follow): the command is that arm's, where the release came.
TEST_F(FourWayTest, ReleaseRightAfterTheLastMoveChoosesWhereItCame)
{
    host->show();
    Open();
    PngImage* left = Arm("Msr_L");
    clock.SetCursor(left->mapToGlobal(QPoint(left->width() / 2, left->height() / 2)), layer);
    EXPECT_EQ(layer->FourWay().QMenuCode(), "");
    EXPECT_EQ(Close(), (QStringList { "ChangeVisible(0)", "REQMenuIndex(l)" }));
}

// The gesture's button is held on the page, whose view keeps every pointer event: the menu
// follows the pointer by itself, over the arms, into a ring item and back to the centre.
TEST_F(FourWayTest, PointerHeldByThePageStillChoosesArmsAndItems)
{
    host->show();
    Open();
    const auto moveTo = [&](PngImage* target) {
        clock.SetCursor(target->mapToGlobal(QPoint(target->width() / 2, target->height() / 2)), layer);
        Advance(200);
    };
    moveTo(Arm("Msr_D"));
    EXPECT_EQ(layer->FourWay().QMenuCode(), "d");
    moveTo(Item("Msr_Dm", 0));
    EXPECT_EQ(layer->FourWay().QMenuCode(), "d1");
    moveTo(Arm("Msr_N"));
    EXPECT_EQ(layer->FourWay().QMenuCode(), "");
    moveTo(Arm("Msr_L"));
    EXPECT_EQ(Close(), (QStringList { "ChangeVisible(0)", "REQMenuIndex(l)" }));
    // Closed, the menu no longer follows: a pointer over where an arm was changes nothing.
    moveTo(Arm("Msr_U"));
    EXPECT_EQ(layer->FourWay().QMenuCode(), "l");
    EXPECT_TRUE(host->Take().isEmpty());
}

} // namespace
} // namespace panels::test
