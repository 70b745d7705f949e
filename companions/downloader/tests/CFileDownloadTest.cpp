#include "companions/downloader/CFileDownload.h"

#include "TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using companions::CFileDownload;

class CFileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Target(const QString& name = "out.bin") const { return m_dir.filePath(name); }
    QStringList FolderEntries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    struct Event {
        qint64 progress;
        qint64 maximum;
        qint64 speed;
        qint64 at;
    };
    void Record(CFileDownload& d)
    {
        m_clock.start();
        QObject::connect(&d, &CFileDownload::OnProgress, [this](qint64 p, qint64 m, qint64 s, int, const QString&) {
            m_events.push_back({p, m, s, m_clock.elapsed()});
        });
    }

    TestHttpServer m_server;
    QTemporaryDir m_dir;
    std::vector<Event> m_events;
    QElapsedTimer m_clock;
};

TEST_F(CFileDownloadTest, FetchesTheWholeFileUnderItsNameAndThrottlesEvents)
{
    CFileDownload d;
    Record(d);
    const qint64 size = 3 * 1024 * 1024;
    ASSERT_TRUE(d.StartDownloading(m_server.Url("/slow/3145728/262144/a.bin"), Target()));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(Target(), size));
    EXPECT_EQ(FolderEntries(), QStringList{"out.bin"});
    EXPECT_FALSE(d.IsBusy());
    ASSERT_FALSE(m_events.empty());
    for (size_t i = 0; i < m_events.size(); ++i) {
        EXPECT_GT(m_events[i].progress, 0);
        EXPECT_EQ(m_events[i].maximum, size);
        if (i > 0) {
            EXPECT_GE(m_events[i].progress, m_events[i - 1].progress);
            EXPECT_GE(m_events[i].at - m_events[i - 1].at, 100) << "events closer than the throttle allows";
        }
    }
}

// A transfer that stalls after a burst: the burst's last bytes were held back by the limit, and
// still reach the handler, so the progress shown is where the transfer stands.
TEST_F(CFileDownloadTest, ProgressHeldBackByTheLimitComesWhenTheTransferStalls)
{
    CFileDownload d;
    Record(d);
    const qint64 size = 4 * 1024 * 1024;
    bool released = false;
    QObject::connect(&d, &CFileDownload::OnProgress, [&](qint64 p, qint64, qint64, int, const QString&) {
        if (p == size / 2 && !released) {
            released = true;
            m_server.ReleaseGates();
        }
    });
    // Half the file, then nothing until the handler has seen exactly half.
    d.SetStallTimeout(5000);
    ASSERT_TRUE(d.StartDownloading(m_server.Url("/gate/4194304/a.bin"), Target()));
    EXPECT_TRUE(released);
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(Target(), size));
}

struct FaultCase {
    const char* name;
    const char* path;
};

