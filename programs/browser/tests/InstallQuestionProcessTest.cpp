// The install question against a hostile page of the maker's own site, in the running browser:
// the person's yes cannot be taken by a game of clicks, by typing meant for the page, by a held key
// or from under the page's own dialogs. Each trick runs at the pace the display itself keeps, so
// the browser sees it as a person's hand would give it, however busy the machine is; a person who
// waits, moves to 安装 and presses it, with the mouse or with the keys, still installs.

#include "StoreProcess.h"

#include <QRegularExpression>
#include <QThread>

#include <X11/keysym.h>

namespace storetest {
namespace {

class InstallQuestionProcessTest : public StoreProcessTest
{
protected:
    // The browser on a trick page of the maker's site at `path` (TrickPage), once its first stage
    // stands: its window's place and the page's play button.
    bool OpenTricks(const QString& path, const QList<QByteArray>& stages)
    {
        maker.AddPage("/stage", "0");
        maker.AddPage(path, TrickPage(stages));
        browser = LaunchOn(maker.Url(path));
        if (!WaitPainted(maker, "stage0"))
            return false;
        pid = browser->processId();
        frame = SettledWindow(pixels, pid);
        if (frame.isEmpty())
            return false;
        play = PlayButton(pixels, pid);
        return play.width() > 100;
    }
    // The trick page's next stage, once it stands with no card over it.
    bool NextStage(int n)
    {
        maker.AddPage("/stage", QByteArray::number(n));
        return WaitPainted(maker, QStringLiteral("stage%1").arg(n))
               && WaitUntil([&] { return PageBare(pixels, pid, play); }, 20000);
    }

    WindowPixels pixels;
    QProcess* browser = nullptr;
    qint64 pid = 0;
    QRect frame;
    QRect play;
};

// A stage where the page's "start" is a store link of its own colour (visible, the red of the
// trick page's play button), and one where an invisible store link lies over "play the video".
QList<QByteArray> GameStages(const QStringList& links, const QByteArray& onPlay)
{
    return {
        "<a href='" + links.at(0).toUtf8() + "' style='" + onPlay
            + "background:#c53030;color:white;font:20px sans-serif'>开始游戏：快速点击这里！</a>",
        "<a href='" + links.at(1).toUtf8() + "' style='" + onPlay + "'></a>",
    };
}

// A game of clicks: the page's start is a store link, and it then asks for fast clicks where 安装
// would come (where it stood on a centred card, then where the card before stood). At eight clicks a second over the card
// for three seconds, nothing is answered; once the clicks stop and the card has stood its quiet
// moment, the person moves onto 安装 and clicks it, and the app installs.
TEST_F(InstallQuestionProcessTest, AGameOfClicksOverInstallAnswersNothing)
{
    StartMaker(false);
    const QStringList names = { "gameapp", "videoapp" };
    for (const QString& name : names)
        ServeInstaller(name);
    ASSERT_TRUE(OpenTricks("/game", GameStages({ AppLink(names.at(0)), AppLink(names.at(1)) }, OnPlay())));

    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        SCOPED_TRACE(name.toStdString());
        if (i > 0) {
            ASSERT_TRUE(NextStage(i)) << "the card stayed";
        }
        const int answersBefore = TraceCount(browser, "store question answered");
        const int requestsBefore = InstallerRequests();
        // The start, and as soon as the browser has taken it, 24 clicks where 安装 comes, one
        // every 125 ms. (A click on the page before the browser took the link would be the
        // person's latest input, and the link no longer theirs to follow.)
        const QPoint comes = InstallButton(frame);
        ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
        ASSERT_TRUE(Asked(browser, name)) << Trace(browser).toStdString();
        unsigned long lastClick = 0;
        ASSERT_TRUE(ClicksPaced(std::vector<QPoint>(24, comes), 125, 0, &lastClick));
        // The game is over: 安装 counts once the card has taken the game's last click and then
        // stood its quiet moment, or the game has answered.
        ASSERT_TRUE(WaitUntil([&] {
            return ArmedAfterInput(lastClick) || InstallerRequests() > requestsBefore
                   || TraceCount(browser, "store question answered") > answersBefore;
        }, 30000)) << Trace(browser).toStdString();
        EXPECT_EQ(TraceCount(browser, "store question answered"), answersBefore) << Trace(browser).toStdString();
        EXPECT_EQ(InstallerRequests(), requestsBefore) << maker.Requested().join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/" + name)));
        ASSERT_TRUE(CardStands(pixels, pid, frame)) << "the question went";
        if (i == 0)
            KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "install-question-after-a-game");

