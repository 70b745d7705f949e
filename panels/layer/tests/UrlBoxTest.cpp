/*
 * Drives the address box with synthetic keys, mouse events and menu triggers, then checks its
 * text, icon, suggestion rows, signals and the calls the host recorded. Each test works on the
 * history seeded in SetUp, and those that need the card open it with OpenBox and read the result
 * back through layer->AddressBox(). Signal spies are made before the action they watch, since they
 * record only from their creation on. Timed behaviour, such as shading and the long press, is
 * moved on with Advance.
 */
#include "panels/layer/tests/AddressFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace panels::test {
namespace {

// The case tables hold plain UTF-8 literals, Chinese ones among them, so they are decoded here
// before they meet a QString.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

class UrlBoxTest : public AddressTest
{
protected:
    void SetUp() override
    {
        AddressTest::SetUp();
        Fill(data->HisBefore(), { { "旧例", "http://old.example.cn/" } });
        Fill(data->HisYesterday(), { { "昨天", "http://www.example.cn/y" }, { "无关", "http://other.cn/" } });
        Fill(data->HisToday(), { { "首页", "http://www.example.cn/" }, { "新闻", "http://news.example.cn/" } });
    }
};

TEST_F(UrlBoxTest, OpeningSetsTextSelectionAndIcon)
{
    // The placeholder opens as an empty box. A single character stays unselected with the caret
    // behind it, so the next key appends; the two longer texts are selected whole, so the next key
    // replaces them.
    const struct
    {
        const char* name;
        const char* input;
        const char* text;
        bool selectedAll;
        const char* icon;
    } cases[] = {
        { "placeholder", "输入网址或搜索", "", false, "W" },
        { "one character", "a", "a", false, "Q" },
        { "address", "http://a.cn/", "http://a.cn/", true, "W" },
        { "search word", "星澜", "星澜", true, "Q" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBox(U(c.input), 400);
        EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
        EXPECT_EQ(Text()->text(), U(c.text));
        // An empty text equals its empty selection, so the isEmpty() check keeps the placeholder
        // case from counting as selected.
        EXPECT_EQ(Text()->selectedText() == Text()->text() && !Text()->text().isEmpty(), c.selectedAll);
        EXPECT_EQ(Text()->cursorPosition(), Text()->text().size());
        EXPECT_EQ(layer->AddressBox().UrlIconName(), U(c.icon));
        // The card is 2 wider than the 400 given to OpenBox. Its height of 29 is the card without
        // rows, the base for the row sum in the suggestion test.
        EXPECT_EQ(layer->Control("Url_Pic")->geometry(), QRect(129, 35, 402, 29));
        EXPECT_TRUE(Shown("ImgIcon"));
        EXPECT_EQ(layer->AddressBox().UrlListIndex(), -1);
    }
}

TEST_F(UrlBoxTest, IconTellsAnAddressFromASearchAfterEveryKey)
{
    // A dot, a slash or a drive path is enough for W, even with no scheme. "www" has none of these
    // and stays a search, as does text with a space.
    const struct
    {
        const char* typed;
        const char* icon;
    } cases[] = { { "weather", "Q" }, { "a.b", "W" }, { "a/b", "W" }, { "c:\\x", "W" }, { "www", "Q" },
        { "星澜 浏览器", "Q" } };
    for (const auto& c : cases) {
        OpenBox();
        Type(U(c.typed));
        EXPECT_EQ(layer->AddressBox().UrlIconName(), U(c.icon)) << c.typed;
    }
    // Deleting the only character leaves an empty box, which shows W just as the placeholder does.
    OpenBox(U("x"));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(layer->AddressBox().UrlIconName(), U("W"));
}

TEST_F(UrlBoxTest, TypingShowsSuggestionsAndArrowsWithEnterOpenOne)
{
    OpenBox();
    QSignalSpy open(layer, &nMenu::zOpenUrl);
    // Typed in capitals on purpose: the seeded addresses are lower case, so the match has to
    // ignore case.
    Type(U("EXAMPLE"));
    EXPECT_EQ(RowUrls(),
        (QStringList { "http://news.example.cn/", "http://www.example.cn/", "http://www.example.cn/y",
            "http://old.example.cn/" }));
    // 29 for the bare card, 28 for each of the four rows and 1 more: 142.
    EXPECT_EQ(layer->Control("Url_Pic")->height(), 29 + 4 * 28 + 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(layer->AddressBox().UrlRow(k)->isVisible()) << k;
    EXPECT_FALSE(layer->AddressBox().UrlRow(4)->isVisible());

    // From -1 the two presses go to row 0 and then row 1, and the text takes on the address of the
    // row reached.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), 1);
    EXPECT_EQ(Text()->text(), U("http://www.example.cn/"));
    EXPECT_EQ(Text()->cursorPosition(), Text()->text().size());
    EXPECT_EQ(layer->AddressBox().UrlRowCount(), 4); // walking does not rebuild
    Key(Qt::Key_Return);
    EXPECT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), U("http://www.example.cn/"));
    EXPECT_TRUE(Shown("Url_Pic")); // the host closes the layer after it opened the page
}

TEST_F(UrlBoxTest, ArrowsStopAtTheEndsAndTypingStartsAgain)
{
    OpenBox();
    // All four example addresses contain this text, /y included, so the list is as long as for
    // "example".
    Type(U("example.cn/"));
    ASSERT_EQ(layer->AddressBox().UrlRowCount(), 4);
    // The fifth press finds the last row already chosen and stays at 3 instead of wrapping round
    // to 0.
    for (int expected : { 0, 1, 2, 3, 3 }) {
        Key(Qt::Key_Down);
        EXPECT_EQ(layer->AddressBox().UrlListIndex(), expected);
    }
    // Four presses lead 3, 2, 1, 0, -1. The last step leaves the list without writing the typed
    // text back.
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Up);
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), -1);
    EXPECT_EQ(Text()->text(), U("http://news.example.cn/")); // row 0's, kept
    Key(Qt::Key_Backspace);
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), -1);
    ASSERT_EQ(RowUrls(), QStringList { "http://news.example.cn/" });
    Key(Qt::Key_Down);
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), 0);
}

