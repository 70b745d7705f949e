/*
 * Drives the repair form inside the test process against a temporary program folder and checks
 * what it reports, deletes and logs. Requests go in as text through iGetMessage; reports come back
 * through a callback and pauses through a replaceable waiter, both into one ordered list. The
 * waiter, browser check and resolver tool must be set before the request, because the steps run
 * within that call. The DNS script outlives the call, so tests and clean-up poll the log for its
 * last note. Separate tests cover finding the browser's process and the script's syntax.
 */
#include "companions/repairnet/BrowserCheck.h"
#include "companions/repairnet/DnsRepairScript.h"
#include "companions/repairnet/FrmMain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using companions::repairnet::DnsRepairScript;
using companions::repairnet::FrmMain;

namespace {

// Makes the parent folders first, so a test can name a deep path directly. False when the file
// cannot be opened or fewer bytes were taken than given.
bool WriteFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that is missing or cannot be opened reads as empty text, which lets the tests poll a log
// that does not exist yet.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Polls from the test's own thread and handles Qt events between tries, so signals and process
// notices still arrive. The condition is tried before the deadline is looked at, so it runs at
// least once even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// A program folder with a web-engine data folder laid out as the engine keeps it, and a folder
// beside it (outside the program folder) that no repair may touch.
class RepairFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_program = m_root.path() + QStringLiteral("/program/");
        m_outside = m_root.path() + QStringLiteral("/outside/");
        ASSERT_TRUE(WriteFile(m_outside + QStringLiteral("keep.txt")));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Cache/Cache_Data/data_0"))));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Cache/Cache_Data/index"))));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Code Cache/js/abc"))));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/GPUCache/data_1"))));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Service Worker/CacheStorage/x/y"))));
        // Lies beside CacheStorage under the same parent: a repair that emptied all of "Service
        // Worker" would lose it and fail the test.
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Service Worker/Database/keep"))));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Cookies"))));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Cookies-journal"))));
        ASSERT_TRUE(WriteFile(Data(QStringLiteral("Default/Local Storage/leveldb/000003.log"))));
        ASSERT_TRUE(WriteFile(m_program + QStringLiteral("User/Vt4Setting.dat")));
        // Links inside the caches that lead out of the program folder.
        ASSERT_TRUE(QFile::link(m_outside, Data(QStringLiteral("Default/Cache/outside-dir"))));
        ASSERT_TRUE(QFile::link(m_outside + QStringLiteral("keep.txt"),
                                Data(QStringLiteral("Default/GPUCache/outside-file"))));

        // The clock is read when a report arrives, not here, so it may be started at the end of
        // SetUp. Waits add no time, so m_times can be shorter than m_events.
        m_form = std::make_unique<FrmMain>(m_program, [this](const QString& text) {
            m_events.append(text);
            m_times.append(m_clock.elapsed());
        });
        // Notes the pause instead of sleeping, which keeps the tests quick and puts "wait 200" in
        // its place between the reports.
        m_form->SetWaiter([this](int ms) { m_events.append(QStringLiteral("wait %1").arg(ms)); });
        m_form->SetResolverTool(QString());
        QObject::connect(m_form.get(), &FrmMain::Ended, [this] { m_ended = true; });
        m_clock.start();
    }

    // A repair script started goes on on its own: its folder stays until it has written its last
    // note (and its record of the resolver settings beside the program).
    void TearDown() override
    {
        // Google Test calls TearDown even after a failed assertion in SetUp, when m_form may still
        // be null. A script file on disk means that a DNS step ran; without one there is nothing
        // to wait for.
        if (m_form && QFile::exists(m_form->ScriptPath()))
            WaitUntil([this] { return ReadText(m_form->Log().Path()).contains(QLatin1String("no public resolver added")); });
    }

    QString Data(const QString& relative) const
    {
        // m_program already ends with '/', so "Default/Cookies" becomes
        // "<root>/program/User/WebData/Default/Cookies", and an empty argument gives the data
        // folder itself.
        return m_program + QStringLiteral("User/WebData/") + relative;
    }
    bool Exists(const QString& relative) const { return QFileInfo::exists(Data(relative)); }
    // The folder itself must still be there: a cache step empties it but does not remove it.
    // Hidden and System make leftovers such as dot files and broken links count as content.
    bool IsEmptyFolder(const QString& relative) const
    {
        const QDir dir(Data(relative));
        return dir.exists()
               && dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                | QDir::NoDotAndDotDot)
                      .isEmpty();
    }
    // A repair that followed one of the planted links and deleted would lose keep.txt; one that
    // wrote a file there would raise the count to 2.
    bool OutsideUntouched() const
    {
        return QFile::exists(m_outside + QStringLiteral("keep.txt"))
               && QDir(m_outside).entryList(QDir::Files).size() == 1;
    }

    // Declared before m_form, so it is destroyed after it and the folder still exists while the
    // form goes away.
    QTemporaryDir m_root;
    QString m_program;
    QString m_outside;
    std::unique_ptr<FrmMain> m_form;
    // Reports and waits share one list, because the tests compare their order relative to each
    // other.
    QStringList m_events;
    QList<qint64> m_times;
    QElapsedTimer m_clock;
    bool m_ended = false;
};

