/*
 * Checks the tab model without widgets or a web engine: a host that writes each call down as text
 * stands in for the page container. The fixture opens a row of lettered tabs and empties the log,
 * so a test then sees just the calls of its own steps. Results are compared in two ways, as the
 * exact order of host calls and as a one-line picture of the records. The closing cases run from a
 * table, the others as single tests.
 */
#include "mainwindow/tabs/TabModel.h"

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

// Writes each call as one line with its arguments, so a test can compare order and values
// together. An empty address leaves nothing after the last comma, as in "ChangePage(1,-1,)".
class RecordingHost final : public TabHost
{
public:
    void ChangePage(int pageIndex, int direction, const QString& url) override
    {
        log << QStringLiteral("ChangePage(%1,%2,%3)").arg(pageIndex).arg(direction).arg(url);
    }
    void OpenUrl(const QString& url, int pageIndex) override
    {
        log << QStringLiteral("OpenUrl(%1,%2)").arg(url).arg(pageIndex);
    }
    void LoadNewIndex(int pageIndex) override { log << QStringLiteral("LoadNewIndex(%1)").arg(pageIndex); }
    void Zoom(int percent, int pageIndex) override { log << QStringLiteral("Zoom(%1,%2)").arg(percent).arg(pageIndex); }
    void ShowWelcomePage() override { log << QStringLiteral("ShowWelcomePage"); }
    // The base class has an empty body for this call; overriding it makes the release show up in
    // the log.
    void ReleasePage(int pageIndex) override { log << QStringLiteral("ReleasePage(%1)").arg(pageIndex); }

    // Returns the calls since the last Take and empties the log, so each check starts afresh.
    QStringList Take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
    QStringList log;
};

// Gives each test a model with its single starting tab and a host with an empty log.
class TabModelTest : public testing::Test
{
protected:
    // Positions 0..n−1 titled A, B, C … on page views 0..n−1, the last one selected.
    void Open(int n)
    {
        // The model already has position 0, so it is only titled here; the loop adds the other n−1
        // tabs.
        tabs.SetCaption(0, QStringLiteral("A"));
        tabs.SetUrl(0, QStringLiteral("http://a/"));
        for (int i = 1; i < n; ++i) {
            const QString url = QStringLiteral("http://%1/").arg(QChar('a' + i));
            // The prefix makes NewPage append and select. The caption has to be set afterwards,
            // because NewPage titles the tab as a new one, and such tabs are left out of the
            // closed list.
            tabs.NewPage(i, TabModel::NewTabPrefix + url, QStringLiteral("tab"), 100);
            tabs.SetCaption(i, QString(QChar('A' + i)));
        }
        host.Take();
    }
    // One word per tab: caption, page view index and a star if selected. "A0 C2* D3" means that C
    // on page view 2 is selected at position 1.
    QString Layout() const
    {
        QString out;
        for (int i = 0; i < tabs.Count(); ++i)
            out += QStringLiteral("%1%2%3 ").arg(tabs.Record(i).Caption).arg(tabs.Record(i).PageIndex)
                       .arg(tabs.Record(i).value ? "*" : "");
        return out.trimmed();
    }

    // Declared before the model, which keeps a reference to it and so must be built after it.
    RecordingHost host;
    TabModel tabs { host };
};

// The after-close flag changes the result only for equal positions: 2 to 2 turns from 0 to −1,
// while 4 to 1 stays 1 with the flag set.
TEST(TabSlide, DirectionRule)
{
    struct { int current, target; bool afterClose; int direction; } rows[] = {
        { 0, 2, false, -1 }, { 3, 1, false, 1 }, { 2, 2, false, 0 }, { 2, 2, true, -1 }, { 4, 1, true, 1 },
    };
    for (const auto& r : rows)
        EXPECT_EQ(TabModel::SlideDirection(r.current, r.target, r.afterClose), r.direction)
            << r.current << "→" << r.target << " after close " << r.afterClose;
}

