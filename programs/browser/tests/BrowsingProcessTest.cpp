// Browsing in the real Veltrana4 as a person does it: the pointer on the address bar, an address
// or words typed and Enter, back and forward on the toolbar; what the address bar holds is asked
// for as an extension asks (the answer comes back through the real manager). Pages and a search
// engine are served here on 127.0.0.1.

#include "RunningBrowser.h"

#include "platform/dde/DdeEndpoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace browsertest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace {

// A page that looks like one: headings, text and a picture, under a title.
QByteArray ArticlePage(const char* title, const char* heading, const char* colour)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:0;font:15px/1.6 sans-serif;color:#333'>"
          "<div style='background:" + colour + ";color:#fff;padding:18px 40px'><h1 style='margin:0'>" + heading
        + "</h1><div>127.0.0.1 本地站点</div></div><div style='padding:10px 40px;max-width:820px'>"
          "<svg width='240' height='120' style='float:right;margin:0 0 10px 20px'>"
          "<rect width='240' height='120' rx='8' fill='#dfe8f1'/><circle cx='70' cy='60' r='34' fill='" + colour
        + "'/><rect x='120' y='34' width='96' height='14' fill='#9fb3c8'/><rect x='120' y='60' width='70' height='14' "
          "fill='#9fb3c8'/></svg><h2>今日要闻</h2><p>星澜浏览器团队发布了新的版本，地址栏、工具栏和标签页现在一起工作："
          "输入网址或搜索词后按下回车，页面就会在当前标签页中打开。</p><h2>天气</h2><p>北京 晴 12°C ~ 21°C；"
          "上海 多云 15°C ~ 22°C；广州 小雨 20°C ~ 27°C。</p><p>后退和前进按钮会带您回到刚才看过的页面，"
          "地址栏始终显示当前页面的网址。</p></div><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
          " fetch('/painted?" + title + "').catch(() => {})));</script></body></html>";
}

KeySym SymOf(uint character)
{
    return character < 0x100 ? KeySym(character) : KeySym(0x01000000 | character);
}

// Gives each character of `text` that the keyboard has no key for a spare key code of its own,
// as an input method would hand such text over. Done before the browser starts, these keys are
// in the map it reads: a running program takes a changed map on its own time, and nothing outside
// it shows when. False when the spare codes ran out.
bool KeepKeysFor(const QString& text)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    QList<uint> characters;
    for (const uint cp : text.toUcs4())
        if (!XKeysymToKeycode(display, SymOf(cp)) && !characters.contains(cp))
            characters << cp;
    int low = 0;
    int high = 0;
    XDisplayKeycodes(display, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perCode);
    QList<int> spare;
    for (int code = high; code >= low && spare.size() < characters.size(); --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - low) * perCode + i] == NoSymbol;
        if (empty)
            spare << code;
    }
    XFree(map);
    const bool enough = spare.size() == characters.size();
    for (int i = 0; enough && i < characters.size(); ++i) {
        KeySym both[2] = { SymOf(characters.at(i)), SymOf(characters.at(i)) };
        XChangeKeyboardMapping(display, spare.at(i), 2, both, 1);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return enough;
}

// Keys of any character the keyboard has a key for (see KeepKeysFor for the others); false, with
// nothing more typed, at the first character without one.
bool TypeText(const QPoint& at, const QString& text)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    bool typed = true;
    for (const uint cp : text.toUcs4()) {
        const KeySym sym = SymOf(cp);
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (!code) {
            ADD_FAILURE() << "no key for U+" << std::hex << cp << ": KeepKeysFor it before the browser starts";
            typed = false;
            break;
        }
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
        QThread::msleep(60); // the typing hand's pace between two keys
    }
    XCloseDisplay(display);
    return typed;
}

class BrowsingProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        // The pages may be kept: going back brings them from the engine's cache.
        server.AddPage("/one", ArticlePage("甲", "第一页", "#2b6cb0"));
        server.AddPage("/two", ArticlePage("乙", "第二页", "#2f855a"));
        server.SetHeaders("/one", "Cache-Control: max-age=600\r\n");
        server.SetHeaders("/two", "Cache-Control: max-age=600\r\n");
        server.AddPage("/s", ArticlePage("天气_百度搜索", "搜索结果", "#c05621"));
        // The extension "test": answers to its commands come to this endpoint through the manager.
        app = std::make_unique<platform::dde::DdeServer>("test", "veltranaapp");
        ASSERT_TRUE(app->Listen());
        QObject::connect(app.get(), &platform::dde::DdeServer::Execute, app.get(),
            [this](const QString& text) { answers << text; });
    }

    // What `veltrana.re.url` answers once it answers `expected` (or the last answer seen).
    QString AddressUntil(const QString& expected)
    {
        QString last;
        WaitUntil([&] {
            answers.clear();
            SendAppCommand("veltrana.re.url");
            // Asked again only once answered, or after an answer has had its time: it is lost
            // only while the manager that carries it does not listen yet.
            WaitUntil([&] { return !answers.isEmpty(); }, 10000);
            if (!answers.isEmpty())
                last = answers.last();
            return last == "url=" + expected;
        }, 60000);
        return last;
    }

    // The frame's own picture, out of the windows of the process.
    QImage Frame()
    {
        return window.GrabSized(pid, frame.size());
    }

    void Shot(const char* name)
    {
        const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (!dir.isEmpty())
            Frame().save(dir + '/' + name);
    }

    QProcess* Start(const QStringList& arguments)
    {
        QProcess* browser = Launch(arguments);
        pid = browser->processId();
        frame = SettledWindow(window, pid);
        return browser;
    }

    // Waits until the frame keeps its picture for a moment (slides and fades are over; two
    // clicks are never taken for a double click).
    void Still()
    {
        WaitStill(window, pid, frame.size());
    }

    // The pointer to a screen point, no button.
    static void MoveTo(const QPoint& at)
    {
        if (Display* display = XOpenDisplay(nullptr)) {
            XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
            XSync(display, False);
            XCloseDisplay(display);
        }
    }

    bool ClickStill(const QPoint& at, int button = 1)
    {
        Still();
        return ClickAt(at, button);
    }

    // Clicks the address bar, waits for the address box over the page, then types `text`.
    bool TypeInAddressBar(const QString& text)
    {
        Still();
        const QImage before = Frame();
        if (!ClickAt(frame.topLeft() + QPoint(420, 49)))
            return false;
        // The box opens over the bar with the address chosen: typing replaces it.
        if (!WaitUntil([&] { return Differing(Frame(), before, QRect(130, 30, 600, 40)) > 0.05; }, 10000))
            return false;
        Still(); // its fade is over: it takes the keys
        Key(XK_a, { XK_Control_L });
        if (!TypeText(frame.topLeft() + QPoint(420, 49), text))
            return false;
        return Key(XK_Return);
    }

    static double Differing(const QImage& a, const QImage& b, const QRect& area = {})
    {
        return WindowPixels::Differing(a, b, area);
    }

    std::unique_ptr<platform::dde::DdeServer> app;
    QStringList answers;
    WindowPixels window;
    qint64 pid = 0;
    QRect frame;
};