// One request and the outcome expected from a fresh form; `ends` tells whether Ended must have
// been emitted by the time iGetMessage returns.
struct TypeCase
{
    const char* name;
    const char* request;
    const char* events; // reports and waits, in order, separated by ','
    bool ends;
};

class RepairTypes : public RepairFixture, public ::testing::WithParamInterface<TypeCase>
{
};

// Strips the reply scheme from the reports and leaves the waits whole, so a run of "all" reads
// "repaircachefinish,wait 200,cheantempfinish,..." and can be compared with one string.
TEST_P(RepairTypes, RunTheStepsOfTheTypeInOrder)
{
    const TypeCase& c = GetParam();
    m_form->iGetMessage(QString::fromUtf8(c.request));
    const QString prefix = QStringLiteral("veltranarepairnetre://");
    QStringList shown;
    for (const QString& e : m_events)
        shown.append(e.startsWith(prefix) ? e.mid(prefix.size()) : e);
    EXPECT_EQ(shown.join(QLatin1Char(',')), QString::fromUtf8(c.events));
    // Checked apart from the joined text, since a report sent without its scheme would look there
    // just like one whose scheme was stripped.
    for (const QString& e : m_events)
        EXPECT_TRUE(e.startsWith(prefix) || e.startsWith(QLatin1String("wait"))) << e.toStdString();
    EXPECT_EQ(m_ended, c.ends);
}

// The scheme is matched in any case but the type is not: "dns" runs two steps, while "DNS", like a
// missing type, falls to the whole repair. The single steps cookies, cache and temp leave the
// worker running; dns and the whole repair end it. A text of another scheme, or none, ends it
// without a report. The raw strings keep the three closing backslashes as they are sent.
INSTANTIATE_TEST_SUITE_P(
    Requests, RepairTypes,
    ::testing::Values(
        TypeCase{"All", R"(veltranarepairnet://TYPE=all\\\)",
                 "repaircachefinish,wait 200,cheantempfinish,wait 200,cleandnscachefinish,"
                 "repairdnsfinish",
                 true},
        TypeCase{"DnsInCapitalsIsAll", R"(veltranarepairnet://TYPE=DNS\\\)",
                 "repaircachefinish,wait 200,cheantempfinish,wait 200,cleandnscachefinish,"
                 "repairdnsfinish",
                 true},
        TypeCase{"NoTypeIsAll", R"(veltranarepairnet://)",
                 "repaircachefinish,wait 200,cheantempfinish,wait 200,cleandnscachefinish,"
                 "repairdnsfinish",
                 true},
        TypeCase{"SchemeInCapitals", R"(VELTRANAREPAIRNET://TYPE=dns\\\)",
                 "cleandnscachefinish,repairdnsfinish", true},
        TypeCase{"Dns", R"(veltranarepairnet://TYPE=dns\\\)", "cleandnscachefinish,repairdnsfinish",
                 true},
        TypeCase{"CookiesStays", R"(veltranarepairnet://TYPE=cookies\\\)", "cleancookies", false},
        TypeCase{"CacheStays", R"(veltranarepairnet://TYPE=cache\\\)", "repaircachefinish", false},
        TypeCase{"TempStays", R"(veltranarepairnet://TYPE=temp\\\)", "cheantempfinish", false},
        TypeCase{"OtherSchemeEndsAtOnce", R"(veltranascreenshot://TYPE=all\\\)", "", true},
        TypeCase{"EmptyTextEndsAtOnce", "", "", true}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// No browser runs from the temporary folder, so the worker deletes the files itself. The caches
// hold links to the outside folder, so emptying them must remove the links and not what they point
// to.
TEST_F(RepairFixture, WholeRepairEmptiesTheEngineCachesAndNothingElse)
{
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=all\\\)"));

    EXPECT_TRUE(IsEmptyFolder(QStringLiteral("Default/Cache")));
    EXPECT_TRUE(IsEmptyFolder(QStringLiteral("Default/Code Cache")));
    EXPECT_TRUE(IsEmptyFolder(QStringLiteral("Default/GPUCache")));
    EXPECT_TRUE(IsEmptyFolder(QStringLiteral("Default/Service Worker/CacheStorage")));
    // Cookies, stored site data and the browser's own files stay.
    EXPECT_TRUE(Exists(QStringLiteral("Default/Cookies")));
    EXPECT_TRUE(Exists(QStringLiteral("Default/Local Storage/leveldb/000003.log")));
    EXPECT_TRUE(Exists(QStringLiteral("Default/Service Worker/Database/keep")));
    EXPECT_TRUE(QFile::exists(m_program + QStringLiteral("User/Vt4Setting.dat")));
    EXPECT_TRUE(OutsideUntouched());
}

// The journal belongs to the cookie store and goes with it. The cache file must stay, which shows
// that a single step does not run the others.
TEST_F(RepairFixture, CookieStepRemovesOnlyTheCookieStore)
{
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=cookies\\\)"));
    EXPECT_FALSE(Exists(QStringLiteral("Default/Cookies")));
    EXPECT_FALSE(Exists(QStringLiteral("Default/Cookies-journal")));
    EXPECT_TRUE(Exists(QStringLiteral("Default/Cache/Cache_Data/data_0")));
    EXPECT_TRUE(Exists(QStringLiteral("Default/Local Storage/leveldb/000003.log")));
    EXPECT_TRUE(OutsideUntouched());
}

