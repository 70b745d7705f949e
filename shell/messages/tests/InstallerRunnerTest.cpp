#include "shell/messages/InstallerRunner.h"

#include "platform/AppPath.h"
#include "platform/FetchTrust.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using shell::InstallerRunner;
using Kind = shell::InstallerRunner::Kind;
using Outcome = shell::InstallerRunner::Outcome;

namespace {

// Where the installers of these tests were asked for, as the download worker's record has it.
const QString kAddress = QStringLiteral("https://site.example/a/x.exe");

class InstallerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(elsewhere.isValid());
        platform::SetAppPath(programDir.path());
        runner.SetWaitMs(0);
        qputenv("VELTRANA_ADDRESS_PRODUCTHOME", "https://site.example/");
    }
    void TearDown() override
    {
        platform::SetAppPath(QString());
        qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    }

    // The download worker's record: the file as it is now came over `address`.
    static void Fetched(const QString& path, const QString& address = kAddress)
    {
        ASSERT_TRUE(platform::WriteFetchRecord(path, {address}));
    }

    QString App() const { return platform::AppPath(); }

    // Writes a file; an executable one records its working folder in "ran.txt".
    static void MakeFile(const QString& path, bool executable)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\npwd > ran.txt\n");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        QFile::setPermissions(path, p);
    }

    static QString Report(const QString& scheme, const QString& tp, const QString& path)
    {
        return scheme + "ID=app\\\\\\PGS=100\\\\\\SPD=1\\\\\\SIZE=1\\\\\\TP=" + tp + "\\\\\\PATH=" + path
               + "\\\\\\";
    }

    QTemporaryDir programDir;
    QTemporaryDir elsewhere;
    platform::Trace trace;
    InstallerRunner runner{trace};
};

// Runs events until `done` holds or the time is up.
bool WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    // Asked once a round: a condition may act (send, type) as it asks.
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return held;
}

struct PathCase
{
    const char* name;
    Kind kind;
    QString relative; // under the program folder, unless it starts with '/'
    bool accepted;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class InstallerPathTest : public InstallerFixture, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(InstallerPathTest, OnlyTheInstallersOwnPlaceIsAccepted)
{
    const PathCase& c = GetParam();
    const QString path = c.relative.startsWith('/') ? c.relative : App() + c.relative;
    // Each folder named is there, as the browser makes an install's folder before its request.
    if (!c.relative.startsWith('/') && !c.relative.isEmpty())
        ASSERT_TRUE(QDir().mkpath(QFileInfo(platform::ToDiskPath(path)).absolutePath()));
    EXPECT_EQ(!InstallerRunner::CheckedInstallerPath(path, c.kind).isEmpty(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InstallerPathTest,
    ::testing::Values(
        PathCase{"AppInstaller", Kind::App, "Apps/天气/installapp.exe", true},
        PathCase{"AppInstallerWithBackslashes", Kind::App, "Apps\\demo\\installapp.exe", true},
        PathCase{"ThemeInstaller", Kind::Theme, "Theme/blue/installtheme.exe", true},
        PathCase{"ThemeInstallerUnderApps", Kind::Theme, "Apps/blue/installtheme.exe", false},
        PathCase{"AppInstallerForTheme", Kind::Theme, "Theme/blue/installapp.exe", false},
        PathCase{"OtherFileName", Kind::App, "Apps/demo/demo", false},
        PathCase{"DeeperFolder", Kind::App, "Apps/a/b/installapp.exe", false},
        PathCase{"NoAppFolder", Kind::App, "Apps/installapp.exe", false},
        PathCase{"ClimbsOut", Kind::App, "Apps/../installapp.exe", false},
        PathCase{"ClimbsOutAndBack", Kind::App, "Apps/x/../../Apps/y/../installapp.exe", false},
        PathCase{"ProgramFolderItself", Kind::App, "installapp.exe", false},
        PathCase{"SystemProgram", Kind::App, "/bin/true", false},
        PathCase{"Empty", Kind::App, "", false}));

TEST_F(InstallerFixture, SymbolicLinksAreRefused)
{
    MakeFile(elsewhere.path() + "/installapp.exe", true);
    QDir().mkpath(App() + "Apps/linked");
    QFile::link(elsewhere.path() + "/installapp.exe", App() + "Apps/linked/installapp.exe");
    QFile::link(elsewhere.path(), App() + "Apps/folderlink");
    EXPECT_EQ(InstallerRunner::CheckedInstallerPath(App() + "Apps/linked/installapp.exe", Kind::App), "");
    EXPECT_EQ(InstallerRunner::CheckedInstallerPath(App() + "Apps/folderlink/installapp.exe", Kind::App), "");

    // The file a link leads to is never made executable, run or deleted.
    const QString target = elsewhere.path() + "/installapp.exe";
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& link : {App() + "Apps/linked/installapp.exe", App() + "Apps/folderlink/installapp.exe"}) {
        EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", link), Kind::App), Outcome::Refused);
        EXPECT_TRUE(QFile::exists(target));
        EXPECT_FALSE(QFileInfo(target).isExecutable());
    }
}

TEST_F(InstallerFixture, DownloadedInstallerIsMadeExecutableRunInItsFolderThenDeleted)
{
    // As the download worker leaves it: readable, not executable.
    const QString installer = App() + "Apps/demo/installapp.exe";
    MakeFile(installer, false);
    Fetched(installer);
    const QString sibling = App() + "Apps/demo/readme.txt";
    MakeFile(sibling, false);
    QList<std::pair<Kind, bool>> finished;
    runner.SetFinishedHandler([&](Kind kind, bool succeeded) { finished.append({kind, succeeded}); });

    runner.Expect(Kind::App, kAddress, App() + "Apps/demo");
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App),
              Outcome::Started);
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished, (QList<std::pair<Kind, bool>>{{Kind::App, true}}));
    EXPECT_FALSE(QFile::exists(installer)) << "the installer's file goes once it has ended";
    EXPECT_FALSE(QFile::exists(App() + "Apps/demo/installapp.from"));
    // It ran in its own folder, and nothing beside it became executable.
    QFile ran(App() + "Apps/demo/ran.txt");
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDir(QString::fromUtf8(ran.readAll()).trimmed()).canonicalPath(),
              QDir(App() + "Apps/demo").canonicalPath());
    EXPECT_FALSE(QFileInfo(sibling).isExecutable());
}

