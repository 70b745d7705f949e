/*
 * Exercises the text box in a shown and active window, because focus and visibility are part of
 * what is checked. The fixture puts the box beside a plain line edit that takes the focus away
 * from it. Most key and mouse events are aimed straight at the label or the edit, and long presses
 * are timed by advancing the test clock. One test sends its mouse events to the window instead, so
 * that Qt decides which widget gets them.
 */
#include "controls/textbox/mTextBox.h"

#include "controls/common/tests/ControlsTestKit.h"
#include "imaging/control/PngImagePropertyBag.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>

using namespace controls;
using namespace controls::test;

namespace {

const QColor kTipGrey(0xC0, 0xC0, 0xC0);
const QColor kText(0, 0, 0);

class mTextBoxTest : public ClockTest
{
protected:
    void SetUp() override
    {
        ClockTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 120);
        // No clock is passed, so the box takes PngImageClock::Default() at this point, after
        // ClockTest's own setup. The window owns the box and deletes it.
        box = new mTextBox(window.get());
        box->setGeometry(10, 10, 200, 35);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 60, 100, 25);
        window->show();
        // Tests share the display: a window another test shows meanwhile may take the
        // activation once; asking again wins it back.
        bool active = false;
        for (int attempt = 0; attempt < 5 && !active; ++attempt) {
            window->activateWindow();
            active = QTest::qWaitForWindowActive(window.get(), 2000);
        }
        ASSERT_TRUE(active);
        // Starts each test with the focus outside the box.
        other->setFocus();
    }
    void TearDown() override
    {
        // The box keeps a plain pointer to its clock, so it goes before ClockTest tears down.
        window.reset();
        // The source is shared by all boxes, so one set by a test must not reach the next.
        mTextBox::SetTouchModeSource(nullptr);
        ClockTest::TearDown();
    }
    // For letters only: the key code is counted from A, so 'b' gives 66. The release matters as
    // much as the press, since it is what refreshes Text().
    void Type(const QString& s)
    {
        for (QChar c : s) {
            const int key = Qt::Key_A + (c.toUpper().unicode() - 'A');
            Key(box->Edit(), QEvent::KeyPress, key, QString(c));
            Key(box->Edit(), QEvent::KeyRelease, key, QString(c));
        }
    }
    std::unique_ptr<QWidget> window;
    mTextBox* box = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(mTextBoxTest, TipRuleColours)
{
    struct Case
    {
        const char* name;
        QString text;
        QString tip;
        QString shown;
        QColor colour;
    } cases[] = {
        { "empty with tip", "", "存储名称", "存储名称", kTipGrey },
        { "text equal to the tip", "存储名称", "存储名称", "存储名称", kTipGrey },
        { "real text", "a.zip", "存储名称", "a.zip", kText },
        { "empty text and tip", "", "", "", kText },
    };
    for (const Case& c : cases) {
        mTextBox b;
        b.SetTipText(c.tip);
        b.SetText(c.text);
        EXPECT_EQ(b.Label()->text(), c.shown) << c.name;
        EXPECT_EQ(b.LabelColour(), c.colour) << c.name;
        // Text() stays what was set, even where the label shows the tip.
        EXPECT_EQ(b.Text(), c.text) << c.name;
    }
    // A new tip is judged against a label that already shows the old one.
    mTextBox b;
    b.SetTipText("旧提示");
    // The label is no longer empty, so the new tip is not put in, and the old one no longer equals
    // m_tip and is coloured as real text.
    b.SetTipText("新提示");
    EXPECT_EQ(b.Label()->text(), "旧提示");
    EXPECT_EQ(b.LabelColour(), kText);

    imaging::PngImagePropertyStore bag;
    // Stored in lower case but read as TipText: the store matches names without regard to case.
    bag.Set("tiptext", "键入文字以搜索");
    mTextBox loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Label()->text(), "键入文字以搜索");
    EXPECT_EQ(loaded.LabelColour(), kTipGrey);
    imaging::PngImagePropertyStore out;
    loaded.WriteProperties(out);
    // Only the tip is written, as the empty text equals its default.
    EXPECT_EQ(out.Count(), 1);
}

TEST_F(mTextBoxTest, ClickEditsWithAllSelectedAndLeavingTakesTheText)
{
    box->SetTipText("存储名称");
    box->SetText("old");
    QSignalSpy exit(box, &mTextBox::mExitfocus);
    Press(box->Label(), { 5, 5 });
    Release(box->Label(), { 5, 5 });
    EXPECT_TRUE(box->Editing());
    EXPECT_TRUE(box->Edit()->isVisible());
    EXPECT_FALSE(box->Label()->isVisible());
    EXPECT_EQ(box->Edit()->selectedText(), "old");
    // The control's value 0xE3A67D has blue in its high byte, hence red 0x7D and blue 0xE3 here.
    EXPECT_EQ(box->BorderColour(), QColor(0x7D, 0xA6, 0xE3));
    QTRY_VERIFY(box->Edit()->hasFocus());

    Type("x");
    EXPECT_EQ(box->Text(), "x"); // typing replaced the selection

    other->setFocus();
    // Waits with the event loop running until the focus change has been handled.
    QTRY_COMPARE(exit.count(), 1);
    EXPECT_FALSE(box->Editing());
    EXPECT_EQ(box->Label()->text(), "x");
    EXPECT_EQ(box->LabelColour(), kText);
    EXPECT_EQ(box->BorderColour(), QColor(0xE0, 0xE0, 0xE0));
}