TEST_F(RepairFixture, WhileTheBrowserRunsTheEngineFilesAreLeftToIt)
{
    // Replaces the search for a browser process, so the branch for a running browser is taken
    // without starting one.
    m_form->SetBrowserCheck([] { return true; });
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=all\\\)"));
    // Ended merely sets a flag in this fixture, so the same form can take a second request after
    // the whole repair. Its report is then the last entry of the list.
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=cookies\\\)"));

    // The same words, in the same order: the browser acts on them through its engine.
    const QString scheme = QStringLiteral("veltranarepairnetre://");
    EXPECT_EQ(m_events, (QStringList{scheme + "repaircachefinish", "wait 200",
                                     scheme + "cheantempfinish", "wait 200",
                                     scheme + "cleandnscachefinish", scheme + "repairdnsfinish",
                                     scheme + "cleancookies"}));
    for (const char* file : {"Default/Cache/Cache_Data/data_0", "Default/Code Cache/js/abc",
                             "Default/GPUCache/data_1", "Default/Service Worker/CacheStorage/x/y",
                             "Default/Cookies", "Default/Cookies-journal"})
        EXPECT_TRUE(Exists(QString::fromUtf8(file))) << file;
    const QString log = ReadText(m_form->Log().Path());
    for (const char* step : {"cache: the browser runs", "temporary files: the browser runs",
                             "cookies: the browser runs"})
        EXPECT_TRUE(log.contains(QLatin1String(step))) << log.toStdString();
    // The DNS steps are none of the browser's business: the script is written all the same.
    EXPECT_EQ(ReadText(m_form->ScriptPath()), DnsRepairScript::Text());
}

// A copy of a long-running program under the browser's name in a program folder.
class BrowserCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }
    // Killing a process that has already finished does nothing, so the browser stopped by the test
    // itself may stay in the list. The wait comes before the delete, as QProcess must not be
    // destroyed while its program runs.
    void TearDown() override
    {
        for (QProcess* p : m_processes) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }
    // Returns the path with its closing '/', so a file name can be added directly and the result
    // can be passed on as a program folder.
    QString Folder(const QString& name) const
    {
        const QString folder = m_root.path() + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(folder);
        return folder;
    }
    // The argument makes the copied sleep run for 600 seconds, longer than the test needs. The
    // process is listed before it is started, so TearDown deletes it even when the start fails and
    // null is returned.
    QProcess* Run(const QString& program)
    {
        auto* p = new QProcess;
        m_processes.append(p);
        p->start(program, {QStringLiteral("600")});
        return p->waitForStarted(10000) ? p : nullptr;
    }

    QTemporaryDir m_root;
    QList<QProcess*> m_processes;
};