TEST_F(TabModelTest, PrefixedRequestAppendsSelectsAndKeepsTheAddressForTheSlideEnd)
{
    Open(1);
    EXPECT_EQ(tabs.NewPage(1, QStringLiteral("veltrananewtabpage://http://x/"), QStringLiteral("tab"), 100), 1);
    // The page view is asked for twice: first with the start page, then by Select without an
    // address.
    EXPECT_EQ(host.Take(), (QStringList { "ChangePage(1,-1,about:startpage)", "ChangePage(1,-1,)", "Zoom(100,1)" }));
    EXPECT_EQ(Layout(), QStringLiteral("A0 新标签页1*"));
    EXPECT_EQ(tabs.Record(1).URL, QStringLiteral("http://x/"));
    EXPECT_EQ(tabs.TakePendingUrl(1), QStringLiteral("http://x/"));
}

TEST_F(TabModelTest, TwoQuickNewTabsBothKeepTheirAddress)
{
    Open(1);
    tabs.NewPage(1, TabModel::NewTabPrefix + "http://one/", QStringLiteral("tab"), 100);
    tabs.NewPage(2, TabModel::NewTabPrefix + "http://two/", QStringLiteral("tab"), 100);
    EXPECT_EQ(tabs.TakePendingUrl(1), QStringLiteral("http://one/"));
    EXPECT_EQ(tabs.TakePendingUrl(2), QStringLiteral("http://two/"));
    // "about:Loading" leaves the tab on its start panel.
    tabs.NewPage(3, TabModel::NewTabPrefix + "about:Loading", QStringLiteral("tab"), 100);
    EXPECT_FALSE(tabs.HasPendingUrl(3));
}

TEST_F(TabModelTest, LinkInNewTabLandsRightOfTheSelectedOne)
{
    Open(5);
    tabs.Select(2);
    host.Take();
    // Position 2 is selected, so the link goes to 3 and D and E move up by one, keeping their page
    // views 3 and 4.
    EXPECT_EQ(tabs.NewPage(5, QStringLiteral("http://link/"), QStringLiteral("tab"), 125), 3);
    EXPECT_EQ(Layout(), QStringLiteral("A0 B1 C2 新标签页5* D3 E4"));
    EXPECT_EQ(host.Take(), (QStringList { "ChangePage(5,-1,about:Loading)", "ChangePage(5,-1,)", "Zoom(125,5)" }));
    EXPECT_EQ(tabs.TakePendingUrl(5), QStringLiteral("http://link/"));
    // The new-tab button still appends at the end.
    EXPECT_EQ(tabs.NewPage(6, TabModel::NewTabPrefix + "about:startpage", QStringLiteral("tab"), 100), 6);
}

TEST_F(TabModelTest, BackgroundLinkKeepsTheSelectionAndTheVisiblePage)
{
    Open(3);
    tabs.Select(0);
    host.Take();
    // A type other than "tab" takes the background path: no ChangePage is logged and no address is
    // left pending.
    EXPECT_EQ(tabs.NewPage(3, QStringLiteral("http://bg/"), QStringLiteral("win"), 90), 1);
    EXPECT_EQ(host.Take(), (QStringList { "LoadNewIndex(3)", "OpenUrl(http://bg/,3)", "Zoom(90,3)" }));
    EXPECT_EQ(Layout(), QStringLiteral("A0* 新标签页3 B1 C2"));
    EXPECT_EQ(tabs.CurrentTabIndex(), 0);
    EXPECT_FALSE(tabs.HasPendingUrl(3));
}

TEST_F(TabModelTest, SelectSlidesByDirectionAndMarksOneRecord)
{
    Open(4);
    // Open leaves position 3 selected, so going to 1 slides from the left, back to 3 from the
    // right, and 3 to 3 not at all.
    EXPECT_EQ(tabs.Select(1), 1);
    EXPECT_EQ(tabs.Select(3), -1);
    EXPECT_EQ(tabs.Select(3), 0);
    EXPECT_EQ(Layout(), QStringLiteral("A0 B1 C2 D3*"));
}

