// The tool box, its zoom slider, find bar and browse-mode strip, and the search-engine chooser,
// over the stand-in host on a stepped clock.
#include "controls/textbox/mTextBox.h"
#include "panels/layer/SearchChooserCard.h"
#include "panels/layer/ToolBoxCard.h"
#include "panels/layer/tests/LayerFixture.h"
#include "panels/layer/MessageBoxCard.h"
#include "panels/toolbox/PlainImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>

namespace panels::test {
namespace {

class ToolBoxTest : public LayerTest
{
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        ToolBoxHost h;
        h.pageTop = [] { return 56; };
        h.pageZoom = [this] { return zoom; };
        h.noAnimation = [this] { return noAnimation; };
        h.privacyOn = [this] { return privacy; };
        h.browserMode = [this] { return mode; };
        layer->ToolBox().SetToolBoxHost(h);
        commands = std::make_unique<QSignalSpy>(layer, &nMenu::zToolCmdClick);
        finds = std::make_unique<QSignalSpy>(layer, &nMenu::zToolFindText);
        modes = std::make_unique<QSignalSpy>(layer, &nMenu::zToolChangeBrsMode);
        zooms = std::make_unique<QSignalSpy>(layer, &nMenu::zToolPageZoom);
    }

    void Open(qint16 rType = 1)
    {
        layer->aShowToolBox(Picture(), rType);
        Advance(400);
    }
    imaging::PngImage* Img(const QString& name) { return layer->Image(name); }
    imaging::PngImage* Cmd(int i) { return Img(QStringLiteral("Tol_Cmd(%1)").arg(i)); }
    QWidget* Ctl(const char* name) { return layer->Control(QLatin1String(name)); }
    int CardLeft() { return Ctl("Tol_Pic")->x(); }
    static QList<int> Ints(const QSignalSpy& spy)
    {
        QList<int> out;
        for (const auto& args : spy)
            out << args.at(0).toInt();
        return out;
    }
    void Drag(float pressY, std::initializer_list<float> moves)
    {
        emit Cmd(5)->MouseDown(1, 0, 20, pressY);
        for (float y : moves)
            emit Cmd(5)->MouseMove(1, 0, 20, y);
    }
    void Type(const QString& text)
    {
        auto* box = static_cast<controls::mTextBox*>(Ctl("Tol_SearchTextIpb"));
        QTest::keyClicks(box->Edit(), text);
    }

