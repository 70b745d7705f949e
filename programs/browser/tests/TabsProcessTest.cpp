// The page form's tabs in the running browser: a real Veltrana4 in a temporary program folder,
// pages served here on 127.0.0.1, tabs opened by the keys a person types and by the documented
// messages, and listed through the tab-title command.
//
// With VELTRANA_SHOTS_DIR set, the look tests also save the window's pictures there.

#include "RunningBrowser.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

// A small page that looks like a site's front page, with its title and its own colour; it asks
// for "/painted?<title>" once drawn, as the fixture's colour pages do.
QByteArray SitePage(const QByteArray& title, const char* colour)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title
        + "</title></head><body style='margin:0;font:15px sans-serif;color:#223'>"
          "<div style='background:" + colour + ";color:#fff;padding:28px 40px'>"
          "<div style='font-size:30px;font-weight:bold'>" + title + "</div>"
          "<div style='opacity:.85;margin-top:6px'>127.0.0.1 上的本地页面</div></div>"
          "<div style='padding:20px 40px;line-height:1.8'>"
          "<p>这是一个用来查看标签页外观的小页面。</p><ul><li>新闻与资讯</li><li>图片与视频</li>"
          "<li>下载与工具</li></ul></div><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
          " fetch('/painted?" + title.toPercentEncoding() + "').catch(() => {})));</script></body></html>";
}

// The engine's page processes below `pid`: its helpers' children (the helpers themselves, the
// zygotes, are the browser's own children).
int RendererCount(qint64 pid)
{
    std::map<qint64, qint64> parent;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (entry.toLongLong() > 0 && stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1)
                parent[entry.toLongLong()] = fields.at(1).toLongLong();
        }
    }
    int count = 0;
    for (const auto& [child, up] : parent) {
        if (up == pid || !parent.count(up) || parent.at(up) != pid)
            continue;
        count += ReadFile(QStringLiteral("/proc/%1/cmdline").arg(child)).contains("QtWebEngineProcess") ? 1 : 0;
    }
    return count;
}

const char* const kColours[] = { "#2f7fd6", "#3fa34d", "#c5532f", "#7a4fc2", "#d49a1f" };

// A page slide as the browser's debug trace tells it: where the strip of the two pages' pictures
// started and was to end, what the pictures were, each place the strip was painted at, and where
// it ended.
struct TracedSlide
{
    bool started = false;
    bool ended = false;
    int from = 0;
    int to = 0;
    int end = 0;
    QString outgoing, incoming; // the pictures, as the trace describes them
    std::vector<int> painted;

    // How far the strip had come by the last place painted: 0 at its start, 1 at its end.
    double Done() const
    {
        if (!started || from == to)
            return 0;
        return double((painted.empty() ? from : painted.back()) - from) / (to - from);
    }
    std::string Text() const
    {
        std::string text = started ? std::to_string(from) + " to " + std::to_string(to) + " (" + outgoing.toStdString()
                + ", " + incoming.toStdString() + "):"
                                   : "none";
        for (int place : painted)
            text += " " + std::to_string(place);
        return text + (ended ? " ended at " + std::to_string(end) : "");
    }
};

// The first slide among trace lines.
TracedSlide SlideIn(const QStringList& lines)
{
    static const QRegularExpression start(QStringLiteral("^page slide from (-?\\d+) to (-?\\d+), pictures (.+) and (.+)$"));
    static const QRegularExpression painted(QStringLiteral("^painted page slide at (-?\\d+)$"));
    static const QRegularExpression ended(QStringLiteral("^page slide ended at (-?\\d+)$"));
    TracedSlide slide;
    for (const QString& line : lines) {
        if (!slide.started) {
            const QRegularExpressionMatch m = start.match(line);
            slide.started = m.hasMatch();
            slide.from = m.captured(1).toInt();
            slide.to = m.captured(2).toInt();
            slide.outgoing = m.captured(3);
            slide.incoming = m.captured(4);
            continue;
        }
        if (const QRegularExpressionMatch m = painted.match(line); m.hasMatch())
            slide.painted.push_back(m.captured(1).toInt());
        if (const QRegularExpressionMatch m = ended.match(line); m.hasMatch()) {
            slide.ended = true;
            slide.end = m.captured(1).toInt();
            break;
        }
    }
    return slide;
}

class TabsProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        for (int n = 0; n < 20; ++n) {
            const QByteArray title = "站点 " + QByteArray::number(n + 1);
            server.AddPage(QStringLiteral("/site%1").arg(n), SitePage(title, kColours[n % 5]));
        }
        // The window at 1280 × 800, centred (a place of -1 asks for the middle of the screen). The
        // file keeps the shadow's place in twips: 9 + 9 and 8 + 13 pixels more than the window.
        ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Run.dat"),
            "<x>-1</x><y>-1</y><w>19470</w><h>12315</h><s>F</s>\r\n"));
    }

    QByteArray Titles() { return TabTitles(); }

    int TabCount()
    {
        return int(Titles().count("<name>"));
    }

    // Opens the served pages `from` … `to` - 1 by the documented message, each once the one
    // before has been drawn.
    void OpenSites(int from, int to)
    {
        for (int n = from; n < to; ++n) {
            const QString painted = QStringLiteral("/painted?%1").arg(QString::fromUtf8(
                ("站点 " + QByteArray::number(n + 1)).toPercentEncoding()));
            ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url(QStringLiteral("/site%1").arg(n))), 0);
            ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains(painted); }, 60000))
                << n << " " << server.Requested().join(' ').toStdString();
        }
    }

    // The frame's own picture (not its shadow), saved as `name` when pictures are asked for.
    QImage Shot(qint64 pid, const QString& name)
    {
        WindowPixels pixels;
        const QRect frame = SettledWindow(pixels, pid);
        QImage picture;
        for (const QImage& p : pixels.Grab(pid))
            if (p.size() == frame.size())
                picture = p;
        const QByteArray folder = qgetenv("VELTRANA_SHOTS_DIR");
        if (!folder.isEmpty() && !picture.isNull()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            picture.save(QString::fromLocal8Bit(folder) + '/' + name);
        }
        return picture;
    }
};

