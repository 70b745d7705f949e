// The road of one download through the real programs: a request to the real manager starts the
// real download worker, which fetches from a server of this test on 127.0.0.1 and reports back
// through the manager to an endpoint standing in for the browser.

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/MessageFields.h"
#include "platform/FetchTrust.h"
#include "platform/TextFile.h"
#include "tests/support/TestTls.h"

#include "BrowserStandIn.h"
#include "ProgramFolder.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::dde::MessageField;

const QString T = QStringLiteral("\\\\\\");

class DownloadRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        qputenv("VELTRANA_DOWNLOAD_STALL_MS", "1000");
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_folder.AddProgram(companions::ManagerProgram()));
        ASSERT_TRUE(m_folder.AddProgram(companions::DownloaderProgram()));
        ASSERT_GT(m_folder.StartBrowser(), 0);
        ASSERT_TRUE(m_browser.Listen());
        m_manager = m_folder.Start(companions::ManagerProgram());
        ASSERT_GT(m_manager, 0);
        ASSERT_TRUE(m_browser.WaitForText("VeltranaManagerIsRunning"));
        // A person's downloads go to a folder of their own, outside the program folder.
        ASSERT_TRUE(m_outside.isValid());
        m_target = m_outside.path() + "/下载/";
        ASSERT_TRUE(QDir().mkpath(m_target));
    }

    void Send(const QString& text)
    {
        EXPECT_TRUE(m_client.Execute(companions::ManagerService(), companions::ManagerTopic(), text));
    }
    // An installer's download is the browser's to ask for: sent from the folder's own "Veltrana4".
    void SendFromBrowser(const QString& text)
    {
        EXPECT_TRUE(m_folder.SendFrom(companions::BrowserProgram(),
                                      platform::dde::EndpointPath(companions::ManagerService(), companions::ManagerTopic()), text));
    }

    static QString Start(const QString& id, const QString& url, const QString& folder, const QString& name,
                         const QString& scheme = "veltranadownload://")
    {
        return scheme + "ID=" + id + T + "URL=" + url + T + "TYPE=start" + T + "PATH=" + folder + T + "NAME=" + name + T;
    }
    static QString Command(const QString& id, const QString& url, const QString& type, const QString& name = {})
    {
        return "veltranadownload://ID=" + id + T + "URL=" + url + T + "TYPE=" + type + T
            + (name.isEmpty() ? QString() : "NAME=" + name + T);
    }

    QStringList Reports(const QString& id) const
    {
        QStringList out;
        for (const QString& m : m_browser.Received()) {
            if (m.contains("back://") && MessageField(m, "ID") == id)
                out << m;
        }
        return out;
    }
    // The first final report (success or failure) for the ID, "" when none came in time.
    QString WaitForFinal(const QString& id, int timeoutMs = 20000)
    {
        QString final;
        WaitUntil(
            [&] {
                for (const QString& r : Reports(id)) {
                    const QString tp = MessageField(r, "TP");
                    if (tp == "success" || tp == "failed") {
                        final = r;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return final;
    }
    bool WaitForProgress(const QString& id, int timeoutMs = 10000)
    {
        return WaitUntil(
            [&] {
                for (const QString& r : Reports(id)) {
                    if (MessageField(r, "TP") == "Downloading")
                        return true;
                }
                return false;
            },
            timeoutMs);
    }
    QStringList Files(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    bool WorkerEnds(int timeoutMs = 5000)
    {
        return WaitUntil([&] { return m_folder.RunningHere(companions::DownloaderProgram()).isEmpty(); }, timeoutMs);
    }

    // Checks the reports of a finished download: progress only, PGS rising and below 100, then one
    // final report as the last.
    void ExpectOrderedReports(const QString& id, const QString& scheme = "veltranadownloaderback://")
    {
        const QStringList reports = Reports(id);
        ASSERT_FALSE(reports.isEmpty());
        int last = -1;
        for (int i = 0; i < reports.size(); ++i) {
            SCOPED_TRACE(reports.at(i).toStdString());
            EXPECT_TRUE(reports.at(i).startsWith(scheme));
            const QString tp = MessageField(reports.at(i), "TP");
            if (i + 1 < reports.size()) {
                EXPECT_EQ(tp, "Downloading");
                const int pgs = MessageField(reports.at(i), "PGS").toInt();
                EXPECT_GE(pgs, last);
                EXPECT_LE(pgs, 99);
                last = pgs;
            } else {
                EXPECT_TRUE(tp == "success" || tp == "failed");
            }
        }
    }

    // The page's session as the browser hands it over: a head file of the runtime folder that
    // only its owner may read and write, named in the command's HEAD field.
    QString Runtime() const { return QFile::decodeName(qgetenv("VELTRANA_RUNTIME_DIR")); }
    QString HeadFile(const QByteArray& content, QFileDevice::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString name = "downloadhead-" + QString::number(++m_heads);
        QFile file(Runtime() + '/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_TRUE(QFile::setPermissions(file.fileName(), permissions));
        return name;
    }
    QStringList HeadFiles() const
    {
        return QDir(Runtime()).entryList({"downloadhead-*"}, QDir::Files | QDir::System | QDir::Hidden);
    }

    ProgramFolder m_folder;
    QTemporaryDir m_outside;
    TestHttpServer m_server;
    BrowserStandIn m_browser;
    int m_heads = 0;
    platform::dde::DdeClient m_client;
    qint64 m_manager = 0;
    QString m_target;
};

struct SizeCase {
    const char* name;
    qint64 size;
};

class DownloadSizeTest : public DownloadRoad, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DownloadSizeTest, ReportsInOrderEndingWithSuccessAndTheCompleteFile)
{
    const qint64 size = GetParam().size;
    const QString url = m_server.Url(QString("/file/%1/big.bin").arg(size));
    Send(Start("1", url, m_target, "文件.bin"));
    const QString final = WaitForFinal("1", 60000);
    ASSERT_FALSE(final.isEmpty()) << "no final report";
    EXPECT_EQ(final, "veltranadownloaderback://ID=1" + T + "PGS=100" + T + "SPD=0" + T + "SIZE=" + QString::number(size)
                  + T + "TP=success" + T + "PATH=" + m_target + "文件.bin" + T);
    ExpectOrderedReports("1");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "文件.bin", size));
    EXPECT_EQ(Files(m_target), QStringList{"文件.bin"});
    EXPECT_TRUE(WorkerEnds()) << "the worker stays after its download is complete";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownloadSizeTest,
                         ::testing::Values(SizeCase{"OneMegabyte", 1024 * 1024},
                                           SizeCase{"TwoHundredMegabytes", 200LL * 1024 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    const char* path;     // on the test server; "!" + address for an address of its own
    const char* fileName; // NAME
    bool missingFolder;
};

class DownloadFaultTest : public DownloadRoad, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadFaultTest, EndsInFailedWithNoFile)
{
    const FaultCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    const QString url = path.startsWith('!') ? path.mid(1) : m_server.Url(path);
    const QString folder = c.missingFolder ? m_target + "missing/" : m_target;
    Send(Start("4", url, folder, QString::fromUtf8(c.fileName)));
    const QString final = WaitForFinal("4");
    ASSERT_FALSE(final.isEmpty()) << "no final report";
    EXPECT_EQ(MessageField(final, "TP"), "failed");
    EXPECT_EQ(MessageField(final, "SPD"), "0");
    EXPECT_LE(MessageField(final, "PGS").toInt(), 99);
    ExpectOrderedReports("4");
    EXPECT_TRUE(Files(m_target).isEmpty()) << Files(m_target).join(',').toStdString();
    EXPECT_TRUE(Files(m_outside.path()).filter("escape").isEmpty());
    // A failed download waits for the user's next command.
    EXPECT_FALSE(m_folder.RunningHere(companions::DownloaderProgram()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFaultTest,
    ::testing::Values(FaultCase{"NotFound", "/missing/a.bin", "a.bin", false},
                      FaultCase{"ClosedHalfWay", "/half/1048576/a.bin", "a.bin", false},
                      FaultCase{"Stalled", "/stall/1048576/a.bin", "a.bin", false},
                      FaultCase{"Unreachable", "!http://127.0.0.1:1/a.bin", "a.bin", false},
                      FaultCase{"MissingFolder", "/file/1000/a.bin", "a.bin", true},
                      FaultCase{"NameLeavesTheFolder", "/file/1000/a.bin", "../escape.bin", false},
                      FaultCase{"NameIsAPath", "/file/1000/a.bin", "sub/escape.bin", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadRoad, RedirectAndNameFromTheAddress)
{
    Send(Start("2", m_server.Url("/redirect/file/5000/from-url.bin"), m_target, ""));
    const QString final = WaitForFinal("2");
    EXPECT_EQ(MessageField(final, "TP"), "success");
    EXPECT_EQ(MessageField(final, "PATH"), m_target + "from-url.bin");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "from-url.bin", 5000));

    // Neither the request, the address nor the server names the file: the address's last
    // element does.
    Send(Start("3", m_server.Url("/file/1000/"), m_target, ""));
    const QString nameless = WaitForFinal("3");
    EXPECT_EQ(MessageField(nameless, "TP"), "success");
    EXPECT_EQ(MessageField(nameless, "PATH"), m_target + "1000");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "1000", 1000));
}

// A file the folder already has is never replaced by a user's download: the finished file takes
// the first free name, and the success report names it. The program's own installers are fetched
// again under their one name.
TEST_F(DownloadRoad, ExistingFileKeepsItsBytesAndTheReportNamesTheFreeName)
{
    for (const char* name : {"k.bin", "k(1).bin"})
        ASSERT_TRUE(platform::WriteAnsiFile(m_target + name, "mine"));
    Send(Start("30", m_server.Url("/file/5000/k.bin"), m_target, "k.bin"));
    const QString final = WaitForFinal("30");
    ASSERT_EQ(MessageField(final, "TP"), "success");
    EXPECT_EQ(MessageField(final, "PATH"), m_target + "k(2).bin");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "k(2).bin", 5000));
    for (const char* name : {"k.bin", "k(1).bin"}) {
        QFile kept(m_target + name);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("mine")) << name;
    }

    const QString apps = m_folder.File("Apps/notes/");
    ASSERT_TRUE(QDir().mkpath(apps));
    ASSERT_TRUE(platform::WriteAnsiFile(apps + "installapp.exe", "old"));
    SendFromBrowser(Start("app", m_server.Url("/file/3000/i.exe"), apps, "installapp.exe", "veltranainstallapp://"));
    const QString installed = WaitForFinal("app");
    ASSERT_EQ(MessageField(installed, "TP"), "success");
    EXPECT_EQ(MessageField(installed, "PATH"), apps + "installapp.exe");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(apps + "installapp.exe", 3000));
}

