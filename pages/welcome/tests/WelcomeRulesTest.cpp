/*
 * Checks the welcome page's rules as plain functions, with no window, timer or network. They cover
 * the choice of wallpaper and date pictures, the cutting of the weather text, the address box with
 * its suggestions, and the sliding between sub-pages. Most tests walk a table of inputs and
 * expected results, including the values on both sides of a limit. The two animation tests feed
 * each result back in as the next position, as a running animation would, and so pin down the
 * whole course of the movement.
 */
#include "pages/welcome/WelcomeRules.h"

#include <gtest/gtest.h>

using namespace welcome;

// The cases fit (seconds + 2) / 5 in whole numbers, modulo 12. Second 7 gives 9 / 5 = 1, second 8
// gives 10 / 5 = 2, and second 58 gives 60 / 5 = 12, which wraps to picture 0.
TEST(WelcomeWallpaper, EachPictureHoldsFiveSecondsOfTheMinute)
{
    const struct
    {
        int seconds;
        int index;
    } cases[] = { { 0, 0 }, { 2, 0 }, { 3, 1 }, { 7, 1 }, { 8, 2 }, { 12, 2 }, { 53, 11 }, { 57, 11 },
        { 58, 0 }, { 59, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(WallpaperIndex(c.seconds), c.index) << "second " << c.seconds;
}

// An empty theme and both default names share one folder, while any other name is used as the
// folder name itself. The program path must bring its own trailing slash.
TEST(WelcomeWallpaper, DefaultThemeNamesReadTheDefaultFolder)
{
    const QString app = QStringLiteral("/opt/vt/");
    for (const QString& theme : { QString(), QStringLiteral("默认蓝雅"), QStringLiteral("default") })
        EXPECT_EQ(WallpaperPath(app, theme, 0), QStringLiteral("/opt/vt/Theme/default/wallpaper0.jpg"));
    EXPECT_EQ(
        WallpaperPath(app, QStringLiteral("秋叶"), 11), QStringLiteral("/opt/vt/Theme/秋叶/wallpaper11.jpg"));
}

// The day is split into two pictures, so the 5th becomes D0 and D5. The month is a single picture,
// M3 or M10, and needs no filling zero.
TEST(WelcomeDate, DayAlwaysShowsTwoDigitsAndMonthHasNoLeadingZero)
{
    const struct
    {
        QDate date;
        const char* year;
        const char* month;
        const char* tens;
        const char* units;
    } cases[] = {
        { QDate(2015, 3, 5), "2015", "M3", "D0", "D5" },
        { QDate(2017, 10, 10), "2017", "M10", "D1", "D0" },
        { QDate(2026, 12, 31), "2026", "M12", "D3", "D1" },
    };
    for (const auto& c : cases) {
        const DatePictures names = DatePictureNames(c.date);
        EXPECT_EQ(names.year, QLatin1String(c.year));
        EXPECT_EQ(names.month, QLatin1String(c.month));
        EXPECT_EQ(names.dayTens, QLatin1String(c.tens));
        EXPECT_EQ(names.dayUnits, QLatin1String(c.units));
    }
}

TEST(WelcomeWeatherText, CutsCityTemperatureAndDescription)
{
    // The city ends at "[切换]", the temperature lies between ")：" and "℃", and the description runs
    // from there to "取消". The "B" between the first two markers belongs to no part.
    const auto report = ParseWeatherText(QStringLiteral("A[切换]B)：25℃晴取消"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->city, QStringLiteral("A"));
    EXPECT_EQ(report->temperature, QStringLiteral("25"));
    EXPECT_EQ(report->description, QStringLiteral("晴"));
    EXPECT_EQ(report->cityLine(), QStringLiteral("A，晴"));
    EXPECT_EQ(report->temperatureLine(), QStringLiteral("25℃"));

    // Line breaks of the widget's layout do not reach the labels.
    const auto broken = ParseWeatherText(QStringLiteral("北京\r\n[切换]\n今天)：\r\n-3℃\n多云\r\n取消"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->city, QStringLiteral("北京"));
    EXPECT_EQ(broken->temperature, QStringLiteral("-3"));
    EXPECT_EQ(broken->description, QStringLiteral("多云"));
}

// Only a missing "切换" rejects the text; other missing markers move where a part starts or ends.
// The results fit a one-based search that gives 0 for a missing marker and then adds the marker's
// length: 0 + 1 for "℃" is the first character, 0 + 2 for ")：" the second.
TEST(WelcomeWeatherText, MissingMarkers)
{
    // Without "切换" nothing is read.
    EXPECT_FALSE(ParseWeatherText(QStringLiteral("北京 25℃ 晴")));
    EXPECT_FALSE(ParseWeatherText(QString()));

    // No "℃": the description starts at the first character and runs to "取消".
    const auto noDegree = ParseWeatherText(QStringLiteral("城[切换]x取消"));
    ASSERT_TRUE(noDegree);
    EXPECT_EQ(noDegree->description, QStringLiteral("城[切换]x"));
    // No ")：": the temperature starts at the second character.
    const auto noColon = ParseWeatherText(QStringLiteral("AB[切换]7℃"));
    ASSERT_TRUE(noColon);
    EXPECT_EQ(noColon->temperature, QStringLiteral("B[切换]7"));
    // No end markers: the parts run to the end.
    const auto noEnds = ParseWeatherText(QStringLiteral("切换)：5"));
    ASSERT_TRUE(noEnds);
    EXPECT_EQ(noEnds->city, QStringLiteral("切换)：5"));
    EXPECT_EQ(noEnds->temperature, QStringLiteral("5"));
}

// What counts is a word's rank in the fixed order, not its place in the text. "阴转晴" ends in 晴 yet
// gives YIN, and "雷阵雨" gives THD although 雨 comes after 雷. A text with no known word gives an
// empty code.
TEST(WelcomeWeatherText, LastWordInTheFixedOrderChoosesThePicture)
{
    const struct
    {
        const char* description;
        const char* code;
    } cases[] = { { "晴", "SUN" }, { "阴转晴", "YIN" }, { "晴转多云", "CLD" }, { "多云转雨", "RIN" },
        { "雷阵雨", "THD" }, { "小雨夹雪", "RIN" }, { "大雾", "FOG" }, { "冰雹", "HAL" }, { "沙尘", "" } };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherPictureCode(QString::fromUtf8(c.description)), QLatin1String(c.code))
            << c.description;
}

// The join leaves exactly one slash whether or not the service address ends in one. An empty
// service gives an empty address, not a bare path.
TEST(WelcomeWeatherText, WidgetAddressJoinsTheServiceAndThePath)
{
    const QString tail = QStringLiteral(
        "/plugin/widget/index.htm?s=3&z=1&t=1&v=0&d=1&k=&f=1&q=1&e=0&a=1&c=54511&w=317&h=28");
    EXPECT_EQ(WeatherWidgetAddress(QStringLiteral("http://127.0.0.1:8080/")),
        QStringLiteral("http://127.0.0.1:8080") + tail);
    EXPECT_EQ(
        WeatherWidgetAddress(QStringLiteral("http://w.example")), QStringLiteral("http://w.example") + tail);
    EXPECT_TRUE(WeatherWidgetAddress(QString()).isEmpty());
}

// A dot, slash or backslash in the text marks an address; other words are a search, even "www".
// The drop-down needs more than one character and something besides blanks.
TEST(WelcomeHomeBox, AddressOrSearchRule)
{
    const struct
    {
        const char* text;
        bool search;
        bool dropDown;
    } cases[] = {
        { "a", true, false },
        { "hello world", true, true },
        { "  ", false, false },
        { "example.com", false, true },
        { "W.x", false, true },
        { "a/b", false, true },
        { "c:\\dir", false, true },
        { "www", true, true },
        { "星澜 浏览器", true, true },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // For blank text only the drop-down column is checked, so the search value in that row has
        // no effect.
        if (!text.trimmed().isEmpty()) {
            EXPECT_EQ(IsSearchWords(text), c.search) << c.text;
        }
        EXPECT_EQ(OffersDropDown(text), c.dropDown) << c.text;
    }
    EXPECT_FALSE(IsSearchWords(QString()));
    // Five characters are the least that starts a suggestion, and five blanks do not count.
    EXPECT_TRUE(LooksForSuggestion(QStringLiteral("abcde")));
    EXPECT_FALSE(LooksForSuggestion(QStringLiteral("abcd")));
    EXPECT_FALSE(LooksForSuggestion(QStringLiteral("     ")));
}

// Tables are searched in the order given, and within a table the last entry is the newest and
// wins. The match ignores case, so "music" finds "MUSIC" in today's second address before "Music"
// in the first. Titles and addresses belong together by position.
TEST(WelcomeHomeBox, SuggestionPrefersTodayAndTheNewestEntry)
{
    const HistoryTable today { { QStringLiteral("旧"), QStringLiteral("新") },
        { QStringLiteral("http://a.example/Music"), QStringLiteral("http://b.example/MUSIC") } };
    const HistoryTable yesterday { { QStringLiteral("昨天") }, { QStringLiteral("http://y.example/music") } };
    const HistoryTable before { { QStringLiteral("以前") }, { QStringLiteral("http://old.example/video") } };

    auto found = FindSuggestion(QStringLiteral("music"), { today, yesterday, before });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("新"));
    EXPECT_EQ(found->url, QStringLiteral("http://b.example/MUSIC"));

    // An empty table is passed over and the search goes on with the next day.
    found = FindSuggestion(QStringLiteral("music"), { HistoryTable {}, yesterday, before });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("昨天"));

    found = FindSuggestion(QStringLiteral("video"), { today, yesterday, before });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("以前"));

    EXPECT_FALSE(FindSuggestion(QStringLiteral("nothing"), { today, yesterday, before }));
}

