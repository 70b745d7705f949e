// Twenty downloads at once from a local server through the real manager and download workers,
// their reports routed into the download panel of a shown layer, beside twenty parallel curl runs
// of the same files in the same run. Prints the wall times, the throughput ratio and how long the
// user-interface thread was kept from its event loop (the longest gap between ticks of a 5-ms
// timer that also asks the window to repaint) while the reports arrived.
//
// Each file is 32 MiB unless VELTRANA_BENCH_DOWNLOAD_MB says otherwise; VELTRANA_BENCH_DOWNLOADS
// changes the count (20).

#include "BrowserStandIn.h"
#include "ProgramFolder.h"
#include "TestHttpServer.h"
#include "companions/common/CompanionNames.h"
#include "controls/button/mButton.h"
#include "lists/download/jDwnList.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/tests/StandInHost.h"
#include "platform/dde/DdeEndpoint.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

qint64 ThreadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// How long this thread has waited for a processor while ready to run (the scheduler's own count).
qint64 ThreadRunDelayNs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// The server runs in a thread of its own so that serving never waits for the measured thread.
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
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString Url(const QString& path) const { return m_server->Url(path); }

private:
    QThread m_thread;
    QObject m_context;
    TestHttpServer* m_server = nullptr;
};

// The user-interface thread's pulse: the longest gap between ticks, and the paints it got.
class Pulse : public QObject
{
public:
    explicit Pulse(QWidget* window)
        : m_window(window)
    {
        m_window->installEventFilter(this);
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = ThreadCpuNs();
            const qint64 delay = ThreadRunDelayNs();
            if (m_last >= 0 && now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestCpu = cpu - m_lastCpu;
                m_longestDelay = delay - m_lastDelay;
            }
            m_last = now;
            m_lastCpu = cpu;
            m_lastDelay = delay;
            m_window->update();
        });
    }
    void Start()
    {
        m_clock.start();
        m_last = -1;
        m_longest = 0;
        m_longestCpu = 0;
        m_longestDelay = 0;
        m_paints = 0;
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    double LongestMs() const { return double(m_longest) / 1e6; }
    // What this thread itself ran during that longest gap (the rest it waited for a processor).
    double LongestCpuMs() const { return double(m_longestCpu) / 1e6; }
    // How much of it the thread was ready to run and waited for a processor (the rest it slept,
    // for example on the display server).
    double LongestRunDelayMs() const { return double(m_longestDelay) / 1e6; }
    int Paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    QWidget* m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestCpu = 0;
    qint64 m_lastDelay = 0;
    qint64 m_longestDelay = 0;
    int m_paints = 0;
};