    qint16 zoom = 100;
    std::optional<bool> noAnimation = false;
    bool privacy = false;
    qint16 mode = 0;
    std::unique_ptr<QSignalSpy> commands, finds, modes, zooms;
};

TEST_F(ToolBoxTest, SlidesInByQuartersSnapsAndSlidesOutReportingNoCommand)
{
    layer->aShowToolBox(Picture(), 1);
    EXPECT_EQ(CardLeft(), 1000);
    EXPECT_EQ(Ctl("Tol_Pic")->geometry(), QRect(1000, 64, 67, 700 - 64));
    EXPECT_EQ(Ctl("Tol_CsBj")->geometry(), QRect(0, 64, 1000, 700 - 56)); // the page area below the toolbar
    QList<int> steps;
    int left = CardLeft();
    for (int tick = 0; tick < 13; ++tick) {
        Advance(15);
        steps << left - CardLeft();
        left = CardLeft();
    }
    EXPECT_EQ(steps, (QList<int> { 17, 12, 10, 7, 5, 4, 3, 2, 2, 1, 1, 1, 2 })); // the last is the snap
    EXPECT_EQ(CardLeft(), 1000 - 67);
    EXPECT_EQ(Ctl("Tol_CsBj")->x(), -65); // push mode: the backdrop moved along, unsnapped
    EXPECT_FALSE(layer->ToolBox().TolSliding());

    host->Take();
    emit static_cast<PlainImage*>(Ctl("Tol_CsBj2"))->Pressed(Qt::RightButton);
    Advance(13 * 15 - 1);
    EXPECT_TRUE(commands->isEmpty());
    Advance(1);
    EXPECT_EQ(Ctl("Tol_CsBj")->x(), 0);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
    EXPECT_EQ(Ints(*commands), QList<int> { -1 });
}

TEST_F(ToolBoxTest, PushModeFollowsTheTabAndThePageView)
{
    const struct
    {
        qint16 rType;
        std::optional<bool> still;
        bool push;
    } steps[] = { { 0, false, false }, { 1, true, false }, { 1, false, true }, { 1, true, true }, { 0, true, false },
        { 7, false, false }, { 1, std::nullopt, true }, { 7, true, true } };
    for (const auto& s : steps) {
        noAnimation = s.still;
        Open(s.rType);
        EXPECT_EQ(layer->ToolBox().TolPushMode(), s.push) << s.rType;
        // Overlay mode: the backdrop stands still, the card slides over it.
        EXPECT_EQ(Ctl("Tol_CsBj")->x(), s.push ? -65 : 0);
    }
}

TEST_F(ToolBoxTest, ReportingCommandsCloseFirstAndReportAfterTheSlide)
{
    for (int index : { 1, 3, 4, 7, 8, 9 }) {
        Open();
        commands->clear();
        emit Cmd(index)->Click(1);
        EXPECT_EQ(layer->ToolBox().TolPendingCmd(), index);
        EXPECT_TRUE(commands->isEmpty());
        Advance(400);
        EXPECT_EQ(Ints(*commands), QList<int> { index });
        EXPECT_FALSE(Shown("Tol_Pic"));
    }
    // Find, zoom and browse mode never close the box by their click.
    Open();
    commands->clear();
    for (int index : { 2, 5, 6 })
        emit Cmd(index)->Click(1);
    Advance(1000);
    EXPECT_TRUE(commands->isEmpty());
    EXPECT_EQ(CardLeft(), 1000 - 67);
}

TEST_F(ToolBoxTest, ACardOpenedDuringTheSlideOutIsLeftAlone)
{
    Open();
    emit Cmd(9)->Click(1);
    Advance(45);
    layer->aShowMsgBox(Picture(), QStringLiteral("标题"), QStringLiteral("内容"));
    host->Take();
    Advance(1000);
    EXPECT_TRUE(Shown("Msg_Bj"));
    EXPECT_FALSE(host->log.contains(QStringLiteral("ChangeVisible(0)")));
    EXPECT_TRUE(commands->isEmpty());
}

TEST_F(ToolBoxTest, PrivacyCommandAsksOnlyWhilePrivacyIsOff)
{
    privacy = true;
    Open();
    emit Cmd(0)->Click(1);
    Advance(1000);
    EXPECT_TRUE(Shown("Tol_Pic"));
    EXPECT_FALSE(Shown("Msg_Bj"));

    privacy = false;
    emit Cmd(0)->Click(1);
    EXPECT_TRUE(Shown("Msg_Bj"));
    EXPECT_FALSE(Shown("Tol_Pic"));
    EXPECT_EQ(layer->Label("Msg_Label(0)")->text(), QStringLiteral("开启隐私模式"));
    EXPECT_EQ(layer->MessageBox().MsgFlag(), QStringLiteral("safe"));
    Advance(1000);
    EXPECT_TRUE(Shown("Msg_Ok"));
    EXPECT_FALSE(Shown("Msg_Ok2")); // a single OK button
    EXPECT_TRUE(commands->isEmpty());
}

TEST_F(ToolBoxTest, TipShowsInPlaceThenSlidesFromCommandToCommand)
{
    Open();
    imaging::PngImage* bubble = Img("Tol_TipBj");
    emit Cmd(2)->MouseEnter();
    EXPECT_EQ(bubble->y(), 116);
    EXPECT_EQ(layer->Label("Tol_LbTip")->text(), QStringLiteral("查找文字"));
    EXPECT_EQ(bubble->x(), 1000 - 123 + 5); // push mode: no panel offset
    Advance(300);
    EXPECT_EQ(bubble->Opacity(), 100);
    EXPECT_EQ(Cmd(2)->Opacity(), 35);

    emit Cmd(2)->MouseExit();
    emit Cmd(3)->MouseEnter();
    int ticks = 0;
    while (bubble->y() != 168 && ticks < 50) {
        Advance(15);
        ++ticks;
    }
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(layer->Label("Tol_LbTip")->y(), 168 + 12);
    EXPECT_EQ(layer->Label("Tol_LbTip")->text(), QStringLiteral("下载管理"));

    emit Cmd(3)->MouseExit();
    Advance(300);
    EXPECT_FALSE(Shown("Tol_TipBj"));
    EXPECT_FALSE(Shown("Tol_LbTip"));

    // A command dimmed to exactly 1 (during a zoom drag) gets no tip and no hover fade.
    Cmd(7)->SetOpacity(1);
    emit Cmd(7)->MouseEnter();
    Advance(300);
    EXPECT_FALSE(Shown("Tol_TipBj"));
    EXPECT_EQ(Cmd(7)->Opacity(), 1);
}

TEST_F(ToolBoxTest, ACommandClickedWhileItsTipFadesInLeavesNoEmptyBubble)
{
    Open();
    imaging::PngImage* bubble = Img("Tol_TipBj");
    emit Cmd(6)->MouseEnter();
    Advance(30); // the tip is on its way in
    ASSERT_GT(bubble->Opacity(), 0);
    ASSERT_LT(bubble->Opacity(), 100);
    emit Cmd(6)->Click(1);
    Advance(300);
    EXPECT_EQ(bubble->Opacity(), 0);
    EXPECT_TRUE(layer->Label("Tol_LbTip")->text().isEmpty());
}

TEST_F(ToolBoxTest, ZoomLevelFollowsTheThumbOnTheTrack)
{
    Open();
    // At 100 % the track's Top is 164 and the thumb's home 272 (d = 108).
    const struct
    {
        int move; // thumb displacement from home
        int level;
    } cases[] = { { 0, 100 }, { 12, 100 }, { 13, 70 }, { 26, 70 }, { 27, 50 }, { 53, 50 }, { 54, -1 },
        { 200, -1 }, { -29, 100 }, { -30, 130 }, { -31, 130 }, { -56, 150 }, { -82, 200 }, { -108, 400 },
        { -120, 400 }, { -128, -1 }, { -300, -1 } };
    for (const auto& c : cases) {
        Drag(20, { float(20 + c.move) });
        EXPECT_EQ(layer->ToolBox().TolZoomLevel(), c.level) << c.move;
        EXPECT_EQ(Cmd(5)->y(), qBound(164 - 20, 272 + c.move, 164 + 182 - 20)) << c.move;
        EXPECT_TRUE(Shown("Tol_CsBj3"));
        EXPECT_FALSE(Shown("Tol_CsBj2"));
        emit Cmd(5)->MouseMove(1, 0, 20, 20 - float(Cmd(5)->y() - 272)); // back home: level 100
        emit Cmd(5)->MouseUp(1, 0, 20, 20);
        EXPECT_EQ(Cmd(5)->y(), 272);
    }
    EXPECT_TRUE(zooms->isEmpty()); // every release was on the current level
    EXPECT_TRUE(Shown("Tol_Pic"));
    EXPECT_TRUE(Shown("Tol_CsBj2"));
}

// The preview grows from the page's top left corner, as the page itself zooms.
TEST_F(ToolBoxTest, ZoomPreviewGrowsFromThePagesCornerAndReleaseZooms)
{
    Open();
    const QSize page = Ctl("Tol_CsBj2")->size();
    Drag(20, { 20 - 82 }); // 200 %
    EXPECT_EQ(Img("Tol_FBj")->y(), 164);
    EXPECT_EQ(Cmd(1)->Opacity(), 1);
    EXPECT_EQ(layer->ToolBox().TolZoomTarget(), page * 2);
    EXPECT_EQ(layer->Label("Tol_LbTip")->text(), QStringLiteral("200%"));
    Advance(2000);
    QWidget* preview = Ctl("Tol_CsBj3");
    EXPECT_EQ(preview->size(), page * 2);
    EXPECT_EQ(preview->pos(), QPoint(-Ctl("Tol_CsBj")->x(), Ctl("Tol_CsBj2")->y()));

    emit Cmd(5)->MouseUp(1, 0, 20, 20);
    EXPECT_EQ(Ints(*zooms), QList<int> { 200 });
    // The preview stays while the box slides out, on the layer where the page will stand, while
    // the page picture's frame slides back under it: its place, tick by tick, until the layer goes.
    const QPoint standing = preview->mapTo(layer, QPoint(0, 0));
    QList<int> away; // from that place, tick by tick
    for (int tick = 0; tick < 30 && commands->isEmpty(); ++tick) {
        ASSERT_TRUE(Shown("Tol_CsBj3"));
        away << (preview->mapTo(layer, QPoint(0, 0)) - standing).manhattanLength();
        Advance(15);
    }
    EXPECT_GT(away.size(), 5);
    EXPECT_EQ(away, QList<int>(away.size(), 0));
    EXPECT_EQ(Ctl("Tol_CsBj")->x(), 0); // the frame did slide back
    EXPECT_EQ(Ints(*commands), QList<int> { -1 });
    EXPECT_EQ(Cmd(1)->Opacity(), 20);
}

TEST_F(ToolBoxTest, ZoomTrackStartsAtThePageZoomAndOddZoomsAreSafe)
{
    const struct
    {
        qint16 zoom;
        int trackTop;
        int baseWidth; // the page picture's width at 100 %
    } cases[] = { { 50, 272 - 138, 2000 }, { 400, 272 + 28, 250 }, { 200, 272 - 4, 500 }, { 120, 272 - 4, 833 },
        { 0, 164, 1000 }, { -5, 164, 1000 } };
    for (const auto& c : cases) {
        zoom = c.zoom;
        Open();
        Drag(20, {});
        EXPECT_EQ(Img("Tol_FBj")->y(), c.trackTop) << c.zoom;
        Drag(20, { 20 - 108 }); // the thumb's Top at 164
        if (layer->ToolBox().TolZoomLevel() > 0) {
            EXPECT_EQ(
                layer->ToolBox().TolZoomTarget().width(), c.baseWidth * layer->ToolBox().TolZoomLevel() / 100)
                << c.zoom;
        }
        emit Cmd(5)->MouseUp(1, 0, 20, 20);
        Advance(400);
    }
}

TEST_F(ToolBoxTest, ZoomDoesNothingInOverlayMode)
{
    Open(0);
    Drag(20, { -60 });
    EXPECT_EQ(Cmd(5)->y(), 272);
    EXPECT_EQ(Img("Tol_FBj")->Opacity(), 0);
    EXPECT_EQ(layer->ToolBox().TolZoomLevel(), -1);
    emit Cmd(5)->MouseUp(1, 0, 20, -60);
    Advance(1000);
    EXPECT_TRUE(zooms->isEmpty());
    EXPECT_TRUE(Shown("Tol_Pic"));
}

TEST_F(ToolBoxTest, FindBarFindsThenOffersToClear)
{
    Open();
    emit Cmd(2)->Click(1);
    EXPECT_EQ(Img("Tol_SearchTextBj")->x(), 1000 - 260);
    EXPECT_FALSE(Shown("Tol_SearchTextIpb"));
    Advance(200);
    EXPECT_TRUE(Shown("Tol_SearchTextIpb"));
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("查找输入文字"));
    Advance(300);
    EXPECT_EQ(Img("Tol_SearchTextBj")->Opacity(), 100);
    // While the bar is shown, hovering a command shows no tip.
    emit Cmd(4)->MouseEnter();
    Advance(300);
    EXPECT_EQ(Img("Tol_TipBj")->Opacity(), 0);
    EXPECT_EQ(Cmd(4)->Opacity(), 20);

