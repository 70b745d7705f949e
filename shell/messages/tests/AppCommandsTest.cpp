#include "shell/messages/AppCommands.h"

#include "platform/Trace.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/tests/DdeTestSupport.h"
#include "platform/dde/MessageFields.h"
#include "shell/Settings.h"
#include "shell/messages/BrowserEndpoint.h"
#include "shell/messages/Endpoints.h"
#include "shell/messages/InstallerRunner.h"
#include "shell/messages/MessageDispatcher.h"
#include "shell/messages/MessageSender.h"
#include "shell/messages/tests/RecordingServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::dde::DdeClient;
using platform::dde::DdeServer;
namespace endpoints = shell::endpoints;

namespace {

// Commands go through the real layer: a stand-in manager records what reaches it, and relays
// the MSG value of "veltranasendtoapp://" to the named app's endpoint, as the manager does.
class AppCommandsFixture : public ::testing::Test
{
protected:
    // Both servers already exist as members here, but they listen only after the runtime folder's
    // variable is set. Keep that order when adding another endpoint.
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        ASSERT_TRUE(manager.Listen());
        // Each text is recorded before the relay looks at it, so toManager also shows replies that
        // no app receives. NAME becomes the service to post to: an empty or unknown name leaves
        // toApp empty.
        QObject::connect(&manager, &DdeServer::Execute, &manager, [this](const QString& text) {
            toManager << text;
            if (text.startsWith("veltranasendtoapp://")) {
                relay.Post(platform::dde::MessageField(text, "NAME"), endpoints::AppTopic,
                           platform::dde::MessageField(text, "MSG"), 1000);
            }
        });
        ASSERT_TRUE(app.Listen());
        QObject::connect(&app, &DdeServer::Execute, &app,
                         [this](const QString& text) { toApp << text; });
        installers.SetWaitMs(0);
        settings.HomePage = "http://127.0.0.1/home";
    }
    // The environment belongs to the whole process, so a value left set would reach the tests that
    // run afterwards.
    void TearDown() override { qunsetenv("VELTRANA_RUNTIME_DIR"); }

    static QString Command(const QString& msg, const QString& app = "天气")
    {
        return "APPNAME=" + app + "\\\\\\MSG=" + msg + "\\\\\\";
    }

    // Several passes, because one reply takes more than one turn of the loop: the manager receives
    // it and posts it on, then the app receives that. The passes do not wait for new events, so a
    // test that must wait for a text uses a deadline loop instead.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Declared first and so destroyed last: the folder is still there while the servers and
    // clients below are taken down.
    QTemporaryDir runtime;
    DdeServer manager{endpoints::ManagerService, endpoints::ManagerTopic};
    // The service name equals the default app of Command(), which is what brings the replies back
    // to this server.
    DdeServer app{QStringLiteral("天气"), endpoints::AppTopic};
    DdeClient relay;
    QStringList toManager;
    QStringList toApp;

    messages_test::RecordingServices rec;
    shell::Settings settings;
    platform::Trace trace;
    // The order of these members matters: the sender is built on the trace, and the commands on
    // the sender. Destruction runs the other way, so the sender's final flush happens while the
    // trace and the manager still exist.
    shell::MessageSender sender{trace};
    shell::AppCommands commands{rec.Bundle(), settings, sender, trace};
    shell::InstallerRunner installers{trace};
};

// The whole list is compared, so a keyword that is added, removed or moved has to be changed here
// too.
TEST(AppCommandKeywords, AreTriedInThisOrder)
{
    EXPECT_EQ(shell::AppCommands::Keywords(),
              QStringList({"app.msgnum=", "veltrana.do.openurl=", "veltrana.do.eyemode",
                           "veltrana.do.nightmode", "veltrana.do.normalmode",
                           "veltrana.do.privacymode", "veltrana.go.home", "veltrana.open.appbox",
                           "veltrana.open.historybox", "veltrana.open.downloadbox",
                           "veltrana.open.appmanager", "veltrana.re.allpagetitle",
                           "veltrana.do.refreshpage", "veltrana.re.url", "veltrana.re.title",
                           "veltrana.do.printpage", "veltrana.do.closeprivacymode",
                           "veltrana.do.property", "veltrana.re.version", "veltrana.do.viewcode",
                           "veltrana.do.savepage", "veltrana.do.nightconcentration=",
                           "veltrana.do.pagezoom=", "veltrana.do.addnewfav."}));
}