// One closing case among four tabs A to D: which is selected, which is closed, and the expected
// picture and page switch.
struct CloseRow
{
    const char* name;
    int selected;
    int closed;
    const char* layout;
    const char* switchTo;  // the ChangePage after the blanking
};

class TabCloseTable : public TabModelTest, public testing::WithParamInterface<CloseRow> {};

TEST_P(TabCloseTable, NeighbourSlidesIn)
{
    const CloseRow& row = GetParam();
    Open(4);
    tabs.Select(row.selected);
    host.Take();
    tabs.Close(row.closed);
    EXPECT_EQ(Layout(), QString::fromUtf8(row.layout));
    const QStringList log = host.Take();
    // The closed tab's page view goes once the next tab is selected (its picture may slide out).
    ASSERT_EQ(log.size(), 3);
    // The closed position also serves as the page view index, because Open gives both the same
    // number.
    EXPECT_EQ(log[0], QStringLiteral("OpenUrl(about:vtclose,%1)").arg(row.closed));
    EXPECT_EQ(log[1], QString::fromUtf8(row.switchTo));
    EXPECT_EQ(log[2], QStringLiteral("ReleasePage(%1)").arg(row.closed));
    // A flag left set would make a later selection of the same tab slide instead of switching at
    // once.
    EXPECT_FALSE(tabs.SelectAfterClose());
}

// In the third row A is selected and C is closed: D moves into position 2 and is selected there,
// so its page view 3 comes in from the right.
const CloseRow CloseRows[] = {
    { "MiddleSelectedRightNeighbourFromRight", 1, 1, "A0 C2* D3", "ChangePage(2,-1,)" },
    { "LastLeftNeighbourFromLeft", 3, 3, "A0 B1 C2*", "ChangePage(2,1,)" },
    { "UnselectedMiddleTakesTheSelection", 0, 2, "A0 B1 D3*", "ChangePage(3,-1,)" },
    { "UnselectedLastSelectsItsLeftNeighbour", 1, 3, "A0 B1 C2*", "ChangePage(2,1,)" },
    { "FirstOfMany", 0, 0, "B1* C2 D3", "ChangePage(1,-1,)" },
};

// Test names may hold only letters, digits and underscores, so the row names are written without
// spaces.
INSTANTIATE_TEST_SUITE_P(Rows, TabCloseTable, testing::ValuesIn(CloseRows),
    [](const testing::TestParamInfo<CloseRow>& info) { return std::string(info.param.name); });

TEST_F(TabModelTest, ClosingTheOnlyTabResetsItAndAsksForTheWelcomePage)
{
    Open(1);
    tabs.Close(0);
    // With no neighbour to select, neither ChangePage nor ReleasePage is called; the tab keeps its
    // page view.
    EXPECT_EQ(host.Take(), (QStringList { "OpenUrl(about:vtclose,0)", "OpenUrl(about:vtclose,-1)", "ShowWelcomePage" }));
    EXPECT_EQ(tabs.Count(), 1);
    EXPECT_EQ(tabs.Record(0).Caption, QStringLiteral("新标签页"));
    EXPECT_EQ(tabs.Record(0).URL, QStringLiteral("输入网址或搜索"));
    EXPECT_EQ(tabs.ClosedCaptions(), QStringList { "A" });
}

TEST_F(TabModelTest, ClosedListSkipsNewTabsAndLoadErrorsAndKeepsRepeats)
{
    Open(7);
    tabs.SetCaption(1, QStringLiteral("新标签页"));
    tabs.SetCaption(2, QStringLiteral("载入错误"));
    tabs.SetCaption(3, QStringLiteral("A"));
    tabs.SetUrl(3, QStringLiteral("http://a/"));
    // New tabs whose start page has reported its own title: they showed no page either.
    tabs.SetCaption(4, QStringLiteral("起始页"));
    tabs.SetUrl(4, QStringLiteral("输入网址或搜索"));
    tabs.SetCaption(5, QStringLiteral("起始页"));
    tabs.SetUrl(5, QStringLiteral("about:startpage"));
    // Each close moves the next tab into position 0, so the first six go in order and G stays.
    // Only positions 0 and 3 hold a listed page, both titled A.
    for (int i = 0; i < 6; ++i)
        tabs.Close(0);
    EXPECT_EQ(tabs.ClosedCaptions(), (QStringList { "A", "A" }));
    EXPECT_EQ(tabs.ClosedUrls(), (QStringList { "http://a/", "http://a/" }));
    // "about:vtclose" as a caption reads as a new tab.
    tabs.SetCaption(0, QStringLiteral("about:vtclose"));
    EXPECT_EQ(tabs.Record(0).Caption, QStringLiteral("新标签页"));
}