    Type(QStringLiteral("abc"));
    EXPECT_EQ(layer->ToolBox().FindText(), QStringLiteral("abc"));
    host->Take();
    emit Img("Tol_SearchTextCmd")->Click(1);
    Advance(1000);
    // The slide-out ends before the bar's fade; the find still reaches the host, once.
    EXPECT_EQ(finds->size(), 1);
    EXPECT_EQ(finds->at(0).at(0).toString(), QStringLiteral("abc"));
    EXPECT_EQ(Ints(*commands), QList<int> { -1 });

    // The next opening offers to clear; the button sends the same text again and forgets it.
    Open();
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("清除上次查找"));
    emit Cmd(2)->Click(1);
    Advance(500);
    emit Img("Tol_SearchTextCmd")->Click(1);
    Advance(1000);
    ASSERT_EQ(finds->size(), 2);
    EXPECT_EQ(finds->at(1).at(0).toString(), QStringLiteral("abc"));
    EXPECT_TRUE(layer->ToolBox().FindText().isEmpty());
    Open();
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("查找输入文字"));
}

TEST_F(ToolBoxTest, FindBarTypingEnterAndClosingWithoutAFind)
{
    Open();
    emit Cmd(2)->Click(1);
    Advance(500);
    Type(QStringLiteral("x"));
    emit Img("Tol_SearchTextCmd")->Click(1);
    Advance(1000);
    finds->clear();

    // Clear state: one key returns the button to find at once; Enter finds the typed text.
    Open();
    emit Cmd(2)->Click(1);
    Advance(500);
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("清除上次查找"));
    Type(QStringLiteral("y"));
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("查找输入文字"));
    auto* box = static_cast<controls::mTextBox*>(Ctl("Tol_SearchTextIpb"));
    QTest::keyClick(box->Edit(), Qt::Key_Return);
    Advance(1000);
    ASSERT_EQ(finds->size(), 1);
    EXPECT_EQ(finds->at(0).at(0).toString(), box->Text());

    // The find command again closes the bar without an event; so does closing the box.
    Open();
    emit Cmd(2)->Click(1);
    Advance(500);
    emit Cmd(2)->Click(1);
    Advance(500);
    EXPECT_EQ(Img("Tol_SearchTextBj")->Opacity(), 0);
    emit Cmd(2)->Click(1);
    Advance(500);
    emit Cmd(9)->Click(1);
    Advance(1000);
    EXPECT_EQ(finds->size(), 1);
    EXPECT_EQ(Ints(*commands).last(), 9);

    // Selecting a tab forgets the find: the next opening offers find, the box keeps its text.
    layer->ToolSetSearchType();
    Open();
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("查找输入文字"));
    EXPECT_FALSE(box->Text().isEmpty());
}