// Names lose their control characters; without a name the path of the address gives it, never the
// query, and a name the server gives in Content-Disposition stands in for it.
TEST_F(DownloadRoad, NamesLoseControlCharactersAndNeverComeFromTheQuery)
{
    const QString escaped = QString("e") + QChar(0x1B) + "]0;x" + QChar(0x07) + "\t.bin";
    Send(Start("31", m_server.Url("/file/100/e.bin"), m_target, escaped));
    EXPECT_EQ(MessageField(WaitForFinal("31"), "PATH"), m_target + "e]0;x.bin");

    Send(Start("32", m_server.Url("/file/200/x.bin?n=../../q.bin"), m_target, ""));
    EXPECT_EQ(MessageField(WaitForFinal("32"), "PATH"), m_target + "x.bin");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "x.bin", 200));

    m_server.ServeRaw("d", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"
                           "Content-Disposition: attachment; filename=\"../report\x1b[1m.pdf\"\r\n\r\nhello");
    Send(Start("33", m_server.Url("/raw/d/get.php?id=7"), m_target, ""));
    EXPECT_EQ(MessageField(WaitForFinal("33"), "PATH"), m_target + "report[1m.pdf");
    QStringList files = Files(m_target);
    files.sort();
    EXPECT_EQ(files, (QStringList{"e]0;x.bin", "report[1m.pdf", "x.bin"}));
}

struct ChunkedCase {
    const char* name;
    const char* body; // after the head
    bool whole;
};

class ChunkedBodyTest : public DownloadRoad, public ::testing::WithParamInterface<ChunkedCase> {};

