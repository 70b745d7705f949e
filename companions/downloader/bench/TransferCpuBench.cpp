// What a transfer costs the processor, free of how busy the machine is: CFileDownload fetching
// one file from a local server (the server's own thread left out) beside curl fetching the same
// file, both as processor seconds per GiB. Also shows the wall time of each.
//
// The size is 1 GiB unless VELTRANA_BENCH_DOWNLOAD_MB says otherwise; VELTRANA_BENCH_RUNS
// changes the number of rounds (3).

#include "companions/downloader/CFileDownload.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double UsageSeconds(int who)
{
    rusage u {};
    getrusage(who, &u);
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

double ThreadSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The server in a thread of its own, whose processor time can be asked for and left out.
class ServerThread
{
public:
    ServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        Run([this] {
            m_server = new TestHttpServer();
            m_server->Start();
        });
    }
    ~ServerThread()
    {
        Run([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }
    QString Url(const QString& path) const { return m_server->Url(path); }
    double CpuSeconds()
    {
        double s = 0;
        Run([&s] { s = ThreadSeconds(); });
        return s;
    }

private:
    template<typename F>
    void Run(F f)
    {
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }
    QThread m_thread;
    QObject m_context;
    TestHttpServer* m_server = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 size = qint64(EnvInt("VELTRANA_BENCH_DOWNLOAD_MB", 1024)) * 1024 * 1024;
    const int runs = EnvInt("VELTRANA_BENCH_RUNS", 3);
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    ServerThread server;
    QTemporaryDir dir;
    const double gib = double(size) / (1024.0 * 1024.0 * 1024.0);
    std::printf("one %.0f MiB file from a local server, processor seconds per GiB (wall seconds)\n",
        double(size) / 1048576.0);
    for (int run = 0; run < runs; ++run) {
        const QString url = server.Url(QStringLiteral("/fast/%1/file%2.bin").arg(size).arg(run));
        const QString target = dir.filePath(QStringLiteral("ours.bin"));

        const double selfBefore = UsageSeconds(RUSAGE_SELF);
        const double serverBefore = server.CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        companions::CFileDownload d;
        const bool ok = d.StartDownloading(url, target);
        const double oursWall = double(wall.nsecsElapsed()) / 1e9;
        const double ours = (UsageSeconds(RUSAGE_SELF) - selfBefore) - (server.CpuSeconds() - serverBefore);
        const bool whole = ok && QFile(target).size() == size;
        QFile::remove(target);

        double theirs = 0;
        double theirsWall = 0;
        if (!curl.isEmpty()) {
            const double childrenBefore = UsageSeconds(RUSAGE_CHILDREN);
            wall.restart();
            QProcess p;
            p.start(curl, { "-s", "-o", dir.filePath(QStringLiteral("curl.bin")), url });
            p.waitForFinished(600000);
            theirsWall = double(wall.nsecsElapsed()) / 1e9;
            theirs = UsageSeconds(RUSAGE_CHILDREN) - childrenBefore;
            QFile::remove(dir.filePath(QStringLiteral("curl.bin")));
        }
        std::printf("run %d: CFileDownload %.3f s/GiB (%.2f s)%s", run + 1, ours / gib, oursWall,
            whole ? "" : " NOT WHOLE");
        if (!curl.isEmpty())
            std::printf(", curl %.3f s/GiB (%.2f s), ratio %.2f", theirs / gib, theirsWall, ours / theirs);
        std::printf("\n");
    }
    return 0;
}
