/*
 * Feeds message texts to a MessageDispatcher and checks two results: the Kind that Dispatch
 * returns and the ordered list of calls that reached the browser's services. A RecordingServices
 * object stands behind every service and writes each call as a line in rec.log, so no real window
 * or page is needed. Table-driven cases cover single messages, and separate tests cover repair
 * reports and the quote rule. The last fixture runs small shell scripts as installers and turns
 * the event loop until they have ended, because their effects come after Dispatch has returned.
 * Both fixtures change process-wide settings in SetUp and undo them in TearDown.
 */
#include "shell/messages/MessageDispatcher.h"

#include "platform/AppPath.h"
#include "platform/FetchTrust.h"
#include "platform/Trace.h"
#include "shell/Settings.h"
#include "shell/messages/AppCommands.h"
#include "shell/messages/InstallerRunner.h"
#include "shell/messages/MessageSender.h"
#include "shell/messages/tests/RecordingServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shell::MessageDispatcher;
using Kind = shell::MessageDispatcher::Kind;

namespace {

// One message, the state it arrives in and what must come of it. Kind and calls are checked
// separately because a message can be recognised and still do nothing: a scroll sent while the
// window is inactive returns Kind::Scroll with an empty log.
struct DispatchCase
{
    const char* name;
    QString text;
    QString page; // CurrentPageName
    bool active;  // the main frame is the active window
    bool panelVisible;
    Kind kind;
    // The whole expected log in order, so an extra, missing or swapped call fails the case. An
    // empty list means that no service may be touched.
    QStringList calls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DispatchCase. Without it, a failing case would be shown as raw bytes instead of its name.
void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kThemeText = QStringLiteral("新的主题已经应用，尽情享受新的主题吧。");
// Steps of a hand-over when the current page is "frmpage" and the window is not already on view.
// The window is made transparent and centred before it is shown. An address, if one is left after
// trimming, is opened after all of these.
const QStringList kRestoreOnPageForm = {"pageForm.SetExitChooseZero", "mainFrame.RestoreWindowState",
                                        "pageForm.ShowPage", "mainFrame.SetFormAlpha(0)",
                                        "mainFrame.CentreOnScreen", "mainFrame.ShowFrmmain"};
// Differs from the list above only in its third step, which shows the welcome page. The cases
// expect it for both "frmoption" and "frmwelpage".
const QStringList kRestoreOnWelcome = {"pageForm.SetExitChooseZero", "mainFrame.RestoreWindowState",
                                       "pageWindows.ShowWelcomePage", "mainFrame.SetFormAlpha(0)",
                                       "mainFrame.CentreOnScreen", "mainFrame.ShowFrmmain"};

// Also serves the TEST_F tests further down. Those run without a parameter, so they must not call
// GetParam().
class DispatchTest : public ::testing::TestWithParam<DispatchCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        // The variable belongs to the whole process, while the folder vanishes with this fixture.
        // TearDown therefore unsets it, or later tests would inherit a path that no longer exists.
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path())); // no manager here
        installers.SetWaitMs(0);
    }
    void TearDown() override { qunsetenv("VELTRANA_RUNTIME_DIR"); }

    QTemporaryDir runtime;
    // Members are built in the order they are declared, and the later ones take the earlier ones
    // as constructor arguments: sender needs trace, apps needs rec, settings and sender, and
    // dispatcher needs apps and installers. Moving one above something it uses would hand over an
    // object that is not yet constructed.
    messages_test::RecordingServices rec;
    shell::Settings settings;
    platform::Trace trace;
    shell::MessageSender sender{trace};
    shell::AppCommands apps{rec.Bundle(), settings, sender, trace};
    shell::InstallerRunner installers{trace};
    MessageDispatcher dispatcher{rec.Bundle(), settings, apps, installers};
};

TEST_P(DispatchTest, RecognisesInOrderAndActs)
{
    const DispatchCase& c = GetParam();
    settings.CurrentPageName = c.page;
    settings.MaximizedFlag = true;
    // Starts as closed so that the change made by a hand-over can be seen. Every other kind must
    // leave it true, which the last check of this test relies on.
    settings.MainWindowClosed = true;
    // Set after the dispatcher was built from rec.Bundle(), so the services have to read these
    // flags when called, not when bundled.
    rec.active = c.active;
    rec.panelVisible = c.panelVisible;

    EXPECT_EQ(dispatcher.Dispatch(c.text), c.kind);
    EXPECT_EQ(rec.log, c.calls) << rec.log.join("\n").toStdString();
    // A hand-over shows the window again, maximised as it was.
    EXPECT_TRUE(settings.MaximizedFlag);
    EXPECT_EQ(settings.MainWindowClosed, c.kind != Kind::HandOver);
}

