// The real manager program in a temporary program folder: stand-ins take the places of the
// browser, the workers and an app, and this test serves the browser's and the app's endpoints.

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "companions/manager/RelayRules.h"
#include "platform/FetchTrust.h"
#include "platform/dde/DdeEndpoint.h"

#include "BrowserStandIn.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString T = QStringLiteral("\\\\\\");
const QString kNotice = QStringLiteral("VeltranaManagerIsRunning");
const QString kSentinel = QStringLiteral("veltranaapp://APPNAME=test") + T + QStringLiteral("MSG=sentinel") + T;
const QString kUpdateAddress = QStringLiteral("http://127.0.0.1:9/Downloads/update_v4.exe");

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        qputenv("VELTRANA_ADDRESS_UPDATEPROGRAM", kUpdateAddress.toUtf8());
        ASSERT_TRUE(m_folder.AddProgram(companions::ManagerProgram()));
        for (const QString& worker : {companions::DownloaderProgram(), companions::ScreenshotProgram(),
                                      companions::RepairProgram()})
            ASSERT_TRUE(m_folder.AddStub(worker));
        // A download worker runs until its download ends, and the manager knows its ID meanwhile.
        ASSERT_TRUE(m_folder.MakeStubsStay(companions::DownloaderProgram()));
        ASSERT_TRUE(m_folder.AddStub("notes", "Apps/notes"));
        ASSERT_TRUE(m_folder.AddStub("other", "Apps/other"));
        ASSERT_GT(m_folder.StartBrowser(), 0);
        ASSERT_TRUE(m_browser.Listen());
    }

    void StartManager()
    {
        m_manager = m_folder.Start(companions::ManagerProgram());
        ASSERT_GT(m_manager, 0);
        ASSERT_TRUE(m_browser.WaitForText(kNotice)) << "the manager sent no start notice";
        m_browser.Clear();
    }

    void Send(const QString& text)
    {
        EXPECT_TRUE(m_client.Execute(companions::ManagerService(), companions::ManagerTopic(), text))
            << "the manager did not accept " << text.toStdString();
    }
    // As the browser of this folder sends it: from the folder's own "Veltrana4".
    void SendFromBrowser(const QString& text)
    {
        EXPECT_TRUE(m_folder.SendFrom(companions::BrowserProgram(),
                                      platform::dde::EndpointPath(companions::ManagerService(), companions::ManagerTopic()), text))
            << "the manager did not accept " << text.toStdString();
    }

    // Everything sent before has been relayed once the sentinel comes back (one message at a time).
    void Settle()
    {
        m_browser.Clear();
        Send(kSentinel);
        ASSERT_TRUE(m_browser.WaitForText(kSentinel));
        m_browser.Clear();
    }

    QString Line(const QString& program, const QString& argument) { return program + '\t' + argument; }

    // A head file the browser hands a download's session over in (named in the HEAD field).
    QString Runtime() const { return QFile::decodeName(qgetenv("VELTRANA_RUNTIME_DIR")); }
    QString HeadFile(const QString& name)
    {
        QFile file(Runtime() + '/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Cookie: session=s3cret\n");
        return name;
    }
    QStringList HeadFiles() const
    {
        return QDir(Runtime()).entryList({"downloadhead-*"}, QDir::Files | QDir::System | QDir::Hidden);
    }

    ProgramFolder m_folder;
    BrowserStandIn m_browser;
    platform::dde::DdeClient m_client;
    qint64 m_manager = 0;
};

struct RelayCase {
    const char* name;
    QStringList before;     // sent first (each relayed before the next)
    QString message;
    QString browserGets;    // "" = the browser gets nothing
    QString handOver;       // expected dwnmessage.ini content without CR LF; "" = no file
    QStringList started;    // expected lines of started.log, "%UPDATE%" for the update request
    bool fromBrowser = false; // sent (`before` too) by the folder's browser, else by this test
};

class ManagerRelayTest : public ManagerFixture, public ::testing::WithParamInterface<RelayCase> {};