// A chunked body is whole only when its framing reads to the last chunk; anything else fails and
// leaves no file, never an empty or cut file reported as a success.
TEST_P(ChunkedBodyTest, SucceedsOnlyWithTheWholeDecodedBody)
{
    m_server.ServeRaw("c", QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + GetParam().body);
    Send(Start("40", m_server.Url("/raw/c/c.bin"), m_target, "c.bin"));
    const QString final = WaitForFinal("40");
    ASSERT_FALSE(final.isEmpty());
    if (GetParam().whole) {
        EXPECT_EQ(MessageField(final, "TP"), "success");
        QFile file(m_target + "c.bin");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("hello, world"));
    } else {
        EXPECT_EQ(MessageField(final, "TP"), "failed");
        EXPECT_TRUE(Files(m_target).isEmpty()) << Files(m_target).join(',').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ChunkedBodyTest,
    ::testing::Values(ChunkedCase{"Whole", "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nX-Sum: 1\r\n\r\n", true},
                      ChunkedCase{"UnreadableSize", "zz\r\nhello\r\n0\r\n\r\n", false},
                      ChunkedCase{"SizeWithJunk", "5x\r\nhello\r\n0\r\n\r\n", false},
                      ChunkedCase{"OverlongSize", "fffffffffffffffff\r\nhello\r\n0\r\n\r\n", false},
                      ChunkedCase{"DataLongerThanItsSize", "3\r\nhello\r\n0\r\n\r\n", false},
                      ChunkedCase{"CutBeforeTheLastChunk", "5\r\nhello\r\n", false},
                      ChunkedCase{"NoBodyAtAll", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadRoad, ServerWithoutLengthReportsPercentAndSizeZero)
{
    Send(Start("3", m_server.Url("/nolength/3145728/n.bin"), m_target, "n.bin"));
    const QString final = WaitForFinal("3");
    EXPECT_EQ(final, "veltranadownloaderback://ID=3" + T + "PGS=100" + T + "SPD=0" + T + "SIZE=0" + T + "TP=success" + T
                  + "PATH=" + m_target + "n.bin" + T);
    ExpectOrderedReports("3");
    for (const QString& r : Reports("3")) {
        if (MessageField(r, "TP") == "Downloading") {
            EXPECT_EQ(MessageField(r, "PGS"), "0");
            EXPECT_EQ(MessageField(r, "SIZE"), "0");
        }
    }
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "n.bin", 3145728));
}

struct SchemeCase {
    const char* name;
    const char* request;
    const char* reply;
    const char* folder; // under the program folder
    const char* file;
};

class InstallerSchemeTest : public DownloadRoad, public ::testing::WithParamInterface<SchemeCase> {};

// An installer lands in its one place with the record of where it came from and of its bytes.
TEST_P(InstallerSchemeTest, ReportsUnderTheReplySchemeOfTheRequest)
{
    const QString id = QString::fromUtf8(GetParam().name).toLower();
    const QString folder = m_folder.File(GetParam().folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString url = m_server.Url("/file/3000/i.exe");
    SendFromBrowser(Start(id, url, folder, GetParam().file, GetParam().request));
    const QString final = WaitForFinal(id);
    ASSERT_TRUE(final.startsWith(GetParam().reply)) << final.toStdString();
    EXPECT_EQ(MessageField(final, "TP"), "success");
    ExpectOrderedReports(id, GetParam().reply);
    const QString installer = folder + "/" + GetParam().file;
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(installer, 3000));
    const platform::FetchRecord record = platform::ReadFetchRecord(platform::FetchRecordPath(installer));
    EXPECT_EQ(record.fetchedFrom, QStringList{url});
    EXPECT_EQ(record.sha256, platform::FileDigest(installer));
}