// Each run of six backslashes in the source is three in the text, and three backslashes end a
// field: ID=2, then PGS=40, and so on. The case expects the panel to receive the text whole and
// unchanged, mixed-case scheme included.
const QString kDownload = QStringLiteral(
    "VeltranaDownloaderBack://ID=2\\\\\\PGS=40\\\\\\SPD=12\\\\\\SIZE=9\\\\\\TP=Downloading\\\\\\");

// Upper and lower case matter differently by message. The hand-over scheme must match exactly,
// while the screenshot, scroll and app schemes are accepted in any case. The scroll direction is
// exact again: only a lower-case "up" at the end scrolls up, so "UP" goes down. A hand-over first
// loses every copy of its scheme, then its quotes: ab" becomes b, and a lone quote becomes empty,
// so nothing is opened. The control-byte text passes its length of 3 because it begins with a zero
// byte, which would otherwise end it at once.
INSTANTIATE_TEST_SUITE_P(
    Messages, DispatchTest,
    ::testing::Values(
        DispatchCase{"DownloadReportInMixedCase", kDownload, "frmpage", true, false,
                     Kind::DownloadReport, {"panels.GetDwnMessage(" + kDownload + ")"}},
        DispatchCase{"HandOverWithQuotedAddress", "openveltrana://\"http://127.0.0.1/a b\"",
                     "frmpage", true, false, Kind::HandOver,
                     kRestoreOnPageForm + QStringList{"pageForm.aOpenURL(http://127.0.0.1/a b)"}},
        DispatchCase{"HandOverWithoutArgumentsOnSettingsPage", "openveltrana://", "frmoption",
                     false, false, Kind::HandOver, kRestoreOnWelcome},
        DispatchCase{"HandOverEndingInQuoteLosesFirstAndLast", "openveltrana://ab\"", "frmpage",
                     true, false, Kind::HandOver,
                     kRestoreOnPageForm + QStringList{"pageForm.aOpenURL(b)"}},
        DispatchCase{"HandOverOfALoneQuoteOpensNothing", "openveltrana://\"", "frmwelpage", true,
                     false, Kind::HandOver, kRestoreOnWelcome},
        DispatchCase{"HandOverRemovesEveryScheme", "openveltrana://x openveltrana://y", "frmpage",
                     true, false, Kind::HandOver,
                     kRestoreOnPageForm + QStringList{"pageForm.aOpenURL(x y)"}},
        DispatchCase{"HandOverInOtherCaseIsIgnored", "OpenVeltrana://http://127.0.0.1/",
                     "frmpage", true, false, Kind::None, {}},
        DispatchCase{"HandOverWithoutSlashesIsIgnored", "openveltrana", "frmpage", true, false,
                     Kind::None, {}},
        DispatchCase{"HistoryTilePicture", "veltranascreenshotback://ID=qh3\\\\\\FILE=/t/a.jpg",
                     "frmwelpage", true, false, Kind::HistoryPicture,
                     {"pageWindows.HistoryTileMessage(veltranascreenshotback://ID=qh3\\\\\\FILE=/t/a.jpg)"}},
        DispatchCase{"QuickLinkPictureInCapitals", "VELTRANASCREENSHOTBACK://ID=QL1\\\\\\FILE=f",
                     "frmpage", true, false, Kind::QuickLinkPicture,
                     {"pageForm.Refresh",
                      "configForm.LoadQlPic(VELTRANASCREENSHOTBACK://ID=QL1\\\\\\FILE=f)"}},
        DispatchCase{"ScreenshotForNoTileIsIgnored", "veltranascreenshotback://ID=zz1", "frmpage",
                     true, false, Kind::None, {}},
        DispatchCase{"ScrollUpScrollsThePage", "veltrana.page.scroll:up", "frmpage", true, false,
                     Kind::Scroll, {"pages.zScrollUpMini"}},
        DispatchCase{"ScrollDownScrollsThePage", "veltrana.page.scroll:down", "frmpage", true,
                     false, Kind::Scroll, {"pages.zScrollDownMini"}},
        DispatchCase{"ScrollEndingInCapitalUpGoesDown", "veltrana.page.scroll:UP", "frmpage", true,
                     false, Kind::Scroll, {"pages.zScrollDownMini"}},
        DispatchCase{"ScrollGoesToAnOpenPanel", "Veltrana.Page.Scroll:up", "frmpage", true, true,
                     Kind::Scroll, {"panels.SetScroll(1)"}},
        DispatchCase{"ScrollWhileAnotherWindowIsActiveIsDropped", "veltrana.page.scroll:up",
                     "frmpage", false, false, Kind::Scroll, {}},
        DispatchCase{"ScrollOnTheWelcomePageIsDropped", "veltrana.page.scroll:down", "frmwelpage",
                     true, false, Kind::Scroll, {}},
        DispatchCase{"AppCommand", "veltranaapp://APPNAME=demo\\\\\\MSG=veltrana.open.appbox\\\\\\",
                     "frmpage", true, false, Kind::AppCommand, {"pageForm.OpenAppBox"}},
        DispatchCase{"AppCommandWithSchemeInCapitals",
                     "VELTRANAAPP://APPNAME=demo\\\\\\MSG=veltrana.do.printpage\\\\\\", "frmpage",
                     true, false, Kind::AppCommand, {"pages.zPrint"}},
        DispatchCase{"AppInstallerProgressDoesNothing",
                     "veltranainstallappback://ID=app\\\\\\PGS=50\\\\\\TP=Downloading\\\\\\",
                     "frmpage", true, false, Kind::AppInstaller, {}},
        DispatchCase{"AppInstallerFailureDoesNothing",
                     "veltranainstallappback://ID=app\\\\\\TP=failed\\\\\\", "frmpage", true,
                     false, Kind::AppInstaller, {}},
        DispatchCase{"AppInstallerElsewhereIsRefusedButTheBoxIsRebuilt",
                     "veltranainstallappback://ID=app\\\\\\TP=success\\\\\\PATH=/bin/true\\\\\\",
                     "frmpage", true, false, Kind::AppInstaller, {"panels.LoadAppData"}},
        DispatchCase{"ThemeInstallerProgressDoesNothing",
                     "veltranadownloadthemeback://ID=theme\\\\\\TP=Downloading\\\\\\", "frmpage",
                     true, false, Kind::ThemeInstaller, {}},
        // No installer ran: no theme is applied or announced.
        DispatchCase{"ThemeInstallerElsewhereIsRefusedAndAppliesNothing",
                     "veltranadownloadthemeback://ID=theme\\\\\\TP=success\\\\\\PATH=/x/y\\\\\\",
                     "frmpage", true, false, Kind::ThemeInstaller, {}},
        DispatchCase{"ManagerStartNoticeDoesNothing", "VeltranaManagerIsRunning", "frmpage", true,
                     false, Kind::ManagerRunning, {}},
        DispatchCase{"UpdateFinishedOnPageForm", "veltranaupdatedownloadfinish", "frmpage", true,
                     false, Kind::UpdateFinished, {"pageForm.MsgUpdateFinish"}},
        DispatchCase{"UpdateFinishedOnOtherPageDoesNothing", "veltranaupdatedownloadfinish",
                     "frmwelpage", true, false, Kind::UpdateFinished, {}},
        DispatchCase{"UnknownSchemeIsIgnored", "veltranafoo://ID=1", "frmpage", true, false,
                     Kind::None, {}},
        DispatchCase{"EmptyTextIsIgnored", "", "frmpage", true, false, Kind::None, {}},
        DispatchCase{"ControlBytesAreIgnored", QString::fromLatin1("\0\x01\x1f", 3), "frmpage",
                     true, false, Kind::None, {}},
        DispatchCase{"BareWordWithoutSchemeIsIgnored", QStringLiteral("成功"), "frmpage", true,
                     false, Kind::None, {}}));

