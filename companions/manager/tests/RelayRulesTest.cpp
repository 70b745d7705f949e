/*
 * Pins down which action DecideRelay picks for a message text and a list of download ids, and
 * which request text UpdateRequest builds. Named rows feed two parameterised tests, one for the
 * choice of action and one for the fields of a message to an app, while a plain loop covers
 * browserOnly. DecideRelay is judged by the RelayAction it returns alone, so a changed rule shows
 * up as a changed row.
 */
#include "companions/manager/RelayRules.h"

#include <gtest/gtest.h>

namespace {

using companions::RelayAction;

const QString T = QStringLiteral("\\\\\\"); // the field terminator

struct RuleCase {
    // Becomes the last part of the test's name through the lambda that closes the suite, so it
    // must be unique in the table and hold only letters, digits and underscores, as GoogleTest
    // demands.
    const char* name;
    QString message;
    RelayAction::Kind kind;
    QString program; // for StartWorker
    // Compared only when `kind` is StartWorker; in a row of another kind the false is a filler and
    // checks nothing.
    bool rememberId;
};

class RelayRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RelayRulesTest, FirstMatchingRuleActs)
{
    const RuleCase& c = GetParam();
    // "5" is the one id already known. ID=5 with TYPE=continue is therefore handed over, while
    // ID=05 starts a new worker: ids are compared as text, not as numbers.
    const RelayAction a = companions::DecideRelay(c.message, {QStringLiteral("5")});
    EXPECT_EQ(a.kind, c.kind);
    if (c.kind == RelayAction::StartWorker) {
        EXPECT_EQ(a.program, c.program);
        EXPECT_EQ(a.text, c.message);
        EXPECT_EQ(a.rememberId, c.rememberId);
    }
    // These two kinds pass the message on unchanged. ToApp is left out because its text is only
    // the MSG value, which AppRelayTest checks; for Drop and UpdateRequest the kind alone is
    // checked.
    if (c.kind == RelayAction::ToBrowser || c.kind == RelayAction::ToHandOver) {
        EXPECT_EQ(a.text, c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RelayRulesTest,
    ::testing::Values(
        RuleCase{"NewDownloadStartsWorker", "veltranadownload://ID=1" + T + "URL=http://h/a.zip" + T + "TYPE=start" + T,
                 RelayAction::StartWorker, "VeltranaDownloader", true},
        RuleCase{"KnownIdGoesToFile", "veltranadownload://ID=5" + T + "URL=u" + T + "TYPE=continue" + T + "NAME=a" + T,
                 RelayAction::ToHandOver, "", false},
        RuleCase{"StopGoesToFileForAnyId", "veltranadownload://ID=9" + T + "URL=u" + T + "TYPE=stop" + T,
                 RelayAction::ToHandOver, "", false},
        RuleCase{"StopInCapitalsIsNoStop", "veltranadownload://ID=9" + T + "TYPE=STOP" + T, RelayAction::StartWorker,
                 "VeltranaDownloader", true},
        RuleCase{"IdWithLeadingZeroIsNew", "veltranadownload://ID=05" + T + "TYPE=start" + T, RelayAction::StartWorker,
                 "VeltranaDownloader", true},
        RuleCase{"TheManagersOwnUpdateIdDropped", "veltranadownload://ID=update" + T + "URL=http://h/x.so" + T
                     + "TYPE=start" + T + "PATH=/opt/veltrana/imageformats/" + T + "NAME=veltranaupdate.exe" + T,
                 RelayAction::Drop, "", false},
        RuleCase{"StopForTheUpdateIdDropped", "veltranadownload://ID=update" + T + "TYPE=stop" + T, RelayAction::Drop,
                 "", false},
        RuleCase{"SchemeInCapitals", "VELTRANADOWNLOAD://ID=5" + T + "TYPE=cancel" + T, RelayAction::ToHandOver, "", false},
        RuleCase{"OpenExact", "openveltrana", RelayAction::ToBrowser, "", false},
        RuleCase{"OpenOtherCaseDropped", "OpenVeltrana", RelayAction::Drop, "", false},
        RuleCase{"OpenWithMoreDropped", "openveltrana://x", RelayAction::Drop, "", false},
        RuleCase{"DownloadReport", "veltranadownloaderback://ID=1" + T + "PGS=3" + T, RelayAction::ToBrowser, "", false},
        RuleCase{"Screenshot", "veltranascreenshot://ID=ql1" + T + "URL=http://h/" + T, RelayAction::StartWorker,
                 "VeltranaScreenshot", false},
        RuleCase{"ScreenshotInCapitals", "VELTRANASCREENSHOT://ID=qh2" + T, RelayAction::StartWorker,
                 "VeltranaScreenshot", false},
        RuleCase{"ScreenshotReport", "veltranascreenshotback://ID=ql1" + T + "FILE=x" + T, RelayAction::ToBrowser, "", false},
        RuleCase{"Repair", "veltranarepairnet://TYPE=all" + T, RelayAction::StartWorker, "VeltranaRepairNet", false},
        RuleCase{"RepairReport", "veltranarepairnetre://repairdnsfinish", RelayAction::ToBrowser, "", false},
        RuleCase{"AppCommand", "veltranaapp://APPNAME=notes" + T + "MSG=veltrana.open.url" + T, RelayAction::ToBrowser, "", false},
        RuleCase{"SendToApp", "veltranasendtoapp://NAME=notes" + T + "MSG=run" + T, RelayAction::ToApp, "", false},
        RuleCase{"InstallApp", "veltranainstallapp://ID=app" + T + "TYPE=start" + T, RelayAction::StartWorker,
                 "VeltranaDownloader", false},
        RuleCase{"InstallAppReport", "veltranainstallappback://ID=app" + T, RelayAction::ToBrowser, "", false},
        RuleCase{"Theme", "veltranadownloadtheme://ID=theme" + T, RelayAction::StartWorker, "VeltranaDownloader", false},
        RuleCase{"ThemeReport", "veltranadownloadthemeback://ID=theme" + T, RelayAction::ToBrowser, "", false},
        RuleCase{"UpdateWord", "veltranaupdate", RelayAction::UpdateRequest, "", false},
        RuleCase{"UpdateWithVersion", "VeltranaUpdate://4.1.0", RelayAction::UpdateRequest, "", false},
        RuleCase{"UpdateFinishIsAnUpdateToo", "veltranaupdatedownloadfinish", RelayAction::UpdateRequest, "", false},
        RuleCase{"Success", "成功", RelayAction::Drop, "", false},
        RuleCase{"StartNotice", "VeltranaManagerIsRunning", RelayAction::Drop, "", false},
        RuleCase{"Empty", "", RelayAction::Drop, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What fetches and then runs a program (an installer, the update) is the browser's to ask for;
// downloads, reports and app messages are anyone's.
TEST(RelayRulesTest, OnlyInstallersAndTheUpdateAreTheBrowsersAlone)
{
    const struct {
        QString message;
        // Capitals in the scheme must not change the answer, which is why the install message
        // appears twice.
        bool browserOnly;
    } cases[] = {
        {"veltranainstallapp://ID=app" + T + "TYPE=start" + T, true},
        {"VeltranaInstallApp://ID=app" + T + "TYPE=start" + T, true},
        {"veltranadownloadtheme://ID=theme" + T + "TYPE=start" + T, true},
        {"veltranaupdate", true},
        {"veltranadownload://ID=1" + T + "URL=http://h/a.zip" + T + "TYPE=start" + T, false},
        {"veltranainstallappback://ID=app" + T + "TP=success" + T, false},
        {"veltranadownloadthemeback://ID=theme" + T + "TP=success" + T, false},
        {"veltranasendtoapp://NAME=notes" + T + "MSG=run" + T, false},
        {"veltranascreenshot://ID=ql1" + T, false},
        {"veltranarepairnet://TYPE=all" + T, false},
    };
    // The id list is empty, so ID=1 counts as new here. The rows have no names, so a failure
    // prints the message itself.
    for (const auto& c : cases)
        EXPECT_EQ(companions::DecideRelay(c.message, {}).browserOnly, c.browserOnly) << c.message.toStdString();
}

struct AppCase {
    const char* name;
    QString message;
    QString app;
    // The MSG value exactly as it must reach the app, without the scheme, the NAME field or the
    // terminator.
    QString text;
    bool start;
};

class AppRelayTest : public ::testing::TestWithParam<AppCase> {};

TEST_P(AppRelayTest, SendsTheMsgValueAndStartsOnlyOnExactRun)
{
    const RelayAction a = companions::DecideRelay(GetParam().message, {});
    // Stops this case when the kind is wrong, since the fields compared below are meant for ToApp.
    ASSERT_EQ(a.kind, RelayAction::ToApp);
    EXPECT_EQ(a.appName, GetParam().app);
    EXPECT_EQ(a.text, GetParam().text);
    EXPECT_EQ(a.startApp, GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppRelayTest,
    ::testing::Values(AppCase{"Run", "veltranasendtoapp://NAME=notes" + T + "MSG=run" + T, "notes", "run", true},
                      AppCase{"RunInCapitals", "veltranasendtoapp://NAME=notes" + T + "MSG=Run" + T, "notes", "Run", false},
                      AppCase{"ReplyValue", "veltranasendtoapp://NAME=notes" + T + "MSG=url=http://h/p?q=1" + T, "notes",
                              "url=http://h/p?q=1", false},
                      AppCase{"NoTerminator", "veltranasendtoapp://NAME=笔记" + T + "MSG=end", "笔记", "end", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateRequestTest, AsksForTheUpdateFileInTheProgramFolder)
{
    // The folder goes into PATH as given, with its closing slash, and the file is saved under the
    // name veltranaupdate.exe whatever the address calls it (here update_v4.exe). A message of
    // this form with ID=update is one that DecideRelay drops, as the rule table above shows.
    EXPECT_EQ(companions::UpdateRequest("http://127.0.0.1:8/Downloads/update_v4.exe", "/opt/veltrana/"),
              "veltranadownload://ID=update" + T + "URL=http://127.0.0.1:8/Downloads/update_v4.exe" + T + "TYPE=start" + T
                  + "PATH=/opt/veltrana/" + T + "NAME=veltranaupdate.exe" + T);
}

} // namespace
