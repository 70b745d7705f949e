#include "companions/common/HandOverFile.h"
#include "companions/downloader/DownloadWorker.h"
#include "platform/AppPath.h"

#include "BrowserStandIn.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using companions::DownloadWorker;
using companions::HandOverFile;

const QString T = QStringLiteral("\\\\\\");

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The worker in this process: its end, its manager test and its reports are the fixture's.
class DownloadWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start());
        platform::SetAppPath(m_program.path());
        m_worker = std::make_unique<DownloadWorker>(
            nullptr, [this] { ++m_ends; }, [this] { return m_managerRuns; },
            [this](const QString& text) { m_reports << text; });
    }
    void TearDown() override { platform::SetAppPath(QString()); }

    QString Message(const QString& id, const QString& type, const QString& extra = {}) const
    {
        return "veltranadownload://ID=" + id + T + "URL=" + m_server.Url("/file/2000/w.bin") + T + "TYPE=" + type + T
            + extra;
    }
    QString StartMessage(const QString& id) const
    {
        return Message(id, "start", "PATH=" + m_target.path() + T + "NAME=w.bin" + T);
    }

    TestHttpServer m_server;
    QTemporaryDir m_program;
    QTemporaryDir m_target;
    std::unique_ptr<DownloadWorker> m_worker;
    QStringList m_reports;
    int m_ends = 0;
    bool m_managerRuns = true;
};

TEST_F(DownloadWorkerTest, RequestOfNoDownloadSchemeEndsTheWorker)
{
    m_worker->iGetMessage("VELTRANADOWNLOAD://ID=1" + T + "TYPE=start" + T);
    EXPECT_EQ(m_ends, 1);
    EXPECT_TRUE(m_reports.isEmpty());
    EXPECT_EQ(m_server.TotalRequests(), 0);
}

TEST_F(DownloadWorkerTest, FirstIdSticksAndOtherIdsLeaveTheFileForTheirWorker)
{
    m_worker->iGetMessage(Message("1", "stop"));
    EXPECT_EQ(m_worker->Id(), "1");
    EXPECT_TRUE(m_reports.isEmpty()) << "a stop with nothing running reports nothing";
    ASSERT_TRUE(HandOverFile::Write(Message("2", "cancel")));
    m_worker->rReadMessage();
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(HandOverFile::Read().has_value());
    EXPECT_EQ(m_worker->Id(), "1");
}

TEST_F(DownloadWorkerTest, StartingWorkerLeavesAWaitingCommandForAnotherDownload)
{
    ASSERT_TRUE(HandOverFile::Write(Message("2", "stop")));
    m_worker->iGetMessage(Message("1", "stop")); // as from the command line
    EXPECT_EQ(HandOverFile::Read().value_or(QString()), Message("2", "stop") + "\r\n");
}

TEST_F(DownloadWorkerTest, FileCommandOfUnknownSchemeIsLeftAlone)
{
    m_worker->iGetMessage(Message("1", "stop"));
    ASSERT_TRUE(HandOverFile::Write("garbage"));
    m_worker->rReadMessage();
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(HandOverFile::Read().has_value());
}

TEST_F(DownloadWorkerTest, CommandForThisWorkerIsTakenFromTheFile)
{
    m_worker->iGetMessage(Message("1", "stop"));
    ASSERT_TRUE(HandOverFile::Write(Message("1", "cancel")));
    m_worker->rReadMessage();
    EXPECT_EQ(m_ends, 1);
    EXPECT_FALSE(HandOverFile::Read().has_value());
}

TEST_F(DownloadWorkerTest, SuccessReportAndTheWindowTexts)
{
    m_worker->iGetMessage(StartMessage("5"));
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(m_reports.last(), "veltranadownloaderback://ID=5" + T + "PGS=100" + T + "SPD=0" + T + "SIZE=2000" + T
                                    + "TP=success" + T + "PATH=" + m_target.path() + "/w.bin" + T);
    EXPECT_EQ(m_ends, 1);
    EXPECT_TRUE(m_worker->Caption().startsWith("(100.00%,speed = "));
    EXPECT_EQ(m_worker->ProgressText(), QString(30, QChar(0x25A0)));
}