TEST_F(ToolBoxTest, FindBarSearchesTextPutInWithoutAKey)
{
    auto* box = static_cast<controls::mTextBox*>(Ctl("Tol_SearchTextIpb"));
    // Pasted from the clipboard (the edit field's menu, or the middle button's selection): no key.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted words"));
    Open();
    emit Cmd(2)->Click(1);
    Advance(500);
    box->Edit()->paste();
    EXPECT_EQ(layer->ToolBox().FindText(), QStringLiteral("pasted words"));
    emit Img("Tol_SearchTextCmd")->Click(1);
    Advance(1000);
    ASSERT_EQ(finds->size(), 1);
    EXPECT_EQ(finds->at(0).at(0).toString(), QStringLiteral("pasted words"));

    // In the clear state, a paste replaces what was found and the button offers to find again.
    Open();
    emit Cmd(2)->Click(1);
    Advance(500);
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("清除上次查找"));
    box->Edit()->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("other"));
    box->Edit()->paste();
    EXPECT_EQ(Ctl("Tol_SearchTextCmd")->toolTip(), QStringLiteral("查找输入文字"));
    emit Img("Tol_SearchTextCmd")->Click(1);
    Advance(1000);
    ASSERT_EQ(finds->size(), 2);
    EXPECT_EQ(finds->at(1).at(0).toString(), QStringLiteral("other"));
    EXPECT_EQ(layer->ToolBox().FindText(), QStringLiteral("other"));
}