// Each step is a third of the distance left, rounded. From 93 to 128 that is 35 / 3 = 12, then 23
// / 3 = 8, 15 / 3 = 5 and so on down to 127. The last 1 / 3 rounds to 0, so the tick reports done
// and snaps to 128.
TEST(WelcomeHomeBox, HighlightGlidesByThirdsAndSnaps)
{
    std::vector<int> steps;
    double top = 93;
    // The limit keeps a glide that never reports done from hanging the test; its 50 steps would
    // then fail the comparison below.
    for (int guard = 0; guard < 50; ++guard) {
        const GlideTick tick = HighlightGlide(top, 128);
        if (tick.done) {
            EXPECT_EQ(tick.top, 128);
            break;
        }
        steps.push_back(tick.top - int(top));
        top = tick.top;
    }
    EXPECT_EQ(steps, (std::vector<int> { 12, 8, 5, 3, 2, 2, 1, 1 }));
}

TEST(WelcomeSwitching, SlideCoversAQuarterPerTickAndEnds)
{
    // Ties go to the even neighbour, on both sides of zero. The slide below depends on this, as
    // quarters often end in .5.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);

    // A 1 000-pixel switch takes 22 ticks.
    int left = 1000;
    int ticks = 0;
    while (true) {
        ++ticks;
        // The first steps are 250, 188 (from 187.5) and 140 (from 140.5). After 21 moves 2 pixels
        // remain, and 2 / 4 = 0.5 rounds to 0, which ends the slide. That last tick is counted
        // too, making 22, and the page rests up to 2 pixels off its target.
        const int step = SlideStep(0, left);
        if (step == 0)
            break;
        left += step;
        ASSERT_LT(ticks, 100);
    }
    EXPECT_EQ(ticks, 22);
    EXPECT_LE(std::abs(left), 2);
}

