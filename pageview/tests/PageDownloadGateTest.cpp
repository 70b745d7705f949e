#include "pageview/PageDownloadGate.h"

#include <QStringList>

#include <gtest/gtest.h>

using pageview::PageDownloadGate;

namespace {

// A case is a script of steps, one word each, taken in order:
//   box ask hold drop  the page asks for its next download (u1, u2, ...); the word is what
//                      becomes of it
//   +                  the person presses or types on the page
//   shown closed       the page's box comes on view / goes
//   asked              the question comes on view
//   allow block        the question's answer
//   next=uN next=-     after 允许: the next held address (or none) is taken for its box
//   held=N             N requests are held
//   left               the page goes to another document
//   Nx<word>           a request word N times
struct GateCase {
    const char* name;
    const char* script;
};

void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* StepName(PageDownloadGate::Step step)
{
    switch (step) {
    case PageDownloadGate::Step::ShowBox:
        return "box";
    case PageDownloadGate::Step::Ask:
        return "ask";
    case PageDownloadGate::Step::Hold:
        return "hold";
    case PageDownloadGate::Step::Drop:
        return "drop";
    }
    return "?";
}

class PageDownloadGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(PageDownloadGateTest, FollowsTheScript)
{
    PageDownloadGate gate;
    int asked = 0;
    const QStringList words = QString::fromLatin1(GetParam().script).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < words.size(); ++i) {
        QString word = words[i];
        const std::string at = "word " + std::to_string(i + 1) + " (" + word.toStdString() + ")";
        int times = 1;
        if (const int x = word.indexOf(QLatin1Char('x')); x > 0 && word.left(x).toInt() > 0) {
            times = word.left(x).toInt();
            word = word.mid(x + 1);
        }
        if (word == "box" || word == "ask" || word == "hold" || word == "drop") {
            for (int n = 0; n < times; ++n)
                ASSERT_EQ(StepName(gate.Request(QStringLiteral("u%1").arg(++asked))), word.toStdString()) << at;
        } else if (word == "+") {
            gate.PersonActed();
        } else if (word == "shown") {
            gate.BoxShown();
        } else if (word == "closed") {
            gate.BoxClosed();
        } else if (word == "asked") {
            gate.QuestionShown();
        } else if (word == "allow" || word == "block") {
            gate.Answer(word == "allow");
        } else if (word.startsWith("next=")) {
            const QString want = word.mid(5) == "-" ? QString() : word.mid(5);
            ASSERT_EQ(gate.TakeNext().toStdString(), want.toStdString()) << at;
        } else if (word.startsWith("held=")) {
            ASSERT_EQ(gate.Held(), word.mid(5).toInt()) << at;
        } else if (word == "left") {
            gate.Left();
        } else {
            FAIL() << "unknown " << at;
        }
    }
}

const GateCase kGateCases[] = {
    // One click, many requests: one box, one question for the rest, however many come.
    { "FloodGetsOneBoxAndOneQuestion", "+ box shown ask 30xhold held=31" },
    // The box's 取消 brings no second box: the page asked again without the person in between.
    { "CancelThenAskingAgainBringsTheQuestion", "+ box shown closed ask held=1" },
    // The person's press or key on the page between two requests gives each its box.
    { "EachOfThePersonsClicksGetsItsBox", "+ box shown closed + box shown closed + box" },
    // The first request of a document needs no press (a page that downloads as it opens), the
    // second does.
    { "FirstRequestNeedsNoPress", "box shown closed ask" },
    // A press while the box still waits in the layer's queue makes no room for a second one.
    { "APressWhileTheBoxWaitsMakesNoRoom", "box + ask held=1 shown closed hold held=2" },
    // 阻止 drops what is held and what comes later, also after a press on the page.
    { "BlockDropsAllUntilThePageIsLeft", "+ box shown ask 4xhold asked block held=0 closed drop + drop next=-" },
    { "BlockedUntilLeftThenAFreshStart", "+ box shown ask asked block closed drop left box shown closed ask" },
    // 允许: the held ones come in turn, one box each, none while the page's box is in the layer;
    // later requests queue behind them and no question comes again.
    { "AllowBringsTheHeldOnesInTurn",
      "+ box shown ask hold asked allow next=- closed next=u2 hold shown next=- closed next=u3 shown closed next=u4 "
      "shown closed next=- box" },
    // Answered while the box still stands: nothing comes until it goes.
    { "AllowWhileTheBoxStandsWaitsForIt", "+ box shown ask asked allow next=- closed next=u2" },
    // What is held is bounded; beyond it requests are dropped, and 允许 brings no more than that.
    { "HeldRequestsAreBounded", "+ box shown ask 99xhold held=100 3xdrop asked allow closed next=u2" },
    // An answer that comes after the page was left decides nothing for the new document.
    { "AnAnswerAfterLeavingDecidesNothing", "+ box shown ask asked left block closed box" },
    // Leaving drops what was held; the box on view stays the page's one box.
    { "LeavingKeepsTheBoxOnView", "+ box shown ask left held=0 ask" },
};

INSTANTIATE_TEST_SUITE_P(Scripts, PageDownloadGateTest, ::testing::ValuesIn(kGateCases),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

} // namespace
