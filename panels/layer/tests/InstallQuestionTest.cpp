#include "panels/layer/tests/LayerFixture.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <functional>

namespace panels::test {
namespace {

class InstallQuestionTest : public LayerTest
{
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        answers = std::make_unique<QSignalSpy>(layer, &nMenu::InstallQuestionAnswered);
    }
    void Ask(bool theme = false)
    {
        layer->aShowInstallQuestion(Picture(), theme, QStringLiteral("notes"), QStringLiteral("store.example"));
    }
    // Keys as the person types them, to the widget that holds the window's keys (the test's
    // window need not be the active one on a shared display).
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = host->focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // The answers given so far; the answer leaves on the next turn of the event loop.
    QList<bool> Answers()
    {
        QCoreApplication::processEvents();
        QList<bool> out;
        for (const QList<QVariant>& a : *answers)
            out << a.at(0).toBool();
        answers->clear();
        return out;
    }

    std::unique_ptr<QSignalSpy> answers;
};

// The card asks with its own title, the name and the site; 取消 has the keys, and 安装 counts
// only once the card has stood a second.
TEST_F(InstallQuestionTest, AsksWithCancelFocusedAndInstallArmedAfterASecond)
{
    Ask();
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->Label("Ins_Label(0)")->text(), QStringLiteral("安装应用"));
    EXPECT_TRUE(layer->Label("Ins_Label(1)")->text().contains(QStringLiteral("“notes”")));
    EXPECT_TRUE(layer->Label("Ins_Label(1)")->text().contains(QStringLiteral("store.example")));
    EXPECT_EQ(host->focusWidget(), layer);
    EXPECT_EQ(layer->InstallFocus(), 0);
    EXPECT_FALSE(layer->Button("Ins_Ok")->isEnabled());
    Advance(120);
    EXPECT_TRUE(Shown("Ins_Pic"));
    Advance(999);
    EXPECT_FALSE(layer->InstallArmed());
    Advance(1);
    EXPECT_TRUE(layer->InstallArmed());
    EXPECT_TRUE(layer->Button("Ins_Ok")->isEnabled());
    EXPECT_TRUE(Answers().isEmpty());

    layer->aHideAll();
    Ask(true);
    EXPECT_EQ(layer->Label("Ins_Label(0)")->text(), QStringLiteral("安装主题"));
}

struct Way
{
    const char* name;
    std::function<void()> act;
    QList<bool> answers;
};

// Every way out but an armed 安装 is a no; an 安装 before the card has stood its second is no
// answer at all, and the question stands.
TEST_F(InstallQuestionTest, OnlyAnArmedInstallSaysYes)
{
    const auto press = [this](const char* name) {
        return [this, name] { emit layer->Button(QLatin1String(name))->Click(); };
    };
    const auto key = [this](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return [this, k, m] { Type(k, m); }; };
    const Way ways[] = {
        { "取消", press("Ins_Cancel"), { false } },
        { "Esc", key(Qt::Key_Escape), { false } },
        { "Enter on 取消", [this] { layer->setOKCommand(); }, { false } },
        { "Space on 取消", key(Qt::Key_Space), { false } },
        { "close glyph", [this] { emit layer->Image("Ins_Close")->Click(1); }, { false } },
        { "Tab twice, Space", [this] {
             Type(Qt::Key_Tab);
             Type(Qt::Key_Tab);
             Type(Qt::Key_Space);
         }, { false } },
        { "another card", [this] { layer->aShowMsgBox(Picture(), "t", "m"); }, { false } },
        { "withdrawn", [this] { layer->WithdrawInstallQuestion(); }, { false } },
        { "a press beside the card", [this] { PressLayer(); }, {} },
        { "a letter", key(Qt::Key_A), {} },
        { "安装", press("Ins_Ok"), { true } },
        { "Tab, Space", [this] {
             Type(Qt::Key_Tab);
             Type(Qt::Key_Space);
         }, { true } },
        { "Shift+Tab, Enter", [this] {
             Type(Qt::Key_Backtab, Qt::ShiftModifier);
             layer->setOKCommand();
         }, { true } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        layer->aHideAll();
        Answers();
        Ask();
        Advance(1120);
        ASSERT_TRUE(layer->InstallArmed());
        way.act();
        EXPECT_EQ(Answers(), way.answers);
        EXPECT_EQ(layer->InstallQuestionOpen(), way.answers.isEmpty());
        if (way.answers.isEmpty())
            continue;
        // An answer stands: nothing during the fade-out gives another.
        layer->setOKCommand();
        Type(Qt::Key_Space);
        Advance(1000);
        EXPECT_TRUE(Answers().isEmpty());
    }

    // Before the card has stood its second, 安装 by click, Enter or Space is no answer.
    layer->aHideAll();
    Answers();
    Ask();
    Advance(1000);
    emit layer->Button("Ins_Ok")->Click();
    Type(Qt::Key_Tab);
    EXPECT_EQ(layer->InstallFocus(), 1);
    layer->setOKCommand();
    Type(Qt::Key_Space);
    EXPECT_TRUE(Answers().isEmpty());
    EXPECT_TRUE(layer->InstallQuestionOpen());
    Advance(120);
    layer->setOKCommand();
    EXPECT_EQ(Answers(), QList<bool> { true });
}

// A second question while one stands neither opens nor changes the first.
TEST_F(InstallQuestionTest, OneQuestionAtATime)
{
    Ask();
    Advance(1120);
    layer->aShowInstallQuestion(Picture(), true, QStringLiteral("other"), QStringLiteral("elsewhere.example"));
    EXPECT_EQ(layer->Label("Ins_Label(0)")->text(), QStringLiteral("安装应用"));
    EXPECT_TRUE(layer->Label("Ins_Label(1)")->text().contains(QStringLiteral("“notes”")));
    EXPECT_TRUE(layer->InstallArmed());
    emit layer->Button("Ins_Ok")->Click();
    EXPECT_EQ(Answers(), QList<bool> { true });
}

} // namespace
} // namespace panels::test