// Ctrl+T and Ctrl+W typed while the web page has the keyboard open and close a tab; closing the
// last one brings the welcome page.
TEST_F(TabsProcessTest, ShortcutsTypedWhileThePageHasFocusOpenAndCloseTabs)
{
    QProcess* browser = nullptr;
    WindowPixels window;
    const QRect frame = StartSettled("/green", "green", window, &browser);
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_EQ(Titles(), "<name>green</name>\r\n");

    // A click in the middle of the page gives it the keyboard.
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 100)));
    ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return TabCount() == 2; }, 20000)) << Titles().toStdString();
    EXPECT_TRUE(Titles().startsWith("<name>green</name>\r\n"));

    // Back in the first page (its tab is selected by the close), Ctrl+W closes the new tab.
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == "<name>green</name>\r\n"; }, 20000)) << Titles().toStdString();

    // The last tab closed: the welcome page is on view and the page's colour is gone.
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 100)));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    const QColor green(0x3f, 0xa3, 0x4d);
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(browser->processId()), green) < 0.01; }, 20000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A click on a tab in the strip slides that tab's page in, from the left for a tab to the left
// and from the right for one to the right, and then shows the live page. A page behind other
// tabs lets its drawing go while it is hidden: the picture that slides in, and the page after
// it, must still be that page's own.
//
// That the strip slid is read from the browser's debug trace, which gives the two pictures the
// strip carries and every place the strip was painted at: how many of them a test's pictures of
// the screen catch is the machine's affair, the places painted are not. The pictures that are
// caught must agree with the trace.
TEST_F(TabsProcessTest, ATabClickedInTheStripSlidesItsOwnPageBackIntoView)
{
    QProcess* browser = LaunchWithDebugTrace({ server.Url("/site0") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    OpenSites(1, 3);
    ASSERT_EQ(TabCount(), 3);
    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_EQ(frame.size(), QSize(1280, 800));

    // The header of each site page is a band of its colour across the page.
    const QColor blue(kColours[0]), red(kColours[2]), green(kColours[1]);
    struct Seen
    {
        double incoming = 0, outgoing = 0;
        double doneBefore = 0, doneAfter = 0; // the slide's progress painted before and after the picture
    };
    // Clicks tab `position` (its middle: tabs 200 pixels wide from x = 130) and records the
    // shares of the two pages' colours in every picture until the incoming page alone is on view
    // and the trace has the slide's end; `slide` gets the slide the trace tells.
    auto select = [&](int position, const QColor& incoming, const QColor& outgoing, TracedSlide& slide) {
        std::vector<Seen> seen;
        const int first = int(DebugTraceLines().size());
        if (!ClickAt(frame.topLeft() + QPoint(130 + 200 * position + 100, 17)))
            return seen;
        WaitUntil([&] {
            const double before = SlideIn(DebugTraceLines().mid(first)).Done();
            const QImage picture = pixels.GrabSized(pid, frame.size());
            slide = SlideIn(DebugTraceLines().mid(first));
            seen.push_back({ WindowPixels::Share(picture, incoming), WindowPixels::Share(picture, outgoing),
                before, slide.Done() });
            return seen.back().incoming > 0.12 && seen.back().outgoing < 0.001 && slide.ended;
        }, 20000);
        return seen;
    };
    auto shares = [](const std::vector<Seen>& seen) {
        std::string text;
        for (const Seen& s : seen)
            text += " " + std::to_string(s.incoming) + "/" + std::to_string(s.outgoing);
        return text;
    };
    // The strip carried a picture of each page (the page's own drawing, not an empty or blank
    // one), was painted from `from` towards `to` in order at some places on the way, and ended
    // at `to`.
    auto slid = [&](const TracedSlide& slide, int from, int to) {
        // A picture as wide as the window and of more than one colour, as the trace describes it.
        static const QRegularExpression drawn(QStringLiteral("^(\\d+)x\\d+$"));
        const auto own = [&](const QString& picture) {
            const QRegularExpressionMatch m = drawn.match(picture);
            return m.hasMatch() && m.captured(1).toInt() == frame.width();
        };
        if (!slide.ended || slide.from != from || slide.to != to || slide.end != to || !own(slide.outgoing)
            || !own(slide.incoming))
            return false;
        int at = from;
        int between = 0;
        for (int place : slide.painted) {
            if ((place - at) * (to - from) < 0 || (place - to) * (to - from) > 0)
                return false;
            between += place != at && place != to ? 1 : 0;
            at = place;
        }
        return between >= 3;
    };
    // Both pages on view at once, mid-slide: the strip, which carries both pictures, was painted
    // between 40 % and 75 % of its way. (A painted place is in the window's backing store a moment
    // before it is on the screen.)
    auto paintedMidway = [](const TracedSlide& slide) {
        return std::any_of(slide.painted.begin(), slide.painted.end(), [&](int place) {
            const double done = double(place - slide.from) / (slide.to - slide.from);
            return done >= 0.4 && done <= 0.75;
        });
    };
    // What the screen's pictures caught must be in order (the incoming page only gains, the
    // outgoing one only loses, as the one slides in over the other) and never show the outgoing
    // page beside an empty place where the incoming one's picture should be.
    auto inOrder = [](const std::vector<Seen>& seen) {
        for (size_t n = 1; n < seen.size(); ++n)
            if (seen[n].incoming < seen[n - 1].incoming - 0.02 || seen[n].outgoing > seen[n - 1].outgoing + 0.02)
                return false;
        return true;
    };
    auto blank = [](const std::vector<Seen>& seen) {
        return std::any_of(seen.begin(), seen.end(), [](const Seen& s) {
            return s.incoming < 0.001 && s.outgoing > 0.005 && s.outgoing < 0.14;
        });
    };
    // Pictures taken while the trace had the strip painted between 40 % and 75 % of its way: even
    // when the window's picture lags a step or two behind, each shows both pages in part (a page's
    // band fills some 15 % of the window). How many there are is the machine's affair.
    auto midway = [](const std::vector<Seen>& seen) {
        std::vector<Seen> caught;
        std::copy_if(seen.begin(), seen.end(), std::back_inserter(caught),
            [](const Seen& s) { return s.doneBefore >= 0.4 && s.doneAfter <= 0.75; });
        return caught;
    };
    auto eachShowsBoth = [](const std::vector<Seen>& seen) {
        return std::all_of(
            seen.begin(), seen.end(), [](const Seen& s) { return s.incoming > 0.005 && s.outgoing > 0.005; });
    };

    // To the first tab, on the left: the strip moves right, the page comes in from the left.
    TracedSlide slide;
    std::vector<Seen> toFirst = select(0, blue, red, slide);
    ASSERT_FALSE(toFirst.empty());
    const int width = -slide.from;
    EXPECT_GT(width, frame.width() / 2) << slide.Text();
    EXPECT_TRUE(slid(slide, -width, 0)) << slide.Text();
    EXPECT_TRUE(paintedMidway(slide)) << slide.Text();
    EXPECT_GT(toFirst.back().incoming, 0.12);
    EXPECT_TRUE(inOrder(toFirst)) << "incoming/outgoing:" << shares(toFirst);
    EXPECT_FALSE(blank(toFirst)) << "incoming/outgoing:" << shares(toFirst);
    EXPECT_TRUE(eachShowsBoth(midway(toFirst))) << "incoming/outgoing:" << shares(midway(toFirst));
    RecordProperty("toFirstPicturesMidway", int(midway(toFirst).size()));

    // To the second tab, on the right: the strip moves left, the page comes in from the right.
    std::vector<Seen> toSecond = select(1, green, blue, slide);
    ASSERT_FALSE(toSecond.empty());
    EXPECT_TRUE(slid(slide, 0, -width)) << slide.Text();
    EXPECT_TRUE(paintedMidway(slide)) << slide.Text();
    EXPECT_GT(toSecond.back().incoming, 0.12);
    EXPECT_TRUE(inOrder(toSecond)) << "incoming/outgoing:" << shares(toSecond);
    EXPECT_FALSE(blank(toSecond)) << "incoming/outgoing:" << shares(toSecond);
    EXPECT_TRUE(eachShowsBoth(midway(toSecond))) << "incoming/outgoing:" << shares(midway(toSecond));
    RecordProperty("toSecondPicturesMidway", int(midway(toSecond).size()));

    // The live page, not only its picture: it still holds when the slide has long ended. (A wait
    // that the picture does not turn into something else, not one for the program before input.)
    WaitUntil([] { return false; }, 300);
    EXPECT_GT(WindowPixels::Share(pixels.GrabSized(pid, frame.size()), green), 0.12);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// One, five and twenty tabs at 1280 × 800: the twenty share the strip in its narrow layout.
TEST_F(TabsProcessTest, OneFiveAndTwentyTabs)
{
    QProcess* browser = Launch({ server.Url("/site0") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    QImage one = Shot(pid, "one-tab.png");
    EXPECT_EQ(one.size(), QSize(1280, 800));
    EXPECT_EQ(TabCount(), 1);

    OpenSites(1, 5);
    EXPECT_EQ(TabCount(), 5);
    Shot(pid, "five-tabs.png");

    OpenSites(5, 20);
    const QByteArray titles = Titles();
    EXPECT_EQ(titles.count("<name>"), 20);
    // The list is GBK text: the last tab is "站点 20".
    EXPECT_TRUE(titles.endsWith("<name>" + QByteArray::fromHex("d5beb5e3") + " 20</name>\r\n"));
    // Twenty pages of one site share its renderer: beside it at most the first tab's own (made as
    // the window came up). The welcome page's hidden weather page has let its own go by now.
    const int renderers = RendererCount(pid);
    EXPECT_GE(renderers, 1);
    EXPECT_LE(renderers, 2);
    Shot(pid, "twenty-tabs.png");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The favourites bar, shown by the user's setting, with the favourites of the user's file.
TEST_F(TabsProcessTest, FavouritesBarShowsTheUsersFavourites)
{
    // Settings and favourites are GBK text: "<ShowFav>=开"; the titles 新闻, 地图, 视频, 星澜论坛.
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), QByteArray::fromHex("3c53686f774661763e3dbfaa") + "\r\n"));
    QByteArray favourites;
    const char* const names[] = { "d0c2cec5", "b5d8cdbc", "cad3c6b5", "d0c7c0bdc2dbccb3" };
    for (int n = 0; n < 4; ++n)
        favourites += "<name>" + QByteArray::fromHex(names[n]) + "</name><url>"
            + server.Url(QStringLiteral("/site%1").arg(n)).toLatin1() + "</url>\r\n";
    ASSERT_TRUE(WriteFile(program.filePath("User/Favorites/Vt4favorites.dat"), favourites));

    QProcess* browser = Launch({ server.Url("/site0") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    OpenSites(1, 3);
    const QImage withBar = Shot(pid, "favourites-bar.png");
    ASSERT_FALSE(withBar.isNull());
    EXPECT_EQ(TabCount(), 3);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