double CurlRun(const QString& curl, const QStringList& urls, const QString& folder, qint64 size)
{
    QList<QProcess*> runs;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < urls.size(); ++i) {
        auto* p = new QProcess;
        p->start(curl, { "-s", "-o", folder + QStringLiteral("curl%1.bin").arg(i), urls[i] });
        runs << p;
    }
    for (QProcess* p : runs)
        p->waitForFinished(600000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    for (int i = 0; i < urls.size(); ++i) {
        const QString file = folder + QStringLiteral("curl%1.bin").arg(i);
        if (QFileInfo(file).size() != size)
            std::fprintf(stderr, "curl run %d did not fetch the whole file\n", i);
        QFile::remove(file);
    }
    qDeleteAll(runs);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = EnvInt("VELTRANA_BENCH_DOWNLOADS", 20);
    const qint64 size = qint64(EnvInt("VELTRANA_BENCH_DOWNLOAD_MB", 32)) * 1024 * 1024;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));

    ProgramFolder programs; // first: its private runtime folder holds every endpoint below
    ServerThread server;
    QTemporaryDir dir;
    const QString target = dir.path() + QLatin1Char('/');
    QStringList urls;
    for (int i = 0; i < count; ++i)
        urls << server.Url(QStringLiteral("/fast/%1/file%2.bin").arg(size).arg(i));

    imaging::RegisterCodecs();
    imaging::test::SteppedClock clock; // the dialogs' fades are stepped; painting is real
    imaging::PngImageClock::SetDefault(&clock);
    panels::test::StandInHost host(&clock, QSize(1280, 800));
    host.show();
    QApplication::processEvents();
    panels::nMenu* layer = host.layer;

    programs.AddProgram(companions::ManagerProgram());
    programs.AddProgram(companions::DownloaderProgram());
    programs.StartBrowser();
    platform::dde::DdeServer browser(companions::BrowserService(), QStringLiteral("VeltranaConfig"));
    int reports = 0;
    qint64 longestReport = 0;
    bool managerUp = false;
    QObject::connect(&browser, &platform::dde::DdeServer::Execute, [&](const QString& text) {
        if (text == QLatin1String("VeltranaManagerIsRunning"))
            managerUp = true;
        if (text.startsWith(QLatin1String("veltranadownloaderback://"))) {
            ++reports;
            QElapsedTimer t;
            t.start();
            layer->GetDwnMessage(text);
            longestReport = qMax(longestReport, t.nsecsElapsed());
        }
    });
    browser.Listen();
    platform::dde::DdeClient client;
    QObject::connect(layer, &panels::nMenu::DwnSendToManager, [&](const QString& text) {
        client.Post(companions::ManagerService(), companions::ManagerTopic(), text);
    });
    programs.Start(companions::ManagerProgram());
    if (!WaitUntil([&] { return managerUp; }, 15000)) {
        std::fprintf(stderr, "the manager did not start\n");
        return 1;
    }

    double curlBefore = 0;
    if (!curl.isEmpty())
        curlBefore = CurlRun(curl, urls, target, size);

    Pulse pulse(layer);
    // The same pulse with the panel open and nothing arriving: what painting alone costs here.
    layer->aShowDownload(host.ScreenPicture());
    clock.Advance(1200);
    pulse.Start();
    WaitUntil([] { return false; }, 2000);
    pulse.Stop();
    const double idleStall = pulse.LongestMs();
    const int idlePaints = pulse.Paints();

    QElapsedTimer wall;
    wall.start();
    for (const QString& url : urls) {
        layer->aShowNewDw(host.ScreenPicture(), url, target);
        clock.Advance(1200);
        layer->setOKCommand();
        clock.Advance(1200);
        // Between two confirmations the browser is back in its event loop, as it is between two
        // clicks of a person: the start request just made goes out.
        QCoreApplication::processEvents();
    }
    const double setup = double(wall.nsecsElapsed()) / 1e9;
    // From here on only the reports and the painting run on this thread.
    pulse.Start();
    const auto finished = [&] {
        int done = 0;
        for (int i = 0; i < layer->Downloads().DwnCount(); ++i) {
            const QString state = layer->Downloads().DwnItem(i)->GetDwnType();
            if (state == QLatin1String("success"))
                ++done;
            else if (state == QLatin1String("paused"))
                return -1;
        }
        return done;
    };
    WaitUntil([&] { return finished() == count || finished() < 0; }, 600000);
    const double ours = double(wall.nsecsElapsed()) / 1e9;
    pulse.Stop();
    const int done = finished();

    double curlAfter = 0;
    if (!curl.isEmpty())
        curlAfter = CurlRun(curl, urls, target, size);

    int whole = 0;
    for (int i = 0; i < count; ++i)
        whole += QFileInfo(target + QStringLiteral("file%1.bin").arg(i)).size() == size ? 1 : 0;

    const double mib = double(size) * count / 1048576.0;
    std::printf("downloads: %d x %.0f MiB, finished %d, files whole %d\n", count, double(size) / 1048576.0,
        qMax(done, 0), whole);
    std::printf(
        "browser road: %.2f s (%.1f MiB/s), %d reports routed; the twenty dialogs took %.2f s of it\n", ours,
        mib / ours, reports, setup);
    if (!curl.isEmpty()) {
        const double best = qMin(curlBefore, curlAfter);
        std::printf("curl x%d: %.2f s before, %.2f s after (%.1f MiB/s at best)\n", count, curlBefore,
            curlAfter, mib / best);
        std::printf("throughput ratio (browser / best curl): %.2f\n", best / ours);
    } else {
        std::printf("curl is not installed: no comparison\n");
    }
    std::printf("longest report handling: %.2f ms\n", double(longestReport) / 1e6);
    std::printf(
        "user-interface thread: longest stall %.1f ms (of it %.1f ms running on the thread), %d paints"
        " in %.2f s while reports arrived; %.1f ms, %d paints in 2 s with nothing arriving\n",
        pulse.LongestMs(), pulse.LongestCpuMs(), pulse.Paints(), ours, idleStall, idlePaints);
    std::printf("of the longest stall, %.1f ms waiting for a processor while ready to run\n",
        pulse.LongestRunDelayMs());
    imaging::PngImageClock::SetDefault(nullptr);
    return done == count && whole == count ? 0 : 2;
}