TEST_F(DownloadWorkerTest, ManagerGoneEndsTheWorkerWithoutReport)
{
    m_managerRuns = false;
    m_worker->rReadMessage();
    EXPECT_EQ(m_ends, 1);
    EXPECT_TRUE(m_reports.isEmpty());
    m_worker->iGetMessage(StartMessage("5"));
    EXPECT_TRUE(m_reports.isEmpty()) << "an ended worker takes nothing more";
}

TEST_F(DownloadWorkerTest, ManualUseReportsWithoutScheme)
{
    // Used by hand the file would go to the user's download folder, which a fresh account may not
    // have yet: the test's own stands in for it.
    QStandardPaths::setTestModeEnabled(true);
    ASSERT_TRUE(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    m_worker->SetUrl(m_server.Url("/missing/x.bin"));
    m_worker->DownloadStep();
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_EQ(m_reports.size(), 1);
    // Why it failed, and the name the worker gave the file (the request named none).
    EXPECT_EQ(m_reports.first(), "ID=" + T + "PGS=0" + T + "SPD=0" + T + "SIZE=0" + T + "TP=failed" + T
                                     + "ERR=服务器返回错误 404" + T + "NAME=x.bin" + T);
    EXPECT_TRUE(m_worker->DownloadEnabled());
}

TEST_F(DownloadWorkerTest, ManualUseSavesIntoTheDownloadFolder)
{
    // Used by hand there is no request and so no folder: the file goes to the user's download
    // folder, never to the filesystem root.
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QStringLiteral("manual-%1.bin").arg(QCoreApplication::applicationPid());
    m_worker->SetUrl(m_server.Url("/file/1000/" + name));
    m_worker->DownloadStep();
    const bool saved = QFile::remove(folder + "/" + name);
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(m_reports.last(), "ID=" + T + "PGS=100" + T + "SPD=0" + T + "SIZE=1000" + T + "TP=success" + T + "PATH="
                                    + folder + "/" + name + T);
    EXPECT_TRUE(saved);
}

// A request without a name and an address without a file name: the file takes the server's name
// (never a hidden one), else one made from the address, and every report says which.
TEST_F(DownloadWorkerTest, AFileNobodyNamedTakesTheServersNameOrOneFromTheAddress)
{
    const QByteArray body(300 * 1024, 'r');
    m_server.ServeRaw("get", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nContent-Disposition: attachment; filename=\".report.pdf\"\r\n\r\n" + body);
    const auto start = [&](const QString& id, const QString& path) {
        m_worker = std::make_unique<DownloadWorker>(
            nullptr, [this] { ++m_ends; }, [this] { return m_managerRuns; },
            [this](const QString& text) { m_reports << text; });
        m_reports.clear();
        m_worker->iGetMessage("veltranadownload://ID=" + id + T + "URL=" + m_server.Url(path) + T + "TYPE=start" + T
            + "PATH=" + m_target.path() + T + "NAME=" + T);
    };
    start("7", "/raw/get?id=3");
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(m_reports.last(), "veltranadownloaderback://ID=7" + T + "PGS=100" + T + "SPD=0" + T + "SIZE="
            + QString::number(body.size()) + T + "TP=success" + T + "PATH=" + m_target.path() + "/report.pdf" + T);
    for (const QString& r : m_reports.mid(0, m_reports.size() - 1))
        EXPECT_TRUE(r.endsWith("TP=Downloading" + T + "NAME=report.pdf" + T)) << r.toStdString();
    QFile saved(m_target.path() + "/report.pdf");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), body);

    // Without a name from the server: the address's last element.
    m_server.Serve("plain", "no name here");
    start("8", "/served/plain?x=1");
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_TRUE(m_reports.last().endsWith("PATH=" + m_target.path() + "/plain" + T)) << m_reports.last().toStdString();
    // Failed before anything came: the report says why, under the name it would have had.
    start("9", "/missing/thing");
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_TRUE(m_reports.last().endsWith("TP=failed" + T + "ERR=服务器返回错误 404" + T + "NAME=thing" + T))
        << m_reports.last().toStdString();
    QStringList all = QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden);
    all.sort();
    EXPECT_EQ(all, (QStringList { "plain", "report.pdf" }));
}