TEST_F(UrlBoxTest, ArrowsDoNothingWhileNoListShows)
{
    OpenBox();
    Type(U("news"));
    ASSERT_EQ(layer->AddressBox().UrlRowCount(), 1);
    Type(U("zz")); // nothing matches now; row 0 still remembers its last address
    ASSERT_EQ(layer->AddressBox().UrlRowCount(), 0);
    EXPECT_EQ(layer->Control("Url_Pic")->height(), 29);
    // With no row showing, neither arrow may copy row 0's old address over the typed text or move
    // the index.
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(Text()->text(), U("newszz"));
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), -1);
}

TEST_F(UrlBoxTest, AHeldArrowMovesOneRowWhenLetGo)
{
    OpenBox();
    Type(U("example"));
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as auto-repeat. A held key sends such press and
        // release pairs, and three of them must leave the index at -1; the plain key after the
        // loop then moves it to 0.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(Text(), &press);
        QApplication::sendEvent(Text(), &release);
    }
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), -1);
    Key(Qt::Key_Down);
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), 0);
}

TEST_F(UrlBoxTest, EnterOpensTheUntrimmedTextAndCtrlEnterCompletes)
{
    const struct
    {
        const char* name;
        const char* typed;
        bool ctrl;
        const char* text;
        const char* opened; // nullptr: nothing opened
    } cases[] = {
        { "empty box", "", false, "", "" },
        { "spaces kept", " a b ", false, " a b ", " a b " },
        { "completion", "veltrana", true, "www.veltrana.com", nullptr },
        { "completion of nothing", "", true, "www..com", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBox();
        QSignalSpy open(layer, &nMenu::zOpenUrl);
        Type(U(c.typed));
        Key(Qt::Key_Return, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(Text()->text(), U(c.text));
        EXPECT_EQ(Text()->cursorPosition(), Text()->text().size());
        // This has to be an ASSERT: at(0) below is invalid on an empty spy.
        ASSERT_EQ(open.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(open.at(0).at(0).toString(), U(c.opened));
        }
    }
    // After a completion, Enter opens the completed text.
    QSignalSpy open(layer, &nMenu::zOpenUrl);
    Key(Qt::Key_Enter);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), U("www..com"));
}

TEST_F(UrlBoxTest, ReleasingCtrlAfterPasteSelectsEverything)
{
    OpenBox();
    QApplication::clipboard()->setText(U("example"));
    Type(U("x"));
    EXPECT_EQ(Text()->selectedText(), QString());
    QTest::keyClick(Text(), Qt::Key_V, Qt::ControlModifier); // Ctrl down, V, Ctrl up
    EXPECT_EQ(Text()->text(), U("xexample"));
    // The selection covers the "x" typed earlier too, not just the pasted part.
    EXPECT_EQ(Text()->selectedText(), U("xexample"));
}

TEST_F(UrlBoxTest, ARowClickOpensItsAddress)
{
    OpenBox();
    Type(U("example"));
    QSignalSpy open(layer, &nMenu::zOpenUrl);
    // Row 2 is yesterday's /y in the seeded order. The click goes to the row's HitArea and also
    // puts the address into the text.
    QTest::mouseClick(layer->AddressBox().UrlRow(2)->HitArea(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), U("http://www.example.cn/y"));
    EXPECT_EQ(Text()->text(), U("http://www.example.cn/y"));
}