TEST_F(BrowserCheckTest, OnlyTheBrowserOfThisFolderCounts)
{
    const QString mine = Folder(QStringLiteral("mine"));
    const QString other = Folder(QStringLiteral("other"));
    // A browser of another folder, and a program of this folder with another name.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), other + QStringLiteral("Veltrana4")));
    // The name merely begins with the browser's, so a check that compared only the start of the
    // name would wrongly find it.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), mine + QStringLiteral("Veltrana4x")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), mine + QStringLiteral("Veltrana4")));
    ASSERT_NE(Run(other + QStringLiteral("Veltrana4")), nullptr);
    ASSERT_NE(Run(mine + QStringLiteral("Veltrana4x")), nullptr);
    EXPECT_FALSE(companions::repairnet::BrowserRunsFrom(mine));

    QProcess* browser = Run(mine + QStringLiteral("Veltrana4"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(companions::repairnet::BrowserRunsFrom(mine));
    // The folder named through a link is the same folder.
    ASSERT_TRUE(QFile::link(mine, m_root.path() + QStringLiteral("/linked")));
    EXPECT_TRUE(companions::repairnet::BrowserRunsFrom(m_root.path() + QStringLiteral("/linked/")));

    // kill() returns at once; waiting for the end makes sure that the next check does not meet a
    // process still shutting down.
    browser->kill();
    ASSERT_TRUE(browser->waitForFinished(10000));
    EXPECT_FALSE(companions::repairnet::BrowserRunsFrom(mine));
    EXPECT_FALSE(companions::repairnet::BrowserRunsFrom(m_root.path() + QStringLiteral("/missing/")));
}

TEST_F(RepairFixture, DataFolderLinkedOutsideIsLeftAloneAndNoted)
{
    // The whole WebData folder replaced by a link to a folder outside the program folder.
    ASSERT_TRUE(QDir(Data(QString())).removeRecursively());
    // Laid out like the engine's own cache, so that a cache step following the link would find
    // data_0 at the expected place and delete it.
    const QString elsewhere = m_outside + QStringLiteral("Default/Cache/");
    ASSERT_TRUE(WriteFile(elsewhere + QStringLiteral("data_0")));
    ASSERT_TRUE(QFile::link(m_outside, m_program + QStringLiteral("User/WebData")));

    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=cache\\\)"));
    EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("data_0")));
    // The report goes out although nothing was cleared; the log alone tells that the step could
    // not act.
    EXPECT_EQ(m_events, QStringList{QStringLiteral("veltranarepairnetre://repaircachefinish")});
    EXPECT_TRUE(ReadText(m_form->Log().Path()).contains(QLatin1String("cache:")));
}

TEST_F(RepairFixture, ScriptIsWrittenToTempAndRunFromTheProgramFolder)
{
    // No Temp folder yet: the worker makes it.
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=dns\\\)"));
    // The file is complete when iGetMessage returns, but the shell running it may still be busy,
    // hence the polling that follows.
    ASSERT_EQ(ReadText(m_form->ScriptPath()), DnsRepairScript::Text());
    // The script's last act is its note in the log, written relative to the program folder.
    EXPECT_TRUE(WaitUntil([this] {
        return ReadText(m_form->Log().Path()).contains(QLatin1String("no public resolver added"));
    }));
    // Its record of the resolver settings, or its note that there were none to read.
    EXPECT_TRUE(QFile::exists(m_program + QStringLiteral("dns.txt"))
                || ReadText(m_form->Log().Path()).contains(QLatin1String("no resolver settings")));
    EXPECT_TRUE(OutsideUntouched());
}

TEST_F(RepairFixture, ScriptThatCannotBeWrittenStillReportsAndEnds)
{
    // Temp is a file, so neither the script nor the log can be written; the reports still go.
    ASSERT_TRUE(WriteFile(m_program + QStringLiteral("Temp")));
    // With a file named Temp in the way the folder cannot be made, and the log gives up silently.
    // Both DNS reports and the end must not depend on either write.
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=dns\\\)"));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("veltranarepairnetre://cleandnscachefinish"),
                                     QStringLiteral("veltranarepairnetre://repairdnsfinish")}));
    EXPECT_TRUE(m_ended);
}

