/*
 * Drives one row inside a shown window and checks its signals, value text, places and highlights.
 * The fixture makes a 600 x 69 row without a tip, and its ClickRow sends a press and a release to
 * the row itself. Fades and the flipped switch are checked after the test's clock is moved on,
 * while the list, a real popup, is waited for with QTRY_VERIFY.
 */
#include "controls/option/mOptBtn.h"

#include "controls/common/tests/ControlsTestKit.h"
#include "controls/switch/oCheckBox.h"
#include "controls/textbox/mTextBox.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "resources/Resources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace controls;
using namespace controls::test;

namespace {

class mOptBtnTest : public ClockTest
{
protected:
    void SetUp() override
    {
        ClockTest::SetUp();
        InitVeltranaResources();
        window = std::make_unique<QWidget>();
        window->resize(640, 100);
        row = new mOptBtn(window.get());
        row->setGeometry(0, 0, 600, 69);
        row->SetaCaption("下载目录");
        // Replaces the constructor's "<Tip>", so tests start with a centred title.
        row->SetaTipText("");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The row goes with its parent window, before the base fixture is taken down.
        window.reset();
        ClockTest::TearDown();
    }
    void ClickRow(QPoint at = { 100, 30 })
    {
        Press(row, at);
        Release(row, at);
    }
    std::unique_ptr<QWidget> window;
    mOptBtn* row = nullptr;
};

} // namespace

TEST_F(mOptBtnTest, TipMovesTheTitleUp)
{
    row->SetaValue(0);
    const int h = row->TitleLabel()->height();
    EXPECT_EQ(row->TitleLabel()->y(), qRound(34.5 - h / 2.0));
    row->SetaTipText("下载文件默认存放的位置");
    // 69 * 0.17 is 11.73, so the title's top is 12, and the tip's, 24 lower, is 35.73 or 36.
    EXPECT_EQ(row->TitleLabel()->y(), qRound(69 * 0.17));
    EXPECT_EQ(row->TipLabel()->y(), qRound(69 * 0.17 + 24));
    EXPECT_EQ(row->TitleLabel()->x(), 20);
    EXPECT_EQ(row->TipLabel()->x(), 20);
}

TEST_F(mOptBtnTest, CommandRowClickReportsOptClick)
{
    row->SetaValue(0);
    row->SetaReValue("打开");
    EXPECT_FALSE(row->Chevron()->isHidden());
    EXPECT_EQ(row->Chevron()->geometry().right() + 1, 600 - 16);
    EXPECT_EQ(row->ValueLabel()->geometry().right() + 1, row->Chevron()->x());
    QSignalSpy click(row, &mOptBtn::OptClick);
    QSignalSpy change(row, &mOptBtn::ValueChange);
    ClickRow();
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(change.count(), 0);
}

TEST_F(mOptBtnTest, SwitchRowClickAnywhereFlipsOnce)
{
    // The value goes first because SetaValue(3) sets the knob from it.
    row->SetaReValue("关");
    row->SetaValue(3);
    EXPECT_FALSE(row->Switch()->isHidden());
    EXPECT_FALSE(row->Switch()->Value());
    EXPECT_NEAR(row->Switch()->geometry().right(), row->ValueLabel()->geometry().right(), 1);
    QSignalSpy click(row, &mOptBtn::OptClick);
    QSignalSpy change(row, &mOptBtn::ValueChange);
    ClickRow();
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change.at(0).at(0).toString(), "开");
    EXPECT_EQ(row->aReValue(), "开");
    EXPECT_EQ(click.count(), 0);
    clock.Advance(1000);
    EXPECT_TRUE(row->Switch()->Value());

    // A value set by the host moves the knob only when the kinds' widgets are shown again.
    row->SetaReValue("关");
    EXPECT_EQ(row->aReValue(), "关");
    EXPECT_TRUE(row->Switch()->Value());
    row->DoChangeValue();
    EXPECT_FALSE(row->Switch()->Value());
    // A text that is neither side leaves the knob where it was, here off.
    row->SetaReValue("maybe");
    row->DoChangeValue();
    EXPECT_FALSE(row->Switch()->Value());
}