TEST_F(UrlBoxTest, ThePointerOnAnotherRowDimsTheKeyboardRowButKeepsItsPlace)
{
    OpenBox();
    Type(U("example"));
    Key(Qt::Key_Down);
    // Gives the shading time to reach its full value of 10 before it is read; the second wait does
    // the same for the way back to 0.
    Advance(500);
    EXPECT_EQ(layer->AddressBox().UrlRow(0)->Shading()->Opacity(), 10);
    emit layer->AddressBox().UrlRow(2)->iMouseEnter();
    Advance(500);
    EXPECT_EQ(layer->AddressBox().UrlRow(0)->Shading()->Opacity(), 0);
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), 0);
    emit layer->AddressBox().UrlRow(0)->iMouseEnter(); // its own row: nothing to dim
    // Moving on to row 1 shows that the keyboard still counted from row 0, not from row 2 under
    // the pointer.
    Key(Qt::Key_Down);
    EXPECT_EQ(layer->AddressBox().UrlListIndex(), 1);
}

TEST_F(UrlBoxTest, APressBesideTheBoxHandsTheTextBack)
{
    for (const char* typed : { "half typed", "" }) {
        OpenBox();
        Type(U(typed));
        // Drops the calls made by opening and typing, so the next Take holds only what the press
        // caused.
        host->Take();
        PressLayer(Qt::LeftButton, QPoint(900, 600));
        // The layer is hidden first and the text handed over second. An empty box is handed back
        // as well, as "zChangeUrl()".
        EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)", U("zChangeUrl(%1)").arg(U(typed)) }));
        EXPECT_FALSE(Shown("Url_Pic"));
    }
    // A press on the card itself is not beside it.
    OpenBox(U("stay"));
    host->Take();
    QTest::mousePress(layer->Control("Url_Pic"), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(host->Take().isEmpty());
    EXPECT_TRUE(Shown("Url_Pic"));
}

// ---- text menu

TEST_F(UrlBoxTest, TextMenuHasItsCaptionsInOrder)
{
    QMenu* menu = layer->AddressBox().TextMenu();
    EXPECT_EQ(menu->title(), U("地址栏菜单"));
    QStringList captions;
    // Separators are written as "-" so that their places are compared too. The trailing spaces of
    // the first caption belong to the expected text.
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions,
        (QStringList { U("粘贴并打开(&O)      "), U("粘贴并在新标签页打开(&N)"), "-", U("剪贴(&T)"), U("复制(&C)"),
            U("粘贴(&P)"), "-", U("清除(&D)") }));
}