TEST_P(ManagerRelayTest, RelaysThroughTheRealLayer)
{
    const RelayCase& c = GetParam();
    StartManager();
    for (const QString& m : c.before) {
        c.fromBrowser ? SendFromBrowser(m) : Send(m);
        Settle();
    }
    c.fromBrowser ? SendFromBrowser(c.message) : Send(c.message);
    Send(kSentinel);
    ASSERT_TRUE(m_browser.WaitForText(kSentinel));
    QStringList got = m_browser.Received();
    got.removeAll(kSentinel);
    EXPECT_EQ(got, c.browserGets.isEmpty() ? QStringList() : QStringList{c.browserGets});

    QStringList expectedStarts;
    for (const QString& s : c.started)
        expectedStarts << (s == "%UPDATE%" ? Line(companions::DownloaderProgram(),
                                                  companions::UpdateRequest(kUpdateAddress, m_folder.Path()))
                                           : s);
    // Workers start side by side: which one writes its log line first is theirs to decide.
    expectedStarts.sort();
    auto starts = [&] {
        QStringList lines = m_folder.StartedLog();
        lines.removeAll(QStringLiteral("Veltrana4")); // the browser stand-in's own line
        lines.sort();
        return lines;
    };
    WaitUntil([&] { return starts().size() >= expectedStarts.size(); }, 5000);
    WaitUntil([] { return false; }, 200); // a start that should not happen has had its chance
    EXPECT_EQ(starts(), expectedStarts);

    QFile file(m_folder.File("dwnmessage.ini"));
    const bool exists = file.open(QIODevice::ReadOnly);
    if (c.handOver.isEmpty()) {
        EXPECT_FALSE(exists);
    } else {
        ASSERT_TRUE(exists);
        EXPECT_EQ(QString::fromLocal8Bit(file.readAll()), c.handOver + "\r\n");
    }
}

const QString kStart7 = "veltranadownload://ID=7" + T + "URL=http://h/a.zip" + T + "TYPE=start" + T + "PATH=/tmp" + T
    + "NAME=a.zip" + T;
const QString kContinue7 = "veltranadownload://ID=7" + T + "URL=http://h/a.zip" + T + "TYPE=continue" + T + "NAME=a.zip" + T;
const QString kStop8 = "veltranadownload://ID=8" + T + "URL=http://h/b.zip" + T + "TYPE=stop" + T;
const QString kInstall = "veltranainstallapp://ID=app" + T + "URL=http://h/i.exe" + T + "TYPE=start" + T + "PATH=/tmp" + T
    + "NAME=installapp.exe" + T;
const QString kTheme = "veltranadownloadtheme://ID=theme" + T + "URL=http://h/t.exe" + T + "TYPE=start" + T + "PATH=/tmp" + T
    + "NAME=installtheme.exe" + T;
const QString kShot = "VELTRANASCREENSHOT://ID=ql1" + T + "URL=http://h/" + T;
const QString kReport = "veltranadownloaderback://ID=7" + T + "PGS=10" + T + "SPD=1" + T + "SIZE=9" + T + "TP=Downloading" + T;

