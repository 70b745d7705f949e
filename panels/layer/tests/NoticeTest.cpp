/*
 * Drives the layer's notice bar from aShowNwd until it is hidden again. A test opens the bar,
 * moves time on with Advance, answers by button, Enter or a press beside the bar, and compares the
 * events the host recorded. Take() returns that record and empties it, so calling it after the
 * opening leaves just what the answer causes. The last test covers the queue in front of the bar,
 * where ShowWhenFree holds a notice back while another box awaits its answer.
 */
#include "panels/layer/tests/LayerFixture.h"

#include <functional>

namespace panels::test {
namespace {

struct NoticeCase
{
    const char* name;
    // Passed as the fourth argument of aShowNwd; it alone decides which pair of captions is
    // expected.
    const char* flag;
    const char* ok;
    const char* cancel;
};

TEST_F(LayerTest, NoticeCaptionsFollowTheExactDownloadFlag)
{
    const NoticeCase cases[] = {
        { "download", "download", "打开", "关闭" },
        { "new window", "", "允许", "拒绝" },
        { "other case", "Download", "允许", "拒绝" },
    };
    // The bar is not closed between rows, so the captions have to be set anew on every opening:
    // the second row fails if those of "download" stay.
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        layer->aShowNwd(Picture(), "u", "t", QString::fromUtf8(c.flag));
        EXPECT_EQ(layer->Button("Nwd_Ok")->Caption(), QString::fromUtf8(c.ok));
        EXPECT_EQ(layer->Button("Nwd_Cancel")->Caption(), QString::fromUtf8(c.cancel));
    }
}

TEST_F(LayerTest, NoticeReplacesEveryUrlPlaceholder)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        { "没有占位", "没有占位" },
        { "{URL} 和 {URL}", "a.cn 和 a.cn" },
        { "文件{URL}已经下载完毕，现在打开它么？", "文件a.cn已经下载完毕，现在打开它么？" },
    };
    for (const auto& c : cases) {
        layer->aShowNwd(Picture(), "a.cn", QString::fromUtf8(c.text), "");
        EXPECT_EQ(layer->Label("Nwd_Text")->text(), QString::fromUtf8(c.shown));
        // The tooltip carries the address even when the text has no placeholder, as in the first
        // row.
        EXPECT_EQ(layer->Button("Nwd_Ok")->toolTip(), QStringLiteral("a.cn"));
    }
}

TEST_F(LayerTest, NoticeOkReportsBeforeTheBarCloses)
{
    layer->aShowNwd(Picture(), "setup.zip", QStringLiteral("文件{URL}已经下载完毕，现在打开它么？"),
        "download", "/home/u/下载");
    // Both events come with the call itself, before any time has passed. Taking them here keeps
    // them out of the comparison after the press.
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    EXPECT_FALSE(Shown("Nwd_Ok"));
    Advance(120);
    EXPECT_TRUE(Shown("Nwd_Ok"));
    EXPECT_TRUE(layer->Button("Nwd_Ok")->isEnabled());
    // Lets the fade-in finish, so that the fade-out timed below starts from full opacity.
    Advance(1000);
    Press("Nwd_Ok");
    // No Advance lies between the press and this check: the report must not wait for the fade. Its
    // order is flag, address, folder, unlike the order in which aShowNwd takes them.
    EXPECT_EQ(
        host->Take(), QStringList { QStringLiteral("NwdOpenNewPage(download,setup.zip,/home/u/下载)") });
    // 100 → 49 in 150 ms (text and buttons go), 49 → 1 in 120 ms more.
    Advance(150);
    EXPECT_FALSE(Shown("Nwd_Ok"));
    EXPECT_FALSE(layer->Button("Nwd_Ok")->isEnabled());
    // 150 + 119 = 269 ms after the press the host has heard nothing more; the next millisecond
    // completes 270 and brings the event.
    Advance(119);
    EXPECT_TRUE(host->log.isEmpty());
    Advance(1);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, NoticeDismissRaisesNothing)
{
    for (int how = 0; how < 2; ++how) {
        layer->aShowNwd(Picture(), "u", "t", "");
        Advance(1000);
        host->Take();
        // Round 0 refuses by button; round 1 presses the layer at y = 400, well below the bar.
        if (how == 0)
            Press("Nwd_Cancel");
        else
            PressLayer(Qt::LeftButton, QPoint(400, 400));
        Advance(1000);
        EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
    }
}