TEST_F(mTextBoxTest, KeyPressCanSwallowOrReplaceAndKeyUpSeesTheNewText)
{
    box->tChangeType(true);
    QStringList seen;
    QObject::connect(box, &mTextBox::KeyPress, [](qint16& k) {
        if (k == 'b')
            k = 0;
        else if (k == 'c')
            k = 'C';
    });
    QObject::connect(box, &mTextBox::KeyUp,
        [&](qint16& code, qint16&) { seen << QString::number(code) + ":" + box->Text(); });
    Type("abc");
    EXPECT_EQ(box->Edit()->text(), "aC");
    // KeyUp comes even for the swallowed b, with the text still at a; by the release of c the
    // replacement C is already in the text.
    EXPECT_EQ(seen, (QStringList { "65:a", "66:a", "67:aC" }));
}

TEST_F(mTextBoxTest, TextReadWhileEditingIsAsOfTheLastKeyRelease)
{
    box->tChangeType(true);
    Type("ab");
    box->Edit()->insert("PASTED"); // a paste through the menu: no key release
    EXPECT_EQ(box->Text(), "ab");
    box->SetText("set"); // a host's Text keeps the field open
    EXPECT_TRUE(box->Editing());
    EXPECT_EQ(box->Edit()->text(), "set");
    box->Edit()->insert("+");
    // Leaving reads the edit itself, so the + arrives although no key release followed it.
    other->setFocus();
    QTRY_VERIFY(!box->Editing());
    EXPECT_EQ(box->Text(), "set+");
}

TEST_F(mTextBoxTest, HeightStaysAt35)
{
    box->resize(150, 80);
    EXPECT_EQ(box->size(), QSize(150, 35));
    // The width is 150 - 2 * 8 = 134.
    EXPECT_EQ(box->Label()->geometry(), QRect(8, 8, 134, 22));
    EXPECT_EQ(box->Edit()->geometry(), box->Label()->geometry());
}

TEST_F(mTextBoxTest, LongPressBecomesARightClickOnlyInTouchMode)
{
    int clicks = 0;
    box->SetLongPressAction([&] { ++clicks; });
    clock.SetCursor(QPoint(100, 100), nullptr);
    mTextBox::SetTouchModeSource([] { return QStringLiteral("开"); });
    Press(box->Label(), { 5, 5 });
    // The box's stored place starts at 0, 0, so the first tick sees movement and seven still ticks
    // must follow: 600 ms is too soon and 800 ms just enough.
    clock.Advance(600);
    EXPECT_EQ(clicks, 0);
    clock.Advance(200);
    EXPECT_EQ(clicks, 1);
    clock.Advance(2000);
    EXPECT_EQ(clicks, 1); // the timer stopped

    // Any movement starts the count again.
    Press(box->Edit(), { 5, 5 });
    // Gives five still ticks, as the pointer is where the last press left it. The move then resets
    // the count on tick 6, and it reaches 7 on tick 13, at 1300 ms.
    clock.Advance(500);
    clock.SetCursor(QPoint(101, 100), nullptr);
    clock.Advance(600);
    EXPECT_EQ(clicks, 1);
    clock.Advance(200);
    EXPECT_EQ(clicks, 2);

    mTextBox::SetTouchModeSource([] { return QStringLiteral("关"); });
    Press(box->Edit(), { 5, 5 });
    // With touch mode off each tick returns before it counts, however long the press lasts.
    clock.Advance(3000);
    EXPECT_EQ(clicks, 2);
    Release(box->Edit(), { 5, 5 });
}

// A click on the label: the label gives way to the edit at the press, so the release reaches the
// window, not the label. The press is over all the same; no long press follows it.
TEST_F(mTextBoxTest, ClickOnTheLabelEndsThePressWhereverItsReleaseGoes)
{
    int clicks = 0;
    box->SetLongPressAction([&] { ++clicks; });
    clock.SetCursor(QPoint(100, 100), nullptr);
    mTextBox::SetTouchModeSource([] { return QStringLiteral("开"); });
    // The label's place in window coordinates, as the events below go to the window and not to a
    // widget.
    const QPoint at = box->Label()->mapTo(window.get(), QPoint(5, 5));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(box->Label()->isHidden());
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
    // Long enough for a long press if the timer were still running.
    clock.Advance(2000);
    EXPECT_EQ(clicks, 0);

    // A press held still on the label is still a long press.
    box->setFocus();
    // Focus going in and out again brings the label back, so the next press lands on it.
    other->setFocus();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    // Exactly the eight ticks needed: none ran during the first press, so the stored place is
    // still 0, 0 and the first tick only resets the count.
    clock.Advance(800);
    EXPECT_EQ(clicks, 1);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
}
