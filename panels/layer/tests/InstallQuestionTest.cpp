#include "panels/layer/InstallCard.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/tests/LayerFixture.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QShortcut>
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
        // The card counts an answer only while the browser's window holds the keys.
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        answers = std::make_unique<QSignalSpy>(layer, &nMenu::InstallQuestionAnswered);
    }
    void Ask(bool theme = false, const QString& name = QStringLiteral("notes"),
        const QString& asker = QStringLiteral("网站 store.example"))
    {
        layer->aShowInstallQuestion(Picture(), theme, name, asker);
    }
    // Asks and lets the card stand its quiet second: 安装 counts.
    void AskArmed()
    {
        layer->aHideAll();
        Answers();
        Ask();
        Advance(120 + InstallCard::kInstallArmMs);
        ASSERT_TRUE(layer->Install().InstallArmed());
    }
    // A key as the person types it, to the widget that holds the window's keys, through the
    // application as the system's keys come: the window's shortcuts are tried first. A key the
    // system repeats while it is held comes as its repeated presses.
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (!autoRepeat) {
            QTest::keyClick(target, Qt::Key(key), modifiers);
            return;
        }
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), true);
        QApplication::sendEvent(target, &press);
    }
    // A press or a release of `button` at `at` of `widget`, through the application, with the
    // system's time of the event on the stepped clock (as the system's own events carry theirs).
    void Mouse(QEvent::Type type, QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
        qint64 when = -1)
    {
        const QPointF local(at == QPoint(-1, -1) ? widget->rect().center() : at);
        QMouseEvent e(type, local, widget->mapToGlobal(local), button,
            type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        e.setTimestamp(quint64(kEpoch + (when < 0 ? clock.Now() : when)));
        QApplication::sendEvent(widget, &e);
    }
    // A key's press and release with the system's time `when` on the stepped clock, to the widget
    // with the keys, as the browser takes keys late (all at once after a busy moment).
    void KeyAt(int key, qint64 when)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        for (QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QKeyEvent e(type, key, Qt::NoModifier);
            e.setTimestamp(quint64(kEpoch + when + (type == QEvent::KeyRelease ? 30 : 0)));
            QApplication::sendEvent(target, &e);
        }
    }
    void Click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, widget, at, button);
        Mouse(QEvent::MouseButtonRelease, widget, at, button);
    }
    static constexpr qint64 kEpoch = 1000000;
    QWidget* Install() { return layer->Button(QStringLiteral("Ins_Ok")); }
    QWidget* Ring() { return layer->findChild<QWidget*>(QStringLiteral("Ins_Ring")); }
    // The pointer as the system has it, and its move there as the window sees it.
    void MovePointer(QPoint global)
    {
        clock.SetCursor(global, nullptr);
        QMouseEvent e(QEvent::MouseMove, QPointF(layer->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(layer, &e);
    }
    QPoint OnInstall() { return Install()->mapToGlobal(Install()->rect().center()); }
    QPoint BesideTheCard() { return layer->mapToGlobal(QPoint(2, 2)); }
    QWidget* Cancel() { return layer->Button(QStringLiteral("Ins_Cancel")); }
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

// The card says who asks and what, each on one line, cut with an ellipsis when too long, and the
// warning stands whole below them; 取消 has the keys and 安装 counts only once the card has stood
// its second.
TEST_F(InstallQuestionTest, SaysWhoAsksWhatAndTheWholeWarning)
{
    Ask();
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->Label("Ins_Label(0)")->text(), QStringLiteral("安装应用"));
    EXPECT_EQ(layer->Label("Ins_Label(1)")->text(), QStringLiteral("请求来自：网站 store.example"));
    EXPECT_EQ(layer->Label("Ins_Label(2)")->text(), QStringLiteral("应用名称：notes"));
    EXPECT_EQ(layer->Install().InstallFocus(), 0);
    EXPECT_FALSE(layer->Button("Ins_Ok")->isEnabled());
    Advance(120);
    EXPECT_TRUE(Shown("Ins_Pic"));
    // Until 安装 counts the card says so in words under it; the ring marks 取消, which has the keys.
    QLabel* wait = layer->Label("Ins_Wait");
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->text(), QStringLiteral("请稍候…"));
    EXPECT_GE(wait->geometry().top(), Install()->geometry().bottom());
    EXPECT_LE(wait->geometry().bottom(), layer->Control("Ins_Pic")->height());
    EXPECT_TRUE(Ring()->isVisible());
    EXPECT_TRUE(Ring()->geometry().contains(Cancel()->geometry()));
    EXPECT_FALSE(Ring()->geometry().intersects(Install()->geometry()));
    Advance(InstallCard::kInstallArmMs - 1);
    EXPECT_FALSE(layer->Install().InstallArmed());
    Advance(1);
    EXPECT_TRUE(layer->Install().InstallArmed());
    EXPECT_TRUE(layer->Button("Ins_Ok")->isEnabled());
    EXPECT_FALSE(wait->isVisible());
    // Armed, 安装 does not look like a default button that Enter would press.
    EXPECT_FALSE(layer->Button("Ins_Ok")->BlueSet());
    EXPECT_FALSE(layer->Button("Ins_Ok")->DisplayAsDefault());
    EXPECT_TRUE(Ring()->geometry().contains(Cancel()->geometry()));
    Type(Qt::Key_Tab);
    EXPECT_TRUE(Ring()->geometry().contains(Install()->geometry()));
    EXPECT_FALSE(Ring()->geometry().intersects(Cancel()->geometry()));
    EXPECT_TRUE(wait->isVisible());
    EXPECT_TRUE(Answers().isEmpty());

    const QString longName = QString(32, QChar(0x6c49));
    const QString longAsker = QStringLiteral("网站 ") + QString(200, QLatin1Char('w')) + QStringLiteral(".example");
    layer->aHideAll();
    Ask(true, longName, longAsker);
    EXPECT_EQ(layer->Label("Ins_Label(0)")->text(), QStringLiteral("安装主题"));
    for (const char* line : { "Ins_Label(1)", "Ins_Label(2)" }) {
        QLabel* label = layer->Label(QLatin1String(line));
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << line;
        EXPECT_FALSE(label->wordWrap()) << line;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << line;
    }
    QLabel* warning = layer->Label("Ins_Label(3)");
    EXPECT_EQ(warning->text(), QStringLiteral("安装程序将会下载并在您的电脑上运行，请只安装您信任的主题。"));
    EXPECT_LE(warning->heightForWidth(warning->width()), warning->height());
    // The warning keeps room between itself and the buttons' ring.
    EXPECT_LE(warning->geometry().bottom() + 10, Ring()->geometry().top());
}