TEST_F(mOptBtnTest, TextRowReportsEveryKey)
{
    row->SetaValue(1);
    row->SetaReValue("");
    QStringList values;
    QObject::connect(row, &mOptBtn::ValueChange, [&](const QString& v) { values << v; });
    row->TextBox()->tChangeType(true);
    for (QChar c : QStringLiteral("abc")) {
        const int key = Qt::Key_A + (c.unicode() - 'a');
        Key(row->TextBox()->Edit(), QEvent::KeyPress, key, QString(c));
        // The row reports on the release, so each letter adds one entry to values.
        Key(row->TextBox()->Edit(), QEvent::KeyRelease, key, QString(c));
    }
    EXPECT_EQ(values, (QStringList { "a", "ab", "abc" }));
    EXPECT_EQ(row->aReValue(), "abc");
}

TEST_F(mOptBtnTest, ChoiceRowOpensItsListAndAPickReportsChangeThenClick)
{
    row->AddComboBox("百度搜索");
    row->AddComboBox("必应搜索");
    row->SetaReValue("百度搜索");
    row->SetaValue(2);
    QStringList order;
    QObject::connect(row, &mOptBtn::ValueChange, [&](const QString& v) { order << "change:" + v; });
    QObject::connect(row, &mOptBtn::OptClick, [&] { order << "click"; });
    ClickRow();
    QTRY_VERIFY(row->ListOpen());
    // A second click closes the open list; as nothing was picked, it leaves no entry in order.
    ClickRow();
    QTRY_VERIFY(!row->ListOpen());
    ClickRow();
    QTRY_VERIFY(row->ListOpen());
    QAbstractItemView* list = row->ComboBox()->view();
    // Row 1 is the second entry; Return confirms it as a user's pick, which raises activated.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!row->ListOpen());
    EXPECT_EQ(order, (QStringList { "change:必应搜索", "click" }));
    EXPECT_EQ(row->aReValue(), "必应搜索");
}

TEST_F(mOptBtnTest, PropertyBagAndKindWithoutLayout)
{
    imaging::PngImagePropertyStore empty;
    mOptBtn fresh;
    EXPECT_EQ(fresh.aCaption(), "<Title>");
    EXPECT_EQ(fresh.aValue(), 0);
    // An empty store gives the defaults, which moves the kind from a new row's 0 to -1.
    fresh.ReadProperties(empty);
    EXPECT_EQ(fresh.aValue(), -1);
    EXPECT_EQ(fresh.aReValue(), "<ReValue>");
    QSignalSpy click(&fresh, &mOptBtn::OptClick);
    imaging::PngImagePropertyStore out;
    fresh.WriteProperties(out);
    // Everything is at its default now, so nothing is stored.
    EXPECT_EQ(out.Count(), 0);

    imaging::PngImagePropertyStore bag;
    // The keys are in lower case although ReadProperties asks for "Caption", so the lookup has to
    // ignore case.
    bag.Set("caption", "平滑滚动");
    bag.Set("atiptext", "");
    bag.Set("arevalue", "开");
    bag.Set("avalue", 3);
    mOptBtn loaded;
    loaded.ReadProperties(bag);
    EXPECT_TRUE(loaded.Switch()->Value());
    EXPECT_EQ(loaded.aCaption(), "平滑滚动");

    // A choice kind is not laid out again by the kind alone.
    row->SetaValue(0);
    row->SetaReValue("长长的值文字");
    const QPoint before = row->ValueLabel()->pos();
    // With the chevron the text ends at 564; kind 2 hides it but skips the layout, so the text
    // stays there until the resize to 601 moves its end to 585.
    row->SetaValue(2);
    EXPECT_EQ(row->ValueLabel()->pos(), before);
    row->resize(601, 69);
    EXPECT_NE(row->ValueLabel()->pos(), before);
}

TEST_F(mOptBtnTest, HoverAndPressLooks)
{
    row->SetaValue(2);
    QEnterEvent enter(QPointF(50, 30), QPointF(50, 30), row->mapToGlobal(QPointF(50, 30)));
    QCoreApplication::sendEvent(row, &enter);
    clock.Advance(1000);
    EXPECT_EQ(row->RowHighlight()->Opacity(), 50);
    EXPECT_EQ(row->ValueHighlight()->Opacity(), 50);
    Press(row, { 50, 30 });
    // A press sets the strength at once, so the clock is not moved.
    EXPECT_EQ(row->RowHighlight()->Opacity(), 100);
    Leave(row);
    clock.Advance(2000);
    EXPECT_EQ(row->RowHighlight()->Opacity(), 0);
    EXPECT_EQ(row->ValueHighlight()->Opacity(), 0);
    // x 700 lies outside the 600 wide row, so the release is no click and no list opens.
    Release(row, { 700, 30 });
}
