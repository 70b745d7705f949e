// A big download from a local server through the real manager and download worker, beside
// curl fetching the same file in the same run. Reports bytes per second, the progress reports
// the browser would see, and the worker's peak memory (the file is streamed to disk).
//
// The size defaults to 1 GiB; VELTRANA_BENCH_DOWNLOAD_MB changes it.

#include "companions/common/CompanionNames.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/MessageFields.h"

#include "BrowserStandIn.h"
#include "ProgramFolder.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

const QString T = QStringLiteral("\\\\\\");

qint64 DownloadBytes()
{
    bool ok = false;
    const qint64 mb = qEnvironmentVariableIntValue("VELTRANA_BENCH_DOWNLOAD_MB", &ok);
    return (ok && mb > 0 ? mb : 1024) * 1024 * 1024;
}

// The server runs in a thread of its own so that serving never waits for the measuring side.
class ServerThread
{
public:
    ServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new TestHttpServer();
                m_server->Start();
            },
            Qt::BlockingQueuedConnection);
    }
    QString Url(const QString& path) const { return m_server->Url(path); }

private:
    QThread m_thread;
    QObject m_context;
    TestHttpServer* m_server = nullptr; // lives as long as the program
};

ServerThread& Server()
{
    static ServerThread* server = new ServerThread;
    return *server;
}

qint64 ResidentKiB(qint64 pid, const char* key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void BM_CurlDownload(benchmark::State& state)
{
    const QString curl = QStandardPaths::findExecutable("curl");
    if (curl.isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    const qint64 size = DownloadBytes();
    const QString url = Server().Url(QString("/fast/%1/big.bin").arg(size));
    QTemporaryDir dir;
    for (auto _ : state) {
        const QString file = dir.filePath("curl.bin");
        const int rc = QProcess::execute(curl, {"-s", "-o", file, url});
        if (rc != 0 || QFileInfo(file).size() != size) {
            state.SkipWithError("curl download failed");
            return;
        }
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ManagerAndWorkerDownload(benchmark::State& state)
{
    const qint64 size = DownloadBytes();
    const QString url = Server().Url(QString("/fast/%1/big.bin").arg(size));
    ProgramFolder folder;
    folder.AddProgram(companions::ManagerProgram());
    folder.AddProgram(companions::DownloaderProgram());
    folder.StartBrowser();
    BrowserStandIn browser;
    browser.Listen();
    folder.Start(companions::ManagerProgram());
    if (!browser.WaitForText("VeltranaManagerIsRunning")) {
        state.SkipWithError("the manager did not start");
        return;
    }
    platform::dde::DdeClient client;
    // A person's download never goes into the program folder: the files go to a folder of their own.
    QTemporaryDir saved;
    const QString target = saved.path() + "/dl/";
    QDir().mkpath(target);

    qint64 peakKiB = 0;
    qint64 firstReportMs = 0;
    int reports = 0;
    int id = 0;
    for (auto _ : state) {
        const QString sid = QString::number(++id);
        browser.Clear();
        client.Execute(companions::ManagerService(), companions::ManagerTopic(),
                       "veltranadownload://ID=" + sid + T + "URL=" + url + T + "TYPE=start" + T + "PATH=" + target + T
                           + "NAME=big.bin" + T);
        QString final;
        qint64 worker = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 firstAt = -1;
        qint64 nextSample = 0;
        WaitUntil(
            [&] {
                if (firstAt < 0 && !browser.Received().isEmpty())
                    firstAt = clock.elapsed();
                if (worker == 0)
                    worker = folder.RunningHere(companions::DownloaderProgram()).value(0);
                // Reading another process's status takes its memory lock: sampling it often
                // would slow the worker down. The high-water mark needs only a look now and then.
                if (clock.elapsed() >= nextSample) {
                    peakKiB = qMax(peakKiB, ResidentKiB(worker, "VmHWM:"));
                    nextSample = clock.elapsed() + 100;
                }
                for (const QString& m : browser.Received()) {
                    const QString tp = platform::dde::MessageField(m, "TP");
                    if (tp == "success" || tp == "failed")
                        final = tp;
                }
                return !final.isEmpty();
            },
            600000);
        if (final != "success" || QFileInfo(target + "big.bin").size() != size) {
            state.SkipWithError("the download failed");
            return;
        }
        state.PauseTiming();
        reports += browser.Received().size();
        firstReportMs += firstAt;
        QFile::remove(target + "big.bin");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["reports_per_download"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
    state.counters["first_report_ms"] = static_cast<double>(firstReportMs) / static_cast<double>(state.iterations());
    state.counters["worker_peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ManagerAndWorkerDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Server();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