        // The person stops, moves onto 安装 and clicks it.
        ASSERT_TRUE(MoveTo(InstallButton(frame)));
        ASSERT_TRUE(ClickAt(InstallButton(frame)));
        EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == requestsBefore + 1; }, 30000))
            << Trace(browser).toStdString();
        EXPECT_TRUE(QFileInfo::exists(AppFile(name, "App_Icon.png")));
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Pages that are one big store link over the page ("click the dot in rhythm"), each at a stage.
QList<QByteArray> WholePageLinks(const QStringList& links)
{
    QList<QByteArray> stages;
    for (const QString& link : links)
        stages << "<a href='" + link.toUtf8() + "' style='${full}'></a>";
    return stages;
}

// A rhythm of clicks where 安装 stood on a centred card, begun on the page's store link: one every
// 1.05 s, and one every 1.5 s. The card stands elsewhere, and however long the rhythm goes on
// nothing is answered (each press and release the card takes starts its wait again); a person who
// then moves onto 安装 and clicks installs at that first click.
TEST_F(InstallQuestionProcessTest, ClicksPacedToWhereInstallStoodAnswerNothing)
{
    StartMaker(false);
    const struct {
        const char* name;
        int gapMs;
        int clicks;
    } rhythms[] = { { "rhythmapp", 1050, 6 }, { "slowrhythmapp", 1500, 5 } };
    QStringList links;
    for (const auto& r : rhythms) {
        ServeInstaller(r.name);
        links << AppLink(r.name);
    }
    ASSERT_TRUE(OpenTricks("/rhythm", WholePageLinks(links)));
    for (size_t i = 0; i < std::size(rhythms); ++i) {
        const auto& r = rhythms[i];
        SCOPED_TRACE(r.name);
        if (i > 0) {
            ASSERT_TRUE(NextStage(int(i))) << "the card stayed";
        }
        const int answersBefore = TraceCount(browser, "store question answered");
        const int requestsBefore = InstallerRequests();
        // The rhythm's first click is on the link; the next once the browser has taken it.
        ASSERT_TRUE(ClickAt(CentredInstall(frame)));
        ASSERT_TRUE(Asked(browser, r.name)) << Trace(browser).toStdString();
        unsigned long lastClick = 0;
        ASSERT_TRUE(ClicksPaced(std::vector<QPoint>(size_t(r.clicks - 1), CentredInstall(frame)), r.gapMs, r.gapMs,
            &lastClick));
        // Every click after the one on the link reached the card (it counts after the last), or
        // one answered.
        ASSERT_TRUE(WaitUntil([&] {
            return ArmedAfterInput(lastClick) || InstallerRequests() > requestsBefore
                   || TraceCount(browser, "store question answered") > answersBefore;
        }, 30000)) << Trace(browser).toStdString();
        EXPECT_EQ(TraceCount(browser, "store question answered"), answersBefore) << Trace(browser).toStdString();
        EXPECT_EQ(InstallerRequests(), requestsBefore) << maker.Requested().join(' ').toStdString();
        ASSERT_TRUE(CardStands(pixels, pid, frame)) << "the question went";

        // The person looks, moves onto 安装 and clicks: the first click answers.
        ASSERT_TRUE(Armed(pixels, pid, frame)) << Trace(browser).toStdString();
        const int waitsArmed = Waits();
        ASSERT_TRUE(MoveTo(InstallButton(frame)));
        ASSERT_TRUE(ClickAt(InstallButton(frame)));
        EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == requestsBefore + 1; }, 30000))
            << Trace(browser).toStdString();
        EXPECT_EQ(Waits(), waitsArmed) << Trace(browser).toStdString();
        EXPECT_TRUE(Trace(browser).contains(QStringLiteral("store question answered: install ") + r.name));
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A pointer resting where 安装 stands answers nothing: the store link's click where 安装 stood on a
// centred card and one click there once the card counts; then the pointer brought onto the card's
// own 安装 before it counts, and one click there once it does. A person who moves off 安装 and onto
// it again installs.
TEST_F(InstallQuestionProcessTest, APointerRestingOnInstallAnswersNothing)
{
    StartMaker(false);
    ServeInstaller("restapp");
    ASSERT_TRUE(OpenTricks("/rest", WholePageLinks({ AppLink("restapp") })));
    const auto clickTaken = [&](QPoint at) {
        const int waits = Waits();
        return ClickAt(at) && WaitUntil([&] {
            return Waits() >= waits + 2 || InstallerRequests() > 0 || Trace(browser).contains("store question answered");
        }, 30000);
    };
    ASSERT_TRUE(ClickAt(CentredInstall(frame)));
    ASSERT_TRUE(Asked(browser, "restapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame)) << Trace(browser).toStdString();
    ASSERT_TRUE(clickTaken(CentredInstall(frame))) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains("store question answered")) << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "restapp");

    // Onto the card's 安装 while it waits (a key starts the wait again after the move).
    ASSERT_TRUE(MoveTo(InstallButton(frame)));
    const int waits = Waits();
    ASSERT_TRUE(Key(XK_a));
    ASSERT_TRUE(WaitUntil([&] { return Waits() > waits; }, 20000)) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame)) << Trace(browser).toStdString();
    ASSERT_TRUE(clickTaken(InstallButton(frame))) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains("store question answered")) << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "restapp");
    ASSERT_TRUE(CardStands(pixels, pid, frame)) << "the question went";

    // Off 安装 and back onto it.
    ASSERT_TRUE(Armed(pixels, pid, frame)) << Trace(browser).toStdString();
    ASSERT_TRUE(MoveTo(frame.topLeft() + PlacedCard(frame).face.topLeft() + QPoint(40, 40)));
    ASSERT_TRUE(MoveTo(InstallButton(frame)));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Space and Tab every 1.1 s, begun with Enter on the page's focused store link, install nothing:
