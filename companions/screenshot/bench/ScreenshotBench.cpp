// A page picture from request to report through the real manager and screenshot worker, beside
// headless Chromium taking its own screenshot of the same page in the same run. Both start a
// fresh browser engine for each picture. The worker waits 700 ms after the page completes
// before it captures and Chromium does not, so the worker's time is also given without that
// wait ("without_settle_ms").

#include "companions/common/CompanionNames.h"
#include "platform/dde/DdeEndpoint.h"

#include "BrowserStandIn.h"
#include "PageServer.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

// Three backslashes once the escapes are read: the mark that ends each field of a request.
const QString T = QStringLiteral("\\\\\\");
// A number of its own beside FrmMain::SettleMs: change both together, or without_settle_ms is off
// by the difference.
constexpr double SettleMs = 700.0;

QByteArray BenchPage()
{
    QByteArray html = "<html><head><title>tile</title><style>body{margin:0;font:16px sans-serif;"
                      "background:#eef3fb}.row{height:40px;margin:8px;background:#3b7bd8;color:#fff;"
                      "padding:8px}</style></head><body><h1>Veltrana</h1>";
    // Each row takes 40 + 2 x 8 padding + 8 shared margin = 64 pixels, so thirty make about 1920
    // and the page is taller than the 716 pixel picture.
    for (int i = 0; i < 30; ++i)
        html += "<div class=\"row\">row " + QByteArray::number(i) + " of a page with some text</div>";
    return html + "</body></html>";
}

struct Setup
{
    ProgramFolder folder;
    PageServer pages;
    BrowserStandIn browser;
    platform::dde::DdeClient client;
    bool ready = false;

    Setup()
    {
        pages.AddPage(QStringLiteral("/tile"), BenchPage());
        ready = folder.IsValid() && pages.Start()
                && folder.AddProgram(companions::ManagerProgram())
                && folder.AddProgram(companions::ScreenshotProgram()) && folder.StartBrowser() > 0
                && browser.Listen() && folder.Start(companions::ManagerProgram()) > 0
                && browser.WaitForText(QStringLiteral("VeltranaManagerIsRunning"));
    }
};

// Built on the first call and shared by both benchmarks, so starting the manager is never part of
// a measured time. The first call has to come after main has made its application object.
Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_WorkerRequestToReport(benchmark::State& state)
{
    Setup& s = Shared();
    if (!s.ready) {
        state.SkipWithError("the manager and worker could not be set up");
        return;
    }
    int n = 0;
    double total = 0;
    for (auto _ : state) {
        // IDs run bench1, bench2 and so on, plain letters and digits as the worker demands, and
        // give each round a picture file of its own.
        const QString id = QStringLiteral("bench%1").arg(++n);
        // The wait below looks at the scheme only and not at the ID, so a report left from the
        // round before would end it at once.
        s.browser.Clear();
        QElapsedTimer clock;
        clock.start();
        s.client.Execute(companions::ManagerService(), companions::ManagerTopic(),
                         QStringLiteral("veltranascreenshot://ID=") + id + T + QStringLiteral("URL=")
                             + s.pages.Url(QStringLiteral("/tile")) + T);
        const bool reported = s.browser.WaitFor(
            [](const QString& text) { return text.startsWith(QLatin1String("veltranascreenshotback://")); },
            60000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!reported) {
            state.SkipWithError("no report");
            return;
        }
        total += seconds;
        state.SetIterationTime(seconds);
    }
    // The mean of the rounds in milliseconds, less the settle time: 6.0 s over 5 rounds gives 6000
    // / 5 - 700 = 500.
    state.counters["without_settle_ms"] = total * 1000.0 / n - SettleMs;
}
BENCHMARK(BM_WorkerRequestToReport)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ChromiumHeadlessScreenshot(benchmark::State& state)
{
    Setup& s = Shared();
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (!s.ready || chromium.isEmpty()) {
        state.SkipWithError("chromium is not installed");
        return;
    }
    const QString file = s.folder.File(QStringLiteral("chromium.png"));
    for (auto _ : state) {
        // The file's existence is the only sign of success checked below, so a picture left from
        // the round before would hide a failed run.
        QFile::remove(file);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        // The window size equals the worker's capture area and the scroll bars are hidden, as the
        // worker's overhanging view keeps its own out, so both pictures cover a like area.
        process.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                 QStringLiteral("--disable-gpu"), QStringLiteral("--hide-scrollbars"),
                                 QStringLiteral("--no-first-run"),
                                 // Nothing but the local page server is reached.
                                 QStringLiteral("--disable-background-networking"),
                                 QStringLiteral("--disable-component-update"),
                                 QStringLiteral("--disable-sync"), QStringLiteral("--no-pings"),
                                 QStringLiteral("--disable-domain-reliability"),
                                 QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
                                 QStringLiteral("--user-data-dir=") + s.folder.File(QStringLiteral("chromium-profile")),
                                 QStringLiteral("--window-size=1024,716"),
                                 QStringLiteral("--screenshot=") + file,
                                 s.pages.Url(QStringLiteral("/tile"))});
        // The page server runs on this thread: keep serving while Chromium works.
        WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
        // Read once the wait for the process is over, so Chromium's shutdown counts here, while
        // the worker's clock stops when its report arrives.
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!QFile::exists(file)) {
            state.SkipWithError("chromium wrote no screenshot");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ChromiumHeadlessScreenshot)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// The application object comes first because the sockets and processes used by the benchmarks need
// it for their events.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
