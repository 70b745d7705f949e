#include "panels/layer/tests/LayerFixture.h"
#include "panels/layer/MessageBoxCard.h"
#include "panels/layer/ToolBoxCard.h"

#include <QApplication>

#include <functional>

namespace panels::test {
namespace {

// The box opens: carrier 0 → 50 in 120 ms (its first step at once), content shown, → 100 by
// 240 ms, then the veil 0 → 100 by 510 ms.
TEST_F(LayerTest, MessageBoxOpensInItsLadderOverTheVeil)
{
    layer->aShowMsgBox(Picture(), QStringLiteral("提示"), QStringLiteral("正文"), true, "exit");
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->size(), host->size());
    EXPECT_TRUE(Shown("Msg_Bj"));
    EXPECT_TRUE(Shown("Msg_Bj2"));
    EXPECT_FALSE(Shown("Msg_Pic"));
    EXPECT_EQ(Opacity("Msg_Bj"), 10);
    Advance(119);
    EXPECT_FALSE(Shown("Msg_Pic"));
    Advance(1);
    EXPECT_TRUE(Shown("Msg_Pic"));
    EXPECT_EQ(Opacity("Msg_Bj"), 60);
    Advance(119);
    EXPECT_EQ(Opacity("Msg_Bj2"), 0);
    Advance(1);
    EXPECT_EQ(Opacity("Msg_Bj"), 100);
    EXPECT_EQ(Opacity("Msg_Bj2"), 10);
    Advance(270);
    EXPECT_EQ(Opacity("Msg_Bj2"), 100);
    EXPECT_TRUE(host->log.isEmpty());