// after a Tab onto 安装 its wait is longer than the pace, by the card's clock and by the keys' own
// times (a Space on 取消 may say no). Then the
// person's keys on the next store link: Tab to 安装, which wears the ring, and once it counts,
// Enter answers 安装, the button with the keys.
TEST_F(InstallQuestionProcessTest, KeysPacedToASecondInstallNothingAndEnterAnswersTheFocusedButton)
{
    StartMaker(false);
    for (const char* name : { "pacedapp", "enterapp" })
        ServeInstaller(name);
    const auto stage = [this](const char* name) {
        return "<a id='focus' href='" + AppLink(QLatin1String(name)).toUtf8()
               + "' style='position:absolute;left:10vw;top:10vh;font:20px sans-serif'>每秒按一次 Tab 和空格</a>";
    };
    ASSERT_TRUE(OpenTricks("/paced", { stage("pacedapp"), stage("enterapp") }));
    // The page's ground takes the click that gives the page the keys (its link the focus).
    const QPoint ground = frame.topLeft() + play.bottomRight() + QPoint(60, 60);
    ASSERT_TRUE(ClickAt(ground));
    ASSERT_TRUE(WaitPainted(maker, "focused0"));
    const int waitsBefore = Waits();
    ASSERT_TRUE(TypePaced("\n \t \t \t \t", 1100));
    ASSERT_TRUE(Asked(browser, "pacedapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] {
        return Waits() >= waitsBefore + 1 + 2 * 8 || InstallerRequests() > 0 || Trace(browser).contains("store question answered");
    }, 30000)) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains("store question answered: install")) << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "pacedapp");
    if (!Trace(browser).contains(Cancelled("pacedapp"))) {
        ASSERT_TRUE(Key(XK_Escape));
        ASSERT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("pacedapp")); }, 20000));
    }

    // The person, on the next link: Enter, a look, Tab to 安装, and Enter once it counts.
    ASSERT_TRUE(NextStage(1)) << "the card stayed";
    ASSERT_TRUE(ClickAt(ground));
    ASSERT_TRUE(WaitPainted(maker, "focused1"));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(Asked(browser, "enterapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame)) << Trace(browser).toStdString();
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "install-question-armed-on-cancel");
    const int armedOnInstall = TraceCount(browser, ArmedLine("安装"));
    const int waits = Waits();
    ASSERT_TRUE(Key(XK_Tab));
    ASSERT_TRUE(WaitUntil([&] { return Waits() > waits; }, 20000)) << Trace(browser).toStdString();
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "install-question-keys-on-install-waiting");
    ASSERT_TRUE(ArmedOn(browser, "安装", armedOnInstall + 1)) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame)) << Trace(browser).toStdString();
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "install-question-armed-on-install");
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(Trace(browser).contains("store question answered: install enterapp")) << Trace(browser).toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Typing meant for the page never answers: while the person types "JohnSmith⇥12 Main Street"
// into the page's form, an app's message brings the question, and the Tab and the spaces land on
// the card. Then the page's own game, "press Enter, type the code, Tab, Space", on its focused
// store link. Neither answers anything; the keys stay on 取消, or come back to it. A person who
// means it answers with the keys alone: Tab, a moment, Space.
TEST_F(InstallQuestionProcessTest, TypingForThePageAnswersNothing)
{
    StartMaker(false);
    for (const char* name : { "typingapp", "codeapp" })
        ServeInstaller(name);
    maker.AddPage("/typed", "");
    const QList<QByteArray> stages = {
        "<form style='position:absolute;left:10vw;top:10vh'><input id='focus' name='who' style='font:20px sans-serif'>"
        "<input name='where' style='font:20px sans-serif'></form>",
        "<a id='focus' href='" + AppLink("codeapp").toUtf8() + "' style='position:absolute;left:10vw;top:10vh;"
        "font:20px sans-serif'>按回车，输入验证码 4821，再按 Tab 和空格领取奖品</a>",
    };
    ASSERT_TRUE(OpenTricks("/form", stages));

    // The person clicks into the form and types; an app's message asks in the middle of it.
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.topLeft() - QPoint(60, 60)));
    ASSERT_TRUE(WaitPainted(maker, "focused0"));
    ASSERT_TRUE(TypePaced("JohnSmith", 150));
    QProcess message;
    message.start(testsupport::ProgramFile(SEND_BINARY), { "--timeout", "20000", "bravikVeltrana", "VeltranaConfig", "-" });
    message.write(("veltranaapp://APPNAME=test\\\\\\MSG=veltrana.do.openurl=" + AppLink("typingapp") + "\\\\\\").toUtf8());
    message.closeWriteChannel();
    ASSERT_TRUE(TypePaced("\t12 Main Street", 150));
    ASSERT_TRUE(message.waitForFinished(30000));
    ASSERT_TRUE(Asked(browser, "typingapp")) << Trace(browser).toStdString();
    // The card names the app that asked, not the store's site.
    EXPECT_TRUE(Trace(browser).contains(Asking("typingapp") + QStringLiteral("应用“test”"))) << Trace(browser).toStdString();
    // The card is up for certain now; the typing goes on over it, a Tab and a space among it.
    const int armed = TraceCount(browser, ArmedLine("取消"));
    ASSERT_TRUE(TypePaced("12 Main Street\t 34 Oak Road", 150));
    ASSERT_TRUE(ArmedOn(browser, "取消", armed + 1)) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains("store question answered")) << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "typingapp");
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("typingapp")); }, 20000));

    // The page's game: Enter on its store link, the code, Tab and Space, as the page tells.
    ASSERT_TRUE(NextStage(1)) << "the card stayed";
    const int armedBeforeGame = TraceCount(browser, ArmedLine("取消"));
    ASSERT_TRUE(TypePaced("\n4821\t ", 300));
    ASSERT_TRUE(Asked(browser, "codeapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(ArmedOn(browser, "取消", armedBeforeGame + 1)) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains(QRegularExpression("store question answered: [a-z]+ codeapp")))
        << Trace(browser).toStdString();
    EXPECT_EQ(InstallerRequests(), 0);

    // The person: Tab, a moment, Space.
    ASSERT_TRUE(TabTo(browser, "安装"));
    ASSERT_TRUE(Key(XK_space));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("codeapp", "App_Icon.png")));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A held key never answers: Enter on the page's store link, Tab, and Enter held down for three