TEST_F(ToolBoxTest, StripOffersToEnterOrLeaveByTheBrowseMode)
{
    const struct
    {
        qint16 mode;
        const char* eye;
        const char* night;
    } cases[] = { { 0, "进入护眼模式", "进入夜间模式" }, { 1, "退出护眼模式", "进入夜间模式" },
        { -1, "进入护眼模式", "退出夜间模式" }, { 5, "进入护眼模式", "退出夜间模式" } };
    for (const auto& c : cases) {
        mode = c.mode;
        Open();
        EXPECT_EQ(Ctl("Tol_BsMd(0)")->toolTip(), QString::fromUtf8(c.eye)) << c.mode;
        EXPECT_EQ(Ctl("Tol_BsMd(1)")->toolTip(), QString::fromUtf8(c.night)) << c.mode;
    }
}

TEST_F(ToolBoxTest, StripChoicesReachTheHost)
{
    // Click path: open the strip, click the night button that offers to enter.
    Open();
    emit Cmd(6)->Click(1);
    EXPECT_EQ(Ctl("Tol_BsMd(0)")->geometry(), QRect(1000 - 97 + 4, 324 + 20 - 98, 97, 98));
    EXPECT_EQ(Ctl("Tol_BsMd(1)")->pos(), QPoint(1000 - 97 + 4, 324 + 20));
    Advance(300);
    emit Img("Tol_BsMd(1)")->MouseEnter();
    EXPECT_TRUE(Shown("TOLBrsMdTipBj"));
    EXPECT_EQ(layer->Label("TOLBrsMdTipLb")->text(), QStringLiteral("进入夜间模式"));
    emit Img("Tol_BsMd(1)")->Click(1);
    Advance(1000);
    EXPECT_FALSE(Ints(*modes).isEmpty());
    for (int m : Ints(*modes))
        EXPECT_EQ(m, 1);
    EXPECT_EQ(Ints(*commands), QList<int> { -1 });

    // Press on the command, over the eye-care button that offers to leave, release: -2.
    mode = 1;
    modes->clear();
    Open();
    emit Cmd(6)->MouseDown(1, 0, 20, 20);
    Advance(300);
    emit Img("Tol_BsMd(0)")->MouseEnter();
    emit Cmd(6)->MouseUp(1, 0, 20, -60);
    Advance(1000);
    EXPECT_FALSE(Ints(*modes).isEmpty());
    for (int m : Ints(*modes))
        EXPECT_EQ(m, -2);

    // A drag from the command onto the night button and a release there: 1.
    modes->clear();
    mode = 0;
    Open();
    emit Cmd(6)->MouseDown(1, 0, 20, 20);
    Advance(300);
    const auto over = [this](QWidget* w, QPoint at) { return Cmd(6)->mapFromGlobal(w->mapToGlobal(at)); };
    const QPoint night = over(Ctl("Tol_BsMd(1)"), QPoint(30, 30));
    emit Cmd(6)->MouseMove(1, 0, 20, 0);
    emit Cmd(6)->MouseMove(1, 0, float(night.x()), float(night.y()));
    EXPECT_EQ(layer->ToolBox().BrowseModeChoice(), 1);
    EXPECT_EQ(layer->Label("TOLBrsMdTipLb")->text(), QStringLiteral("进入夜间模式"));
    emit Cmd(6)->MouseUp(1, 0, float(night.x()), float(night.y()));
    Advance(1000);
    EXPECT_FALSE(Ints(*modes).isEmpty());
    for (int m : Ints(*modes))
        EXPECT_EQ(m, 1);

    // Onto a button and off it again: the bubble offers to close and the choice is -2.
    modes->clear();
    mode = 0;
    Open();
    emit Cmd(6)->MouseDown(1, 0, 20, 20);
    Advance(300);
    emit Img("Tol_BsMd(0)")->MouseEnter();
    emit Img("Tol_BsMd(0)")->MouseExit();
    EXPECT_EQ(layer->Label("TOLBrsMdTipLb")->text(), QStringLiteral("关闭浏览模式"));
    emit Cmd(6)->MouseUp(1, 0, 20, -60);
    Advance(1000);
    EXPECT_FALSE(Ints(*modes).isEmpty());
    for (int m : Ints(*modes))
        EXPECT_EQ(m, -2);
}