// An installer that cannot be had fails under the request's reply scheme, naming the place it
// was asked for: the browser takes back what it made there for the install.
TEST_P(InstallerSchemeTest, AFailureNamesTheInstallersPlace)
{
    const QString id = QString::fromUtf8(GetParam().name).toLower();
    const QString folder = m_folder.File(GetParam().folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    SendFromBrowser(Start(id, m_server.Url("/missing/i.exe"), folder, GetParam().file, GetParam().request));
    const QString final = WaitForFinal(id);
    ASSERT_TRUE(final.startsWith(GetParam().reply)) << final.toStdString();
    EXPECT_EQ(MessageField(final, "TP"), "failed");
    EXPECT_EQ(QDir::cleanPath(MessageField(final, "PATH")), folder + "/" + GetParam().file);
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Schemes, InstallerSchemeTest,
                         ::testing::Values(SchemeCase{"App", "veltranainstallapp://", "veltranainstallappback://",
                                                      "Apps/notes", "installapp.exe"},
                                           SchemeCase{"Theme", "veltranadownloadtheme://", "veltranadownloadthemeback://",
                                                      "Theme/ocean", "installtheme.exe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An installer download aimed anywhere but the installer's own place (the program's update among
// them) fails and writes nothing, even asked for by the browser: the worker looks itself, as any
// local program may start it.
TEST_F(DownloadRoad, InstallerDownloadOutsideItsPlaceFailsAndWritesNothing)
{
    ASSERT_TRUE(QDir().mkpath(m_folder.File("Apps/notes")));
    ASSERT_TRUE(QDir().mkpath(m_folder.File("Theme/ocean")));
    ASSERT_TRUE(QFile::link(m_target, m_folder.File("Apps/linked")));
    struct Case {
        const char* scheme;
        QString folder;
        const char* name;
        QString written; // where the file would have landed
    };
    const QList<Case> cases = {
        {"veltranainstallapp://", m_folder.File(""), "veltranaupdate.exe", m_folder.File("veltranaupdate.exe")},
        {"veltranadownloadtheme://", m_folder.File(""), "veltranaupdate.exe", m_folder.File("veltranaupdate.exe")},
        {"veltranainstallapp://", m_target, "installapp.exe", m_target + "installapp.exe"},
        {"veltranainstallapp://", m_folder.File("Apps/notes"), "other.exe", m_folder.File("Apps/notes/other.exe")},
        {"veltranainstallapp://", m_folder.File("Theme/ocean"), "installapp.exe", m_folder.File("Theme/ocean/installapp.exe")},
        {"veltranadownloadtheme://", m_folder.File("Apps/notes"), "installtheme.exe", m_folder.File("Apps/notes/installtheme.exe")},
        {"veltranainstallapp://", m_folder.File("Apps"), "installapp.exe", m_folder.File("Apps/installapp.exe")},
        {"veltranainstallapp://", m_folder.File("Apps/linked"), "installapp.exe", m_target + "installapp.exe"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("i%1").arg(++n);
        SendFromBrowser(Start(id, m_server.Url("/file/3000/i.exe"), c.folder, c.name, c.scheme));
        const QString final = WaitForFinal(id);
        EXPECT_EQ(MessageField(final, "TP"), "failed") << c.folder.toStdString() << " " << c.name;
        EXPECT_FALSE(QFileInfo::exists(c.written)) << c.written.toStdString();
    }
    EXPECT_EQ(m_server.RequestCount("/file/3000/i.exe"), 0);
}

// Files of the program folder, below it too, whose names start with `prefix`.
QStringList ProgramFiles(const ProgramFolder& folder, const QString& prefix)
{
    QStringList found;
    const auto filter = QDir::Files | QDir::Hidden | QDir::System;
    for (QDirIterator it(folder.Path(), filter, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(prefix))
            found << path;
    }
    return found;
}

enum class Swap { LinkInItsPlace, MovedIntoTheProgramFolder, BindMountInItsPlace };
struct SwapCase {
    const char* name;
    Swap swap;
};
void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class FolderSwapTest : public DownloadRoad, public ::testing::WithParamInterface<SwapCase> {};

// The folder a download was started in leads into the program folder by the time the file is
// whole: swapped for a link to the program folder's imageformats/, moved into it, or covered by a
// bind mount of its platforms/. The worker looks at the folder again as it places the file: the
// download fails saying why, and no file of it is left in the program folder or anywhere else.
TEST_P(FolderSwapTest, ADownloadWhoseFolderLeadsIntoTheProgramFolderAtTheEndFailsAndLeavesNoFile)
{
    const QString folder = m_outside.path() + "/swapped";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(m_folder.File("imageformats")));
    ASSERT_TRUE(QDir().mkpath(m_folder.File("platforms")));
    const QString path = "/gate/1048576/pic.png";
    Send(Start("50", m_server.Url(path), folder + "/", "pic.png"));
    ASSERT_TRUE(WaitForProgress("50"));

    bool mounted = false;
    switch (GetParam().swap) {
    case Swap::LinkInItsPlace:
        ASSERT_TRUE(QDir().rename(folder, folder + ".old"));
        ASSERT_TRUE(QFile::link(m_folder.File("imageformats"), folder));
        break;
    case Swap::MovedIntoTheProgramFolder:
        ASSERT_TRUE(QDir().rename(folder, m_folder.File("imageformats/swapped")));
        break;
    case Swap::BindMountInItsPlace:
        mounted = ::mount(QFile::encodeName(m_folder.File("platforms")).constData(),
                      QFile::encodeName(folder).constData(), nullptr, MS_BIND, nullptr)
            == 0;
        if (!mounted) {
            Send(Command("50", m_server.Url(path), "cancel"));
            m_server.ReleaseGates();
            GTEST_SKIP() << "no bind mount here (it needs root)";
        }
        break;
    }
    struct Unmount {
        QString at;
        bool mounted;
        ~Unmount()
        {
            if (mounted)
                ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
        }
    } unmount{folder, mounted};
    m_server.ReleaseGates();

    const QString final = WaitForFinal("50", 60000);
    EXPECT_EQ(MessageField(final, "TP"), "failed") << final.toStdString();
    EXPECT_EQ(MessageField(final, "ERR"), "不能保存到浏览器的程序文件夹") << final.toStdString();
    EXPECT_EQ(m_server.RequestCount(path), 1);
    const QStringList planted = ProgramFiles(m_folder, "pic.png");
    EXPECT_TRUE(planted.isEmpty()) << planted.join(' ').toStdString();
    EXPECT_TRUE(Files(folder + ".old").isEmpty()) << Files(folder + ".old").join(' ').toStdString();
    EXPECT_TRUE(Files(folder).isEmpty()) << Files(folder).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Swaps, FolderSwapTest,
                         ::testing::Values(SwapCase{"LinkInItsPlace", Swap::LinkInItsPlace},
                                           SwapCase{"MovedIntoTheProgramFolder", Swap::MovedIntoTheProgramFolder},
                                           SwapCase{"BindMountInItsPlace", Swap::BindMountInItsPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

// A download request under the ID of the manager's own update fetch, aimed at a plugin folder of
// the program: the manager starts nothing for it. (A request sent after it is handled after it:
// once that one's worker has come and gone, a worker of the first would have had its turn.)
TEST_F(DownloadRoad, ADownloadPosingAsTheProgramsUpdateStartsNothing)
{
    ASSERT_TRUE(QDir().mkpath(m_folder.File("imageformats")));
    const QString posing = "/file/1000/veltranaupdate.exe";
    Send(Start("update", m_server.Url(posing), m_folder.File("imageformats/"), "veltranaupdate.exe"));
    Send(Start("51", m_server.Url("/file/1000/after.bin"), m_target, "after.bin"));
    ASSERT_EQ(MessageField(WaitForFinal("51"), "TP"), "success");
    EXPECT_TRUE(WorkerEnds(20000));
    EXPECT_EQ(m_server.RequestCount(posing), 0);
    EXPECT_TRUE(Reports("update").isEmpty()) << Reports("update").join('\n').toStdString();
    const QStringList planted = Files(m_folder.File("imageformats"));
    EXPECT_TRUE(planted.isEmpty()) << planted.join(' ').toStdString();
}

TEST_F(DownloadRoad, PauseReportsFailedAndResumeStartsAgainInTheSameFolder)
{
    const QString path = "/slow/2097152/16384/p.bin"; // about 1.3 s
    const QString url = m_server.Url(path);
    Send(Start("6", url, m_target, "p.bin"));
    ASSERT_TRUE(WaitForProgress("6"));
    Send(Command("6", url, "stop"));
    const QString paused = WaitForFinal("6");
    ASSERT_EQ(MessageField(paused, "TP"), "failed");
    EXPECT_EQ(MessageField(paused, "SIZE"), "2097152");
    EXPECT_TRUE(Files(m_target).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("dwnmessage.ini"))) << "the worker did not take the command";

    m_browser.Clear();
    Send(Command("6", url, "continue", "p.bin")); // a resume carries no folder
    const QString resumed = WaitForFinal("6");
    ASSERT_EQ(MessageField(resumed, "TP"), "success");
    EXPECT_EQ(MessageField(resumed, "PATH"), m_target + "p.bin");
    ExpectOrderedReports("6");
    EXPECT_EQ(m_server.RequestCount(path), 2) << "a resume fetches from the first byte again";
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "p.bin", 2097152));
    EXPECT_EQ(Files(m_target), QStringList{"p.bin"});
}

// After a pause and a resume the speed is the resumed transfer's own: its bytes over its time,
// not over the time since the first transfer began (which counts the pause).
TEST_F(DownloadRoad, SpeedAfterAResumeIsTheResumedTransfersOwn)
{
    const QString path = "/slow/8388608/2048/r.bin"; // about 200 KB/s
    const QString url = m_server.Url(path);
    Send(Start("7", url, m_target, "r.bin"));
    ASSERT_TRUE(WaitForProgress("7"));
    Send(Command("7", url, "stop"));
    ASSERT_EQ(MessageField(WaitForFinal("7"), "TP"), "failed");
    // The person looks away for a while before pressing resume.
    WaitUntil([] { return false; }, 3000);

    m_browser.Clear();
    QElapsedTimer sinceResume;
    sinceResume.start();
    Send(Command("7", url, "continue", "r.bin"));
    // A report at least a second into the resumed transfer: its speed against the bytes that
    // arrived since the resume was sent (a time a little longer than the transfer's own).
    QString report;
    qint64 ownSpeed = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList reports = Reports("7");
        if (reports.isEmpty() || sinceResume.elapsed() < 1500)
            return false;
        report = reports.last();
        const qint64 bytes = MessageField(report, "PGS").toLongLong() * 8388608 / 100;
        ownSpeed = bytes * 1000 / 1024 / sinceResume.elapsed();
        return MessageField(report, "TP") == "Downloading" && ownSpeed > 0;
    }, 20000)) << Reports("7").join('\n').toStdString();
    EXPECT_GE(MessageField(report, "SPD").toLongLong(), ownSpeed * 3 / 4) << report.toStdString();
    Send(Command("7", url, "cancel"));
    EXPECT_TRUE(WorkerEnds());
}

TEST_F(DownloadRoad, CancelEndsTheWorkerWithoutReportOrFile)
{
    const QString url = m_server.Url("/slow/2097152/16384/c.bin");
    Send(Start("7", url, m_target, "c.bin"));
    ASSERT_TRUE(WaitForProgress("7"));
    Send(Command("7", url, "cancel"));
    EXPECT_TRUE(WorkerEnds());
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(WaitForFinal("7", 100), QString());
    EXPECT_TRUE(Files(m_target).isEmpty());
}

TEST_F(DownloadRoad, CommandForAnotherDownloadStaysInTheFile)
{
    const QString url = m_server.Url("/slow/1048576/16384/o.bin");
    Send(Start("8", url, m_target, "o.bin"));
    ASSERT_TRUE(WaitForProgress("8"));
    const QString other = Command("9", url, "stop");
    Send(other);
    // The manager puts it in the file, and the worker of download 8 leaves it there to its end.
    const auto waiting = [&] { return platform::ReadAnsiFile(m_folder.File("dwnmessage.ini")); };
    ASSERT_TRUE(WaitUntil([&] { return !waiting().isEmpty(); }, 20000)) << "the manager wrote no command";
    EXPECT_EQ(waiting(), other + "\r\n");
    const QString final = WaitForFinal("8");
    EXPECT_EQ(MessageField(final, "TP"), "success");
    EXPECT_EQ(MessageField(final, "PATH"), m_target + "o.bin");
    EXPECT_EQ(waiting(), other + "\r\n");
}

TEST_F(DownloadRoad, WorkerEndsWithTheManagerAndLeavesNoPartialFile)
{
    const QString url = m_server.Url("/slow/4194304/16384/m.bin");
    Send(Start("10", url, m_target, "m.bin"));
    ASSERT_TRUE(WaitForProgress("10"));
    // The manager of another installation runs on: it is not this worker's manager.
    ProgramFolder elsewhere;
    ASSERT_GT(elsewhere.StartStayingStub(companions::ManagerProgram()), 0);
    ASSERT_TRUE(WaitUntil([&] { return !elsewhere.RunningHere(companions::ManagerProgram()).isEmpty(); }, 5000));
    m_folder.Kill(m_manager);
    EXPECT_TRUE(WorkerEnds(5000));
    EXPECT_TRUE(Files(m_target).isEmpty());
}

TEST_F(DownloadRoad, UpgradingTheManagerInPlaceKeepsTheDownloadRunning)
{
    const QString url = m_server.Url("/slow/2097152/16384/u.bin");
    Send(Start("14", url, m_target, "u.bin"));
    ASSERT_TRUE(WaitForProgress("14"));
    // A new manager file takes the running manager's name.
    const QString manager = m_folder.File(companions::ManagerProgram());
    ASSERT_TRUE(QFile::copy(manager, manager + ".new"));
    ASSERT_TRUE(QFile::remove(manager));
    ASSERT_TRUE(QFile::rename(manager + ".new", manager));
    const QString final = WaitForFinal("14");
    EXPECT_EQ(MessageField(final, "TP"), "success");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "u.bin", 2097152));
}