    // Centred, content at +29, +20, veil over 1.3 × the layer.
    QWidget* bj = layer->Control("Msg_Bj");
    EXPECT_EQ(bj->geometry(), QRect(294, 234, 412, 231));
    EXPECT_EQ(layer->Control("Msg_Pic")->pos(), QPoint(323, 254));
    EXPECT_EQ(layer->Control("Msg_Bj2")->geometry(), QRect(0, 0, 1300, 910));
    EXPECT_EQ(layer->Label("Msg_Label(0)")->text(), QStringLiteral("提示"));
    EXPECT_EQ(layer->Label("Msg_Label(1)")->text(), QStringLiteral("正文"));
}

struct Answer
{
    const char* name;
    bool choose;
    const char* button; // null: the close button
    QStringList events;
};

TEST_F(LayerTest, MessageBoxReportsItsAnswerAfterItHasFadedOut)
{
    const Answer answers[] = {
        { "ok only", false, "Msg_Ok", { "ChangeVisible(0)", "MsgBoxChoose(1,flag)" } },
        { "ok of two", true, "Msg_Ok2", { "ChangeVisible(0)", "MsgBoxChoose(1,flag)" } },
        { "cancel", true, "Msg_Cancel", { "ChangeVisible(0)", "MsgBoxChoose(0,flag)" } },
        { "close button", true, nullptr, { "ChangeVisible(0)" } },
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        layer->aShowMsgBox(Picture(), "t", "m", a.choose, "flag");
        EXPECT_EQ(Shown("Msg_Ok"), !a.choose);
        EXPECT_EQ(Shown("Msg_Ok2"), a.choose);
        EXPECT_EQ(Shown("Msg_Cancel"), a.choose);
        Advance(1000);
        host->Take();
        if (a.button)
            Press(a.button);
        else
            emit layer->Image("Msg_Close")->Click(1);
        EXPECT_EQ(Opacity("Msg_Bj2"), 90);
        // 100 → 49 in 150 ms, then 49 → 0 in 120 ms more.
        Advance(269);
        EXPECT_TRUE(host->log.isEmpty());
        Advance(1);
        EXPECT_EQ(host->Take(), a.events);
    }
}

// A choice may name its two buttons (允许 / 阻止 for a page's downloads): the names are that
// box's only, the next choice says 确认 and 取消 again, and the left button still answers no.
TEST_F(LayerTest, ChoiceNamesItsButtonsForItsOwnBoxOnly)
{
    const auto captions = [&] {
        return layer->Button("Msg_Cancel")->Caption() + QLatin1Char('|') + layer->Button("Msg_Ok2")->Caption();
    };
    layer->aShowMsgBox(Picture(), "t", "m", true, "flag", QStringLiteral("允许"), QStringLiteral("阻止"));
    EXPECT_EQ(captions(), QStringLiteral("阻止|允许"));
    Advance(1000);
    host->Take();
    Press("Msg_Cancel");
    Advance(270);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", "MsgBoxChoose(0,flag)" }));

    layer->aShowMsgBox(Picture(), "t", "m", true, "flag");
    EXPECT_EQ(captions(), QStringLiteral("取消|确认"));
}

// An answer, once given, is final: Enter, a click or Space on a button while the box fades out
// change nothing, early in the fade (buttons still shown) or late (Enter, with only the carrier
// left).
TEST_F(LayerTest, AnswerGivenStandsThroughTheFadeOut)
{
    const auto click = [this](const char* name) {
        return [this, name] { QTest::mouseClick(layer->Button(QLatin1String(name)), Qt::LeftButton); };
    };
    const auto space = [this](const char* name) {
        return [this, name] { QTest::keyClick(layer->Button(QLatin1String(name)), Qt::Key_Space); };
    };
    const auto enter = [this] { layer->setOKCommand(); };
    const auto closeGlyph = [this] { emit layer->Image("Msg_Close")->Click(1); };
    struct Case
    {
        const char* name;
        std::function<void()> answer;
        int late; // ms after the answer
        std::function<void()> after;
        QStringList events;
    };
    const QStringList cancelled { "ChangeVisible(0)", "MsgBoxChoose(0,exit)" };
    const QStringList confirmed { "ChangeVisible(0)", "MsgBoxChoose(1,exit)" };
    const Case cases[] = {
        { "cancel, enter", click("Msg_Cancel"), 60, enter, cancelled },
        { "cancel, late enter", click("Msg_Cancel"), 200, enter, cancelled },
        { "cancel, click ok", click("Msg_Cancel"), 60, click("Msg_Ok2"), cancelled },
        { "cancel, space on ok", click("Msg_Cancel"), 60, space("Msg_Ok2"), cancelled },
        { "ok, click cancel", click("Msg_Ok2"), 60, click("Msg_Cancel"), confirmed },
        { "close, enter", closeGlyph, 60, enter, { "ChangeVisible(0)" } },
        { "enter with cancel held, cancel let go",
            [this, enter] {
                QTest::mousePress(layer->Button("Msg_Cancel"), Qt::LeftButton);
                enter();
            },
            60, [this] { QTest::mouseRelease(layer->Button("Msg_Cancel"), Qt::LeftButton); }, confirmed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->aShowMsgBox(Picture(), "t", "m", true, "exit");
        Advance(1000);
        host->Take();
        c.answer();
        Advance(c.late);
        c.after();
        c.after();
        Advance(1000);
        EXPECT_EQ(host->Take(), c.events);
        EXPECT_FALSE(layer->isVisible());
    }
}

TEST_F(LayerTest, PressesBesideTheBoxDoNotCloseIt)
{
    layer->aShowMsgBox(Picture(), "t", "m");
    Advance(1000);
    host->Take();
    PressLayer(Qt::LeftButton, QPoint(10, 10));
    PressLayer(Qt::RightButton, QPoint(990, 690));
    Advance(1000);
    EXPECT_TRUE(host->log.isEmpty());
    EXPECT_EQ(Opacity("Msg_Bj"), 100);
}

TEST_F(LayerTest, WrongDownloadAddressBoxNeverAnswers)
{
    layer->aShowMsgBox(Picture(), QStringLiteral("错误的下载地址"), "m");
    Advance(1000);
    host->Take();
    Press("Msg_Ok");
    Advance(1000);
    // Its end hands over to the download panel: no answer, and the layer stays up.
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    EXPECT_TRUE(Shown("Dwn_Bj"));
}

TEST_F(LayerTest, OpeningTheBoxClearsThePendingToolCommandAndTheOldAnswer)
{
    layer->ToolBox().SetTolPendingCmd(3);
    layer->aShowMsgBox(Picture(), "t", "m", false, "a");
    EXPECT_EQ(layer->ToolBox().TolPendingCmd(), -1);
    Advance(1000);
    Press("Msg_Ok");
    Advance(1000);
    layer->aShowMsgBox(Picture(), "t", "m", true, "b");
    EXPECT_EQ(layer->MessageBox().MsgChoice(), MessageBoxCard::Choice::None);
    Advance(1000);
    host->Take();
    emit layer->Image("Msg_Close")->Click(1);
    Advance(1000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, MessageLabelKeepsItsBox)
{
    layer->aShowMsgBox(Picture(), "t", QString(400, QChar(0x5b57)));
    EXPECT_EQ(layer->Label("Msg_Label(1)")->size(), QSize(311, 65));
}

} // namespace
} // namespace panels::test

namespace panels::test {
namespace {

// Each card with a default button: Enter reaches that button as its access key (its Click), and
// once the card stands the button has the focus, so Space presses it too. When the card fades
// out the focus goes back to the layer, not on to another widget.
TEST_F(LayerTest, DefaultButtonTakesEnterAndTheFocusOfItsCard)
{
    host->activateWindow();
    QTRY_VERIFY(host->isActiveWindow());
    const struct
    {
        const char* name;
        std::function<void()> open;
        const char* button;
    } cards[] = {
        { "box with ok", [this] { layer->aShowMsgBox(Picture(), "t", "m", false, "f"); }, "Msg_Ok" },
        { "box with ok and cancel", [this] { layer->aShowMsgBox(Picture(), "t", "m", true, "f"); }, "Msg_Ok2" },
        { "notice", [this] { layer->aShowNwd(Picture(), "u", "t", ""); }, "Nwd_Ok" },
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.name);
        c.open();
        controls::mButton* button = layer->Button(QLatin1String(c.button));
        EXPECT_EQ(layer->DefaultButton(), button);
        Advance(1000);
        EXPECT_EQ(QApplication::focusWidget(), button);
        int clicks = 0;
        const auto counted = QObject::connect(button, &controls::mButton::Click, [&] { ++clicks; });
        layer->setOKCommand();
        EXPECT_EQ(clicks, 1);
        Advance(200); // fading out: the focus has left the card's buttons
        EXPECT_EQ(QApplication::focusWidget(), layer);
        Advance(1000);
        QObject::disconnect(counted);
    }
    EXPECT_EQ(layer->DefaultButton(), nullptr);

    // Space on the box's focused OK answers it.
    layer->aShowMsgBox(Picture(), "t", "m", true, "space");
    Advance(1000);
    host->Take();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    Advance(1000);
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", "MsgBoxChoose(1,space)" }));
}

} // namespace
} // namespace panels::test