// The sub-pages lie in the order History, Home, Navigate from left to right. A page coming from
// the right starts at W, just outside the window, and one from the left at -P, so that its right
// edge touches the window's left edge. The incoming page's marker gets 100 and the other two 30.
TEST(WelcomeSwitching, IncomingSubPageEntersFromTheSideItLiesOn)
{
    const int W = 1280;
    const int P = 900;
    const struct
    {
        SubPage from;
        SubPage to;
        int start;
        int marker;
    } cases[] = {
        { SubPage::Home, SubPage::Navigate, W, 2 },
        { SubPage::History, SubPage::Navigate, W, 2 },
        { SubPage::Navigate, SubPage::Home, -P, 1 },
        { SubPage::History, SubPage::Home, W, 1 },
        { SubPage::Home, SubPage::History, -P, 0 },
        { SubPage::Navigate, SubPage::History, -P, 0 },
    };
    for (const auto& c : cases) {
        const SwitchPlan plan = PlanSwitch(c.from, c.to, W, P);
        ASSERT_TRUE(plan.valid);
        EXPECT_EQ(plan.startLeft, c.start);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(plan.markers[i], i == c.marker ? 100 : 30);
    }
    // Switching to the page already on view is no switch, and the plan says so through valid.
    EXPECT_FALSE(PlanSwitch(SubPage::Home, SubPage::Home, W, P).valid);
}

// The right edge is passed when left + P > W, here left > 380, and the left edge when left < 0;
// touching an edge is not enough. Dragging right brings in the left neighbour, so History has
// nowhere to go that way, nor Navigate to the left.
TEST(WelcomeSwitching, ReleaseSwitchesOnlyPastAnEdge)
{
    const int W = 1280;
    const int P = 900;
    const struct
    {
        const char* name;
        SubPage page;
        int left;
        bool switches;
        SubPage to;
    } cases[] = {
        { "home small drag", SubPage::Home, 250, false, SubPage::Home },
        { "home past left edge", SubPage::Home, -10, true, SubPage::Navigate },
        { "home past right edge", SubPage::Home, 400, true, SubPage::History },
        { "home exactly at left edge", SubPage::Home, 0, false, SubPage::Home },
        { "home exactly at right edge", SubPage::Home, W - P, false, SubPage::Home },
        { "history past left edge", SubPage::History, -1, true, SubPage::Home },
        { "history past right edge", SubPage::History, 400, false, SubPage::Home },
        { "navigate past right edge", SubPage::Navigate, 381, true, SubPage::Home },
        { "navigate past left edge", SubPage::Navigate, -5, false, SubPage::Home },
    };
    for (const auto& c : cases) {
        // The sub-page width comes before the window width here, the reverse of PlanSwitch; both
        // are plain integers, so the compiler will not notice a swap.
        const ReleaseDecision decision = DecideRelease(c.page, c.left, P, W);
        EXPECT_EQ(decision.switches, c.switches) << c.name;
        if (c.switches) {
            EXPECT_EQ(decision.to, c.to) << c.name;
        }
    }
    // A sub-page wider than the window overlaps both edges and glides back.
    EXPECT_FALSE(DecideRelease(SubPage::Home, -10, 1200, 1000).switches);
}