TEST_F(ToolBoxTest, StripLeftWithoutAChoice)
{
    // The strip opened by a press and release on the command, perhaps a button hovered and
    // left, then the box closed: nothing was chosen, and whatever mode is on stays on.
    for (qint16 current : { 0, 1, -1 }) {
        for (bool hovered : { false, true }) {
            SCOPED_TRACE(testing::Message() << "mode " << current << (hovered ? ", hovered" : ""));
            mode = current;
            modes->clear();
            Open();
            emit Cmd(6)->MouseDown(1, 0, 20, 20);
            emit Cmd(6)->MouseUp(1, 0, 20, 20);
            emit Cmd(6)->Click(1);
            Advance(300);
            if (hovered) {
                emit Img("Tol_BsMd(0)")->MouseEnter();
                emit Img("Tol_BsMd(0)")->MouseExit();
            }
            EXPECT_TRUE(modes->isEmpty());
            EXPECT_GT(Ctl("Tol_BsMd(0)")->x(), 0);
            PressLayer();
            Advance(1000);
            EXPECT_FALSE(layer->isVisible());
            EXPECT_TRUE(modes->isEmpty()) << Ints(*modes).size();
        }
    }

    // Hovering another command fades the strip out; closing then reports nothing.
    modes->clear();
    Open();
    emit Cmd(6)->Click(1);
    Advance(300);
    emit Cmd(8)->MouseEnter();
    Advance(600);
    EXPECT_LT(Ctl("Tol_BsMd(0)")->x(), 0);
    emit Cmd(8)->MouseExit();
    emit static_cast<PlainImage*>(Ctl("Tol_CsBj"))->Pressed(Qt::LeftButton);
    Advance(1000);
    EXPECT_TRUE(modes->isEmpty());
}