struct Way
{
    const char* name;
    std::function<void()> act;
    QList<bool> answers;
};

// Once armed, every way out but 安装 is a no; 安装 by a click on it or by the keys (Tab, a quiet
// second, then Space or Enter) is a yes.
TEST_F(InstallQuestionTest, OnlyAnArmedInstallSaysYes)
{
    const auto key = [this](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return [this, k, m] { Type(k, m); }; };
    const auto tabThen = [this](int tab, Qt::KeyboardModifiers m, int press) {
        return [this, tab, m, press] {
            Type(tab, m);
            EXPECT_EQ(layer->Install().InstallFocus(), 1);
            EXPECT_FALSE(layer->Install().InstallArmed());
            Advance(InstallCard::kInstallKeyArmMaxMs);
            Type(press);
        };
    };
    const Way ways[] = {
        { "取消", [this] { Click(Cancel()); }, { false } },
        { "Esc", key(Qt::Key_Escape), { false } },
        { "Enter on 取消", key(Qt::Key_Return), { false } },
        { "Space on 取消", key(Qt::Key_Space), { false } },
        { "close glyph", [this] { emit layer->Image("Ins_Close")->Click(1); }, { false } },
        { "another card", [this] { layer->aShowMsgBox(Picture(), "t", "m"); }, { false } },
        { "withdrawn", [this] { layer->WithdrawInstallQuestion(); }, { false } },
        { "a press beside the card", [this] { PressLayer(); }, {} },
        { "a letter", key(Qt::Key_A), {} },
        { "Tab, then Space at once", [this] {
             Type(Qt::Key_Tab);
             Type(Qt::Key_Space);
         }, {} },
        { "Tab, a second, Tab, a second, Space", [this] {
             Type(Qt::Key_Tab);
             Advance(InstallCard::kInstallKeyArmMaxMs);
             Type(Qt::Key_Tab);
             EXPECT_EQ(layer->Install().InstallFocus(), 0);
             Advance(InstallCard::kInstallArmMs);
             Type(Qt::Key_Space);
         }, { false } },
        { "Tab, then Space a second later", [this] {
             Type(Qt::Key_Tab);
             Advance(InstallCard::kInstallArmMs + 100);
             EXPECT_FALSE(layer->Install().InstallArmed());
             Type(Qt::Key_Space);
         }, {} },
        { "安装", [this] { Click(Install()); }, { true } },
        { "Tab, a second, Space", tabThen(Qt::Key_Tab, Qt::NoModifier, Qt::Key_Space), { true } },
        { "Shift+Tab, a second, Enter", tabThen(Qt::Key_Backtab, Qt::ShiftModifier, Qt::Key_Enter), { true } },
        { "Tab, a second, Return", tabThen(Qt::Key_Tab, Qt::NoModifier, Qt::Key_Return), { true } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        AskArmed();
        way.act();
        EXPECT_EQ(Answers(), way.answers);
        EXPECT_EQ(layer->Install().InstallQuestionOpen(), way.answers.isEmpty());
        if (way.answers.isEmpty())
            continue;
        // An answer stands: nothing during the fade-out gives another.
        layer->setOKCommand();
        Type(Qt::Key_Space);
        Advance(1000);
        EXPECT_TRUE(Answers().isEmpty());
    }
}

// Input on its way is never an answer: a click or key before the card has stood its quiet second
// starts the wait again, and so does one that comes within half a second of the one before,
// however long the card has stood. A stream of clicks on 安装, typing with Tabs and spaces, a held
// Enter or Space, a press that is not both pressed and released on the armed 安装: none answers.
// Once the stream stops, a person's deliberate click or keys still do.
TEST_F(InstallQuestionTest, StreamsOfInputNeverAnswer)
{
    const auto clicksOnInstall = [this](int every, int count) {
        for (int i = 0; i < count; ++i) {
            Click(Install());
            Advance(every);
        }
    };
    const Way streams[] = {
        { "a click on 安装 every 125 ms", [&] { clicksOnInstall(125, 40); }, {} },
        { "a click on 安装 every 900 ms", [&] { clicksOnInstall(900, 8); }, {} },
        { "clicks 125 ms apart that the browser takes late, far apart", [this] {
             // The browser's clock says each came after a quiet second; the events' own times
             // tell the stream.
             const qint64 start = clock.Now();
             for (int i = 0; i < 8; ++i) {
                 Advance(120 + InstallCard::kInstallArmMs);
                 Mouse(QEvent::MouseButtonPress, Install(), QPoint(-1, -1), Qt::LeftButton, start + i * 125);
                 Mouse(QEvent::MouseButtonRelease, Install(), QPoint(-1, -1), Qt::LeftButton, start + i * 125 + 40);
             }
         }, {} },
        { "typing with a Tab and spaces", [this] {
             for (int k : { Qt::Key_J, Qt::Key_O, Qt::Key_Tab, Qt::Key_1, Qt::Key_2, Qt::Key_Space, Qt::Key_M, Qt::Key_A,
                      Qt::Key_Space, Qt::Key_S, Qt::Key_Tab, Qt::Key_Space }) {
                 Type(k);
                 Advance(120);
             }
         }, {} },
        { "Tab once armed, then at once a held Enter", [this] {
             Advance(120 + InstallCard::kInstallArmMs);
             Type(Qt::Key_Tab);
             ASSERT_EQ(layer->Install().InstallFocus(), 1);
             Advance(300);
             Type(Qt::Key_Return);
             for (int i = 0; i < 60; ++i) {
                 Advance(40);
                 Type(Qt::Key_Return, Qt::NoModifier, true);
             }
         }, {} },
        { "Tab once armed, Space 1.1 s after it by the keys' times, taken late", [this] {
             Advance(120 + InstallCard::kInstallArmMs);
             const qint64 tab = clock.Now();
             KeyAt(Qt::Key_Tab, tab);
             ASSERT_EQ(layer->Install().InstallFocus(), 1);
             Advance(InstallCard::kInstallKeyArmMaxMs);
             ASSERT_TRUE(layer->Install().InstallArmed());
             KeyAt(Qt::Key_Space, tab + 1100);
         }, {} },
        { "Tab once armed, then Space and Tab every 1.1 s", [this] {
             Advance(120 + InstallCard::kInstallArmMs);
             for (int i = 0; i < 8; ++i) {
                 Type(i % 2 == 0 ? Qt::Key_Tab : Qt::Key_Space);
                 Advance(1100);
             }
         }, {} },
        { "a held Space", [this] {
             Type(Qt::Key_Space);
             for (int i = 0; i < 60; ++i) {
                 Advance(40);
                 Type(Qt::Key_Space, Qt::NoModifier, true);
             }
         }, {} },
        { "a key that is not the card's after Tab", [this] {
             Advance(120 + InstallCard::kInstallArmMs);
             Type(Qt::Key_Tab);
             Advance(InstallCard::kInstallArmMs);
             Type(Qt::Key_M);
             EXPECT_EQ(layer->Install().InstallFocus(), 0);
             Advance(InstallCard::kInstallArmMs);
             Type(Qt::Key_Space); // on 取消 again, once all is quiet: a no
         }, { false } },
        { "pressed on 安装, released beside it", [this] {
             Advance(120 + InstallCard::kInstallArmMs);
             Mouse(QEvent::MouseButtonPress, Install(), QPoint(-1, -1));
             Mouse(QEvent::MouseButtonRelease, Install(), QPoint(-40, -40));
         }, {} },
        { "pressed beside 安装, released on it", [this] {
             Advance(120 + InstallCard::kInstallArmMs);
             Mouse(QEvent::MouseButtonPress, Install(), QPoint(-40, -40));
             Mouse(QEvent::MouseButtonRelease, Install(), QPoint(-1, -1));
         }, {} },
        { "a right click on 安装", [this] {
             Advance(120 + InstallCard::kInstallArmMs);
             Click(Install(), QPoint(-1, -1), Qt::RightButton);
         }, {} },
    };
    for (const Way& way : streams) {
        SCOPED_TRACE(way.name);
        layer->aHideAll();
        Answers();
        Ask();
        // The stream begins as the card comes and goes on while it stands.
        way.act();
        EXPECT_EQ(Answers(), way.answers);
        if (!way.answers.isEmpty())
            continue;
        ASSERT_TRUE(layer->Install().InstallQuestionOpen());
        // Before a quiet second has passed, 安装 still counts for nothing.
        Click(Install());
        EXPECT_TRUE(Answers().isEmpty());
        // The person stops, waits and clicks 安装 (with the keys on 安装, their longer wait).
        Advance(layer->Install().InstallFocus() == 1 ? InstallCard::kInstallKeyArmMaxMs : InstallCard::kInstallArmMs);
        ASSERT_TRUE(layer->Install().InstallArmed());
        Click(Install());
        EXPECT_EQ(Answers(), QList<bool> { true });
    }

    // The keys reach 安装 only by a Tab made once the card is armed.
    layer->aHideAll();
    Answers();
    Ask();
    Advance(120);
    Type(Qt::Key_Tab);
    EXPECT_EQ(layer->Install().InstallFocus(), 0);
    Advance(InstallCard::kInstallArmMs);
    Type(Qt::Key_Space);
    EXPECT_EQ(Answers(), QList<bool> { false });
}

// The card counts nothing while the browser's window has lost the keys or something of ours stands
// over it (a menu); a second after it is back in front, 安装 counts again.
TEST_F(InstallQuestionTest, CoveredOrUnfocusedTheCardWaitsAgain)
{
    AskArmed();
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(layer->Install().InstallArmed());
    Advance(3 * InstallCard::kInstallArmMs);
    EXPECT_FALSE(layer->Install().InstallArmed());
    Click(Install());
    EXPECT_TRUE(Answers().isEmpty());

    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    other.hide();
    Advance(InstallCard::kInstallArmMs);
    ASSERT_TRUE(layer->Install().InstallArmed());

    QMenu menu(host.get());
    menu.addAction(QStringLiteral("x"));
    menu.popup(host->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_FALSE(layer->Install().InstallArmed());
    Advance(3 * InstallCard::kInstallArmMs);
    EXPECT_FALSE(layer->Install().InstallArmed());
    menu.close();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    Advance(InstallCard::kInstallArmMs);
    EXPECT_TRUE(layer->Install().InstallArmed());
    Click(Install());
    EXPECT_EQ(Answers(), QList<bool> { true });
}

// The card's own keys never reach a window shortcut while it stands (Enter's would act on every
// repeat of a held key); a browser command on another key still acts, and counts as input.
TEST_F(InstallQuestionTest, TheCardsKeysNeverReachTheWindowsShortcuts)
{
    int enters = 0, commands = 0;
    const auto shortcut = [this](QKeySequence keys, int* count) {
        auto* s = new QShortcut(keys, host.get());
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, [count] { ++*count; });
    };
    shortcut(QKeySequence(Qt::Key_Return), &enters);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &commands);
    AskArmed();
    Type(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(commands, 1);
    EXPECT_FALSE(layer->Install().InstallArmed());
    Advance(InstallCard::kInstallArmMs);
    Type(Qt::Key_Return);
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(Answers(), QList<bool> { false }); // Enter on 取消
    Advance(1000);
    QTest::keyClick(host.get(), Qt::Key_Return);
    EXPECT_EQ(enters, 1);
}

// Clicks paced to where 安装 stood cannot aim at it: a pointer resting on 安装 since before it
// counted gives no answer (the press starts the wait again, as any input), however long it rests;
// once the pointer has been off 安装 and comes onto it, the first click answers.
TEST_F(InstallQuestionTest, OnlyAPointerThatCameOntoInstallAnswers)
{
    struct Case
    {
        const char* name;
        bool restingBefore; // the pointer on 安装 before it counted
        bool movesOff; // then off it and back before the click
        QList<bool> answers;
    };
    const Case cases[] = {
        { "came onto 安装 once it counted", false, false, { true } },
        { "resting on 安装 since before", true, false, {} },
        { "resting, then off and back", true, true, { true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->aHideAll();
        Answers();
        MovePointer(BesideTheCard());
        Ask();
        if (c.restingBefore)
            MovePointer(OnInstall());
        Advance(120 + InstallCard::kInstallArmMs);
        ASSERT_TRUE(layer->Install().InstallArmed());
        if (!c.restingBefore)
            MovePointer(OnInstall());
        if (c.movesOff) {
            MovePointer(BesideTheCard());
            MovePointer(OnInstall());
        }
        Click(Install());
        EXPECT_EQ(Answers(), c.answers);
        if (!c.answers.isEmpty())
            continue;
        // The refused press started the wait again; resting on, the next click is no answer either.
        EXPECT_FALSE(layer->Install().InstallArmed());
        Advance(2 * InstallCard::kInstallArmMs);
        ASSERT_TRUE(layer->Install().InstallArmed());
        Click(Install());
        EXPECT_TRUE(Answers().isEmpty());
        EXPECT_TRUE(layer->Install().InstallQuestionOpen());
    }
}

// The card stands at a place drawn for each question: whole inside the page area, its 安装 (and
// 取消 and the close glyph) never where 安装 stands on a centred card, where it stood the last
// time, or under the pointer.
TEST_F(InstallQuestionTest, TheCardStandsWhereAPageCannotKnow)
{
    constexpr int kPageTop = 64;
    layer->NewDownload().SetPageTop(kPageTop);
    const QRect page(0, kPageTop, host->width(), host->height() - kPageTop);
    QWidget* card = layer->Image("Ins_Bj");
    QWidget* box = layer->Control("Ins_Pic");
    const QRect centredInstall = Install()->geometry().translated(
        QPoint((host->width() - card->width()) / 2, (host->height() - card->height()) / 2) + QPoint(29, 20));
    QSet<QPair<int, int>> places;
    QRect last;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const QPoint pointer(100 + 20 * i, kPageTop + 100 + 10 * i);
        MovePointer(layer->mapToGlobal(pointer));
        layer->aHideAll();
        Ask();
        const QRect install = Install()->geometry().translated(box->pos());
        EXPECT_TRUE(page.contains(card->geometry())) << card->geometry().x() << "," << card->geometry().y();
        EXPECT_EQ(box->pos() - card->pos(), QPoint(29, 20));
        // Neither 安装 nor the card's other answers: a click on its way there answers nothing.
        for (const char* answer : { "Ins_Ok", "Ins_Cancel", "Ins_Close" }) {
            SCOPED_TRACE(answer);
            const QRect at = layer->Control(answer)->geometry().translated(box->pos());
            EXPECT_FALSE(at.intersects(centredInstall));
            EXPECT_FALSE(at.contains(pointer));
            EXPECT_FALSE(at.intersects(last));
        }
        last = install;
        places.insert({ card->x(), card->y() });
    }
    EXPECT_GT(places.size(), 30);
    Answers();
}

// A second question while one stands neither opens nor changes the first.
TEST_F(InstallQuestionTest, OneQuestionAtATime)
{
    AskArmed();
    layer->aShowInstallQuestion(Picture(), true, QStringLiteral("other"), QStringLiteral("网站 elsewhere.example"));
    EXPECT_EQ(layer->Label("Ins_Label(0)")->text(), QStringLiteral("安装应用"));
    EXPECT_EQ(layer->Label("Ins_Label(2)")->text(), QStringLiteral("应用名称：notes"));
    EXPECT_TRUE(layer->Install().InstallArmed());
    Click(Install());
    EXPECT_EQ(Answers(), QList<bool> { true });
}

} // namespace
} // namespace panels::test