TEST_F(DownloadRoad, RequestInCapitalsEndsTheWorkerAtOnce)
{
    const qint64 pid = m_folder.Start(companions::DownloaderProgram(),
                                      {Start("11", m_server.Url("/file/10/a.bin"), m_target, "a.bin", "VELTRANADOWNLOAD://")});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(pid); }, 5000));
    EXPECT_EQ(m_server.TotalRequests(), 0);
    EXPECT_TRUE(Files(m_target).isEmpty());
}

TEST_F(DownloadRoad, FullDiskFailsWithNoFile)
{
    const QString small = m_outside.path() + "/small/";
    QDir().mkpath(small);
    QProcess mount;
    mount.start("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", small});
    if (!mount.waitForFinished(5000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{small};
    Send(Start("12", m_server.Url("/file/1048576/f.bin"), small, "f.bin"));
    const QString final = WaitForFinal("12");
    EXPECT_EQ(MessageField(final, "TP"), "failed");
    EXPECT_TRUE(Files(small).isEmpty()) << Files(small).join(',').toStdString();
}

TEST_F(DownloadRoad, RestartWhileRunningIsRefusedWithAFailureReport)
{
    const QString path = "/slow/4194304/16384/r.bin";
    const QString url = m_server.Url(path);
    Send(Start("13", url, m_target, "r.bin"));
    ASSERT_TRUE(WaitForProgress("13"));
    // Through the file (the ID is known): the refused start gets its failure report, and the
    // running transfer goes on with its own file.
    Send(Start("13", url, m_folder.Path(), "elsewhere.bin"));
    ASSERT_TRUE(WaitUntil([&] { return Reports("13").filter("TP=failed").size() == 1; }));
    const QString final = WaitForFinal("13");
    ASSERT_EQ(MessageField(final, "TP"), "failed");
    EXPECT_LE(MessageField(final, "PGS").toInt(), 99);
    EXPECT_EQ(MessageField(final, "SIZE"), "4194304");
    ASSERT_TRUE(WaitUntil([&] { return !Reports("13").filter("TP=success").isEmpty(); }, 20000));
    const QString success = Reports("13").filter("TP=success").first();
    EXPECT_EQ(MessageField(success, "PATH"), m_target + "r.bin");
    EXPECT_EQ(Reports("13").last(), success);
    EXPECT_EQ(Reports("13").filter("TP=failed").size(), 1);
    EXPECT_EQ(m_server.RequestCount(path), 1);
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("elsewhere.bin")));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "r.bin", 4194304));
}