// No download is written into the program folder, nor into any folder below it, whatever its
// name: Qt loads every file of its plugin folders, and the program runs what it finds in others.
// Refused before anything is asked of the server, saying why. Elsewhere every name is a name like
// any other. Only the manager's own update request has its one place there.
TEST_F(DownloadWorkerTest, NoDownloadIsWrittenIntoTheProgramFolder)
{
    m_server.Serve("payload", "#!/bin/sh\necho ran\n");
    const QString elsewhere = m_target.path();
    ASSERT_TRUE(QFile::link(m_program.path() + "/imageformats", elsewhere + "/formats-link"));
    struct Case {
        const char* id;
        const char* folder; // under the program folder; "-" for a folder elsewhere, "~" for the link
        const char* name;
        bool saved;
    };
    const Case cases[] = {
        {"10", "imageformats", "pic.png", false},
        {"10", "~", "pic.png", false},
        {"10", "platforms", "libqx.so", false},
        {"10", "", "libx.so.+1", false},
        {"10", "", "Veltrana4Setup", false},
        {"10", "", "veltrana-send", false},
        {"10", "", "卸载星澜浏览器", false},
        {"10", "", "report.pdf", false},
        {"10", "", "qt.conf", false},
        {"10", "Apps/x", "InstallApp.exe", false},
        {"10", "Apps/demo", "demo", false},
        {"10", "Theme/blue", "installtheme.exe", false},
        {"10", "User/WebData", "notes.txt", false},
        // Under the ID of the manager's update, anywhere but the update's own place.
        {"update", "imageformats", "veltranaupdate.exe", false},
        {"update", "", "libqx.so", false},
        {"update", "-", "veltranaupdate.exe", true},
        {"10", "-", "veltranaupdate.exe", true},
        {"10", "-", "installapp.from", true},
        {"10", "-", "qt.conf", true},
        {"10", "-", "libqxcb.so", true},
        {"10", "-", "pic.png", true},
    };
    int id = 10;
    for (const Case& c : cases) {
        const QString folder = QString(c.folder) == "-" ? elsewhere
            : QString(c.folder) == "~"                ? elsewhere + "/formats-link"
                                                      : QDir::cleanPath(m_program.path() + "/" + c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        m_worker = std::make_unique<DownloadWorker>(
            nullptr, [this] { ++m_ends; }, [this] { return m_managerRuns; },
            [this](const QString& text) { m_reports << text; });
        m_reports.clear();
        const QString sid = QString(c.id) == "update" ? QStringLiteral("update") : QString::number(++id);
        const int asked = m_server.TotalRequests();
        m_worker->iGetMessage("veltranadownload://ID=" + sid + T + "URL=" + m_server.Url("/served/payload") + T
            + "TYPE=start" + T + "PATH=" + folder + T + "NAME=" + c.name + T);
        ASSERT_FALSE(m_reports.isEmpty()) << c.folder << " " << c.name;
        const QString path = folder + "/" + c.name;
        if (c.saved) {
            EXPECT_TRUE(m_reports.last().contains("TP=success" + T + "PATH=" + path + T)) << m_reports.last().toStdString();
            // Saved like any download: no record stands for it, as one would for a program to run.
            EXPECT_FALSE(QFileInfo::exists(folder + "/veltranaupdate.from"));
            EXPECT_TRUE(QFile::remove(path)) << c.folder << " " << c.name;
        } else {
            EXPECT_EQ(m_reports.last(), "veltranadownloaderback://ID=" + sid + T + "PGS=0" + T + "SPD=0" + T + "SIZE=0"
                    + T + "TP=failed" + T + "ERR=不能保存到浏览器的程序文件夹" + T)
                << c.folder << " " << c.name;
            EXPECT_FALSE(QFileInfo::exists(path)) << c.folder << " " << c.name;
            EXPECT_EQ(m_server.TotalRequests(), asked) << "the server was asked for a refused download";
        }
    }
    // Nothing of any refused download anywhere in the program folder.
    QStringList left;
    const auto filter = QDir::Files | QDir::Hidden | QDir::System;
    for (QDirIterator it(m_program.path(), filter, QDirIterator::Subdirectories); it.hasNext();)
        left << it.next();
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();

    // The manager's update: "veltranaupdate.exe" straight in the program folder, with its record.
    m_worker = std::make_unique<DownloadWorker>(
        nullptr, [this] { ++m_ends; }, [this] { return m_managerRuns; },
        [this](const QString& text) { m_reports << text; });
    m_worker->iGetMessage("veltranadownload://ID=update" + T + "URL=" + m_server.Url("/served/payload") + T
        + "TYPE=start" + T + "PATH=" + m_program.path() + "/" + T + "NAME=veltranaupdate.exe" + T);
    EXPECT_EQ(ReadAll(m_program.path() + "/veltranaupdate.exe"), "#!/bin/sh\necho ran\n");
    EXPECT_TRUE(QFileInfo::exists(m_program.path() + "/veltranaupdate.from"));

    // Elsewhere the server's name stands, whatever it is.
    m_server.ServeRaw("named", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Disposition: attachment; "
                               "filename=\"veltranaupdate.from\"\r\n\r\nhello");
    m_worker = std::make_unique<DownloadWorker>(
        nullptr, [this] { ++m_ends; }, [this] { return m_managerRuns; },
        [this](const QString& text) { m_reports << text; });
    m_worker->iGetMessage("veltranadownload://ID=41" + T + "URL=" + m_server.Url("/raw/named") + T + "TYPE=start" + T
        + "PATH=" + elsewhere + T + "NAME=" + T);
    EXPECT_EQ(ReadAll(elsewhere + "/veltranaupdate.from"), "hello");
}

// The head the browser hands over is read once and removed; a name that is no head file of the
// runtime folder, or a link there, is never read, and a start without one is fetched as before.
TEST_F(DownloadWorkerTest, HandedOverHeadIsTakenOnceAndLinksAreNeverRead)
{
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray before = qgetenv("VELTRANA_RUNTIME_DIR");
    qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath("secret");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Cookie: other=1\n");
    file.close();
    const QString head = runtime.filePath("downloadhead-1");
    QFile own(head);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("Cookie: session=s3cret\nHost: evil.example\nX-Other: 1\n");
    own.close();
    ASSERT_TRUE(QFile::setPermissions(head, QFile::ReadOwner | QFile::WriteOwner)); // as the browser makes it
    ASSERT_TRUE(QFile::link(secret, runtime.filePath("downloadhead-link")));

    int id = 50;
    for (const QString& name : { QStringLiteral("downloadhead-1"), QStringLiteral("downloadhead-link"),
             QStringLiteral("../secret"), QString() }) {
        m_worker = std::make_unique<DownloadWorker>(
            nullptr, [this] { ++m_ends; }, [this] { return m_managerRuns; },
            [this](const QString& text) { m_reports << text; });
        m_reports.clear();
        ++id;
        m_worker->iGetMessage("veltranadownload://ID=" + QString::number(id) + T + "URL=" + m_server.Url("/file/2000/w.bin")
            + T + "TYPE=start" + T + "PATH=" + m_target.path() + T + "NAME=w" + QString::number(id) + ".bin" + T
            + "HEAD=" + name + T);
        ASSERT_FALSE(m_reports.isEmpty());
        EXPECT_TRUE(m_reports.last().contains("TP=success")) << name.toStdString() << m_reports.last().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(head));
    EXPECT_TRUE(QFileInfo(runtime.filePath("downloadhead-link")).isSymLink());
    EXPECT_EQ(ReadAll(secret), "Cookie: other=1\n");
    qputenv("VELTRANA_RUNTIME_DIR", before);
}

struct FolderCase {
    const char* name;
    QString fields; // after TYPE
};

class StartFolderTest : public DownloadWorkerTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(StartFolderTest, StartWithoutAFolderFailsAndWritesNothing)
{
    // The name the file would get at the filesystem root.
    const QString name = QStringLiteral("veltrana-no-folder-%1.bin").arg(QCoreApplication::applicationPid());
    const QString fields = QString(GetParam().fields).replace("%NAME%", name);
    m_worker->iGetMessage(Message("5", "start", fields));
    const bool leaked = QFile::remove("/" + name);
    EXPECT_FALSE(leaked) << "the file was written at the filesystem root";
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(m_reports.last(), "veltranadownloaderback://ID=5" + T + "PGS=0" + T + "SPD=0" + T + "SIZE=0" + T
                                    + "TP=failed" + T + "ERR=保存位置无效" + T);
    EXPECT_EQ(m_server.TotalRequests(), 0);
    EXPECT_EQ(m_ends, 0) << "the worker waits for the next command";
}

INSTANTIATE_TEST_SUITE_P(Cases, StartFolderTest,
                         ::testing::Values(FolderCase{"NoPath", "NAME=%NAME%" + T},
                                           FolderCase{"EmptyPath", "PATH=" + T + "NAME=%NAME%" + T}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every road an address without a file name may take to its file: the name the file gets is the
// one the answer that carries the file gives, never one of an answer before it (a redirect, a
// log-in asked for, a body the direct reader hands over) and never the address's.
namespace roads {
const QByteArray kFinal = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 14\r\n"
                          "Content-Disposition: attachment; filename=\"annual-report.pdf\"\r\nConnection: close\r\n\r\n"
                          "the final file";
const QByteArray kRedirect = "HTTP/1.1 302 Found\r\nLocation: /raw/named-file\r\nContent-Length: 0\r\n"
                             "Content-Disposition: attachment; filename=\"decoy.bin\"\r\nConnection: close\r\n\r\n";
const QByteArray kRedirectToLogIn = "HTTP/1.1 302 Found\r\nLocation: /raw/login-file\r\nContent-Length: 0\r\n"
                                    "Connection: close\r\n\r\n";
const QByteArray kLogIn = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"files\"\r\n"
                          "Content-Length: 0\r\nContent-Disposition: attachment; filename=\"login.html\"\r\n"
                          "Connection: close\r\n\r\n";
const QByteArray kCodedBody = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n"
                              "Content-Disposition: attachment; filename=\"coded.bin\"\r\nConnection: close\r\n\r\n";
const QByteArray kUnavailable = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                "Content-Disposition: attachment; filename=\"busy.html\"\r\nConnection: close\r\n\r\n";
} // namespace roads

struct NameRoad {
    const char* name;
    const char* user; // put in the address
    QList<QByteArray> answers; // of the address, in turn
    // The first try fails; the download is then resumed by the same worker, or by one started
    // for the resume (the panel names no file the worker named).
    enum class Resume { No, SameWorker, NewWorker } resume = Resume::No;
};

void PrintTo(const NameRoad& r, std::ostream* os)
{
    *os << r.name;
}

class ServerNameRoadTest : public DownloadWorkerTest, public ::testing::WithParamInterface<NameRoad> {};

TEST_P(ServerNameRoadTest, TheAnswerThatCarriesTheFileNamesIt)
{
    const NameRoad& r = GetParam();
    m_server.ServeRawInTurn("road", r.answers);
    m_server.ServeRaw("named-file", roads::kFinal);
    m_server.ServeRawInTurn("login-file", { roads::kLogIn, roads::kFinal });
    QString url = m_server.Url("/raw/road");
    if (*r.user)
        url.replace("http://", QString("http://") + r.user + "@");
    const QString request = "veltranadownload://ID=60" + T + "URL=" + url + T;
    m_worker->iGetMessage(request + "TYPE=start" + T + "PATH=" + m_target.path() + T + "NAME=" + T);
    ASSERT_FALSE(m_reports.isEmpty());
    if (r.resume != NameRoad::Resume::No) {
        ASSERT_TRUE(m_reports.last().contains("TP=failed" + T)) << m_reports.last().toStdString();
        // Nor does an error answer name the file the row shows.
        EXPECT_FALSE(m_reports.last().contains("busy.html")) << m_reports.last().toStdString();
        if (r.resume == NameRoad::Resume::NewWorker)
            m_worker = std::make_unique<DownloadWorker>(
                nullptr, [this] { ++m_ends; }, [this] { return m_managerRuns; },
                [this](const QString& text) { m_reports << text; });
        m_reports.clear();
        m_worker->iGetMessage(request + "TYPE=continue" + T + "NAME=" + T + "PATH=" + m_target.path() + T);
        ASSERT_FALSE(m_reports.isEmpty());
    }
    EXPECT_TRUE(m_reports.last().endsWith("TP=success" + T + "PATH=" + m_target.path() + "/annual-report.pdf" + T))
        << m_reports.last().toStdString();
    for (const QString& report : m_reports.mid(0, m_reports.size() - 1))
        EXPECT_TRUE(report.endsWith("NAME=annual-report.pdf" + T)) << report.toStdString();
    EXPECT_EQ(QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "annual-report.pdf" });
    EXPECT_EQ(ReadAll(m_target.path() + "/annual-report.pdf"), "the final file");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ServerNameRoadTest,
    ::testing::Values(NameRoad { "Plain", "", { roads::kFinal } },
        NameRoad { "Redirect", "", { roads::kRedirect } },
        NameRoad { "LogInAskedForThenRedirect", "", { roads::kLogIn, roads::kRedirect } },
        NameRoad { "UserInTheAddress", "visitor", { roads::kFinal } },
        NameRoad { "UserInTheAddressThenRedirect", "visitor", { roads::kRedirect } },
        NameRoad { "CodedBodyThenRedirect", "", { roads::kCodedBody, roads::kRedirect } },
        NameRoad { "RedirectToALogIn", "", { roads::kRedirectToLogIn } },
        NameRoad { "ResumedBySameWorker", "", { roads::kUnavailable, roads::kLogIn, roads::kRedirect },
            NameRoad::Resume::SameWorker },
        NameRoad { "ResumedByANewWorker", "", { roads::kUnavailable, roads::kLogIn, roads::kRedirect },
            NameRoad::Resume::NewWorker }),
    [](const auto& info) { return std::string(info.param.name); });

class ResumeNameTest : public DownloadWorkerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ResumeNameTest, ResumeThroughTheFileKeepsTheNameTheCodePageCannotHold)
{
    // The first try finds nothing; the file comes back through the hand-over file as GBK text,
    // which turns the name's last characters into "?".
    const QString name = QStringLiteral("星澜\U0001F600.bin");
    const QString url = m_server.Url("/served/r.bin");
    m_worker->iGetMessage("veltranadownload://ID=6" + T + "URL=" + url + T + "TYPE=start" + T + "PATH=" + m_target.path()
                          + T + "NAME=" + name + T);
    ASSERT_EQ(m_reports.size(), 1);
    ASSERT_TRUE(m_reports.last().contains("TP=failed"));
    m_server.Serve("r.bin", QByteArray(3000, 'x'));

    const QString type = QString::fromLatin1(GetParam());
    QString command = "veltranadownload://ID=6" + T + "URL=" + url + T + "TYPE=" + type + T;
    if (type == "start")
        command += "PATH=" + m_target.path() + T;
    ASSERT_TRUE(HandOverFile::Write(command + "NAME=" + name + T));
    m_worker->rReadMessage();
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(m_reports.last(), "veltranadownloaderback://ID=6" + T + "PGS=100" + T + "SPD=0" + T + "SIZE=3000" + T
                                    + "TP=success" + T + "PATH=" + m_target.path() + "/" + name + T);
    EXPECT_EQ(QDir(m_target.path()).entryList(QDir::Files), QStringList{name});
}

INSTANTIATE_TEST_SUITE_P(Types, ResumeNameTest, ::testing::Values("continue", "start"));

} // namespace