INSTANTIATE_TEST_SUITE_P(
    Rules, ManagerRelayTest,
    ::testing::Values(
        RelayCase{"NewDownloadStartsOneWorker", {}, kStart7, "", "", {"VeltranaDownloader\t" + kStart7}},
        RelayCase{"KnownIdOnlyReachesTheFile", {kStart7}, kContinue7, "", kContinue7, {"VeltranaDownloader\t" + kStart7}},
        RelayCase{"IdInOtherCaseIsNew",
                  {kStart7},
                  QString(kContinue7).replace("ID=7", "ID=07"),
                  "",
                  "",
                  {"VeltranaDownloader\t" + kStart7, "VeltranaDownloader\t" + QString(kContinue7).replace("ID=7", "ID=07")}},
        RelayCase{"StopOfUnknownIdReachesTheFile", {}, kStop8, "", kStop8, {}},
        RelayCase{"InstallerStartsAWorkerEachTime", {kInstall}, kInstall, "", "",
                  {"VeltranaDownloader\t" + kInstall, "VeltranaDownloader\t" + kInstall}, true},
        RelayCase{"ThemeStartsAWorker", {}, kTheme, "", "", {"VeltranaDownloader\t" + kTheme}, true},
        // Any other program's request for an installer or the update fetches nothing; an
        // installer's is answered with a failure naming the installer's place.
        RelayCase{"InstallerOfAnotherProgramStartsNothing", {}, kInstall,
                  "veltranainstallappback://ID=app" + T + "PGS=0" + T + "SPD=0" + T + "SIZE=0" + T + "TP=failed" + T
                      + "ERR=refused" + T + "PATH=/tmp/installapp.exe" + T,
                  "", {}},
        RelayCase{"ThemeOfAnotherProgramStartsNothing", {}, kTheme,
                  "veltranadownloadthemeback://ID=theme" + T + "PGS=0" + T + "SPD=0" + T + "SIZE=0" + T + "TP=failed" + T
                      + "ERR=refused" + T + "PATH=/tmp/installtheme.exe" + T,
                  "", {}},
        RelayCase{"UpdateOfAnotherProgramFetchesNothing", {}, "veltranaupdate://4.1.0", "", "", {}},
        RelayCase{"ScreenshotInCapitals", {}, kShot, "", "", {"VeltranaScreenshot\t" + kShot}},
        RelayCase{"Repair", {}, "veltranarepairnet://TYPE=all" + T, "", "", {"VeltranaRepairNet\tveltranarepairnet://TYPE=all" + T}},
        RelayCase{"ReportForwardedUnchanged", {}, kReport, kReport, "", {}},
        RelayCase{"ScreenshotReport", {}, "veltranascreenshotback://ID=ql1" + T + "FILE=/x/Temp/scql1.jpg" + T,
                  "veltranascreenshotback://ID=ql1" + T + "FILE=/x/Temp/scql1.jpg" + T, "", {}},
        RelayCase{"RepairReport", {}, "veltranarepairnetre://repaircachefinish", "veltranarepairnetre://repaircachefinish", "", {}},
        RelayCase{"AppCommandForwarded", {}, "veltranaapp://APPNAME=notes" + T + "MSG=veltrana.re.allpagetitle" + T,
                  "veltranaapp://APPNAME=notes" + T + "MSG=veltrana.re.allpagetitle" + T, "", {}},
        RelayCase{"InstallerReports", {}, "VeltranaInstallAppBack://ID=app" + T + "TP=success" + T,
                  "VeltranaInstallAppBack://ID=app" + T + "TP=success" + T, "", {}},
        RelayCase{"ThemeReports", {}, "veltranadownloadthemeback://ID=theme" + T,
                  "veltranadownloadthemeback://ID=theme" + T, "", {}},
        RelayCase{"OpenExact", {}, "openveltrana", "openveltrana", "", {}},
        RelayCase{"OpenInOtherCaseDropped", {}, "OpenVeltrana", "", "", {}},
        RelayCase{"UnknownDropped", {}, "成功", "", "", {}},
        RelayCase{"UpdateRequest", {}, "veltranaupdate://4.1.0", "", "", {"%UPDATE%"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerFixture, AppRelayRunStartsTheAppProgramAfterTheMessage)
{
    BrowserStandIn app(QStringLiteral("notes"), QStringLiteral("veltranaapp"));
    ASSERT_TRUE(app.Listen());
    StartManager();
    Send("veltranasendtoapp://NAME=notes" + T + "MSG=url=http://h/p" + T);
    Send("veltranasendtoapp://NAME=notes" + T + "MSG=Run" + T);
    Send("veltranasendtoapp://NAME=notes" + T + "MSG=run" + T);
    ASSERT_TRUE(app.WaitForText("run"));
    EXPECT_EQ(app.Received(), (QStringList{"url=http://h/p", "Run", "run"}));
    ASSERT_TRUE(WaitUntil([&] { return !m_folder.StartedLog("Apps/notes").isEmpty(); }, 5000));
    EXPECT_EQ(m_folder.StartedLog("Apps/notes"), QStringList{"notes\trun"});
}

// An app told to end right after a "run" is not started by the start still waiting from that
// "run": were it started, it would come back after the person ended it. A start already made
// before the "end" reached the app is no fault of this.
TEST_F(ManagerFixture, AppEndedBeforeItsStartIsDueIsNotStartedAgain)
{
    ASSERT_TRUE(m_folder.AddStub("notes", "Apps/notes"));
    BrowserStandIn app(QStringLiteral("notes"), QStringLiteral("veltranaapp"));
    ASSERT_TRUE(app.Listen());
    StartManager();
    Send("veltranasendtoapp://NAME=notes" + T + "MSG=run" + T);
    Send("veltranasendtoapp://NAME=notes" + T + "MSG=end" + T);
    ASSERT_TRUE(app.WaitForText("end"));
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(app.Received(), (QStringList{"run", "end"}));
    // A start that should not happen has had its chance: the start delay, then a relayed message.
    WaitUntil([] { return false; }, 1000);
    Settle();
    const QFileInfo started(m_folder.File("Apps/notes/started.log"));
    EXPECT_TRUE(!started.exists() || started.lastModified().toUTC() < ended)
        << "started after it was told to end: " << m_folder.StartedLog("Apps/notes").join(' ').toStdString();
}

TEST_F(ManagerFixture, EveryAppStartSentCloseTogetherRunsAndHostileNamesAreRefused)
{
    BrowserStandIn hostile(QStringLiteral("../Apps/notes"), QStringLiteral("veltranaapp"));
    ASSERT_TRUE(hostile.Listen());
    StartManager();
    // Three starts 50 ms apart, well within the start delay of each, and a hostile name.
    for (const char* name : {"notes", "other", "notes"}) {
        Send("veltranasendtoapp://NAME=" + QString::fromLatin1(name) + T + "MSG=run" + T);
        QThread::msleep(50);
    }
    Send("veltranasendtoapp://NAME=../Apps/notes" + T + "MSG=run" + T);
    ASSERT_TRUE(WaitUntil([&] {
        return m_folder.StartedLog("Apps/notes").size() >= 2 && !m_folder.StartedLog("Apps/other").isEmpty();
    }, 5000)) << m_folder.StartedLog("Apps/notes").join(' ').toStdString();
    Settle();
    WaitUntil([] { return false; }, 500); // a start that should not happen has had its chance
    EXPECT_EQ(m_folder.StartedLog("Apps/other"), QStringList{"other\trun"});
    EXPECT_EQ(m_folder.StartedLog("Apps/notes"), (QStringList{"notes\trun", "notes\trun"}));
    EXPECT_TRUE(hostile.Received().isEmpty());
}

// An app's program that is a link leading out of its folder is never started; the next app's,
// asked for after it, is.
TEST_F(ManagerFixture, AppProgramThatLeadsOutOfItsFolderIsNotStarted)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::copy(ProgramFolder::StubPath(), outside.filePath("elsewhere")));
    ASSERT_TRUE(QFile::setPermissions(outside.filePath("elsewhere"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkpath(m_folder.File("Apps/linked")));
    ASSERT_TRUE(QFile::link(outside.filePath("elsewhere"), m_folder.File("Apps/linked/linked")));
    ASSERT_TRUE(m_folder.AddStub("notes", "Apps/notes"));
    StartManager();
    Send("veltranasendtoapp://NAME=linked" + T + "MSG=run" + T);
    Send("veltranasendtoapp://NAME=notes" + T + "MSG=run" + T);
    ASSERT_TRUE(WaitUntil([&] { return !m_folder.StartedLog("Apps/notes").isEmpty(); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath("started.log")));
    EXPECT_TRUE(m_folder.StartedLog("Apps/linked").isEmpty());
}

// The browser is this folder's very program file: a program of that name elsewhere (a copy of the
// stand-in, so another file) is not it, and its installer request is dropped, while the folder's
// browser, which asks next, is served. (Texts are handled in the order they came.)
TEST_F(ManagerFixture, InstallRequestOfAProgramNamedLikeTheBrowserElsewhereIsDropped)
{
    StartManager();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString impostor = elsewhere.filePath(companions::BrowserProgram());
    ASSERT_TRUE(QFile::copy(ProgramFolder::StubPath(), impostor));
    ASSERT_TRUE(QFile::setPermissions(impostor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess send;
    send.start(impostor, {"--send", platform::dde::EndpointPath(companions::ManagerService(), companions::ManagerTopic()), kInstall});
    ASSERT_TRUE(send.waitForFinished(10000));
    EXPECT_EQ(send.exitCode(), 0) << "the manager did not accept the text";
    SendFromBrowser(kTheme);
    ASSERT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", kTheme)); }, 5000));
    EXPECT_FALSE(m_folder.StartedLog().contains(Line("VeltranaDownloader", kInstall)));
}

// A package update replaces the folder's browser program while it runs (a new file renamed over
// it). The browser the manager started with is still its browser, and a request of it is served.
// A program that ran from a file that stood in the folder's place only later (put there after the
// manager's start, and replaced since) is no browser the manager knows: its installer request is
// dropped, and the browser is told that the request failed, with the installer's place.
TEST_F(ManagerFixture, TheBrowserItStartedWithStaysItsBrowserAfterItsFileIsReplaced)
{
    StartManager();
    const QString socket = platform::dde::EndpointPath(companions::ManagerService(), companions::ManagerTopic());
    const QString browser = m_folder.File(companions::BrowserProgram());
    // As a package manager puts a new file in the program's place.
    const auto replace = [&] {
        const QString next = browser + ".new";
        return QFile::copy(ProgramFolder::StubPath(), next)
            && QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && ::rename(QFile::encodeName(next).constData(), QFile::encodeName(browser).constData()) == 0;
    };
    // Started from the file in the folder now; sends `text` once told to.
    struct Asker {
        QProcess process;
        QString go;
    };
    const auto start = [&](Asker& asker, const QString& text, const QString& go) {
        asker.go = m_folder.File(go);
        asker.process.start(browser, {"--send-once", asker.go, socket, text});
        return asker.process.waitForStarted(10000);
    };
    const auto ask = [&](Asker& asker) {
        QFile(asker.go).open(QIODevice::WriteOnly);
        return asker.process.waitForFinished(10000) && asker.process.exitCode() == 0;
    };

    Asker first;
    ASSERT_TRUE(start(first, kTheme, "go-first"));
    ASSERT_TRUE(replace());
    ASSERT_TRUE(ask(first)) << "the manager did not accept the text";
    ASSERT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", kTheme)); }, 5000));

    Asker later;
    ASSERT_TRUE(start(later, kInstall, "go-later"));
    ASSERT_TRUE(replace());
    m_browser.Clear();
    ASSERT_TRUE(ask(later)) << "the manager did not accept the text";
    const QString failure = "veltranainstallappback://ID=app" + T + "PGS=0" + T + "SPD=0" + T + "SIZE=0" + T + "TP=failed" + T
        + "ERR=refused" + T + "PATH=/tmp/installapp.exe" + T;
    EXPECT_TRUE(m_browser.WaitForText(failure));
    Settle();
    EXPECT_FALSE(m_folder.StartedLog().contains(Line("VeltranaDownloader", kInstall)));
}

TEST_F(ManagerFixture, SecondStartEndsAtOnceAndSendsNothing)
{
    StartManager();
    const qint64 second = m_folder.Start(companions::ManagerProgram());
    ASSERT_GT(second, 0);
    EXPECT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(second); }, 5000));
    Send(kSentinel);
    ASSERT_TRUE(m_browser.WaitForText(kSentinel));
    EXPECT_EQ(m_browser.Received(), QStringList{kSentinel});
    EXPECT_TRUE(ProgramFolder::IsAlive(m_manager));
}

// Once its browser has ended the manager ends at once, and takes its lock file and its endpoint's
// socket with it: the runtime folder holds nothing of it. (The browser's own endpoint here is
// the test's.)
TEST_F(ManagerFixture, EndsAfterItsBrowserLeavingNothingInTheRuntimeFolder)
{
    const QString lock = Runtime() + '/' + companions::ManagerProgram() + ".lock";
    const QString endpoint = platform::dde::EndpointPath(companions::ManagerService(), companions::ManagerTopic());
    StartManager();
    ASSERT_TRUE(QFileInfo::exists(lock));
    ASSERT_TRUE(QFileInfo::exists(endpoint));
    for (qint64 pid : m_folder.RunningHere(companions::BrowserProgram()))
        m_folder.Kill(pid);
    ASSERT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(m_manager); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_FALSE(QFileInfo::exists(endpoint)) << endpoint.toStdString();
    // A new manager starts as before.
    ASSERT_GT(m_folder.StartBrowser(), 0);
    StartManager();
}

TEST_F(ManagerFixture, RemovesTheLastUpdateAndTheLastRunsCommandsAtStart)
{
    for (const char* name : {"veltranaupdate.exe", "dwnmessage.ini"}) {
        QFile file(m_folder.File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    StartManager();
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("veltranaupdate.exe")));
    // Those commands were for workers that ended with the last manager.
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("dwnmessage.ini")));
}

// A program update waits in the program folder (as the download worker leaves it, with its record
// of where it came from) while the manager runs; once the browser has ended the manager starts it,
// but only when it came over https from the update program's host, and ends. Any other update is
// removed without running.
struct UpdateCase {
    const char* name;
    QString configured;  // the update program's address
    QStringList record;  // the worker's record; empty: none
    bool runs;
};
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class ManagerUpdateTest : public ManagerFixture, public ::testing::WithParamInterface<UpdateCase> {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        qputenv("VELTRANA_ADDRESS_UPDATEPROGRAM", GetParam().configured.toUtf8());
    }
    void TearDown() override { qputenv("VELTRANA_ADDRESS_UPDATEPROGRAM", kUpdateAddress.toUtf8()); }
};