TEST_F(BrowsingProcessTest, AddressesAndWordsTypedInTheBarAndTheToolbarsBackAndForward)
{
    // The search engine of the settings is the stand-in served here, with a GB2312 template.
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<SearchUrl>=" + server.Url("/s?ie=GB2312&wd=[URL]").toLatin1() + "\r\n"));
    // The words typed below have their keys before the browser starts, as an input method's.
    ASSERT_TRUE(KeepKeysFor(QStringLiteral("天气")));
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    EXPECT_EQ(AddressUntil(server.Url("/one")), "url=" + server.Url("/one"));

    // An address typed in the bar opens in this tab.
    ASSERT_TRUE(TypeInAddressBar(server.Url("/two")));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 2; }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(AddressUntil(server.Url("/two")), "url=" + server.Url("/two"));
    Shot("browsing-page.png");

    // Words are searched for with the template's encoding.
    ASSERT_TRUE(TypeInAddressBar(QStringLiteral("天气")));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/s?ie=GB2312&wd=%CC%EC%C6%F8"); }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(AddressUntil(QStringLiteral("天气")), QStringLiteral("url=天气"));

    // Back and forward by the toolbar; the bar follows, also for pages the engine kept.
    const QPoint back = frame.topLeft() + QPoint(40, 40);
    const QPoint forward = frame.topLeft() + QPoint(83, 48);
    const int twoAsked = Count(server.Requested(), "/two");
    ASSERT_TRUE(ClickStill(back));
    EXPECT_EQ(AddressUntil(server.Url("/two")), "url=" + server.Url("/two"));
    ASSERT_TRUE(ClickStill(back));
    EXPECT_EQ(AddressUntil(server.Url("/one")), "url=" + server.Url("/one"));
    ASSERT_TRUE(ClickStill(forward));
    EXPECT_EQ(AddressUntil(server.Url("/two")), "url=" + server.Url("/two"));
    std::printf("[ info ] /two asked for again %d times while going back and forward\n",
        Count(server.Requested(), "/two") - twoAsked);


    // A new tab is empty: the bar holds its prompt.
    ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
    EXPECT_EQ(AddressUntil(QStringLiteral("输入网址或搜索")), QStringLiteral("url=输入网址或搜索"));
    // The empty tab takes the next address.
    ASSERT_TRUE(TypeInAddressBar(server.Url("/one")));
    EXPECT_EQ(AddressUntil(server.Url("/one")), "url=" + server.Url("/one"));
    Still();
    Shot("browsing-tabs.png");

    // Part of an address brings the visited pages up under the box.
    Still();
    const QImage page = Frame();
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(420, 49)));
    ASSERT_TRUE(WaitUntil([&] { return Differing(Frame(), page, QRect(130, 30, 600, 40)) > 0.05; }, 10000));
    Still(); // the box stands: it takes the keys
    Key(XK_a, { XK_Control_L });
    ASSERT_TRUE(TypeAt(frame.topLeft() + QPoint(420, 49), "127.0.0", false));
    double listed = 0;
    EXPECT_TRUE(WaitUntil([&] { return (listed = Differing(Frame(), page, QRect(130, 70, 600, 150))) > 0.2; }, 10000))
        << listed;
    Still();
    Shot("address-suggestions.png");
    // Away from the box, the bar keeps what was typed.
    ClickAt(frame.topLeft() + QPoint(12, frame.height() - 12));
    EXPECT_EQ(AddressUntil("127.0.0"), "url=127.0.0");

    // Back in the first tab: the page it left.
    ASSERT_TRUE(ClickStill(frame.topLeft() + QPoint(230, 17)));
    EXPECT_EQ(AddressUntil(server.Url("/two")), "url=" + server.Url("/two"));

    // The history drop-down lists the pages of today.
    Still();
    const QImage before = Frame();
    ASSERT_EQ(SendAppCommand("veltrana.open.historybox"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Differing(Frame(), before) > 0.03; }, 10000));
    Still();
    Shot("history-dropdown.png");
}

// The back button under the pointer, as a person meets it: it lights up and stays lit while the
// pointer rests on it; its right button opens the history box.
TEST_F(BrowsingProcessTest, BackButtonLightsUnderThePointerAndItsRightButtonOpensTheHistoryBox)
{
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    // After an address typed in the bar, as a person comes to the button.
    ASSERT_TRUE(TypeInAddressBar(server.Url("/two")));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 2; }, 30000));
    const QRect button(0, 0, 106, 64);
    const QPoint back = frame.topLeft() + QPoint(40, 40);
    MoveTo(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 40));
    Still();
    const QImage plain = Frame();

    MoveTo(back);
    double lit = 0;
    EXPECT_TRUE(WaitUntil([&] { return (lit = Differing(Frame(), plain, button)) > 0.05; }, 10000)) << lit;
    // Past the fade and the hover checks that follow it, the pointer still rests there.
    Still();
    EXPECT_GT(lit = Differing(Frame(), plain, button), 0.05);
    // Only the button changed.
    EXPECT_LT(Differing(Frame(), plain, QRect(150, 0, frame.width() - 150, frame.height())), 0.005);
    Shot("back-hover.png");

    // The history box opens over the page.
    const QImage hovered = Frame();
    ASSERT_TRUE(ClickAt(back, 3));
    double opened = 0;
    EXPECT_TRUE(WaitUntil([&] {
        return (opened = Differing(Frame(), hovered, QRect(150, 80, frame.width() - 150, frame.height() - 80))) > 0.03;
    }, 10000)) << opened;
    Still();
    Shot("back-right-click-history.png");
    // It goes with a click beside it, the back button dark again once the pointer has left.
    ClickAt(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 12));
    MoveTo(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 40));
    double closed = 1;
    EXPECT_TRUE(WaitUntil([&] { return (closed = Differing(Frame(), plain)) < 0.01; }, 15000)) << closed;
}