// A window standing on the screen is only brought forward for a handed address: no step to
// nothing and back (the whole window would blink), and it stays where the person put it.
TEST_F(DispatchTest, HandOverToAWindowOnViewBringsItForwardWithoutAFade)
{
    settings.CurrentPageName = QStringLiteral("frmpage");
    settings.MainWindowClosed = true;
    // With the window on view, the single BringForward replaces SetFormAlpha(0), CentreOnScreen
    // and ShowFrmmain. The steps before it and the opening of the address stay the same.
    rec.onView = true;
    EXPECT_EQ(dispatcher.Dispatch(QStringLiteral("openveltrana://http://127.0.0.1/b")), Kind::HandOver);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(rec.log, (QStringList{"pageForm.SetExitChooseZero", "mainFrame.RestoreWindowState", "pageForm.ShowPage",
                           "mainFrame.BringForward", "pageForm.aOpenURL(http://127.0.0.1/b)"}))
        << rec.log.join("\n").toStdString();
    EXPECT_FALSE(settings.MainWindowClosed);
}

// The status becomes whatever follows the lower-case scheme, and the engine is called only if that
// is exactly one of three words. The odd spelling "cheantempfinish" is the word that is matched,
// so correcting it here would break the case.
TEST_F(DispatchTest, RepairReportSetsTheStatusWordAndClearsTheEngineDataOfItsStep)
{
    struct Row
    {
        const char* text;
        const char* status;
        QStringList calls;
    } rows[] = {
        {"veltranarepairnetre://repaircachefinish", "repaircachefinish", {"engine.ClearHttpCache"}},
        {"veltranarepairnetre://cheantempfinish", "cheantempfinish", {"engine.ClearTemporaryData"}},
        {"veltranarepairnetre://cleancookies", "cleancookies", {"engine.DeleteAllCookies"}},
        // The DNS steps leave the engine alone.
        {"veltranarepairnetre://cleandnscachefinish", "cleandnscachefinish", {}},
        {"veltranarepairnetre://repairdnsfinish", "repairdnsfinish", {}},
        // Recognised in any case, but only the exact-case scheme is cut away, so the status is
        // no step's word and nothing is cleared.
        {"VeltranaRepairNetRe://cheantempfinish", "VeltranaRepairNetRe://cheantempfinish", {}},
        {"veltranarepairnetre://cleancookiesx", "cleancookiesx", {}},
        {"veltranarepairnetre://CleanCookies", "CleanCookies", {}},
    };
    for (const Row& row : rows) {
        // All rows share one recorder, so the log is emptied each time. RepairStatus needs no
        // reset, because every row expects a different word and a stale one would show.
        rec.log.clear();
        EXPECT_EQ(dispatcher.Dispatch(row.text), Kind::RepairReport);
        EXPECT_EQ(settings.RepairStatus, QString(row.status));
        EXPECT_EQ(rec.log, row.calls) << row.text;
    }
}