TEST_P(ManagerUpdateTest, StartsAWaitingUpdateFromTheUpdateHostOnlyAndEndsOnceTheBrowserHasEnded)
{
    const UpdateCase& c = GetParam();
    StartManager();
    // The browser of another installation runs on: it is not this manager's browser.
    ProgramFolder elsewhere;
    ASSERT_GT(elsewhere.StartBrowser(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !elsewhere.RunningHere(companions::BrowserProgram()).isEmpty(); }, 5000));
    ASSERT_TRUE(m_folder.AddStub(companions::UpdateFileName()));
    if (!c.record.isEmpty()) {
        ASSERT_TRUE(platform::WriteFetchRecord(m_folder.File(companions::UpdateFileName()), c.record));
    }
    for (qint64 pid : m_folder.RunningHere(companions::BrowserProgram()))
        m_folder.Kill(pid);
    ASSERT_TRUE(WaitUntil([&] { return m_folder.RunningHere(companions::BrowserProgram()).isEmpty(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(m_manager); }, 5000));
    if (c.runs) {
        EXPECT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(companions::UpdateFileName()); }, 5000));
    } else {
        EXPECT_FALSE(QFileInfo::exists(m_folder.File(companions::UpdateFileName())));
        WaitUntil([] { return false; }, 300); // a start that should not happen has had its chance
        EXPECT_FALSE(m_folder.StartedLog().contains(companions::UpdateFileName()));
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder.File(companions::UpdateSourceFileName())));
}