// One command and its full effect. The calls are log lines of the form
// object.Method(first|second), in the order they must happen; an empty list demands that nothing
// was called.
struct CommandCase
{
    const char* name;
    QString msg;
    QStringList calls;
    QStringList replies; // MSG values that reach the app
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class AppCommandTest : public AppCommandsFixture, public ::testing::WithParamInterface<CommandCase>
{
};

// The count at the manager is checked besides the texts at the app, so a case with no replies also
// proves that nothing was sent which the relay merely failed to deliver.
TEST_P(AppCommandTest, ActsAndAnswers)
{
    const CommandCase& c = GetParam();
    commands.SendAppActive(Command(c.msg));
    Settle();
    EXPECT_EQ(rec.log, c.calls) << rec.log.join("\n").toStdString();
    EXPECT_EQ(toApp, c.replies);
    EXPECT_EQ(toManager.size(), c.replies.size());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AppCommandTest,
    ::testing::Values(
        CommandCase{"BadgeNumber", "app.msgnum=7", {"panels.SetAppMsgNum(天气|7)"}, {}},
        CommandCase{"BadgeNumberNotANumber", "app.msgnum=seven", {}, {}},
        CommandCase{"OpenUrl", "veltrana.do.openurl=http://127.0.0.1/x?a=1",
                    {"pageForm.aOpenURL(http://127.0.0.1/x?a=1)"}, {}},
        CommandCase{"PrivacyModeOnShowsBadgeThenBanner", "veltrana.do.privacymode",
                    {"pageForm.SetPrivacyBadgeVisible(1)", "pageForm.ShowPrivacyBanner"}, {}},
        CommandCase{"PrivacyModeOff", "veltrana.do.closeprivacymode",
                    {"pageForm.SetPrivacyBadgeVisible(0)"}, {}},
        CommandCase{"GoHomeOpensTheHomeSetting", "veltrana.go.home",
                    {"pages.OpenUrl(http://127.0.0.1/home)"}, {}},
        CommandCase{"OpenAppBox", "veltrana.open.appbox", {"pageForm.OpenAppBox"}, {}},
        CommandCase{"OpenHistoryBox", "veltrana.open.historybox", {"pageForm.OpenHisBox"}, {}},
        CommandCase{"OpenDownloadBox", "veltrana.open.downloadbox", {"pageForm.OpenDwmBox"}, {}},
        CommandCase{"OpenAppManager", "veltrana.open.appmanager", {"pageWindows.ShowAppManager"}, {}},
        CommandCase{"RefreshCurrentPage", "veltrana.do.refreshpage", {"pages.zRefresh"}, {}},
        CommandCase{"RefreshPageByTitle", "veltrana.do.refreshpage;title=新闻 首页",
                    {"pages.zSelectRefresh(新闻 首页)"}, {}},
        CommandCase{"AddressReply", "veltrana.re.url", {}, {"url=http://127.0.0.1/page"}},
        CommandCase{"TitleReply", "veltrana.re.title", {}, {"title=页面"}},
        CommandCase{"VersionReply", "veltrana.re.version", {}, {"version=4.0.1.3"}},
        CommandCase{"Print", "veltrana.do.printpage", {"pages.zPrint"}, {}},
        CommandCase{"Property", "veltrana.do.property",
                    {"pageForm.ShowProperty(页面|http://127.0.0.1/page)"}, {}},
        CommandCase{"ViewCode", "veltrana.do.viewcode", {"pages.zCode"}, {}},
        CommandCase{"SavePage", "veltrana.do.savepage", {"pages.zSaveAs"}, {}},
        CommandCase{"PageZoom", "veltrana.do.pagezoom=150", {"pages.zWebZoom(150)"}, {}},
        CommandCase{"PageZoomNotANumber", "veltrana.do.pagezoom=big", {}, {}},
        CommandCase{"AddFavourite", "veltrana.do.addnewfav.title=星澜;.url=http://127.0.0.1/f;",
                    {"pageForm.AppAddNewFav(http://127.0.0.1/f|星澜)"}, {}},
        CommandCase{"AddFavouriteWithoutSemicolons",
                    "veltrana.do.addnewfav..url=http://127.0.0.1/g title=x",
                    {"pageForm.AppAddNewFav(http://127.0.0.1/g title=x|x)"}, {}},
        CommandCase{"KeywordIsAPrefix", "veltrana.open.appboxes", {"pageForm.OpenAppBox"}, {}},
        CommandCase{"KeywordIsCaseSensitive", "Veltrana.open.appbox", {}, {}},
        CommandCase{"UnknownCommand", "veltrana.do.fly", {}, {}},
        CommandCase{"EmptyCommand", "", {}, {}}));

// The steps share one Settings object and build on each other, so their order is part of the test.
// Eye mode asked for twice shows the tint window once; going from eye to night shows it again
// without unloading it first; only the return to normal unloads it.
TEST_F(AppCommandsFixture, TintModesChangeOnlyWhenTheStateChanges)
{
    struct Step
    {
        const char* msg;
        // BrowserModeState after the step: 0 is normal, 1 eye-care and -1 night.
        qint16 state;
        QStringList calls;
    } steps[] = {
        {"veltrana.do.normalmode", 0, {}},
        {"veltrana.do.eyemode", 1, {"pages.ShowBrowserMode"}},
        {"veltrana.do.eyemode and more", 1, {}},
        {"veltrana.do.nightmode", -1, {"pages.ShowBrowserMode"}},
        {"veltrana.do.normalmode", 0, {"pages.UnloadBrowserMode"}},
        {"Veltrana.do.eyemode", 0, {}},
    };
    for (const Step& step : steps) {
        rec.log.clear();
        commands.SendAppActive(Command(step.msg));
        EXPECT_EQ(settings.BrowserModeState, step.state) << step.msg;
        EXPECT_EQ(rec.log, step.calls) << step.msg;
    }
}

// A whole number is trimmed, stored in plain form and held within 0 to 255, so +12 becomes 12, 300
// becomes 255 and -5 becomes 0. The long row of nines does not fit in 64 bits and still has to
// give 255, so overflow must be told apart from text that is not a number.
TEST_F(AppCommandsFixture, NightConcentrationTakesOnlyNumbersInTheAlphaRange)
{
    struct Case {
        const char* value;
        const char* stored;
    };
    // A number followed by other text is refused whole, not cut at the first odd character:
    // 50<HomePage>=... leaves 66, not 50.
    const Case cases[] = {
        {"70", "70"},
        {" 42 ", "42"},
        {"+12", "12"},
        {"0", "0"},
        {"255", "255"},
        {"300", "255"},
        {"-5", "0"},
        {"99999999999999999999", "255"},
        // Not numbers: the setting stays as it was.
        {"70%", "66"},
        {"", "66"},
        {"abc", "66"},
        {"1e3", "66"},
        {"66\r\n<Theme>=x", "66"},
        {"50<HomePage>=http://evil.example/", "66"},
    };
    for (const Case& c : cases) {
        // Set anew for each case to a value that no accepted case produces, so a refused input
        // shows as 66 and not as the result of the case before.
        settings.NightOnciont = "66";
        commands.SendAppActive(Command(QStringLiteral("veltrana.do.nightconcentration=") + c.value));
        EXPECT_EQ(settings.NightOnciont, c.stored) << c.value;
    }
    // Some of the values carry the name of another setting; after all of them, those settings must
    // be unchanged.
    EXPECT_EQ(settings.Theme, "默认蓝雅");
    EXPECT_EQ(settings.HomePage, "http://127.0.0.1/home");
}

// Unlike the other veltrana.re. commands, this one hands the titles to the config form in a single
// call, in tab order, and sends the asking app nothing.
TEST_F(AppCommandsFixture, AllPageTitlesAreWrittenWithoutAReply)
{
    rec.tabs = QStringList({"一", "two", "三"});
    commands.SendAppActive(Command("veltrana.re.allpagetitle"));
    Settle();
    EXPECT_EQ(rec.log, QStringList({"configForm.WritePageTitles(一|two|三)"}));
    EXPECT_TRUE(toManager.isEmpty());
}

// No Settle is needed, and no endpoint named demo either: the sender writes its trace line before
// it posts the text.
TEST_F(AppCommandsFixture, RepliesAndTitleRefreshesAreTraced)
{
    commands.SendAppActive(Command("veltrana.do.refreshpage;title=abc"));
    commands.SendAppActive(Command("veltrana.re.version", "demo"));
    EXPECT_TRUE(trace.Lines().contains(">>>abc"));
    EXPECT_TRUE(trace.Lines().contains(
        "ToManager>>>veltranasendtoapp://NAME=demo\\\\\\MSG=version=4.0.1.3\\\\\\"));
}

// The caption goes out as it stands: an empty tab is reported by its placeholder, not by an empty
// address.
TEST_F(AppCommandsFixture, EmptyAddressTabAnswersThePlaceholder)
{
    rec.address = QStringLiteral("输入网址或搜索");
    commands.SendAppActive(Command("veltrana.re.url"));
    Settle();
    EXPECT_EQ(toApp, QStringList({QStringLiteral("url=输入网址或搜索")}));
}

// A missing APPNAME gives an empty NAME field and does not stop the reply. The manager gets it,
// but the relay then has no app to reach.
TEST_F(AppCommandsFixture, ReplyWithoutAppNameStillGoesToTheManager)
{
    commands.SendAppActive("MSG=veltrana.re.title\\\\\\");
    Settle();
    EXPECT_EQ(toManager, QStringList({"veltranasendtoapp://NAME=\\\\\\MSG=title=页面\\\\\\"}));
    EXPECT_TRUE(toApp.isEmpty());
}

TEST_F(AppCommandsFixture, CommandsFromAnAppThroughTheBrowserEndpoint)
{
    // The whole road: app -> browser endpoint -> dispatcher -> command -> manager -> app.
    shell::MessageDispatcher dispatcher(rec.Bundle(), settings, commands, installers);
    shell::BrowserEndpoint endpoint(dispatcher);
    ASSERT_TRUE(endpoint.Listen());
    DdeClient extension;
    const QString ask = "veltranaapp://APPNAME=天气\\\\\\MSG=veltrana.re.url\\\\\\";
    ASSERT_TRUE(dde_test::Send(extension, endpoints::BrowserService, endpoints::BrowserTopic, ask));
    // The answer crosses three endpoints, so the loop runs until it arrives; the limit makes a
    // broken hop fail the test instead of hanging it.
    QDeadlineTimer deadline(3000);
    while (toApp.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The endpoint keeps the text as received, with the scheme that the dispatcher strips for the
    // command.
    EXPECT_EQ(endpoint.TxGetter(), ask);
    EXPECT_EQ(toApp, QStringList({"url=http://127.0.0.1/page"}));

    ASSERT_TRUE(dde_test::Send(extension, endpoints::BrowserService, endpoints::BrowserTopic,
                               "veltranaapp://APPNAME=天气\\\\\\MSG=app.msgnum=3\\\\\\"));
    Settle();
    // The address request before it left no line in the log, so the badge call stands alone.
    EXPECT_EQ(rec.log, QStringList({"panels.SetAppMsgNum(天气|3)"}));
}

// A text that comes early must be neither lost nor announced: Received stays silent until a
// dispatcher is set, although each sender has already been told that its text was accepted.
TEST_F(AppCommandsFixture, EndpointHoldsWhatComesBeforeItsDispatcherAndKeepsTheOrder)
{
    // The browser listens before its windows exist: texts are accepted and wait for them.
    shell::BrowserEndpoint endpoint;
    QStringList received;
    QObject::connect(&endpoint, &shell::BrowserEndpoint::Received, &endpoint,
                     [&](const QString& text) { received << text; });
    ASSERT_TRUE(endpoint.Listen());
    DdeClient early;
    const QStringList texts = {"veltranaapp://APPNAME=天气\\\\\\MSG=app.msgnum=1\\\\\\",
                               "veltranaapp://APPNAME=天气\\\\\\MSG=veltrana.re.url\\\\\\",
                               "veltranaapp://APPNAME=天气\\\\\\MSG=app.msgnum=2\\\\\\"};
    for (const QString& text : texts)
        ASSERT_TRUE(dde_test::Send(early, endpoints::BrowserService, endpoints::BrowserTopic, text));
    Settle();
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(rec.log.isEmpty());

    // The held texts run in their order, an answer among them, then later texts go straight on.
    shell::MessageDispatcher dispatcher(rec.Bundle(), settings, commands, installers);
    // The held texts run inside this call. The two checks below follow without a turn of the event
    // loop; only the answer to the second text still has to travel.
    endpoint.SetDispatcher(dispatcher);
    EXPECT_EQ(received, texts);
    EXPECT_EQ(rec.log, QStringList({"panels.SetAppMsgNum(天气|1)", "panels.SetAppMsgNum(天气|2)"}));
    QDeadlineTimer deadline(3000);
    while (toApp.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(toApp, QStringList({"url=http://127.0.0.1/page"}));

    ASSERT_TRUE(dde_test::Send(early, endpoints::BrowserService, endpoints::BrowserTopic,
                               "veltranaapp://APPNAME=天气\\\\\\MSG=app.msgnum=3\\\\\\"));
    Settle();
    // Index 2 is the line after the two held badge calls. If it is missing, value() yields an
    // empty string, so the check fails without reading past the end.
    EXPECT_EQ(rec.log.value(2), "panels.SetAppMsgNum(天气|3)");
    EXPECT_EQ(endpoint.TxGetter(), received.last());
}

} // namespace