TEST_F(DownloadRoad, StopsForTwoDownloadsBackToBackBothArrive)
{
    // About 40 s each: both still run when their stops come, however crowded the machine (at
    // 2.6 s, one had ended before its stop on two busy cores, and left the stop untaken).
    const QString url = m_server.Url("/slow/8388608/2048/s.bin");
    Send(Start("20", url, m_target, "s20.bin"));
    Send(Start("21", url, m_target, "s21.bin"));
    ASSERT_TRUE(WaitForProgress("20"));
    ASSERT_TRUE(WaitForProgress("21"));
    Send(Command("20", url, "stop"));
    Send(Command("21", url, "stop"));
    EXPECT_EQ(MessageField(WaitForFinal("20"), "TP"), "failed");
    EXPECT_EQ(MessageField(WaitForFinal("21"), "TP"), "failed");
    EXPECT_TRUE(Files(m_target).isEmpty()) << Files(m_target).join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("dwnmessage.ini"))) << "a command was left untaken";
}

// Answers the direct reader hands over to the network layer (an address with a user name, a
// log-in asked for, a body in another transfer coding) are followed there; a redirect to another
// host never takes the page's cookies along (HttpOnly ones included) nor more of the page's
// address than its origin, while the request to the first host still has them.
struct HandOverCase {
    const char* name;
    const char* user; // put in the address
    QByteArray first; // the first answer for the address; the redirect comes after it
};

void PrintTo(const HandOverCase& c, std::ostream* os)
{
    *os << c.name;
}