TEST_F(TabModelTest, TabsClosedWhileRecordingIsOffAreNotListed)
{
    Open(4);
    tabs.Close(3);
    tabs.SetRecordClosed(false);
    tabs.Close(2);
    // Closes B and A as well; only D, closed before recording went off, is listed.
    tabs.CloseAll();
    tabs.SetRecordClosed(true);
    EXPECT_EQ(tabs.ClosedCaptions(), QStringList { "D" });
    EXPECT_EQ(tabs.ClosedUrls(), QStringList { "http://d/" });
}

TEST(TabAddress, EmptyTabAddressesAreNoPlaceToReopen)
{
    for (const char* empty : { "", "  ", "输入网址或搜索", "about:startpage", "about:blank", "about:vtclose", "ABOUT:Blank" })
        EXPECT_TRUE(TabModel::IsEmptyTabAddress(QString::fromUtf8(empty))) << empty;
    // Only whole addresses match: part of the prompt, or a blank page with a fragment, still
    // counts as a page.
    for (const char* page : { "http://a/", "输入网址", "about:blank#blocked", "天气" })
        EXPECT_FALSE(TabModel::IsEmptyTabAddress(QString::fromUtf8(page))) << page;
}

TEST_F(TabModelTest, ReopenTakesTheNewestAndTheMenuTakesAnyEntry)
{
    Open(4);
    tabs.Close(3);
    // Closing position 0 twice takes A and then B, since B has moved there; C stays open.
    tabs.Close(0);
    tabs.Close(0);
    EXPECT_EQ(tabs.ClosedCaptions(), (QStringList { "D", "A", "B" }));
    EXPECT_EQ(tabs.TakeClosed(), QStringLiteral("http://b/"));
    EXPECT_EQ(tabs.TakeClosed(0), QStringLiteral("http://d/"));
    EXPECT_EQ(tabs.ClosedCaptions(), QStringList { "A" });
    // An index past the end returns an empty string and leaves the list alone, so A can still be
    // taken next.
    EXPECT_EQ(tabs.TakeClosed(5), QString());
    EXPECT_EQ(tabs.TakeClosed(), QStringLiteral("http://a/"));
    EXPECT_EQ(tabs.TakeClosed(), QString());
}

TEST_F(TabModelTest, CloseAllLeavesOneNewTabAndLoadsTheStartPage)
{
    Open(3);
    tabs.CloseAll();
    EXPECT_EQ(tabs.Count(), 1);
    EXPECT_EQ(tabs.Record(0).Caption, QStringLiteral("新标签页"));
    const QStringList log = host.Take();
    EXPECT_TRUE(log.contains("ShowWelcomePage"));
    EXPECT_EQ(log.last(), QStringLiteral("OpenUrl(about:startpage,0)"));
    // Tabs are closed from the last to the first, so C is the oldest entry and A the newest.
    EXPECT_EQ(tabs.ClosedCaptions(), (QStringList { "C", "B", "A" }));
}

TEST_F(TabModelTest, CloseAllWithAFreshFirstTabOnlyLoadsTheStartPage)
{
    Open(1);
    tabs.SetCaption(0, QStringLiteral("新标签页"));
    tabs.CloseAll();
    // The closing loop is skipped, so the log has no blanking and no welcome page request.
    EXPECT_EQ(host.Take(), QStringList { "OpenUrl(about:startpage,0)" });
}

} // namespace
} // namespace mainwindow
