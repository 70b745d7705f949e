/*
 * Drives CloseDecision through its public calls and checks both the action returned and the choice
 * left behind. The table covers single decisions from the different starting choices, each on a
 * fresh object so that nothing carries over between rows. The later tests follow sequences in
 * which one answer changes the next close, then an answer with a foreign flag, and the box texts.
 */
#include "mainwindow/window/CloseDecision.h"

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

using Action = CloseDecision::Action;
using S = CloseDecision::Situation;

// The unnamed namespace keeps this Row apart from a Row in another test source, even if both are
// linked into one program.
struct Row
{
    const char* name;
    int choice;
    S situation;
    Action action;
    // Differs from `choice` only in the StayOnce row, since Decide uses that choice up and goes
    // back to 0.
    int choiceAfter;
};

class CloseDecisionTable : public testing::TestWithParam<Row> {};

TEST_P(CloseDecisionTable, DecidesAndLeavesTheChoice)
{
    const Row& row = GetParam();
    CloseDecision d;
    // m_choice is private, so each starting value is reached through a call that sets it; 0 needs
    // none, being the initial value.
    if (row.choice == CloseDecision::LetGo)
        d.SetExitMe();
    else if (row.choice == CloseDecision::StayOnce)
        d.Answer(QStringLiteral("exit"), false);
    else if (row.choice == CloseDecision::Confirmed)
        d.Answer(QStringLiteral("exit"), true);
    else if (row.choice == CloseDecision::ConfirmedEndNow)
        d.Answer(QStringLiteral("dwn"), true);
    // With a wrong starting choice the two checks below would mean nothing.
    ASSERT_EQ(d.Choice(), row.choice);
    EXPECT_EQ(d.Decide(row.situation), row.action);
    EXPECT_EQ(d.Choice(), row.choiceAfter);
}

// pageFormShown, quickReturn, exitRemind, downloadsRunning, tabCount, executableExists
const Row Rows[] = {
    { "WelcomeShownAsksNothing", 0, { false, false, true, true, 5, true }, Action::LetGo, 0 },
    { "QuickReturnNeverAsks", 0, { true, true, true, true, 5, true }, Action::FadeOut, 0 },
    { "QuickReturnKeepsAPendingChoice", -1, { true, true, false, false, 1, true }, Action::FadeOut, -1 },
    { "QuickReturnNeverKeepsADecidedEnd", -2, { true, true, false, false, 1, true }, Action::LetGo, -2 },
    { "DownloadsFirstWhateverTheReminder", 0, { true, false, false, true, 1, true }, Action::AskDownloads, 0 },
    { "DownloadsBeforeTheTabReminder", 0, { true, false, true, true, 4, true }, Action::AskDownloads, 0 },
    { "ReminderWithTwoTabs", 0, { true, false, true, false, 2, true }, Action::AskExit, 0 },
    { "ReminderWithOneTabFades", 0, { true, false, true, false, 1, true }, Action::FadeOut, 0 },
    { "NoReminderManyTabsFades", 0, { true, false, false, false, 9, true }, Action::FadeOut, 0 },
    { "NoExecutableClosesAtOnce", 0, { true, false, false, false, 1, false }, Action::LetGo, 0 },
    { "ConfirmedExitFades", 1, { true, false, true, false, 3, true }, Action::FadeOut, 1 },
    { "ConfirmedExitNoExecutable", 1, { true, false, true, false, 3, false }, Action::LetGo, 1 },
    { "ConfirmedDownloadsEndsNow", 2, { true, false, true, true, 3, true }, Action::LetGo, 2 },
    { "CancelStaysOnceThenAsksAgain", -1, { true, false, true, true, 3, true }, Action::Stay, 0 },
    { "EndOfFadeLetsGo", -2, { true, false, true, true, 3, true }, Action::LetGo, -2 },
};

// gtest needs these names unique and without spaces, which is why the row names are written as
// single words.
INSTANTIATE_TEST_SUITE_P(Rows, CloseDecisionTable, testing::ValuesIn(Rows),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(CloseDecision, CancelledDownloadQuestionIsAskedAgainAtTheNextClose)
{
    CloseDecision d;
    // The reminder is off and one tab is open, so only the download question can come up.
    // Downloads still run at the last close, yet the confirmed answer ends at once instead of
    // asking again or fading.
    const S s { true, false, false, true, 1, true };
    EXPECT_EQ(d.Decide(s), Action::AskDownloads);
    d.Answer(CloseDecision::DownloadsBox.flag, false);
    EXPECT_EQ(d.Decide(s), Action::Stay);   // the re-entered close after the answer
    EXPECT_EQ(d.Decide(s), Action::AskDownloads);
    d.Answer(CloseDecision::DownloadsBox.flag, true);
    EXPECT_EQ(d.Decide(s), Action::LetGo);
}

TEST(CloseDecision, SecondLaunchResetsAndForeignAnswersAreIgnored)
{
    CloseDecision d;
    d.SetExitMe();
    d.SetExitChooseZero();
    EXPECT_EQ(d.Choice(), 0);
    // Were this flag accepted, the refusal would set StayOnce and the choice would be −1 instead
    // of 0.
    d.Answer(QStringLiteral("delfav"), false);
    EXPECT_EQ(d.Choice(), 0);
}

TEST(CloseDecision, BoxTexts)
{
    EXPECT_EQ(CloseDecision::DownloadsBox.title, QStringLiteral("仍有下载任务在进行！"));
    EXPECT_EQ(CloseDecision::DownloadsBox.flag, QStringLiteral("dwn"));
    EXPECT_TRUE(CloseDecision::DownloadsBox.text.startsWith(QStringLiteral("有些下载正在进行！点击“确定”按钮")));
    EXPECT_EQ(CloseDecision::ExitBox.title, QStringLiteral("关闭浏览器提示"));
    EXPECT_EQ(CloseDecision::ExitBox.flag, QStringLiteral("exit"));
    EXPECT_TRUE(CloseDecision::ExitBox.text.endsWith(QStringLiteral("继续浏览网页请点击“取消”按钮")));
}

} // namespace
} // namespace mainwindow