class HandedOverRedirectTest : public DownloadRoad, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandedOverRedirectTest, CookiesStayWithTheirHost)
{
    const HandOverCase& c = GetParam();
    const QString hop = QString("hop-") + c.name;
    const QByteArray elsewhere = QString("http://localhost:%1/served/away.bin").arg(m_server.Port()).toUtf8();
    const QByteArray redirect = "HTTP/1.1 302 Found\r\nLocation: " + elsewhere + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    m_server.ServeRawInTurn(hop, c.first.isEmpty() ? QList<QByteArray>{redirect} : QList<QByteArray>{c.first, redirect});
    m_server.Serve("away.bin", "the file from the other host");
    const QByteArray page = m_server.Url("/page/view?q=1").toUtf8();
    const QString head = HeadFile("Cookie: session=s3cret; login=HttpOnlyToken\nReferer: " + page + "\n");
    QString url = m_server.Url("/raw/" + hop);
    if (*c.user)
        url.replace("http://", QString("http://") + c.user + "@");
    Send(Start("40", url, m_target, "away.bin") + "HEAD=" + head + T);
    const QString final = WaitForFinal("40");
    EXPECT_EQ(MessageField(final, "TP"), "success") << final.toStdString();
    const QList<QByteArray> asked = m_server.RequestHeads("/raw/" + hop);
    ASSERT_FALSE(asked.isEmpty());
    // The host the cookies belong to has them on every request, the network layer's too.
    for (const QByteArray& h : asked) {
        EXPECT_TRUE(h.contains("\r\nCookie: session=s3cret; login=HttpOnlyToken\r\n")) << h.toStdString();
        EXPECT_TRUE(h.contains("\r\nReferer: " + page + "\r\n")) << h.toStdString();
    }
    const QList<QByteArray> away = m_server.RequestHeads("/served/away.bin");
    ASSERT_EQ(away.size(), 1);
    EXPECT_FALSE(away.first().toLower().contains("cookie")) << away.first().toStdString();
    EXPECT_FALSE(away.first().contains("HttpOnlyToken")) << away.first().toStdString();
    EXPECT_TRUE(away.first().contains("\r\nReferer: " + m_server.Url("/").toUtf8() + "\r\n")) << away.first().toStdString();
    EXPECT_EQ(platform::ReadAnsiFile(m_target + "away.bin"), "the file from the other host");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, HandedOverRedirectTest,
    ::testing::Values(HandOverCase{"UserInTheAddress", "visitor", {}},
                      HandOverCase{"LogInAskedFor", "",
                                   "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"files\"\r\n"
                                   "Content-Length: 0\r\nConnection: close\r\n\r\n"},
                      HandOverCase{"GzipTransferCoding", "",
                                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nConnection: close\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Referer is what the engine would send from the page on view: the whole address to the
// page's own origin, only the origin to another site, nothing from an https page to http.
struct RefererCase {
    const char* name;
    QString page; // "%1" stands for the server's port
    QString expected; // "" for no Referer at all
};

void PrintTo(const RefererCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefererTest : public DownloadRoad, public ::testing::WithParamInterface<RefererCase> {};

TEST_P(RefererTest, IsCutDownAsTheEngineWould)
{
    const RefererCase& c = GetParam();
    const QString port = QString::number(m_server.Port());
    const QString path = QString("/file/1000/%1.bin").arg(c.name);
    const QString head = HeadFile("Referer: " + c.page.arg(port).toUtf8() + "\n");
    Send(Start("41", m_server.Url(path), m_target, "r.bin") + "HEAD=" + head + T);
    ASSERT_EQ(MessageField(WaitForFinal("41"), "TP"), "success");
    const QList<QByteArray> asked = m_server.RequestHeads(path);
    ASSERT_EQ(asked.size(), 1);
    if (c.expected.isEmpty())
        EXPECT_FALSE(asked.first().toLower().contains("referer")) << asked.first().toStdString();
    else
        EXPECT_TRUE(asked.first().contains("\r\nReferer: " + c.expected.arg(port).toUtf8() + "\r\n"))
            << asked.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RefererTest,
    ::testing::Values(
        RefererCase{"SameOrigin", "http://127.0.0.1:%1/shop/list?page=2&q=a", "http://127.0.0.1:%1/shop/list?page=2&q=a"},
        RefererCase{"OtherSite", "http://localhost:%1/account/orders?token=abc", "http://localhost:%1/"},
        RefererCase{"OtherPort", "http://127.0.0.1:1/private/view?id=7", "http://127.0.0.1:1/"},
        RefererCase{"SecurePageToHttp", "https://127.0.0.1:%1/account?token=abc", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A private session's head comes through a pipe of the runtime folder (its writer holds it
// open): the worker reads the session from it and takes the name away.
TEST_F(DownloadRoad, SessionHandedOverThroughAPipeGoesWithTheRequest)
{
    const QByteArray pipe = QFile::encodeName(Runtime() + "/downloadhead-pipe");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const int fd = ::open(pipe.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const QByteArray head = "Cookie: session=private\n";
    ASSERT_EQ(::write(fd, head.constData(), size_t(head.size())), head.size());
    const QString path = "/file/2000/p.bin";
    Send(Start("44", m_server.Url(path), m_target, "p.bin") + "HEAD=downloadhead-pipe" + T);
    const QString final = WaitForFinal("44");
    ::close(fd);
    ASSERT_EQ(MessageField(final, "TP"), "success") << final.toStdString();
    const QList<QByteArray> asked = m_server.RequestHeads(path);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains("\r\nCookie: session=private\r\n")) << asked.first().toStdString();
    EXPECT_TRUE(HeadFiles().isEmpty()) << HeadFiles().join(",").toStdString();
}

// A head file that another account made, or that its group or others may write, could carry
// anyone's session: it is never read, the download goes without it, and its name is taken away.
TEST_F(DownloadRoad, AHeadOthersCouldHaveWrittenIsNeverRead)
{
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const struct
    {
        const char* name;
        QFileDevice::Permissions permissions;
        bool otherUser;
    } rows[] = {
        { "the group may write it", ownerOnly | QFile::WriteGroup, false },
        { "others may write it", ownerOnly | QFile::WriteOther, false },
        { "another account's", ownerOnly, true },
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.otherUser && ::geteuid() != 0) {
            std::printf("[ info ] %s: only root can make it; not tried\n", row.name);
            continue;
        }
        const QString head = HeadFile("Cookie: session=planted\n", row.permissions);
        if (row.otherUser) {
            ASSERT_EQ(::chown(QFile::encodeName(Runtime() + '/' + head).constData(), 65534, 65534), 0);
        }
        const QString id = QString::number(60 + ++n);
        const QString path = "/file/2000/planted" + id + ".bin";
        Send(Start(id, m_server.Url(path), m_target, "planted" + id + ".bin") + "HEAD=" + head + T);
        ASSERT_EQ(MessageField(WaitForFinal(id), "TP"), "success");
        const QList<QByteArray> asked = m_server.RequestHeads(path);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_FALSE(asked.first().toLower().contains("cookie")) << asked.first().toStdString();
        EXPECT_TRUE(HeadFiles().isEmpty()) << HeadFiles().join(",").toStdString();
    }
}

// The page's session handed over for a start is gone from the runtime folder once the start is
// handled, also when the worker refuses it (its download already runs).
TEST_F(DownloadRoad, RefusedStartLeavesNoSessionBehind)
{
    const QString url = m_server.Url("/slow/4194304/16384/h.bin");
    Send(Start("42", url, m_target, "h.bin") + "HEAD=" + HeadFile("Cookie: session=s3cret\n") + T);
    ASSERT_TRUE(WaitForProgress("42"));
    EXPECT_TRUE(HeadFiles().isEmpty()) << HeadFiles().join(",").toStdString();
    Send(Start("42", url, m_target, "h.bin") + "HEAD=" + HeadFile("Cookie: session=s3cret\n") + T);
    ASSERT_TRUE(WaitUntil([&] { return Reports("42").filter("TP=failed").size() == 1; }));
    EXPECT_TRUE(HeadFiles().isEmpty()) << HeadFiles().join(",").toStdString();
    EXPECT_EQ(MessageField(WaitForFinal("42", 30000), "TP"), "failed");
    ASSERT_TRUE(WaitUntil([&] { return !Reports("42").filter("TP=success").isEmpty(); }, 30000));
}

// A paused download whose worker has ended is resumed through a new worker: the resume (as the
// panel sends it, with the row's name and folder and the page's session) fetches the file again
// from its first byte into the row's folder, with the session's cookie.
TEST_F(DownloadRoad, ResumeThroughANewWorkerFetchesIntoTheRowsFolderWithTheSession)
{
    const QString path = "/slow/2097152/16384/n.bin";
    const QString url = m_server.Url(path);
    Send(Start("43", url, m_target, "n.bin") + "HEAD=" + HeadFile("Cookie: session=s3cret\n") + T);
    ASSERT_TRUE(WaitForProgress("43"));
    Send(Command("43", url, "stop"));
    ASSERT_EQ(MessageField(WaitForFinal("43"), "TP"), "failed");
    // The worker ends (a crash, a manager that ended): the manager forgets the ID.
    const QList<qint64> workers = m_folder.RunningHere(companions::DownloaderProgram());
    ASSERT_EQ(workers.size(), 1);
    m_folder.Kill(workers.first());
    ASSERT_TRUE(WorkerEnds());

    m_browser.Clear();
    Send(Command("43", url, "continue", "n.bin") + "PATH=" + m_target + T + "HEAD=" + HeadFile("Cookie: session=s3cret\n") + T);
    const QString resumed = WaitForFinal("43");
    ASSERT_EQ(MessageField(resumed, "TP"), "success") << resumed.toStdString();
    EXPECT_EQ(MessageField(resumed, "PATH"), m_target + "n.bin");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(m_target + "n.bin", 2097152));
    const QList<QByteArray> asked = m_server.RequestHeads(path);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.last().contains("\r\nCookie: session=s3cret\r\n")) << asked.last().toStdString();
    EXPECT_TRUE(HeadFiles().isEmpty()) << HeadFiles().join(",").toStdString();
}

// The real manager and worker: an update served over plain http is fetched into the program
// folder with its record of where it came from, but once the browser has ended the manager
// removes it without running it.
TEST_F(DownloadRoad, UpdateFetchedOverHttpIsRemovedUnrunAfterTheBrowser)
{
    QFile stub(ProgramFolder::StubPath());
    ASSERT_TRUE(stub.open(QIODevice::ReadOnly));
    m_server.Serve("update_v4.exe", stub.readAll());
    // The manager reads the update address when it handles the request; it was started before
    // this test could set it, so start a fresh one that sees it.
    m_folder.Kill(m_manager);
    ASSERT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(m_manager); }, 5000));
    const QString address = m_server.Url("/served/update_v4.exe");
    qputenv("VELTRANA_ADDRESS_UPDATEPROGRAM", address.toUtf8());
    m_browser.Clear();
    m_manager = m_folder.Start(companions::ManagerProgram());
    ASSERT_TRUE(m_browser.WaitForText("VeltranaManagerIsRunning"));

    SendFromBrowser("veltranaupdate://4.1.0");
    const QString final = WaitForFinal("update");
    ASSERT_EQ(MessageField(final, "TP"), "success");
    EXPECT_EQ(MessageField(final, "PATH"), m_folder.File("veltranaupdate.exe"));
    ASSERT_TRUE(QFileInfo::exists(m_folder.File("veltranaupdate.exe")));
    const platform::FetchRecord record = platform::ReadFetchRecord(m_folder.File("veltranaupdate.from"));
    EXPECT_EQ(record.fetchedFrom, QStringList{address});
    EXPECT_EQ(record.sha256, platform::FileDigest(m_folder.File("veltranaupdate.exe")));

    for (qint64 pid : m_folder.RunningHere(companions::BrowserProgram()))
        m_folder.Kill(pid);
    ASSERT_TRUE(WaitUntil([&] { return m_folder.RunningHere(companions::BrowserProgram()).isEmpty(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(m_manager); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(m_folder.File("veltranaupdate.exe")); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("veltranaupdate.from")));
    WaitUntil([] { return false; }, 300); // a start that should not happen has had its chance
    EXPECT_FALSE(m_folder.StartedLog().contains("veltranaupdate.exe"));
}

// The real manager and worker over https: an update fetched from the update host runs once the
// browser has ended, but only as the very bytes that were fetched. An installer download under the
// update's name fails and leaves the update as it was; a file written in its place afterwards is
// removed unrun.
enum class AfterFetch { Nothing, InstallerDownloadUnderItsName, BytesReplaced };
struct SecureUpdateCase {
    const char* name;
    AfterFetch after;
};
void PrintTo(const SecureUpdateCase& c, std::ostream* os) { *os << c.name; }

class SecureUpdateTest : public DownloadRoad, public ::testing::WithParamInterface<SecureUpdateCase> {
protected:
    void SetUp() override
    {
        m_server.UseTls(testtls::ServerConfiguration());
        DownloadRoad::SetUp();
    }
    void TearDown() override
    {
        qunsetenv("VELTRANA_TRUST_CA_FILE");
        qunsetenv("VELTRANA_ADDRESS_UPDATEPROGRAM");
    }
};

TEST_P(SecureUpdateTest, UpdateRunsOnlyAsTheBytesFetchedFromTheUpdateHost)
{
    QFile stub(ProgramFolder::StubPath());
    ASSERT_TRUE(stub.open(QIODevice::ReadOnly));
    const QByteArray fetched = stub.readAll();
    m_server.Serve("update_v4.exe", fetched);
    // Another program that starts as well: the stub with some bytes more.
    m_server.Serve("other.exe", fetched + QByteArray(64, 'x'));
    // The manager reads the update address when it handles the request; it was started before
    // this test could set it, so start a fresh one that sees it (and hands its worker the trust
    // of this test's certificate).
    m_folder.Kill(m_manager);
    ASSERT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(m_manager); }, 5000));
    const QString address = m_server.Url("/served/update_v4.exe");
    ASSERT_TRUE(address.startsWith("https://"));
    qputenv("VELTRANA_ADDRESS_UPDATEPROGRAM", address.toUtf8());
    qputenv("VELTRANA_TRUST_CA_FILE", testtls::CertificateFile().toUtf8());
    m_browser.Clear();
    m_manager = m_folder.Start(companions::ManagerProgram());
    ASSERT_TRUE(m_browser.WaitForText("VeltranaManagerIsRunning"));