TEST_F(LayerTest, PressOnTheNoticeTextKeepsTheBarOpen)
{
    layer->aShowNwd(Picture(), "u", "text", "");
    Advance(1000);
    host->Take();
    // The click goes to the label itself. It must not count as a press on the layer, which would
    // dismiss the bar.
    QTest::mouseClick(layer->Label("Nwd_Text"), Qt::LeftButton);
    Advance(1000);
    EXPECT_TRUE(host->log.isEmpty());
    EXPECT_EQ(Opacity("Nwd_Bj"), 100);
}

TEST_F(LayerTest, EnterBeforeTheNoticeButtonsShowAlreadyPressesOk)
{
    layer->aShowNwd(Picture(), "u", "t", "");
    // At 30 ms the bar is still fading in, so Enter has to work from the bar's state and not from
    // a visible button.
    Advance(30);
    host->Take();
    layer->setOKCommand();
    EXPECT_EQ(host->Take(), QStringList { "NwdOpenNewPage(,u,)" });
    // Long enough for the rest of the opening and the whole fade-out, whichever way the early
    // answer is carried through.
    Advance(2000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

// The bar's answer is final: while it fades out, Enter and the buttons change nothing, so an
// allowed pop-up opens once and a refused one never.
TEST_F(LayerTest, NoticeAnswerStandsThroughTheFadeOut)
{
    const auto click = [this](const char* name) {
        // The inner lambda copies name, because the parameter is gone by the time the click runs.
        return [this, name] { QTest::mouseClick(layer->Button(QLatin1String(name)), Qt::LeftButton); };
    };
    const auto enter = [this] { layer->setOKCommand(); };
    const QStringList opened { "NwdOpenNewPage(,u,)", "ChangeVisible(0)" };
    const struct
    {
        const char* name;
        std::function<void()> answer;
        std::function<void()> after;
        QStringList events;
    } cases[] = {
        { "ok, enter", click("Nwd_Ok"), enter, opened },
        { "enter, enter", enter, enter, opened },
        { "ok, ok", click("Nwd_Ok"), click("Nwd_Ok"), opened },
        { "refuse, enter", click("Nwd_Cancel"), enter, { "ChangeVisible(0)" } },
        { "refuse, ok", click("Nwd_Cancel"), click("Nwd_Ok"), { "ChangeVisible(0)" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->aShowNwd(Picture(), "u", "t", "");
        Advance(1000);
        host->Take();
        c.answer();
        // 60 ms falls in the first 150 ms of the fade-out, when the buttons have not yet gone, so
        // the second answer meets a bar that could still react.
        Advance(60);
        c.after();
        Advance(1000);
        EXPECT_EQ(host->Take(), c.events);
    }
}

TEST_F(LayerTest, NoticeIsLaidOutAtTheSizeTheHostJustGave)
{
    layer->aShowNwd(Picture(), "u", "t", "");
    // The first opening laid the bar out for the old size; the second must measure the host again
    // and not reuse those positions.
    host->resize(800, 600);
    layer->aShowNwd(Picture(), "u", "t", "");
    EXPECT_EQ(layer->Control("Nwd_Bj")->geometry(), QRect(0, 64, 1040, 45));
    // 800 - 173 puts OK at x = 627. It ends at 704, and Cancel starts at 627 + 84 = 711, 7 pixels
    // further on.
    EXPECT_EQ(layer->Control("Nwd_Ok")->geometry(), QRect(800 - 173, 70, 77, 33));
    EXPECT_EQ(layer->Control("Nwd_Cancel")->pos(), QPoint(800 - 173 + 84, 70));
    QLabel* text = layer->Label("Nwd_Text");
    EXPECT_EQ(text->x(), 16);
    // The text is centred on y = 86, the middle of the 45 pixel bar that starts at 64. Halving
    // whole numbers loses up to half a pixel, hence the tolerance of 1.
    EXPECT_LE(qAbs(text->y() + text->height() / 2 - (64 + 22)), 1);
}

struct AwaitingBox
{
    const char* name;
    // The control that must still be visible after the notice was requested, as proof that the box
    // was not replaced.
    const char* background;
    std::function<void()> open;
    std::function<void()> answer;
};

// A notice that no person asked for (a finished download's) never takes away a box the person is
// answering, nor one that is still opening: it waits, and comes once the box is answered. With no
// such box it comes at once, as ever.
TEST_F(LayerTest, ANoticeWaitsForTheBoxThePersonIsAnswering)
{
    // The boxes end in different ways, so each row brings its own answer: a button, a click
    // outside or a withdrawal.
    const AwaitingBox boxes[] = {
        { "message box", "Msg_Bj", [this] { layer->aShowMsgBox(Picture(), "标题", "内容", true, "x"); },
            [this] { Press("Msg_Cancel"); } },
        { "new-download box", "Ndw_Bj", [this] { layer->aShowNewDw(Picture(), "http://a.cn/b.zip", "/tmp"); },
            [this] { layer->OutsideClick(); } },
        { "favourite card", "Fav_Bj", [this] { layer->aShowAddFav(Picture(), "页面", "http://a.cn/"); },
            [this] { layer->OutsideClick(); } },
        { "install question", "Ins_Bj", [this] { layer->aShowInstallQuestion(Picture(), false, "notes", "地址栏"); },
            [this] { layer->WithdrawInstallQuestion(); } },
        { "quick-link editor", "Qle_Bj", [this] { layer->aShowQLEdit(Picture(), 0, "链接", "http://a.cn/"); },
            [this] { layer->OutsideClick(); } },
        { "address box", "Url_Pic", [this] { layer->aShowUrlBox(Picture(), 600, "a.cn"); },
            [this] { layer->OutsideClick(); } },
    };
    const auto notice = [this] {
        layer->ShowWhenFree([this] { layer->aShowNwd(Picture(), "a.zip", "文件{URL}已经下载完毕", "download"); });
    };
    for (const AwaitingBox& box : boxes) {
        // With 0 the box has been requested but no time has passed, so it is still opening; with
        // 1000 it stands open.
        for (int opening : { 0, 1000 }) {
            SCOPED_TRACE(std::string(box.name) + (opening ? ", standing" : ", opening"));
            // Clears away the notice that the previous round ended with, before the next box
            // opens.
            layer->HideControl();
            Advance(1000);
            box.open();
            Advance(opening);
            // Without this precondition the notice would come at once, and the checks below would
            // say nothing about waiting.
            ASSERT_TRUE(layer->AwaitsAnswer());
            notice();
            EXPECT_EQ(layer->WaitingOpenings(), 1);
            EXPECT_FALSE(Shown("Nwd_Bj"));
            EXPECT_TRUE(Shown(box.background));
            box.answer();
            Advance(2000);
            // Delivers events still queued in Qt before the check that the waiting notice has
            // opened.
            QCoreApplication::processEvents();
            EXPECT_EQ(layer->WaitingOpenings(), 0);
            EXPECT_TRUE(Shown("Nwd_Bj"));
        }
    }
    // Nothing awaits an answer: the notice comes at once.
    layer->HideControl();
    Advance(1000);
    EXPECT_FALSE(layer->AwaitsAnswer());
    notice();
    EXPECT_EQ(layer->WaitingOpenings(), 0);
    EXPECT_TRUE(Shown("Nwd_Bj"));
}

} // namespace
} // namespace panels::test