TEST_F(DispatchTest, RepairReportWithoutAnEngineOnlySetsTheStatus)
{
    shell::BrowserServices services = rec.Bundle();
    // Only the engine pointer is emptied. The other services still write to rec, so the empty log
    // also proves that the report was not sent elsewhere instead.
    services.engineData = nullptr;
    MessageDispatcher bare{services, settings, apps, installers};
    EXPECT_EQ(bare.Dispatch("veltranarepairnetre://cleancookies"), Kind::RepairReport);
    EXPECT_EQ(settings.RepairStatus, QStringLiteral("cleancookies"));
    EXPECT_TRUE(rec.log.isEmpty());
}

// The closing quote alone decides: if the text ends in one, the first and last characters go,
// whatever the first one is. So xab" gives ab, while "abc without a closing quote stays as it is.
// A lone quote is both first and last and leaves an empty text.
TEST(DropQuotePairTest, FollowsTheCommandLineRule)
{
    EXPECT_EQ(MessageDispatcher::DropQuotePair("\"a b\""), "a b");
    EXPECT_EQ(MessageDispatcher::DropQuotePair("xab\""), "ab");
    EXPECT_EQ(MessageDispatcher::DropQuotePair("\""), "");
    EXPECT_EQ(MessageDispatcher::DropQuotePair("\"abc"), "\"abc");
    EXPECT_EQ(MessageDispatcher::DropQuotePair(""), "");
}

struct ThemeCase
{
    const char* name;
    const char* script; // the installer's body
    // Whether the theme must be loaded and announced once the installer has ended.
    bool applied;
};

