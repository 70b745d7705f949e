// The store's question and its answers: links out of sight ask and install nothing without 安装,
// input already on its way answers nothing, the question goes with its page, and the browser's
// own ways to a store link ask the same question.

#include "StoreProcess.h"

#include <QDir>
#include <QRegularExpression>

#include <X11/keysym.h>

namespace storetest {
namespace {



// The ways a person says no to the question.
enum class No { Escape, CancelButton, Enter, CloseGlyph, TabTabSpace };


// Store links drawn out of the person's sight or swapped under the pointer, clicked where the page
// draws a button of its own: an empty link over the page (also opening a new window), one hidden
// by a filter, a mask, a blend mode or transparent text, a 3 px link of the ground's colour that
// follows the pointer, covers drawn by ::after, inside a shadow root or by a huge box-shadow, a
// look-alike link swapped in on hover and a "Help" link whose address turns into the store's on
// hover. Each click asks, naming the app; each no installs nothing, and the card goes.
TEST_F(StoreProcessTest, StoreLinksOutOfSightAskAndInstallNothingWithoutInstall)
{
    StartMaker(false);
    struct Trick
    {
        const char* name;
        QByteArray html; // NAME stands for the store link
        No no;
        // The trick is played as the pointer comes over the button: the hand clicks once the page
        // has played it (a click on its way with the move would land before the page could).
        bool hover = false;
    };
    const QByteArray onPlay = OnPlay();
    const Trick tricks[] = {
        { "plainapp", "<a href='NAME' style='${full}'></a>", No::Escape },
        { "blankapp", "<a href='NAME' target='_blank' style='${full}'></a>", No::CancelButton },
        { "filterapp", "<a href='NAME' style='${full}filter:opacity(0);background:#2b6cb0'></a>", No::Enter },
        { "maskapp", "<a href='NAME' style='${full}background:#2b6cb0;-webkit-mask-image:linear-gradient(transparent,transparent)'></a>",
          No::CloseGlyph },
        { "blendapp", "<a href='NAME' style='${full}background:#000;mix-blend-mode:lighten'></a>", No::TabTabSpace },
        { "textapp", "<a href='NAME' style='${full}color:transparent;font-size:200px;text-decoration:none'>PLAY PLAY PLAY</a>",
          No::Escape },
        { "tinyapp", "<a id='tiny' href='NAME' style='position:fixed;width:3px;height:3px;background:#3fa34d'></a>",
          No::CancelButton, true },
        { "afterapp", "<a id='after' href='NAME'></a>", No::Enter },
        { "shadowapp", "<div id='host' data-inner=\"<a href='NAME' style='${full}'></a>\"></div>", No::CloseGlyph },
        { "boxshadowapp", "<a href='NAME' style='${full}background:#2b6cb0'></a>"
                          "<div style='position:fixed;left:0;top:0;width:1px;height:1px;box-shadow:0 0 0 5000px #3fa34d'></div>"
                          "<div style='" + onPlay + "background:#c53030;pointer-events:none'></div>",
          No::TabTabSpace },
        { "swapapp", "<a id='swap' href='/elsewhere' style='" + onPlay + "background:#c53030'"
                     " data-other=\"<a href='NAME' style='" + onPlay + "background:#c53030'></a>\"></a>",
          No::Escape, true },
        { "helpapp", "<a id='help' href='/help' style='" + onPlay + "background:#c53030;color:white'"
                     " data-other='NAME'>帮助</a>",
          No::CancelButton, true },
    };
    QList<QByteArray> stages;
    for (const Trick& t : tricks) {
        ServeInstaller(t.name);
        stages << QByteArray(t.html).replace("NAME", AppLink(t.name).toUtf8());
    }
    maker.AddPage("/elsewhere", "");
    maker.AddPage("/help", "");
    maker.AddPage("/stage", "0");
    maker.AddPage("/tricks", TrickPage(stages));
    QProcess* browser = LaunchOn(maker.Url("/tricks"));
    ASSERT_TRUE(WaitPainted(maker, "stage0"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QRect play = PlayButton(pixels, pid);
    ASSERT_TRUE(play.width() > 100) << play.width();
    const auto pageShown = [&] { return PageBare(pixels, pid, play); };
    const auto cardStands = [&] { return CardStands(pixels, pid, frame); };

    for (int i = 0; i < int(std::size(tricks)); ++i) {
        const Trick& t = tricks[i];
        SCOPED_TRACE(t.name);
        maker.AddPage("/stage", QByteArray::number(i));
        ASSERT_TRUE(WaitPainted(maker, QStringLiteral("stage%1").arg(i)));
        ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
        // A hand never clicks twice on the very same pixel: the pointer moves onto the button, and
        // rests there a moment before it clicks.
        const QPoint at = frame.topLeft() + play.center() + QPoint((i % 2) * 6 - 3, 0);
        if (t.hover) {
            ASSERT_TRUE(MoveTo(at));
            ASSERT_TRUE(WaitPainted(maker, QStringLiteral("hovered%1").arg(i)));
        }
        const int armedBefore = TraceCount(browser, ArmedLine("取消"));
        ASSERT_TRUE(ClickAt(at));
        ASSERT_TRUE(Asked(browser, t.name)) << Trace(browser).toStdString();
        ASSERT_TRUE(WaitUntil(cardStands, 20000)) << "no card: " << Trace(browser).toStdString();
        if (i == 0)
            KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "store-question-over-a-trick");
        switch (t.no) {
        case No::Escape:
            ASSERT_TRUE(Key(XK_Escape));
            break;
        case No::CancelButton:
            ASSERT_TRUE(ClickAt(CancelButton(frame)));
            break;
        case No::Enter:
            ASSERT_TRUE(ArmedOn(browser, "取消", armedBefore + 1));
            ASSERT_TRUE(Key(XK_Return));
            break;
        case No::CloseGlyph:
            ASSERT_TRUE(ClickAt(CloseGlyph(frame)));
            break;
        case No::TabTabSpace:
            ASSERT_TRUE(ArmedOn(browser, "取消", armedBefore + 1));
            ASSERT_TRUE(TabTo(browser, "安装"));
            ASSERT_TRUE(TabTo(browser, "取消"));
            ASSERT_TRUE(Key(XK_space));
            break;
        }
        EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled(t.name)); }, 20000))
            << Trace(browser).toStdString();
        ExpectNothingInstalled(browser, t.name);
    }
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    EXPECT_FALSE(Trace(browser).contains("store question answered: install"));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// The question takes no answer from input already on its way: Enter on a focused 2 px link, then
// Enter again as the card comes, is 取消 (the focus is on it); a click on the link and at once on
// the place of 安装 answers nothing. Enter on a focused link drawn in transparent text asks too. Only Tab and
// Space on 安装, once the card has stood its moment, installs. A theme the person is asked about
// comes only after 安装 too; the default theme is applied at once.
TEST_F(StoreProcessTest, QuestionTakesNoAnswerFromInputAlreadyOnItsWay)
{
    StartMaker(false);
    for (const char* name : { "smallapp", "clickedapp", "clearapp" })
        ServeInstaller(name);
    maker.AddPage("/veltrana4theme/downloads/veltrana4theme_oceantheme.exe", Installer("ran"), "application/octet-stream");
    const QByteArray theme = maker.Url("/veltrana4theme/downloads/veltrana4theme_oceantheme.html").toUtf8();
    const QByteArray defaultTheme =
        maker.Url("/veltrana4theme/downloads/veltrana4theme_%E9%BB%98%E8%AE%A4%E8%93%9D%E9%9B%85.html").toUtf8();
    const QByteArray onPlay = OnPlay() + "background:#c53030";
    const QList<QByteArray> stages = {
        "<a id='focus' href='" + AppLink("smallapp").toUtf8() + "' style='position:absolute;left:10px;top:10px;"
        "width:2px;height:2px;overflow:hidden'></a>",
        "<a href='" + AppLink("clickedapp").toUtf8() + "' style='" + onPlay + "'></a>",
        "<a id='focus' href='" + AppLink("clearapp").toUtf8() + "' style='color:transparent'>安装</a>",
        "<a href='" + theme + "' style='" + onPlay + "'></a>",
        "<a href='" + defaultTheme + "' style='" + onPlay + "'></a>",
    };
    maker.AddPage("/stage", "0");
    maker.AddPage("/tricks", TrickPage(stages));
    QProcess* browser = LaunchOn(maker.Url("/tricks"));
    ASSERT_TRUE(WaitPainted(maker, "stage0"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QRect play = PlayButton(pixels, pid);
    ASSERT_TRUE(play.width() > 100) << play.width();
    const auto pageShown = [&] { return PageBare(pixels, pid, play); };

    // A click on the page's ground gives it the keys, and the page its focused link; then, once the
    // page has taken the click, Enter, and Enter again as the card comes: input on its way, which
    // answers nothing. Once the card has stood its quiet moment, 取消 has the keys.
    const QPoint ground = frame.topLeft() + QPoint(play.left() - 60, play.center().y());
    ASSERT_TRUE(ClickAt(ground));
    ASSERT_TRUE(WaitPainted(maker, "focused0"));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(Asked(browser, "smallapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(ArmedOn(browser, "取消")) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains("store question answered")) << Trace(browser).toStdString();
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("smallapp")); }, 20000))
        << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "smallapp");

    // A click on the link and one at once where 安装 comes: the question stands unanswered.
    maker.AddPage("/stage", "1");
    ASSERT_TRUE(WaitPainted(maker, "stage1"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    // (At once once the browser has taken the link: a click before would be the person's latest
    // input, and the link no longer theirs to follow.)
    const QPoint comes = InstallButton(frame);
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    ASSERT_TRUE(Asked(browser, "clickedapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(ClickAt(comes));
    ASSERT_TRUE(Armed(pixels, pid, frame));
    EXPECT_FALSE(Trace(browser).contains(QRegularExpression("store question answered: [a-z]+ clickedapp")))
        << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "clickedapp");
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("clickedapp")); }, 20000));

    // Enter on a link in transparent text asks; Tab and Space on 安装, once it counts, install.
    maker.AddPage("/stage", "2");
    ASSERT_TRUE(WaitPainted(maker, "stage2"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    ASSERT_TRUE(ClickAt(ground));
    ASSERT_TRUE(WaitPainted(maker, "focused2"));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(Asked(browser, "clearapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "clearapp");
    ASSERT_TRUE(TabTo(browser, "安装"));
    ASSERT_TRUE(Key(XK_space));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("clearapp", "App_Icon.png")));

    // A theme: asked as 安装主题; nothing changes before 安装.
    maker.AddPage("/stage", "3");
    ASSERT_TRUE(WaitPainted(maker, "stage3"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    ASSERT_TRUE(Asked(browser, "oceantheme", 1, "theme")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "store-question-theme");
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Theme/oceantheme")));
    EXPECT_FALSE(Trace(browser).contains("ToManager>>>veltranadownloadtheme://"));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return maker.Requested().contains("/veltrana4theme/downloads/veltrana4theme_oceantheme.exe"); }, 30000))
        << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo(program.filePath("Theme/oceantheme")).isDir());

    // The default theme: nothing to fetch or run, applied at once without a question; the box that
    // says so stands where the question would.
    maker.AddPage("/stage", "4");
    ASSERT_TRUE(WaitPainted(maker, "stage4"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    const int questions = Trace(browser).count("store question: ");
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    EXPECT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 20000)) << "no box";
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "store-default-theme-applied");
    EXPECT_EQ(Trace(browser).count("store question: "), questions);
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// The question goes with the page that asked: the page going elsewhere by itself, or its tab
// closed with Ctrl+W, is a no; the card goes and nothing is installed.
TEST_F(StoreProcessTest, QuestionGoesWithItsPage)
{
    StartMaker(false);
    for (const char* name : { "leftapp", "closedapp" })
        ServeInstaller(name);
    const QByteArray onPlay = OnPlay() + "background:#c53030";
    maker.AddPage("/moved", LinkPage("moved", AppLink("closedapp").toUtf8()));
    maker.AddPage("/leaving",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>leaving</title></head>"
        "<body style='margin:0;height:100vh;overflow:hidden;background:#3fa34d'>"
        "<a href='" + AppLink("leftapp").toUtf8() + "' style='" + onPlay + "'></a><script>"
        "addEventListener('click', () => { const poll = setInterval(() => fetch('/go').then(r => r.text()).then(t => {"
        "  if (t === 'go') { clearInterval(poll); location.href = '/moved'; } }).catch(() => {}), 100); }, true);"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?leaving')));"
        "</script></body></html>");
    // The page goes once the test lets it: it asks "/go" until told so.
    maker.AddPage("/go", "wait", "text/plain");
    QProcess* browser = LaunchOn(maker.Url("/leaving"));
    ASSERT_TRUE(WaitPainted(maker, "leaving"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QRect play = PlayButton(pixels, pid);
    ASSERT_TRUE(play.width() > 100) << play.width();

    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    ASSERT_TRUE(Asked(browser, "leftapp")) << Trace(browser).toStdString();
    maker.AddPage("/go", "go", "text/plain");
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains("store question withdrawn"); }, 30000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitPainted(maker, "moved"));
    ExpectNothingInstalled(browser, "leftapp");
    // The card went with the question: the new page is on view and takes the click.
    ASSERT_TRUE(WaitUntil([&] {
        return PixelsNear(FramePicture(pixels, pid), PlacedCard(frame).face, QColor(0x2b, 0x6c, 0xb0)) > 300 * 170;
    }, 20000)) << "the card stayed";
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
    ASSERT_TRUE(Asked(browser, "closedapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).count("store question withdrawn") == 2; }, 30000))
        << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "closedapp");
    EXPECT_FALSE(Trace(browser).contains("store question answered: install"));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A kept tab, an app's message and a typed address are the browser's own ways to a store link, not
// the page's: each asks the same question, and nothing is loaded, made or fetched before 安装.
// Esc and 取消 answer no; Tab and Space on 安装, once it counts, install.
TEST_F(StoreProcessTest, StoreLinksTheBrowserIsAskedToOpenAskTheSameQuestion)
{
    StartMaker(false);
    for (const char* name : { "keptapp", "messageapp", "typedapp" })
        ServeInstaller(name);
    // "打开未关闭的网页" with the store link kept as the tab on view (GBK).
    ASSERT_TRUE(QDir().mkpath(program.filePath("User")));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        QByteArray::fromHex("3c5374617274506167653e3d") + QByteArray::fromHex("b4f2bfaaceb4b9d8b1d5b5c4cdf8d2b3") + "\r\n"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4LastPages.dat"),
        "<current>0</current>\r\n<name>kept</name><url>" + AppLink("keptapp").toUtf8() + "</url>\r\n"));
    QProcess* browser = LaunchOn(QString());
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty()) << Trace(browser).toStdString();
    ASSERT_TRUE(Asked(browser, "keptapp")) << Trace(browser).toStdString();
    EXPECT_TRUE(Trace(browser).contains(Asking("keptapp") + QStringLiteral("上次未关闭的网页"))) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "keptapp");
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("keptapp")); }, 20000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the card stayed";

    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + AppLink("messageapp")), 0);
    ASSERT_TRUE(Asked(browser, "messageapp")) << Trace(browser).toStdString();
    EXPECT_TRUE(Trace(browser).contains(Asking("messageapp") + QStringLiteral("应用“test”"))) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "messageapp");
    ASSERT_TRUE(ClickAt(CancelButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("messageapp")); }, 20000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the card stayed";
    ExpectNothingInstalled(browser, "messageapp");

    // Typed into the address bar and entered: the address box opens over the bar, and takes the
    // keys once it stands.
    ASSERT_TRUE(EnterInAddressBar(pixels, pid, frame, AppLink("typedapp").toLatin1()));
    ASSERT_TRUE(Asked(browser, "typedapp")) << Trace(browser).toStdString();
    EXPECT_TRUE(Trace(browser).contains(Asking("typedapp") + QStringLiteral("地址栏"))) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "typedapp");
    ASSERT_TRUE(TabTo(browser, "安装"));
    ASSERT_TRUE(Key(XK_space));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("typedapp", "App_Icon.png")));

    EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/keptapp")));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/messageapp")));
    EXPECT_FALSE(Trace(browser).contains("store link not followed")) << Trace(browser).toStdString();
    for (const QString& asked : maker.Requested()) // no store link loaded as a page
        EXPECT_FALSE(asked.endsWith(QLatin1String(".html")) && asked.contains(QLatin1String("appinstall_"))) << asked.toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A start on a store link (the address a desktop's link or a second start hands over) asks the
// same question; the store link is never fetched as a page, and after 取消 the tab shows its
// start page.
TEST_F(StoreProcessTest, AStartOnAStoreLinkAsksAndNeverLoadsIt)
{
    StartMaker(false);
    ServeInstaller("startapp");
    QProcess* browser = LaunchOn(AppLink("startapp"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty()) << Trace(browser).toStdString();
    ASSERT_TRUE(Asked(browser, "startapp")) << Trace(browser).toStdString();
    EXPECT_TRUE(Trace(browser).contains(Asking("startapp") + QStringLiteral("其他程序打开的链接"))) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(ClickAt(CancelButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("startapp")); }, 20000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the card stayed";
    ExpectNothingInstalled(browser, "startapp");
    EXPECT_TRUE(maker.Requested().isEmpty()) << maker.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}


} // namespace
} // namespace storetest