TEST_F(InstallerFixture, InstallerThatFailsIsToldAsFailedAndStillDeleted)
{
    const QString installer = App() + "Theme/blue/installtheme.exe";
    QDir().mkpath(QFileInfo(installer).absolutePath());
    QFile f(installer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 2\n");
    f.close();
    Fetched(installer);
    QList<std::pair<Kind, bool>> finished;
    runner.SetFinishedHandler([&](Kind kind, bool succeeded) { finished.append({kind, succeeded}); });
    runner.Expect(Kind::Theme, kAddress, App() + "Theme/blue");
    EXPECT_EQ(runner.Run(Report("veltranadownloadthemeback://", "success", installer), Kind::Theme),
              Outcome::Started);
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished, (QList<std::pair<Kind, bool>>{{Kind::Theme, false}}));
    EXPECT_FALSE(QFile::exists(installer));
}

TEST_F(InstallerFixture, FileThatIsNoProgramIsNotStartedButStillDeleted)
{
    const QString installer = App() + "Theme/blue/installtheme.exe";
    QDir().mkpath(QFileInfo(installer).absolutePath());
    QFile f(installer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no program at all");
    f.close();
    Fetched(installer);
    bool told = false;
    runner.SetFinishedHandler([&](Kind, bool) { told = true; });
    runner.Expect(Kind::Theme, kAddress, App() + "Theme/blue");
    EXPECT_EQ(runner.Run(Report("veltranadownloadthemeback://", "success", installer), Kind::Theme),
              Outcome::NotStarted);
    EXPECT_FALSE(QFile::exists(installer));
    EXPECT_FALSE(told) << "only a started installer ends";
    EXPECT_TRUE(trace.Lines().contains("installer not started: " + installer));
}

// An installer that did not come over https from the product's host, or whose bytes are no longer
// the ones fetched, is removed without running and the trace says why.
TEST_F(InstallerFixture, InstallerNotFetchedOverHttpsFromTheProductHostIsRemovedUnrun)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> prepare;
    };
    const Case cases[] = {
        {"no record", [](const QString&) {}},
        {"over http", [](const QString& p) { Fetched(p, "http://site.example/a/x.exe"); }},
        {"from another host", [](const QString& p) { Fetched(p, "https://other.example/a/x.exe"); }},
        {"replaced after the fetch", [](const QString& p) {
             Fetched(p);
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("touch ran.txt\n");
         }},
        {"fetched for another address of the host", [](const QString& p) { Fetched(p, "https://site.example/a/y.exe"); }},
    };
    bool told = false;
    runner.SetFinishedHandler([&](Kind, bool) { told = true; });
    for (const Case& c : cases) {
        const QString installer = App() + "Apps/demo/installapp.exe";
        MakeFile(installer, true);
        c.prepare(installer);
        const qsizetype lines = trace.Lines().size();
        runner.Expect(Kind::App, kAddress, App() + "Apps/demo");
        EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Refused)
            << c.name;
        EXPECT_FALSE(QFile::exists(installer)) << c.name;
        EXPECT_FALSE(QFile::exists(App() + "Apps/demo/installapp.from")) << c.name;
        ASSERT_EQ(trace.Lines().size(), lines + 1) << c.name;
        EXPECT_TRUE(trace.Lines().last().startsWith("installer removed without running: ")) << c.name;
    }
    EXPECT_FALSE(QFile::exists(App() + "Apps/demo/ran.txt"));
    EXPECT_FALSE(told);
}