    SendFromBrowser("veltranaupdate://4.1.0");
    const QString final = WaitForFinal("update");
    ASSERT_EQ(MessageField(final, "TP"), "success") << final.toStdString();
    const QString update = m_folder.File("veltranaupdate.exe");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(m_folder.File("veltranaupdate.from")); }, 5000));
    const platform::FetchRecord record = platform::ReadFetchRecord(m_folder.File("veltranaupdate.from"));
    EXPECT_EQ(record.fetchedFrom, QStringList{address});
    EXPECT_EQ(record.sha256, platform::FileDigest(update));

    switch (GetParam().after) {
    case AfterFetch::Nothing:
        break;
    case AfterFetch::InstallerDownloadUnderItsName: {
        SendFromBrowser(Start("app", m_server.Url("/served/other.exe"), m_folder.File(""), "veltranaupdate.exe",
                              "veltranainstallapp://"));
        const QString installer = WaitForFinal("app");
        EXPECT_EQ(MessageField(installer, "TP"), "failed") << installer.toStdString();
        EXPECT_EQ(platform::FileDigest(update), record.sha256) << "the update was replaced";
        break;
    }
    case AfterFetch::BytesReplaced: {
        QFile file(update);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(64, 'x'));
        break;
    }
    }

    for (qint64 pid : m_folder.RunningHere(companions::BrowserProgram()))
        m_folder.Kill(pid);
    ASSERT_TRUE(WaitUntil([&] { return m_folder.RunningHere(companions::BrowserProgram()).isEmpty(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !ProgramFolder::IsAlive(m_manager); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("veltranaupdate.from")));
    if (GetParam().after != AfterFetch::BytesReplaced) {
        EXPECT_TRUE(WaitUntil([&] { return m_folder.StartedLog().contains("veltranaupdate.exe"); }, 5000));
        return;
    }
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(update); }, 5000));
    WaitUntil([] { return false; }, 300); // a start that should not happen has had its chance
    EXPECT_FALSE(m_folder.StartedLog().contains("veltranaupdate.exe"));
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, SecureUpdateTest,
    ::testing::Values(SecureUpdateCase{"Untouched", AfterFetch::Nothing},
                      SecureUpdateCase{"InstallerDownloadUnderItsName", AfterFetch::InstallerDownloadUnderItsName},
                      SecureUpdateCase{"BytesReplaced", AfterFetch::BytesReplaced}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Started by hand the worker takes its window from the module beside it; without the module it
// says so and ends, never crashing. (No manager runs in the folder, so the window's worker ends
// at its first look.)
TEST(DownloaderManualUse, TakesItsWindowFromTheModuleBesideIt)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.AddProgram(companions::DownloaderProgram()));
    ASSERT_TRUE(folder.AddProgram(QStringLiteral("VeltranaDownloaderWindow.so")));
    const auto run = [&] {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        worker.setProcessEnvironment(env);
        worker.start(folder.File(companions::DownloaderProgram()), {});
        EXPECT_TRUE(worker.waitForFinished(20000));
        return std::make_pair(worker.exitStatus() == QProcess::NormalExit ? worker.exitCode() : -1,
                              QString::fromLocal8Bit(worker.readAllStandardError()));
    };
    const auto [code, errors] = run();
    EXPECT_EQ(code, 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("no window")));

    ASSERT_TRUE(QFile::remove(folder.File(QStringLiteral("VeltranaDownloaderWindow.so"))));
    const auto [missingCode, missingErrors] = run();
    EXPECT_EQ(missingCode, 1);
    EXPECT_TRUE(missingErrors.contains(QStringLiteral("no window for manual use")));
}

} // namespace
