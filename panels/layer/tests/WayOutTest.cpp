#include "panels/layer/tests/LayerFixture.h"

#include <QSignalSpy>

#include <functional>

namespace panels::test {
namespace {

// Two pages' keys; 0 stands for no page (an app, the browser itself).
const PageKey kPageA = 0xA0;
const PageKey kPageB = 0xB0;

class WayOutTest : public LayerTest
{
protected:
    // A box for `page` through the queue, as the page form opens what a page asks for.
    void Ask(PageKey page, Opening kind, const QString& text)
    {
        layer->ShowWhenFree([this, text] { layer->aShowMsgBox(Picture(), "网页", text); }, page, kind);
    }
    QString Standing() { return Shown("Msg_Bj") ? layer->Label("Msg_Label(1)")->text() : QString(); }
    // The layer goes and takes the next waiting opening, as after a box's answer.
    void Answer()
    {
        layer->HideControl();
        QCoreApplication::processEvents();
    }
};

struct PageCard
{
    const char* name;
    const char* background;
    std::function<void(nMenu*, const QPixmap&)> open;
};

// Each card a page can stand behind goes at once when its page goes, answering no: the next
// page's first click finds no card of the gone page, and nothing the gone page waited for comes.
TEST_F(WayOutTest, ACardGoesAtOnceWithItsPageAndTakesItsPagesWaitingOpenings)
{
    const PageCard cards[] = {
        { "message box", "Msg_Bj", [](nMenu* l, const QPixmap& p) { l->aShowMsgBox(p, "网页", "第一个"); } },
        { "new-download box", "Ndw_Bj", [](nMenu* l, const QPixmap& p) { l->aShowNewDw(p, "http://127.0.0.1/a.zip"); } },
        { "favourite card", "Fav_Bj", [](nMenu* l, const QPixmap& p) { l->aShowAddFav(p, "页", "http://a.cn/"); } },
        { "install question", "Ins_Bj",
            [](nMenu* l, const QPixmap& p) { l->aShowInstallQuestion(p, false, "notes", "网站 a.cn"); } },
    };
    QSignalSpy installAnswers(layer, &nMenu::InstallQuestionAnswered);
    for (const PageCard& card : cards) {
        SCOPED_TRACE(card.name);
        layer->AnswerNoToAll();
        installAnswers.clear();
        layer->ShowWhenFree([&] { card.open(layer, Picture()); }, kPageA, Opening::Other);
        Advance(1000);
        ASSERT_TRUE(Shown(card.background));
        EXPECT_EQ(layer->StandsFor(), kPageA);
        Ask(kPageA, Opening::NewDownload, "A 的下载");
        Ask(kPageB, Opening::NewDownload, "B 的下载");
        Ask(0, Opening::Message, "应用的消息");
        // Another page's going leaves the card to its page.
        layer->PageGone(kPageB);
        EXPECT_TRUE(Shown(card.background));
        EXPECT_EQ(layer->WaitingOpenings(), 2);

        layer->PageGone(kPageA);
        EXPECT_TRUE(layer->isHidden()) << "the card stayed after its page went";
        EXPECT_EQ(layer->WaitingOpeningsOf(kPageA), 0);
        QCoreApplication::processEvents();
        if (QLatin1String(card.background) == QLatin1String("Ins_Bj")) {
            ASSERT_EQ(installAnswers.size(), 1);
            EXPECT_FALSE(installAnswers.at(0).at(0).toBool());
        }
        // What is left comes in its turn: the app's message, none of the gone page's.
        EXPECT_EQ(Standing(), QStringLiteral("应用的消息"));
        EXPECT_EQ(layer->StandsFor(), PageKey(0));
        Answer();
        EXPECT_TRUE(layer->isHidden());
    }
}

// The window's close and the program's end: whatever stands answers no and goes, nothing that
// waited comes after it.
TEST_F(WayOutTest, AnswerNoToAllLeavesNothingStandingOrWaiting)
{
    QSignalSpy installAnswers(layer, &nMenu::InstallQuestionAnswered);
    layer->ShowWhenFree([this] { layer->aShowInstallQuestion(Picture(), false, "notes", "网站 a.cn"); }, kPageA,
        Opening::Install);
    Advance(1000);
    Ask(kPageA, Opening::NewDownload, "A 的下载");
    Ask(0, Opening::Message, "应用的消息");
    layer->AnswerNoToAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(layer->isHidden());
    EXPECT_EQ(layer->WaitingOpenings(), 0);
    ASSERT_EQ(installAnswers.size(), 1);
    EXPECT_FALSE(installAnswers.at(0).at(0).toBool());
    // The exit question that follows stands as any box.
    layer->aShowMsgBox(Picture(), "退出", "确认退出吗？", true, "exit");
    Advance(1000);
    EXPECT_TRUE(Shown("Msg_Bj"));
}

// A page cannot stack boxes behind the one the person answers: one entry per page and kind, the
// newest in the place of the one before; the queue is bounded for everyone else.
TEST_F(WayOutTest, TheQueueKeepsOneEntryPerPageAndKindAndHasABound)
{
    layer->aShowMsgBox(Picture(), "浏览器", "请回答");
    Advance(1000);
    ASSERT_TRUE(layer->AwaitsAnswer());
    for (int i = 0; i < 200; ++i)
        Ask(kPageA, Opening::NewDownload, QStringLiteral("A 的下载 %1").arg(i));
    Ask(kPageA, Opening::NewWindow, "A 的弹窗");
    Ask(kPageB, Opening::NewDownload, "B 的下载");
    EXPECT_EQ(layer->WaitingOpeningsOf(kPageA), 2);
    EXPECT_EQ(layer->WaitingOpenings(), 3);
    for (int i = 0; i < 200; ++i)
        Ask(0, Opening::Message, QStringLiteral("应用的消息 %1").arg(i));
    EXPECT_EQ(layer->WaitingOpenings(), WaitingOpenings::kMost);

    // In their turns: page A's newest download, its popup, page B's, then the apps' first ones.
    const QStringList expected = { "A 的下载 199", "A 的弹窗", "B 的下载", "应用的消息 0", "应用的消息 1" };
    for (const QString& text : expected) {
        Answer();
        EXPECT_EQ(Standing(), text);
    }
}

// The settings tip waits as one entry, and asks whether it is still wanted when it comes.
TEST_F(WayOutTest, AWaitingOpeningDecidesWhenItComes)
{
    layer->aShowMsgBox(Picture(), "浏览器", "请回答");
    Advance(1000);
    bool wanted = true;
    int asked = 0;
    for (int i = 0; i < 3; ++i) {
        layer->ShowWhenFree([&] {
            ++asked;
            if (wanted)
                layer->aShowSettingTip(Picture());
        }, 0, Opening::SettingTip);
    }
    EXPECT_EQ(layer->WaitingOpenings(), 1);
    wanted = false; // the person went to work meanwhile
    Answer();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(layer->isHidden());
}

} // namespace
} // namespace panels::test