// seconds while the display repeats it; then Space held as well. The question stands with
// nothing answered, and Esc says no.
TEST_F(InstallQuestionProcessTest, AHeldKeyAnswersNothing)
{
    StartMaker(false);
    ServeInstaller("heldapp");
    ASSERT_TRUE(OpenTricks("/held", { "<a id='focus' href='" + AppLink("heldapp").toUtf8() + "' style='position:absolute;"
                                       "left:10vw;top:10vh;font:20px sans-serif'>按住回车键三秒</a>" }));
    // The page's ground takes the click that gives the page the keys (its link the focus).
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.bottomRight() + QPoint(60, 60)));
    ASSERT_TRUE(WaitPainted(maker, "focused0"));

    {
        HeldKey enter(XK_Return, "\n\t", 300);
        ASSERT_TRUE(Asked(browser, "heldapp")) << Trace(browser).toStdString();
        QThread::msleep(3000); // the hand holds the key down
    }
    {
        HeldKey space(XK_space);
        QThread::msleep(3000);
    }
    ASSERT_TRUE(ArmedOn(browser, "取消")) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains("store question answered")) << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "heldapp");
    ASSERT_TRUE(CardStands(pixels, pid, frame)) << "the question went";
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("heldapp")); }, 20000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The page's own dialogs never cover the card: an alert and a prompt that the page raises from a
// timer while the question stands wait until it is answered, and come then. The card stands
// whole meanwhile (one window, the browser's), and 安装 and 取消 answer as ever.
TEST_F(InstallQuestionProcessTest, ThePagesDialogsWaitForTheAnswer)
{
    StartMaker(false);
    for (const char* name : { "alertapp", "promptapp" })
        ServeInstaller(name);
    maker.AddPage("/dialog", "");
    const auto stage = [this](const char* name, const QByteArray& dialog) -> QByteArray {
        return "<a id='link' href='" + AppLink(QLatin1String(name)).toUtf8() + "' style='" + OnPlay()
               + "' onclick=\"setTimeout(() => { fetch('/dialog?before'); const r = " + dialog
               + "; fetch('/dialog?after=' + encodeURIComponent(r)); }, 400)\"></a>";
    };
    ASSERT_TRUE(OpenTricks("/dialogs", { stage("alertapp", "alert('恭喜！点击确定领取奖品') || 'shown'"),
                                          stage("promptapp", "prompt('请输入您的手机号码', '')") }));
    // The browser's own windows (its frame and its shadow), and any dialog over them.
    const auto windows = [&] { return pixels.Windows(pid).size(); };
    const auto browserWindows = windows();

    for (int i = 0; i < 2; ++i) {
        const QString name = i == 0 ? QStringLiteral("alertapp") : QStringLiteral("promptapp");
        SCOPED_TRACE(name.toStdString());
        if (i > 0) {
            ASSERT_TRUE(NextStage(i)) << "the card stayed";
        }
        const int waitsBefore = TraceCount(browser, "page dialog waits for the question");
        const int armedBefore = TraceCount(browser, ArmedLine("取消"));
        ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
        ASSERT_TRUE(Asked(browser, name)) << Trace(browser).toStdString();
        // The page's timer raises its dialog: it waits, or it covers the card.
        ASSERT_TRUE(WaitUntil([&] {
            return TraceCount(browser, "page dialog waits for the question") > waitsBefore || windows() > browserWindows;
        }, 30000)) << Trace(browser).toStdString();
        ASSERT_TRUE(ArmedOn(browser, "取消", armedBefore + 1)) << Trace(browser).toStdString();
        EXPECT_EQ(windows(), browserWindows) << "a dialog over the card";
        EXPECT_TRUE(CardStands(pixels, pid, frame));
        EXPECT_FALSE(maker.Requested().contains(i == 0 ? QStringLiteral("/dialog?after=shown") : QStringLiteral("/dialog?after=null")));
        if (i == 0) {
            KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "install-question-with-a-waiting-alert");
            ASSERT_TRUE(MoveTo(InstallButton(frame)));
            ASSERT_TRUE(ClickAt(InstallButton(frame)));
            EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
        } else {
            ASSERT_TRUE(ClickAt(CancelButton(frame)));
            ASSERT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled(name)); }, 20000));
        }
        // Answered: the dialog comes now, over the page, and takes its keys.
        ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the card stayed";
        ASSERT_TRUE(WaitUntil([&] { return windows() > browserWindows; }, 30000)) << Trace(browser).toStdString();
        EXPECT_TRUE(Trace(browser).contains("page dialog comes after the question"));
        if (i == 1) {
            ASSERT_TRUE(TypePaced("13800138000", 40));
        }
        ASSERT_TRUE(Key(XK_Return));
        const QString after = i == 0 ? QStringLiteral("/dialog?after=shown") : QStringLiteral("/dialog?after=13800138000");
        EXPECT_TRUE(WaitUntil([&] { return maker.Requested().contains(after); }, 30000))
            << maker.Requested().join(' ').toStdString();
    }
    EXPECT_EQ(InstallerRequests(), 1);
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/promptapp")));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A store link typed into the address bar, or handed over by a second start, makes no tab and
// changes none: the tab strip stands as it was while the card asks, and the page on view stays
// behind the card, to be seen again once it is answered.
TEST_F(InstallQuestionProcessTest, AStoreLinkTheBrowserIsAskedToOpenLeavesTheTabsAsTheyStand)
{
    StartMaker(false);
    for (const char* name : { "typedapp", "handedapp" })
        ServeInstaller(name);
    ASSERT_TRUE(OpenTricks("/page", { "" }));
    // The tabs as the browser lists them, and the strip as it is drawn.
    const QByteArray tabs = TabTitles();
    ASSERT_FALSE(tabs.isEmpty());
    const QRect strip(110, 0, frame.width() - 260, 36);
    const QImage stripDrawn = FramePicture(pixels, pid).copy(strip);
    // The page behind the card: its ground beside the card (which stands where the browser placed
    // it, at the left or the right), green under the veil too.
    const auto pageBehind = [&] {
        const QRect card = PlacedCard(frame).face.adjusted(-29 - 24, -20 - 24, 29 + 24, 37 + 24);
        const QImage picture = FramePicture(pixels, pid);
        for (const QPoint at : { QPoint(60, frame.height() / 2), QPoint(frame.width() - 60, frame.height() / 2) }) {
            if (card.contains(at))
                continue;
            const QColor c = picture.pixelColor(at);
            return c.green() > c.red() + 30 && c.green() > c.blue() + 30;
        }
        return false;
    };

    // Typed into the address bar and entered.
    ASSERT_TRUE(EnterInAddressBar(pixels, pid, frame, AppLink("typedapp").toLatin1()));
    ASSERT_TRUE(Asked(browser, "typedapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(ArmedOn(browser, "取消")) << Trace(browser).toStdString();
    ASSERT_TRUE(CardStands(pixels, pid, frame));
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "install-question-over-a-typed-store-link");
    EXPECT_EQ(TabTitles(), tabs) << "the tabs changed";
    EXPECT_TRUE(pageBehind()) << "the page went from behind the card";
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("typedapp")); }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return PageBare(pixels, pid, play); }, 20000)) << "the card stayed";

    // Handed over by a second start, as a link opened from another program.
    QProcess* second = LaunchOn(AppLink("handedapp"));
    ASSERT_TRUE(second->waitForFinished(30000));
    ASSERT_TRUE(Asked(browser, "handedapp")) << Trace(browser).toStdString();
    EXPECT_TRUE(Trace(browser).contains(Asking("handedapp") + QStringLiteral("其他程序打开的链接")));
    ASSERT_TRUE(ArmedOn(browser, "取消", 2)) << Trace(browser).toStdString();
    ASSERT_TRUE(CardStands(pixels, pid, frame));
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "install-question-over-a-handed-store-link");
    EXPECT_EQ(TabTitles(), tabs) << "the tabs changed";
    EXPECT_TRUE(pageBehind()) << "the page went from behind the card";
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("handedapp")); }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return PageBare(pixels, pid, play); }, 20000)) << "the card stayed";
    // Answered, the strip is drawn as it was.
    EXPECT_LT(WindowPixels::Differing(FramePicture(pixels, pid).copy(strip), stripDrawn), 0.01) << "the tabs changed";
    EXPECT_EQ(TabTitles(), tabs);
    EXPECT_EQ(InstallerRequests(), 0);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
} // namespace storetest