const QString kHttpsUpdate = QStringLiteral("https://127.0.0.1:9/Downloads/update_v4.exe");

INSTANTIATE_TEST_SUITE_P(
    Sources, ManagerUpdateTest,
    ::testing::Values(
        UpdateCase{"HttpsFromTheUpdateHost", kHttpsUpdate, {kHttpsUpdate}, true},
        UpdateCase{"OverHttp", kUpdateAddress, {kUpdateAddress}, false},
        UpdateCase{"RedirectedToAnotherHost", kHttpsUpdate, {kHttpsUpdate, "https://127.0.0.2:9/u.exe"}, false},
        UpdateCase{"WithoutRecord", kHttpsUpdate, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerFixture, WorkerThatCannotStartIsReportedFailedAndForgotten)
{
    ASSERT_TRUE(QFile::remove(m_folder.File(companions::DownloaderProgram())));
    StartManager();
    Send(kStart7);
    ASSERT_TRUE(m_browser.WaitFor([](const QString& m) { return m.contains("TP=failed"); }));
    EXPECT_EQ(m_browser.Received(), QStringList{"veltranadownloaderback://ID=7" + T + "PGS=0" + T + "SPD=0" + T
                                                + "SIZE=0" + T + "TP=failed" + T});
    SendFromBrowser(kInstall);
    ASSERT_TRUE(m_browser.WaitFor([](const QString& m) { return m.startsWith("veltranainstallappback://"); }));
    EXPECT_EQ(m_browser.Received().last(), "veltranainstallappback://ID=app" + T + "PGS=0" + T + "SPD=0" + T
                                               + "SIZE=0" + T + "TP=failed" + T);

    // The ID is free again: the next command for it starts a worker instead of waiting in the file.
    ASSERT_TRUE(m_folder.AddStub(companions::DownloaderProgram()));
    Send(kContinue7);
    EXPECT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", kContinue7)); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("dwnmessage.ini")));
}

TEST_F(ManagerFixture, IdIsForgottenWhenItsWorkerEnds)
{
    ASSERT_TRUE(QFile::remove(m_folder.File("VeltranaDownloader.stay")));
    StartManager();
    Send(kStart7);
    ASSERT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", kStart7)); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return m_folder.RunningHere(companions::DownloaderProgram()).isEmpty(); }, 5000));
    // Whether the manager has seen its worker end yet or not, the command starts a new worker.
    Send(kContinue7);
    EXPECT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", kContinue7)); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(m_folder.File("dwnmessage.ini")); }, 5000));
}

TEST_F(ManagerFixture, NewWorkerNeverFindsAnOldCommandForItsId)
{
    StartManager();
    // A stop for a download without a worker waits in the file for nobody...
    Send(kStop8);
    Settle();
    ASSERT_TRUE(QFileInfo::exists(m_folder.File("dwnmessage.ini")));
    // ...and must not stop the next download that gets the ID.
    const QString start8 = QString(kStart7).replace("ID=7", "ID=8");
    Send(start8);
    Settle();
    EXPECT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", start8)); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("dwnmessage.ini")));
}

// The session handed over for a download is gone once its start is handled, however it ends: a
// worker that cannot start, a worker that ends without reading it (its own start, and a start that
// was passed on to it through the file and then to a new worker after it ended), a waiting command
// replaced by a newer one. Those a manager left behind are gone when the next one starts.
TEST_F(ManagerFixture, HandedOverSessionsNeverOutliveTheirStart)
{
    // Left by the last run.
    HeadFile("downloadhead-old");
    StartManager();
    EXPECT_TRUE(HeadFiles().isEmpty()) << HeadFiles().join(',').toStdString();

    // A worker that cannot start.
    ASSERT_TRUE(QFile::rename(m_folder.File(companions::DownloaderProgram()), m_folder.File("away")));
    Send(kStart7 + "HEAD=" + HeadFile("downloadhead-nostart") + T);
    ASSERT_TRUE(m_browser.WaitFor([](const QString& m) { return m.contains("TP=failed"); }));
    EXPECT_TRUE(HeadFiles().isEmpty()) << HeadFiles().join(',').toStdString();
    ASSERT_TRUE(QFile::rename(m_folder.File("away"), m_folder.File(companions::DownloaderProgram())));

    // A worker (staying, it reads nothing) gets a start; two more for its ID wait in the file,
    // the second replacing the first.
    const QString start = kStart7 + "HEAD=" + HeadFile("downloadhead-first") + T;
    Send(start);
    ASSERT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", start)); }, 5000));
    Send(kStart7 + "HEAD=" + HeadFile("downloadhead-replaced") + T);
    const QString again = kStart7 + "HEAD=" + HeadFile("downloadhead-again") + T;
    Send(again);
    Settle();
    EXPECT_EQ(HeadFiles(), (QStringList{"downloadhead-again", "downloadhead-first"}));
    // The worker ends without taking the waiting start: it goes to a new worker, which ends at once.
    ASSERT_TRUE(QFile::remove(m_folder.File("VeltranaDownloader.stay")));
    const QList<qint64> workers = m_folder.RunningHere(companions::DownloaderProgram());
    ASSERT_EQ(workers.size(), 1);
    m_folder.Kill(workers.first());
    ASSERT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains(Line("VeltranaDownloader", again)); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return HeadFiles().isEmpty(); }, 5000)) << HeadFiles().join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("dwnmessage.ini")));
}

TEST_F(ManagerFixture, CommandsForTwoRunningDownloadsBothWait)
{
    StartManager();
    const QString start8 = QString(kStart7).replace("ID=7", "ID=8");
    const QString stop7 = QString(kStop8).replace("ID=8", "ID=7");
    Send(kStart7);
    Send(start8);
    Send(stop7);
    Send(kStop8);
    Settle();
    QFile file(m_folder.File("dwnmessage.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(file.readAll()), stop7 + "\r\n" + kStop8 + "\r\n");
}

} // namespace