class CFileDownloadFaultTest : public CFileDownloadTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CFileDownloadFaultTest, FailsAndLeavesNoFile)
{
    CFileDownload d;
    d.SetStallTimeout(400);
    EXPECT_FALSE(d.StartDownloading(m_server.Url(GetParam().path), Target()));
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(',').toStdString();
    EXPECT_FALSE(d.IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Faults, CFileDownloadFaultTest,
                         ::testing::Values(FaultCase{"NotFound", "/missing/a.bin"},
                                           FaultCase{"ClosedHalfWay", "/half/1048576/a.bin"},
                                           FaultCase{"Stalled", "/stall/1048576/a.bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFileDownloadTest, RefusedTargetsAndAddresses)
{
    CFileDownload d;
    EXPECT_FALSE(d.StartDownloading(m_server.Url("/file/100/a.bin"), m_dir.filePath("missing/out.bin")));
    EXPECT_FALSE(d.StartDownloading(m_server.Url("/file/100/a.bin"), m_dir.path()));
    EXPECT_FALSE(d.StartDownloading("file:///etc/hostname", Target()));
    EXPECT_FALSE(d.StartDownloading("not an address", Target()));
    EXPECT_TRUE(FolderEntries().isEmpty());
    EXPECT_EQ(m_server.TotalRequests(), 0);
}

TEST_F(CFileDownloadTest, FollowsARedirectAndTakesABodyWithoutLength)
{
    CFileDownload d;
    Record(d);
    ASSERT_TRUE(d.StartDownloading(m_server.Url("/redirect/file/70000/a.bin"), Target("r.bin")));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(Target("r.bin"), 70000));
    m_events.clear();
    ASSERT_TRUE(d.StartDownloading(m_server.Url("/nolength/200000/a.bin"), Target("n.bin")));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(Target("n.bin"), 200000));
    for (const Event& e : m_events)
        EXPECT_EQ(e.maximum, 0);
}

// Redirects that come round to an address already asked for fail with words of their own; a
// redirect to an address that cannot be downloaded keeps its own.
TEST_F(CFileDownloadTest, RedirectLoopFailsSayingSo)
{
    const auto to = [](const QByteArray& where) {
        return "HTTP/1.1 302 Found\r\nLocation: " + where + "\r\nContent-Length: 0\r\n\r\n";
    };
    m_server.ServeRaw("self", to("/raw/self"));
    m_server.ServeRaw("ping", to("/raw/pong?x=1"));
    m_server.ServeRaw("pong", to("/raw/ping"));
    m_server.ServeRaw("ftp", to("ftp://127.0.0.1/a.bin"));
    struct Case {
        const char* path;
        const char* words;
    };
    const Case cases[] = {
        {"/raw/self", "服务器的转向绕成了圈，无法下载"},
        {"/raw/ping", "服务器的转向绕成了圈，无法下载"},
        {"/raw/ftp", "服务器转到了不能下载的地址"},
    };
    for (const Case& c : cases) {
        CFileDownload d;
        EXPECT_FALSE(d.StartDownloading(m_server.Url(c.path), Target())) << c.path;
        EXPECT_EQ(d.FailureText(), QString::fromUtf8(c.words)) << c.path;
        EXPECT_TRUE(FolderEntries().isEmpty()) << c.path;
    }
    EXPECT_LE(m_server.RequestCount("/raw/ping"), 2);
}

TEST_F(CFileDownloadTest, AbortFromTheProgressHandlerFailsTheRunningTransfer)
{
    CFileDownload d;
    bool nestedRefused = false;
    int events = 0;
    QObject::connect(&d, &CFileDownload::OnProgress, [&](qint64, qint64, qint64, int, const QString&) {
        ++events;
        // A second start while one runs is refused without touching the first.
        nestedRefused = !d.StartDownloading(m_server.Url("/file/10/b.bin"), Target("b.bin"));
        d.AbortDownloading();
    });
    EXPECT_FALSE(d.StartDownloading(m_server.Url("/slow/2097152/65536/a.bin"), Target()));
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(nestedRefused);
    EXPECT_TRUE(FolderEntries().isEmpty());
    // The object can run the next transfer.
    EXPECT_TRUE(d.StartDownloading(m_server.Url("/file/1000/a.bin"), Target()));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(Target(), 1000));
}

TEST_F(CFileDownloadTest, ReplacesAnExistingFileOnlyWhenComplete)
{
    QFile old(Target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    CFileDownload d;
    EXPECT_FALSE(d.StartDownloading(m_server.Url("/half/100000/a.bin"), Target()));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
    old.close();
    EXPECT_TRUE(d.StartDownloading(m_server.Url("/file/100000/a.bin"), Target()));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(Target(), 100000));
}

// Keeping existing files, a file that appears under the target's name while the transfer runs
// stays as it is, and so does one under the first free name: the finished file takes the next
// free one and says where it went.
TEST_F(CFileDownloadTest, KeepingExistingFilesAFileThatAppearsMeanwhileStays)
{
    CFileDownload d;
    d.SetKeepExisting(true);
    bool written = false;
    QObject::connect(&d, &CFileDownload::OnProgress, [&](qint64, qint64, qint64, int, const QString&) {
        if (written)
            return;
        written = true;
        for (const char* name : {"out.bin", "out(1).bin"}) {
            QFile f(Target(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
        m_server.ReleaseGates();
    });
    ASSERT_TRUE(d.StartDownloading(m_server.Url("/gate/200000/a.bin"), Target()));
    EXPECT_TRUE(written);
    EXPECT_EQ(d.SavedPath(), Target("out(2).bin"));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(Target("out(2).bin"), 200000));
    for (const char* name : {"out.bin", "out(1).bin"}) {
        QFile f(Target(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("mine")) << name;
    }
    QStringList entries = FolderEntries();
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"out(1).bin", "out(2).bin", "out.bin"}));
}

// The folder check is asked as the transfer starts (a refusal there asks nothing of the server),
// as the finished file is put in place, and once it stands there: a refusal at any of them fails
// the transfer with the check's words and leaves nothing in the folder.
TEST_F(CFileDownloadTest, AFolderRefusedAtAnyLookKeepsNoFile)
{
    struct Case {
        const char* name;
        int refusedAt; // the look that refuses: 1 the start, 2 before placing, 3 after it
        int requests;
    };
    const Case cases[] = {{"AtTheStart", 1, 0}, {"BeforePlacing", 2, 1}, {"OncePlaced", 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/file/20000/%1.bin").arg(c.name);
        CFileDownload d;
        d.SetKeepExisting(true);
        int looks = 0;
        d.SetFolderCheck([&](int folderFd) {
            EXPECT_GE(folderFd, 0);
            return ++looks == c.refusedAt ? QStringLiteral("refused here") : QString();
        });
        EXPECT_FALSE(d.StartDownloading(m_server.Url(path), Target()));
        EXPECT_EQ(d.FailureText(), "refused here");
        EXPECT_EQ(looks, c.refusedAt);
        EXPECT_EQ(m_server.RequestCount(path), c.requests);
        EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(',').toStdString();
    }
    // Looked at three times when nothing refuses.
    CFileDownload d;
    int looks = 0;
    d.SetFolderCheck([&](int) {
        ++looks;
        return QString();
    });
    EXPECT_TRUE(d.StartDownloading(m_server.Url("/file/100/a.bin"), Target()));
    EXPECT_EQ(looks, 3);
}

// The target's folder is swapped for a link to another while the transfer runs: the file goes
// neither where the link leads nor into the folder that was moved away, and the transfer fails.
// The folder check is asked about where the path leads now, and says why when it refuses that.
TEST_F(CFileDownloadTest, AFolderSwappedWhileTheTransferRunsReceivesNothing)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    for (const bool refuseOther : {false, true}) {
        SCOPED_TRACE(refuseOther ? "the link's folder refused" : "any folder");
        const QString folder = m_dir.filePath("target");
        ASSERT_TRUE(QDir().mkpath(folder));
        CFileDownload d;
        d.SetKeepExisting(true);
        const QByteArray otherPath = QFile::encodeName(other.path());
        d.SetFolderCheck([&](int folderFd) {
            struct stat there {};
            struct stat refused {};
            const bool isOther = ::fstat(folderFd, &there) == 0 && ::stat(otherPath.constData(), &refused) == 0
                && there.st_ino == refused.st_ino && there.st_dev == refused.st_dev;
            return refuseOther && isOther ? QStringLiteral("not there") : QString();
        });
        bool swapped = false;
        QObject::connect(&d, &CFileDownload::OnProgress, [&](qint64, qint64, qint64, int, const QString&) {
            if (swapped)
                return;
            swapped = QDir().rename(folder, folder + ".old") && QFile::link(other.path(), folder);
            m_server.ReleaseGates();
        });
        EXPECT_FALSE(d.StartDownloading(m_server.Url("/gate/200000/a.bin"), folder + "/a.bin"));
        ASSERT_TRUE(swapped);
        EXPECT_EQ(d.FailureText(), refuseOther ? "not there" : "无法保存文件");
        EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QDir(folder + ".old").entryList(QDir::Files | QDir::Hidden).isEmpty());
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir(folder + ".old").removeRecursively());
    }
}

} // namespace