TEST_F(RepairFixture, StepsOfAWholeRepairAreSpacedByTheirPause)
{
    // Sleeps for real in place of the fixture's waiter, so the recorded times show the pauses.
    m_form->SetWaiter([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); });
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=all\\\)"));
    // Checked with ASSERT because the list is indexed next. Four reports have three gaps, and the
    // last one, between the two DNS reports, has no pause and is not measured.
    ASSERT_EQ(m_times.size(), 4);
    // The 5 ms allow for rounding to whole milliseconds and timer error: with a pause of 200, a
    // gap of 195 still passes.
    EXPECT_GE(m_times[1] - m_times[0], FrmMain::StepSpacingMs - 5);
    EXPECT_GE(m_times[2] - m_times[1], FrmMain::StepSpacingMs - 5);
}

struct FlushCase
{
    const char* name;
    const char* tool; // shell text of a stand-in resolvectl; null: no tool on the system
    const char* logged; // expected in the log; "" when nothing may be noted
};

class ResolverFlush : public RepairFixture, public ::testing::WithParamInterface<FlushCase>
{
};

TEST_P(ResolverFlush, FlushIsNotedOnlyWhenItCouldNotAct)
{
    const FlushCase& c = GetParam();
    const QString argsFile = m_root.path() + QStringLiteral("/args.txt");
    if (c.tool) {
        const QString tool = m_root.path() + QStringLiteral("/resolvectl");
        QString text = QString::fromUtf8(c.tool);
        text.replace(QLatin1String("ARGS"), argsFile);
        ASSERT_TRUE(WriteFile(tool, text.toUtf8()));
        // A newly written file is not executable; the owner's execute right lets the worker start
        // the script through its "#!/bin/sh" line.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_form->SetResolverTool(tool);
    }
    m_form->iGetMessage(QStringLiteral(R"(veltranarepairnet://TYPE=dns\\\)"));
    // Read without polling: the tool must have run and its outcome been noted by the time
    // iGetMessage returns.
    const QString log = ReadText(m_form->Log().Path());
    const QString logged = QString::fromUtf8(c.logged);
    // The log need not be empty after a successful flush, as the DNS script writes its own notes
    // there. Only a line about the resolver cache is ruled out.
    if (logged.isEmpty()) {
        EXPECT_FALSE(log.contains(QLatin1String("resolver cache"))) << log.toStdString();
    } else {
        EXPECT_TRUE(log.contains(logged)) << log.toStdString();
    }
    if (c.tool) {
        // The option keeps resolvectl from asking for a password, which would hold up the repair.
        // echo ends its line with a newline, hence the trim.
        EXPECT_EQ(ReadText(argsFile).trimmed(), QStringLiteral("--no-ask-password flush-caches"));
    }
}

// The refused case prints "access denied" and exits with 1, yet "not permitted" is expected: the
// note is in the worker's words, not the tool's.
INSTANTIATE_TEST_SUITE_P(
    Tools, ResolverFlush,
    ::testing::Values(
        FlushCase{"Missing", nullptr, "resolvectl is not on this system"},
        FlushCase{"Refused", "#!/bin/sh\necho \"$@\" >ARGS\necho 'access denied' >&2\nexit 1\n",
                  "not permitted"},
        FlushCase{"Flushed", "#!/bin/sh\necho \"$@\" >ARGS\nexit 0\n", ""}),
    [](const ::testing::TestParamInfo<FlushCase>& info) { return std::string(info.param.name); });

// A carriage return would become part of the interpreter's name on the first line, and "pause" or
// "read " would wait for a key or for input.
TEST(DnsRepairScriptText, IsAShellScriptThatWaitsForNothing)
{
    const QString text = DnsRepairScript::Text();
    EXPECT_TRUE(text.startsWith(QLatin1String("#!/bin/sh\n")));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    EXPECT_FALSE(text.contains(QLatin1String("pause")));
    EXPECT_FALSE(text.contains(QLatin1String("read ")));
    QProcess check;
    // With -n the shell parses the script from its standard input without running a command, so
    // the check changes nothing on the machine.
    check.start(DnsRepairScript::Shell(), {QStringLiteral("-n")});
    ASSERT_TRUE(check.waitForStarted());
    check.write(text.toUtf8());
    // The shell reads until its input ends; with the channel left open it would wait for more and
    // waitForFinished would time out.
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

} // namespace