TEST_F(UrlBoxTest, ARightPressPopsUpOnlyTheTextMenu)
{
    OpenBox(U("abc"));
    QSignalSpy menus(layer->AddressBox().TextMenu(), &QMenu::aboutToShow);
    QTest::mousePress(Text(), Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(menus.size(), 1);
    EXPECT_TRUE(layer->AddressBox().TextMenu()->isVisible());
    EXPECT_TRUE(Text()->isEnabled());
    // A right press can be followed by a context menu event, to which a line edit would answer
    // with its own standard menu. The box's menu must still be the active popup afterwards.
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(10, 5), Text()->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(Text(), &context);
    EXPECT_EQ(QApplication::activePopupWidget(), layer->AddressBox().TextMenu());
    // Closed by hand so that no open popup is left to take the input of a later test.
    layer->AddressBox().TextMenu()->close();
}

TEST_F(UrlBoxTest, MenuCommandsWorkOnTheSelectionAndTheClipboard)
{
    const struct
    {
        const char* name;
        const char* item;
        int selStart;
        int selLength;
        const char* clipboard;
        const char* text;
        const char* clipboardAfter;
        const char* openHere;
        const char* openNew;
    } cases[] = {
        { "paste and open replaces the selection", "MnPrintOpen", 7, 4, "b.cn", "http://b.cn/x", "b.cn",
            "http://b.cn/x", nullptr },
        { "paste and open in a new tab", "MnPrintOpenNew", 0, 0, "a", "ahttp://a.cn/x", "a", nullptr,
            "ahttp://a.cn/x" },
        { "paste and open with an empty clipboard", "MnPrintOpen", 7, 4, "", "http:///x", "", "http:///x",
            nullptr },
        { "cut", "MnClip", 7, 4, "old", "http:///x", "a.cn", nullptr, nullptr },
        { "copy", "MnCopy", 0, 4, "old", "http://a.cn/x", "http", nullptr, nullptr },
        { "copy with nothing selected empties the clipboard", "MnCopy", 3, 0, "old", "http://a.cn/x", "",
            nullptr, nullptr },
        { "cut with nothing selected", "MnClip", 3, 0, "old", "http://a.cn/x", "", nullptr, nullptr },
        { "paste at the caret", "MnPrint", 4, 0, "s", "https://a.cn/x", "s", nullptr, nullptr },
        { "clear", "MnClean", 0, 2, "old", "", "old", nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBox(U("http://a.cn/x"));
        QApplication::clipboard()->setText(U(c.clipboard));
        // The box opens with this address selected whole, so a case without a selection has to
        // place the caret, which also drops that selection.
        if (c.selLength)
            Text()->setSelection(c.selStart, c.selLength);
        else
            Text()->setCursorPosition(c.selStart);
        QSignalSpy here(layer, &nMenu::zOpenUrl);
        QSignalSpy newTab(layer, &nMenu::zOpenNewUrl);
        layer->AddressBox().TextMenuItem(U(c.item))->trigger();
        EXPECT_EQ(Text()->text(), U(c.text));
        EXPECT_EQ(QApplication::clipboard()->text(), U(c.clipboardAfter));
        ASSERT_EQ(here.size(), c.openHere ? 1 : 0);
        ASSERT_EQ(newTab.size(), c.openNew ? 1 : 0);
        if (c.openHere) {
            EXPECT_EQ(here.at(0).at(0).toString(), U(c.openHere));
        }
        if (c.openNew) {
            EXPECT_EQ(newTab.at(0).at(0).toString(), U(c.openNew));
        }
    }
}

TEST_F(UrlBoxTest, ClearLeavesTheListAndIconUntilTheNextKey)
{
    OpenBox();
    Type(U("news"));
    ASSERT_EQ(layer->AddressBox().UrlIconName(), U("Q"));
    layer->AddressBox().TextMenuItem(U("MnClean"))->trigger();
    EXPECT_EQ(layer->AddressBox().UrlRowCount(), 1);
    EXPECT_EQ(layer->AddressBox().UrlIconName(), U("Q"));
    // Escape adds no text; it stands for any next key, after which list and icon are worked out
    // again from the empty box.
    Key(Qt::Key_Escape);
    EXPECT_EQ(layer->AddressBox().UrlRowCount(), 0);
    EXPECT_EQ(layer->AddressBox().UrlIconName(), U("W"));
}

// ---- touch long-press

TEST_F(UrlBoxTest, HoldingStillMakesARightClick)
{
    OpenBox(U("abc"));
    // Both events keep the same position; whether the finger holds still is decided by the
    // fixture's pointer, which the steps below change.
    const auto press = [this] { QTest::mousePress(Text(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5)); };
    const auto release = [this] { QTest::mouseRelease(Text(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5)); };

    pointer = QPoint(40, 40); // a new place: the first tick counts as a move
    press();
    EXPECT_TRUE(layer->AddressBox().TouchTimerOn());
    // A tick is 100 ms and seven still ticks make a long press. At a new place the first tick only
    // notes the move, so it comes at 800; at an unchanged place it comes at 700.
    Advance(799);
    EXPECT_EQ(longPresses, 0);
    Advance(1);
    EXPECT_EQ(longPresses, 1);
    EXPECT_FALSE(layer->AddressBox().TouchTimerOn());
    release();

    press(); // where the last one left the pointer: one tick sooner
    Advance(700);
    EXPECT_EQ(longPresses, 2);
    release();

    press(); // let go too early
    // One tick short of the 700 needed here. The release stops the timer, so the further 1000 adds
    // nothing.
    Advance(600);
    release();
    EXPECT_FALSE(layer->AddressBox().TouchTimerOn());
    Advance(1000);
    EXPECT_EQ(longPresses, 2);

    press(); // a move between two ticks starts the count again
    Advance(500);
    // One pixel is enough to count as a move. The second move is seen by the first tick of the
    // last wait, so the full 800 runs again from there.
    pointer = QPoint(41, 40);
    Advance(100);
    pointer = QPoint(41, 41);
    Advance(799);
    EXPECT_EQ(longPresses, 2);
    Advance(1);
    EXPECT_EQ(longPresses, 3);
    release();

    // With the touch mode off, no hold counts however long it lasts, yet the timer still starts
    // with the press.
    touchMode = U("关");
    press();
    Advance(3000);
    EXPECT_EQ(longPresses, 3);
    EXPECT_TRUE(layer->AddressBox().TouchTimerOn()); // it ticks on until the release
    release();
    EXPECT_FALSE(layer->AddressBox().TouchTimerOn());
}

} // namespace
} // namespace panels::test