void PrintTo(const ThemeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Where the installers of these tests were asked for and came from.
const QString kFetchedFrom = QStringLiteral("https://site.example/x.exe");

// Works with real files: the program folder is a temporary one, and installers are written into it
// as scripts. SetUp must point the application path there before a test builds an installer's path
// from AppPath().
class ThemeOutcomeTest : public ::testing::Test, public ::testing::WithParamInterface<ThemeCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(program.isValid());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        platform::SetAppPath(program.path());
        installers.SetWaitMs(0);
        // kFetchedFrom lies under this address. Change the two together, or the fetch record no
        // longer names the product's site.
        qputenv("VELTRANA_ADDRESS_PRODUCTHOME", "https://site.example/");
    }
    void TearDown() override
    {
        platform::SetAppPath(QString());
        qunsetenv("VELTRANA_RUNTIME_DIR");
        qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    }

    // What the download worker leaves beside an installer fetched from the product's site.
    static void Fetched(const QString& installer)
    {
        // A failed ASSERT returns only from this helper. The calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(platform::WriteFetchRecord(installer, {kFetchedFrom}));
    }

    QTemporaryDir runtime;
    QTemporaryDir program;
    messages_test::RecordingServices rec;
    shell::Settings settings;
    platform::Trace trace;
    shell::MessageSender sender{trace};
    shell::AppCommands apps{rec.Bundle(), settings, sender, trace};
    shell::InstallerRunner installers{trace};
    MessageDispatcher dispatcher{rec.Bundle(), settings, apps, installers};
};

TEST_P(ThemeOutcomeTest, ThemeIsAppliedOnlyAfterItsInstallerSucceeded)
{
    // As downloaded: readable, not executable.
    const QString installer = platform::AppPath() + "Theme/blue/installtheme.exe";
    QDir().mkpath(QFileInfo(installer).absolutePath());
    QFile f(installer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().script);
    // Closing flushes the buffered script to disk. Without it, the runner could meet an empty or
    // partly written installer.
    f.close();
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner);
    Fetched(installer);

    settings.CurrentPageName = "frmpage";
    // The runner is told the kind, the source address and the target folder before the success
    // report arrives. The folder is the one that holds the installer named in PATH.
    installers.Expect(shell::InstallerRunner::Kind::Theme, kFetchedFrom, platform::AppPath() + "Theme/blue");
    dispatcher.Dispatch("veltranadownloadthemeback://ID=theme\\\\\\TP=success\\\\\\PATH=" + installer + "\\\\\\");
    EXPECT_TRUE(rec.log.isEmpty()) << "the theme came before its installer had ended";
    // The installer's file goes once it has ended, just before the theme follows.
    QDeadlineTimer deadline(10000);
    // The installer's end is noticed only while events are processed, so the loop turns the event
    // loop in slices of up to 10 ms, for 10 seconds at most. The file must disappear in all three
    // cases, including the failed ones.
    while (QFile::exists(installer) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(QFile::exists(installer));
    const QStringList applied = {"pageForm.DoLoadTheme", "pageForm.ShowMessageBox(更换主题|" + kThemeText + ")"};
    // No events are processed between the loop and this check, so the theme calls must come in the
    // same pass that removed the file. For a failed installer the log must still be empty.
    EXPECT_EQ(rec.log, GetParam().applied ? applied : QStringList());
}

// The box is rebuilt once more when an app's installer has ended, whatever its outcome, so that
// an open box trades the placeholder for the icon the installer put in place.
TEST_F(ThemeOutcomeTest, AppBoxIsRebuiltAgainOnceTheAppInstallerHasEnded)
{
    const QString installer = platform::AppPath() + "Apps/mail/installapp.exe";
    QDir().mkpath(QFileInfo(installer).absolutePath());
    QFile f(installer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner);
    Fetched(installer);

    settings.CurrentPageName = "frmpage";
    installers.Expect(shell::InstallerRunner::Kind::App, kFetchedFrom, platform::AppPath() + "Apps/mail");
    dispatcher.Dispatch("veltranainstallappback://ID=app\\\\\\TP=success\\\\\\PATH=" + installer + "\\\\\\");
    EXPECT_EQ(rec.log, QStringList{"panels.LoadAppData"}); // at once, as before
    QDeadlineTimer deadline(10000);
    // Waits for the second log entry, not for the file to go, because the first rebuild was
    // already logged during Dispatch. On a timeout the loop just ends, and the comparison below
    // reports the missing entry.
    while (rec.log.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(rec.log, (QStringList{"panels.LoadAppData", "panels.LoadAppData"}));
    EXPECT_FALSE(QFile::exists(installer));
}

// Exit code 0 is the only outcome that applies the theme; exit code 3 and a text that is no
// program both count as failure. The lambda turns each name into part of the test's name, so names
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, ThemeOutcomeTest,
                         ::testing::Values(ThemeCase{"Succeeded", "#!/bin/sh\nexit 0\n", true},
                                           ThemeCase{"Failed", "#!/bin/sh\nexit 3\n", false},
                                           ThemeCase{"NotAProgram", "plain text", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