// Any local program can send a report: one that answers no person's 安装 runs nothing, and the
// file it names stays as it is.
TEST_F(InstallerFixture, ReportThatAnswersNoRequestRunsNothing)
{
    const QString installer = App() + "Apps/demo/installapp.exe";
    MakeFile(installer, false);
    Fetched(installer);
    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"nothing asked for", [] {}},
        {"another app asked for", [&] { runner.Expect(Kind::App, kAddress, App() + "Apps/other"); }},
        {"a theme of that name asked for", [&] { runner.Expect(Kind::Theme, kAddress, App() + "Theme/demo"); }},
    };
    for (const Case& c : cases) {
        c.ask();
        EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Unasked)
            << c.name;
        EXPECT_EQ(trace.Lines().last(), "installer not asked for: " + installer) << c.name;
        EXPECT_TRUE(QFile::exists(installer)) << c.name;
        EXPECT_FALSE(QFileInfo(installer).isExecutable()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(App() + "Apps/demo/ran.txt"));
}

// One 安装 runs one installer: the same report once more, with an installer fetched anew, runs
// nothing. The address asked for and the one in the record count as one however each writes its
// escapes.
TEST_F(InstallerFixture, RequestIsAnsweredOnce)
{
    const QString installer = App() + "Apps/demo/installapp.exe";
    const auto place = [&] {
        QDir().mkpath(App() + "Apps/demo");
        QFile f(installer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho ran >> ran.txt\n");
        f.close();
        Fetched(installer, QString::fromUtf8("https://site.example/a/星澜.exe"));
    };
    int ended = 0;
    runner.SetFinishedHandler([&](Kind, bool) { ++ended; });
    runner.Expect(Kind::App, "https://site.example/a/%E6%98%9F%E6%BE%9C.exe", App() + "Apps/demo");
    place();
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Started);
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    place();
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Unasked);
    EXPECT_TRUE(QFile::exists(installer));
    QFile ran(App() + "Apps/demo/ran.txt");
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll(), "ran\n");
}

