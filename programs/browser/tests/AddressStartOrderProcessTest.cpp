// The order of the start-up with an address on the command line, in the running browser: a real
// Veltrana4 in a temporary program folder, the page served here on 127.0.0.1. The browser writes
// its start-up marks to stderr (VELTRANA_START_TRACE=1); their order shows what waited for what.
//
// A page that answers at once is loaded before the windows are built around it; a page that is
// slow to answer must not keep the windows from coming: they are built while it loads, and it
// still ends up in the first tab.

#include "RunningBrowser.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

class AddressStartOrderProcessTest : public StartMarksBrowserTest
{
};

// The page's answer is held back far longer than the windows take to build: the frame comes
// and chooses its first page while the page is still on its way; once it comes it is painted
// in the first tab, asked for once, and its load is reported once.
TEST_F(AddressStartOrderProcessTest, SlowPageDoesNotHoldTheWindowsBackAndStillFillsTheFirstTab)
{
    constexpr int kAnswerDelayMs = 8000;
    server.AddPage("/slow", ColourPage("slow", "#3fa34d"), "text/html; charset=utf-8", kAnswerDelayMs);
    QProcess* browser = LaunchWithStartMarks({ server.Url("/slow") });

    // The frame has been shown and the page form made while the page was not yet answered.
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList made = Marks(*browser);
        return made.contains(QStringLiteral("frame shown")) && made.contains(QStringLiteral("page form made"));
    }, 60000))
        << Marks(*browser).join(QStringLiteral(" | ")).toStdString();
    QStringList marks = Marks(*browser);
    EXPECT_FALSE(marks.contains(QStringLiteral("load finished"))) << marks.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Count(server.Requested(), "/painted"), 0);
    EXPECT_LT(marks.indexOf(QStringLiteral("early request sent")), marks.indexOf(QStringLiteral("windows made")));
    // The frame came up with the page form (and the page view holding the load) inside it.
    EXPECT_LT(marks.indexOf(QStringLiteral("page form made")), marks.indexOf(QStringLiteral("frame shown")));

    ASSERT_TRUE(WaitPainted(server, QStringLiteral("slow")));
    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, browser->processId());
    ASSERT_FALSE(frame.isEmpty());
    const QImage picture = pixels.GrabSized(browser->processId(), frame.size());
    EXPECT_GT(WindowPixels::Share(picture, QColor("#3fa34d")), 0.5);
    EXPECT_EQ(Count(server.Requested(), "/slow"), 1) << server.Requested().join(' ').toStdString();
    marks = Marks(*browser);
    EXPECT_EQ(marks.count(QStringLiteral("load asked")), 1) << marks.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(marks.count(QStringLiteral("load finished")), 1) << marks.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