// What extensions ask of the page form through the documented commands shows in the window.
TEST_F(BrowsingProcessTest, AppCommandsShowPrivacyModeAndTheCards)
{
    // On the welcome page no tab holds an address: the bar's prompt is the answer.
    Start({});
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_EQ(AddressUntil(QStringLiteral("输入网址或搜索")), QStringLiteral("url=输入网址或搜索"));

    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/one")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    frame = SettledWindow(window, pid);
    const QImage plain = Frame();
    ASSERT_FALSE(plain.isNull());
    // The privacy badge sits left of refresh, at the right end of the address bar.
    const QRect badge(frame.width() - 180, 30, 110, 36);

    // Privacy mode on: the banner over the form, and the badge.
    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    double banner = 0;
    EXPECT_TRUE(WaitUntil([&] { return (banner = Differing(Frame(), plain)) > 0.03; }, 15000)) << banner;
    Shot("privacy-banner.png");
    // Once the banner has gone (a click on it), the badge stays.
    Still(); // the banner stands: it takes the click
    ClickAt(frame.center());
    double badgeShown = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const QImage now = Frame();
        badgeShown = Differing(now, plain, badge);
        return badgeShown > 0.02 && Differing(now, plain, QRect(0, 80, frame.width(), frame.height() - 80)) < 0.02;
    }, 15000)) << badgeShown;
    Shot("privacy-badge.png");
    ASSERT_EQ(SendAppCommand("veltrana.do.closeprivacymode"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Differing(Frame(), plain, badge) < 0.005; }, 15000));

    // Each card opens over the page, and goes with a click beside it; each looks different.
    QList<QImage> cards;
    Still();
    const QImage page = Frame();
    for (const char* command : { "veltrana.open.appbox", "veltrana.open.historybox", "veltrana.open.downloadbox" }) {
        ASSERT_EQ(SendAppCommand(command), 0);
        double changed = 0;
        EXPECT_TRUE(WaitUntil([&] { return (changed = Differing(Frame(), page)) > 0.03; }, 15000))
            << command << " " << changed;
        Still();
        cards << Frame();
        Shot((QByteArray(command).mid(14) + ".png").constData());
        for (int i = 0; i + 1 < cards.size(); ++i)
            EXPECT_GT(Differing(cards.at(i), cards.last()), 0.02) << command;
        ClickAt(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 12));
        EXPECT_TRUE(WaitUntil([&] { return (changed = Differing(Frame(), page)) < 0.01; }, 15000))
            << command << " " << changed;
    }
}

// What pages ask for reaches the page form's reactions in the running browser: a download link,
// a store link for an app already installed, a window a page opens by itself.
TEST_F(BrowsingProcessTest, PageEventsReachTheirReactions)
{
    ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/weather")));
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", server.Url("/").toLatin1());
    const QByteArray store = server.Url("/veltrana4appstore/downloads/veltrana4appinstall_weather.html").toLatin1();
    server.AddPage("/links",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>链接</title></head>"
        "<body style='margin:0;display:flex;height:100vh;font:20px sans-serif'>"
        "<a href='/files/report.zip' style='flex:1;background:#dbeafe;display:block'>下载报告</a>"
        "<a href='" + store + "' style='flex:1;background:#fde68a;display:block'>安装天气</a>"
        "<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?links')));</script>"
        "</body></html>");
    server.AddPage("/files/report.zip", QByteArray(2048, 'z'), "application/zip");
    server.AddPage("/opener", ArticlePage("弹出", "自己打开窗口的网页", "#6b46c1")
        + "<script>setTimeout(() => window.open('/popped'), 300);</script>");
    server.AddPage("/popped", ArticlePage("弹出的窗口", "弹出的窗口", "#b83280"));
    Start({ server.Url("/links") });
    qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    frame = SettledWindow(window, pid);
    const QImage plain = Frame();
    const auto cardShown = [&](const char* name) {
        double changed = 0;
        const bool shown = WaitUntil([&] { return (changed = Differing(Frame(), plain)) > 0.2; }, 15000);
        Still();
        Shot(name);
        EXPECT_TRUE(shown) << name << " " << changed;
        return shown;
    };
    // Its button closes a box; the page is as it was.
    const auto closeCard = [&](const QPoint& button) {
        ClickAt(frame.center() + button);
        EXPECT_TRUE(WaitUntil([&] { return Differing(Frame(), plain) < 0.02; }, 15000));
    };

    // A download link: the new-download dialog, never a page load; the bar keeps the page.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() / 4, frame.height() / 2)));
    if (cardShown("new-download.png"))
        closeCard(QPoint(-17, 65)); // 取消下载
    EXPECT_EQ(Count(server.Requested(), "/files/report.zip"), 0);
    EXPECT_EQ(AddressUntil(server.Url("/links")), "url=" + server.Url("/links"));

    // A store link of an installed app: the box saying so, and nothing installed.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() * 3 / 4, frame.height() / 2)));
    if (cardShown("app-installed.png"))
        closeCard(QPoint(0, 49)); // 确定
    EXPECT_TRUE(QDir(program.filePath("Apps/weather")).isEmpty());
    EXPECT_EQ(AddressUntil(server.Url("/links")), "url=" + server.Url("/links"));

    // A page opening a window by itself: the notice asks first, nothing is opened yet.
    const int painted = Count(server.Requested(), "/painted");
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/opener")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") > painted; }, 60000))
        << server.Requested().join(' ').toStdString();
    const QImage opener = Frame();
    double changed = 0;
    EXPECT_TRUE(WaitUntil([&] { return (changed = Differing(Frame(), opener)) > 0.03; }, 15000)) << changed;
    Still();
    Shot("new-window-notice.png");
    EXPECT_EQ(Count(server.Requested(), "/popped"), 0);
    // "允许" opens it.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 135, 86)));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/popped") == 1; }, 30000))
        << server.Requested().join(' ').toStdString();
}