// A report that comes before its installer's bytes are in place (stale, or sent by another
// program) does not answer the 安装: once the fetched installer is there, its report runs it.
TEST_F(InstallerFixture, ReportBeforeTheFetchedBytesLeavesTheRequestWaiting)
{
    const QString installer = App() + "Apps/demo/installapp.exe";
    const struct {
        const char* name;
        std::function<void()> place; // what lies in the installer's place when the early report comes
    } cases[] = {
        {"nothing yet", [&] { QDir().mkpath(App() + "Apps/demo"); }},
        {"a file without the worker's record", [&] { MakeFile(installer, false); }},
        {"a file not the one fetched", [&] { MakeFile(installer, false); Fetched(installer, "https://site.example/a/y.exe"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ended = 0;
        runner.SetFinishedHandler([&](Kind, bool) { ++ended; });
        runner.Expect(Kind::App, kAddress, App() + "Apps/demo");
        c.place();
        EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Refused);
        EXPECT_FALSE(QFile::exists(App() + "Apps/demo/ran.txt"));
        MakeFile(installer, false);
        Fetched(installer);
        EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Started);
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        EXPECT_TRUE(QFile::remove(App() + "Apps/demo/ran.txt"));
    }
}

// A request waits only while the page it was made on stands, and for its time at most: a report
// after either, with the fetched installer in place, runs nothing.
TEST_F(InstallerFixture, RequestGoesWithItsPageAndItsTime)
{
    const QString installer = App() + "Apps/demo/installapp.exe";
    const struct {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"its page closed", [&] {
             auto page = std::make_unique<QObject>();
             runner.Expect(Kind::App, kAddress, App() + "Apps/demo", page.get());
         }},
        {"its time up", [&] {
             runner.SetRequestLifetimeMs(0);
             runner.Expect(Kind::App, kAddress, App() + "Apps/demo");
             runner.SetRequestLifetimeMs(InstallerRunner::kRequestLifetimeMs);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(installer, false);
        Fetched(installer);
        c.ask();
        EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Unasked);
        EXPECT_EQ(trace.Lines().last(), "installer not asked for: " + installer);
    }
    // While its page stands, the same request is answered.
    QObject page;
    bool ended = false;
    runner.SetFinishedHandler([&](Kind, bool) { ended = true; });
    runner.Expect(Kind::App, kAddress, App() + "Apps/demo", &page);
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", installer), Kind::App), Outcome::Started);
    EXPECT_TRUE(WaitFor([&] { return ended; }));
}

// A failure that answers a person's 安装 (the download failed, or the manager refused it) ends the
// request and takes back what the browser made for it: the app's placeholder icon, and its folder
// or the theme's when nothing else is in it. A failure that answers no request touches nothing.
TEST_F(InstallerFixture, FailureThatAnswersARequestTakesBackWhatTheBrowserMade)
{
    const auto make = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const QString app = App() + "Apps/demo";
    make(app + "/App_Icon.png");
    runner.Expect(Kind::App, kAddress, app);
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "failed", app + "/installapp.exe"), Kind::App), Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(app));
    EXPECT_EQ(trace.Lines().last(), "installer did not come: " + app + "/installapp.exe");
    // Answered: the same failure again, or a success, finds no request.
    make(app + "/App_Icon.png");
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "failed", app + "/installapp.exe"), Kind::App), Outcome::NotSuccess);
    EXPECT_TRUE(QFileInfo::exists(app + "/App_Icon.png"));

    // The person's own file in the folder keeps it.
    make(app + "/notes.txt");
    runner.Expect(Kind::App, kAddress, app);
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "failed", app + "/installapp.exe"), Kind::App), Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(app + "/App_Icon.png"));
    EXPECT_TRUE(QFileInfo::exists(app + "/notes.txt"));

    const QString theme = App() + "Theme/blue";
    ASSERT_TRUE(QDir().mkpath(theme));
    runner.Expect(Kind::Theme, kAddress, theme);
    EXPECT_EQ(runner.Run(Report("veltranadownloadthemeback://", "failed", theme + "/installtheme.exe"), Kind::Theme), Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(theme));
}

TEST_F(InstallerFixture, RefusedPathIsNeitherRunNorDeletedAndIsTraced)
{
    const QString victim = elsewhere.path() + "/installapp.exe";
    MakeFile(victim, true);
    EXPECT_EQ(runner.Run(Report("veltranainstallappback://", "success", victim), Kind::App),
              Outcome::Refused);
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(trace.Lines().contains("installer refused: " + victim));
}

TEST_F(InstallerFixture, OnlyAnExactSuccessStartsAnything)
{
    const QString installer = App() + "Apps/demo/installapp.exe";
    MakeFile(installer, true);
    for (const char* tp : {"Downloading", "failed", "Success", "success "}) {
        EXPECT_EQ(runner.Run(Report("veltranainstallappback://", tp, installer), Kind::App),
                  Outcome::NotSuccess)
            << tp;
    }
    EXPECT_TRUE(QFile::exists(installer));
}

TEST_F(InstallerFixture, AddressCannotChooseThePath)
{
    // A download address carrying its own PATH= is not read as the PATH field.
    const QString victim = elsewhere.path() + "/installapp.exe";
    MakeFile(victim, true);
    const QString report = "veltranainstallappback://ID=app\\\\\\URL=http://127.0.0.1/?PATH=" + victim
                           + "\\\\\\TP=success\\\\\\";
    EXPECT_EQ(runner.Run(report, Kind::App), Outcome::Refused);
    EXPECT_TRUE(QFile::exists(victim));
}

} // namespace