// ---- search-engine chooser ------------------------------------------------------------------

class ChooserTest : public LayerTest
{
protected:
    QWidget* Bar() { return layer->Control(QStringLiteral("Sch_Bj2")); }
    QWidget* Row(int k) { return layer->Control(QStringLiteral("Sch_LbOn(%1)").arg(k)); }
    void Hover(QWidget* w)
    {
        const QPoint at(20, 10);
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(ChooserTest, HighlightStartsOnTheEngineRow)
{
    const struct
    {
        const char* key;
        int top;
    } cases[] = { { "baidu", 4 }, { "google", 36 }, { "bing", 68 }, { "yahoo", 100 }, { "so", 132 },
        { "normal", 164 }, { "Baidu", 164 }, { "", 164 }, { "bing ", 164 } };
    for (const auto& c : cases) {
        layer->aShowSearchMenu(Picture(), QString::fromUtf8(c.key));
        EXPECT_EQ(Bar()->y(), c.top) << c.key;
        EXPECT_EQ(layer->Control("Sch_Bj")->pos(), QPoint(61, 41));
        EXPECT_EQ(layer->Control("Sch_Pic")->pos(), QPoint(83, 67));
        EXPECT_FALSE(Shown("Sch_Pic"));
        Advance(1000);
        EXPECT_TRUE(Shown("Sch_Pic"));
    }
}

TEST_F(ChooserTest, BarGlidesByQuartersAndLandsOnTheSeventeenthTick)
{
    host->resize(400, 400); // the card's place does not depend on the window
    layer->aShowSearchMenu(Picture(), "baidu");
    Advance(1000);
    Hover(Row(5));
    EXPECT_EQ(layer->SearchChooser().SchMarkTarget(), 164);
    int ticks = 0;
    while (Bar()->y() != 164 && ticks < 40) {
        Advance(15);
        ++ticks;
    }
    EXPECT_EQ(ticks, 17);
    EXPECT_EQ(layer->Control("Sch_Bj")->pos(), QPoint(61, 41));
}

TEST_F(ChooserTest, BarStopsGlidingWhenAnotherCardTakesTheLayer)
{
    layer->aShowSearchMenu(Picture(), "baidu");
    Advance(1000);
    EXPECT_TRUE(layer->SearchChooser().SchTimerOn());
    layer->aShowMsgBox(Picture(), QStringLiteral("标题"), QStringLiteral("正文"));
    Advance(100);
    EXPECT_FALSE(layer->SearchChooser().SchTimerOn());
    // The chooser opened again glides again.
    layer->aShowSearchMenu(Picture(), "bing");
    Advance(100);
    EXPECT_TRUE(layer->SearchChooser().SchTimerOn());
    Hover(Row(0));
    Advance(1000);
    EXPECT_EQ(Bar()->y(), 4);
}

TEST_F(ChooserTest, RowsChooseOnlyOnAReleaseOverTheRow)
{
    QSignalSpy chosen(layer, &nMenu::ReSchMenu);
    layer->aShowSearchMenu(Picture(), "google");
    Advance(1000);
    // Pressed on row 2, released off it: no event and the card stays.
    QTest::mousePress(Row(2), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Bar()->y(), 68);
    Advance(300);
    EXPECT_EQ(layer->Image("Sch_Bj2")->Opacity(), 80);
    QTest::mouseRelease(Row(2), Qt::LeftButton, {}, QPoint(10, 90));
    Advance(300);
    EXPECT_EQ(layer->Image("Sch_Bj2")->Opacity(), 30);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(Shown("Sch_Pic"));

    for (int k : { 4, 5 }) {
        layer->aShowSearchMenu(Picture(), "google");
        Advance(1000);
        host->Take();
        QTest::mouseClick(Row(k), Qt::LeftButton, {}, QPoint(10, 10));
        Advance(1000);
        EXPECT_EQ(chosen.takeFirst().at(0).toString(), k == 4 ? QStringLiteral("so") : QStringLiteral("normal"));
        EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
    }

    // Outside the card: closes without an event.
    layer->aShowSearchMenu(Picture(), "so");
    Advance(1000);
    PressLayer(Qt::LeftButton, QPoint(600, 500));
    Advance(1000);
    EXPECT_FALSE(Shown("Sch_Bj"));
    EXPECT_TRUE(chosen.isEmpty());
}

} // namespace
} // namespace panels::test