// Privacy mode turned on by an extension: the pages visited meanwhile leave nothing in the
// user's files when the session ends in it, neither in the history nor in the engine's cache;
// the page visited before it is kept.
TEST_F(BrowsingProcessTest, PrivacyModeLeavesNoTraceOfItsPagesInTheUsersFiles)
{
    server.AddPage("/private/first", ArticlePage("私密甲", "私密的第一页", "#805ad5"));
    server.AddPage("/private/second", ArticlePage("私密乙", "私密的第二页", "#d53f8c"));
    // Pages the engine would keep in its cache.
    server.SetHeaders("/private/first", "Cache-Control: max-age=600\r\n");
    server.SetHeaders("/private/second", "Cache-Control: max-age=600\r\n");
    QProcess* browser = Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    // Files of `folder` (and below) holding `text`, as bytes or as UTF-16 text.
    const auto holding = [&](const QString& folder, const QByteArray& text) {
        QStringList files;
        QByteArray wide;
        for (char c : text)
            wide.append(c).append('\0');
        QDirIterator it(program.filePath(folder), QDir::Files | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QByteArray bytes = ReadFile(file);
            if (bytes.contains(text) || bytes.contains(wide))
                files << QDir(program.path()).relativeFilePath(file);
        }
        return files;
    };
    ASSERT_TRUE(WaitUntil([&] { return !holding("User/History", server.Url("/one").remove("http://").toLatin1()).isEmpty(); }, 20000));

    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/private/first")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 2; }, 60000))
        << server.Requested().join(' ').toStdString();
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/private/second")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 3; }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(AddressUntil(server.Url("/private/second")), "url=" + server.Url("/private/second"));
    Still();
    Shot("privacy-pages.png");

    // The session ends, still in privacy mode.
    ::kill(pid_t(browser->processId()), SIGTERM);
    ASSERT_TRUE(browser->waitForFinished(30000));
    EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(holding("User", "/private/"), QStringList());
    EXPECT_FALSE(holding("User/History", server.Url("/one").remove("http://").toLatin1()).isEmpty());
}

// Ctrl+T, Ctrl+W and the reopen button: an empty tab is no closed page, so nothing comes back,
// and never as a search for the address bar's prompt; the next address opens a tab of its own.
TEST_F(BrowsingProcessTest, AClosedEmptyTabIsNotReopened)
{
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<SearchUrl>=" + server.Url("/s?ie=GB2312&wd=[URL]").toLatin1() + "\r\n"));
    Start({ server.Url("/one") });
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));

    ASSERT_TRUE(ClickStill(frame.center() + QPoint(0, 100)));
    ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
    ASSERT_EQ(AddressUntil(QStringLiteral("输入网址或搜索")), QStringLiteral("url=输入网址或搜索"));
    Still();
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_EQ(AddressUntil(server.Url("/one")), "url=" + server.Url("/one"));

    // The reopen button, left of the tabs.
    ASSERT_TRUE(ClickStill(frame.topLeft() + QPoint(107, 17)));
    Still();
    EXPECT_EQ(TabTitles(), QByteArray("<name>") + QByteArray::fromHex("bcd7") + "</name>\r\n");
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/two")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 2; }, 60000));
    EXPECT_EQ(TabTitles(), QByteArray("<name>") + QByteArray::fromHex("bcd7") + "</name>\r\n<name>"
            + QByteArray::fromHex("d2d2") + "</name>\r\n");
    EXPECT_EQ(Count(server.Requested(), "/s"), 0) << server.Requested().join(' ').toStdString();
    Shot("empty-tab-not-reopened.png");
}

} // namespace
