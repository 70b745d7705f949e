// What a browser costs while nothing happens: Veltrana4 and Falkon side by side in one run, each
// with one small page from 127.0.0.1 open and nothing changing. Both start at once (Veltrana4
// from a fresh program folder, its manager started apart from it; Falkon with an empty profile
// in a temporary HOME), each with the page's address on its command line. At each one's load
// event the memory of its process tree is read: PSS, and the distinct resident pages (the pages
// only the tree maps, each once: what the machine gets back when the tree ends; needs root). A
// page another program maps as well (a library another Qt 6 program has loaded) counts for
// neither browser, so the memory figures want a machine without other browsers or tests; after
// the settle time the figure as on a quiet machine is given as well (what other Qt programs map
// besides the tree counts for it).
// Once both have loaded, the run waits the settle time, reads the distinct pages again (by then
// the browser has made the windows it leaves until after the first page), and then counts the processor time of
// both trees (browser, manager, the engine's processes; every thread as the scheduler counts its
// run time) over the measure time, in per cent of one core. The load average of the machine is printed beside every run: figures taken on a
// busy machine are noisy, which is why both browsers are measured in the same window.
//
// Run under a display of its own, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- build/bench/idle_bench --runs 5
// Options: --runs N (default 3), --settle S (seconds, default 10), --measure S (default 30),
// --no-falkon, --detail (the processor time of each process of the trees, and of each thread
// that ran, with its wakeups a second; each process's share of the memory after the settle
// time), --browser PATH and
// --manager PATH (another build's programs in place of this one's; the Theme folder beside the
// browser goes along).

#include "pageview/tests/LocalPageServer.h"
#include "platform/process/ProcessList.h"
#include "programs/browser/bench/BenchSupport.h"
#include "programs/browser/bench/DistinctPages.h"
#include "programs/browser/bench/TreeMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::CopyFolder;
using bench::End;
using bench::LoadAverage;

bool Wait(const std::function<bool()>& done, qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}

// Processor time of every thread of a tree in nanoseconds, by thread id with its process: the
// time the scheduler ran each thread (/proc/<pid>/task/<tid>/schedstat, exact), not the clock-tick
// samples of /proc/<pid>/stat, which charge a whole tick to whoever runs when it falls and so
// overcharge a program whose timers wake it on the tick. A thread that ends during the measure
// takes its time with it; idle trees start and end next to none.
struct ThreadTime
{
    qint64 pid = 0;
    long long ns = 0;
    long long slices = 0; // times the scheduler ran the thread: its wakeups, near enough
    QString name;
};

std::map<qint64, ThreadTime> TreeCpu(const QList<qint64>& roots)
{
    std::map<qint64, ThreadTime> threads;
    for (const bench::ProcessPss& p : bench::TreeProcesses(roots)) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(p.pid);
        for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
            QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
            const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
            threads[tid.toLongLong()] = { p.pid, fields.value(0).toLongLong(), fields.value(2).toLongLong(), name };
        }
    }
    return threads;
}

// What each process of the tree ran between the two looks, in nanoseconds.
std::map<qint64, long long> UsedByProcess(
    const std::map<qint64, ThreadTime>& before, const std::map<qint64, ThreadTime>& after)
{
    std::map<qint64, long long> used;
    for (const auto& [tid, now] : after) {
        const auto was = before.find(tid);
        used[now.pid] += now.ns - (was != before.end() && was->second.pid == now.pid ? was->second.ns : 0);
    }
    return used;
}

// One browser of a run: its process, the roots of its tree, its memory at the load event.
struct Browser
{
    const char* name = "";
    QString key; // the page's query, which the load event's report carries
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::function<QList<qint64>()> roots;
    bool loaded = false;
    long long pssKb = 0;
    bench::DistinctMemory distinct;
    bench::DistinctMemory settled; // after the settle time: every window made by then
    std::map<qint64, ThreadTime> before;
};

struct Spread
{
    std::vector<double> values;
    QString Text(const char* unit, int decimals = 1) const
    {
        if (values.empty())
            return QStringLiteral("-");
        double sum = 0;
        for (double v : values)
            sum += v;
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("mean %1 %2 (%3–%4), %5 runs")
            .arg(sum / double(values.size()), 0, 'f', decimals)
            .arg(QLatin1String(unit))
            .arg(*lo, 0, 'f', decimals)
            .arg(*hi, 0, 'f', decimals)
            .arg(values.size());
    }
};

struct Totals
{
    Spread cpu, pss, distinct, uss, settled, quiet;
};

QByteArray Page(const QString& key)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Idle " + key.toLatin1()
        + "</title></head><body><h1>A quiet page</h1><p>Some text of a small local page that never changes: "
          "no script runs after the load event, nothing moves.</p><p><a href='/elsewhere'>A link</a></p>"
          "<script>addEventListener('load', () => fetch('/loaded?"
        + key.toLatin1() + "'));</script></body></html>";
}

// Per process, then every thread of it that ran: its share of a core and its wakeups a second.
void PrintDetail(const std::map<qint64, ThreadTime>& before, const std::map<qint64, ThreadTime>& after,
    const std::map<qint64, long long>& used, double seconds)
{
    for (const auto& [pid, ns] : used) {
        std::printf("      %-40s %6.2f %%\n", qPrintable(bench::ProcessName(pid).left(40)), 100.0 * double(ns) / 1e9 / seconds);
        for (const auto& [tid, now] : after) {
            if (now.pid != pid)
                continue;
            const auto was = before.find(tid);
            const bool same = was != before.end() && was->second.pid == now.pid;
            const long long ran = now.ns - (same ? was->second.ns : 0);
            const long long woke = now.slices - (same ? was->second.slices : 0);
            if (ran > 0)
                std::printf("        %-20s %6.3f %% %7.1f wakeups/s\n", qPrintable(now.name.left(20)),
                    100.0 * double(ran) / 1e9 / seconds, double(woke) / seconds);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    int settleS = 10;
    int measureS = 30;
    bool falkon = true;
    bool detail = false;
    QString browserBinary = QStringLiteral(BROWSER_BINARY);
    QString managerBinary = QStringLiteral(MANAGER_BINARY);
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--settle") && i + 1 < args.size())
            settleS = std::max(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--measure") && i + 1 < args.size())
            measureS = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--no-falkon"))
            falkon = false;
        else if (args[i] == QLatin1String("--browser") && i + 1 < args.size())
            browserBinary = args[++i];
        else if (args[i] == QLatin1String("--manager") && i + 1 < args.size())
            managerBinary = args[++i];
        else if (args[i] == QLatin1String("--detail"))
            detail = true;
    }
    pageview::LocalPageServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    server.AddPage(QStringLiteral("/loaded"), "", "text/plain");
    std::printf("Idle with one page open: settle %d s, measure %d s, %d runs; %d processors\n", settleS, measureS,
        runs, QThread::idealThreadCount());

    Totals vt, ft;
    for (int run = 1; run <= runs; ++run) {
        // Veltrana4 in a program folder of its own.
        QTemporaryDir program;
        QTemporaryDir runtime;
        const QString manager = program.filePath(QStringLiteral("VeltranaManager"));
        if (!QFile::copy(browserBinary, program.filePath(QStringLiteral("Veltrana4")))
            || !QFile::copy(managerBinary, manager)
            || !CopyFolder(QFileInfo(browserBinary).absolutePath() + "/Theme", program.filePath("Theme"))) {
            std::fprintf(stderr, "the program folder could not be made\n");
            return 1;
        }
        for (const char* f : { "Veltrana4", "VeltranaManager" })
            QFile::setPermissions(program.filePath(f), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir home;

        std::vector<Browser> browsers(falkon ? 2 : 1);
        Browser& v = browsers[0];
        v.name = "Veltrana4";
        v.key = QStringLiteral("v%1").arg(run);
        server.AddPage("/" + v.key, Page(v.key));
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VELTRANA_RUNTIME_DIR", runtime.path());
            env.insert("VELTRANA_ADDRESS_WEATHER", QString()); // no outside service
            v.process->setProcessEnvironment(env);
            v.process->setWorkingDirectory(runtime.path());
            v.process->setStandardOutputFile(QProcess::nullDevice());
            v.process->setStandardErrorFile(QProcess::nullDevice());
        }
        QProcess* vp = v.process.get();
        v.roots = [vp, manager] {
            QList<qint64> roots{ vp->processId() };
            roots += platform::ProcessIdsOfProgramAt(manager);
            return roots;
        };
        if (falkon) {
            Browser& f = browsers[1];
            f.name = "Falkon";
            f.key = QStringLiteral("f%1").arg(run);
            server.AddPage("/" + f.key, Page(f.key));
            f.process->setProcessEnvironment(bench::FreshHome(home.path()));
            f.process->setWorkingDirectory(home.path());
            f.process->setStandardOutputFile(QProcess::nullDevice());
            f.process->setStandardErrorFile(QProcess::nullDevice());
            QProcess* fp = f.process.get();
            f.roots = [fp] { return QList<qint64>{ fp->processId() }; };
        }
        // Which starts first alternates, so that neither always meets the other's start.
        for (size_t k = 0; k < browsers.size(); ++k) {
            Browser& b = browsers[(k + size_t(run)) % browsers.size()];
            if (&b == &v)
                b.process->start(program.filePath(QStringLiteral("Veltrana4")), { server.Url("/" + b.key) });
            else
                b.process->start(QStringLiteral("falkon"), { QStringLiteral("--no-extensions"), server.Url("/" + b.key) });
        }
        const bool allLoaded = Wait([&] {
            bool all = true;
            for (Browser& b : browsers) {
                if (!b.loaded && server.Requested().contains("/loaded?" + b.key)) {
                    b.loaded = true;
                    b.pssKb = bench::TreePssKb(b.roots());
                    b.distinct = bench::TreeDistinctMemory(b.roots());
                }
                all = all && b.loaded;
            }
            return all;
        }, 90000);
        if (!allLoaded) {
            for (const Browser& b : browsers)
                if (!b.loaded)
                    std::fprintf(stderr, "run %d: %s did not load its page\n", run, b.name);
        } else {
            Wait([] { return false; }, qint64(settleS) * 1000);
            const QString loadBefore = LoadAverage();
            for (Browser& b : browsers)
                b.settled = bench::TreeDistinctMemory(b.roots());
            for (Browser& b : browsers)
                b.before = TreeCpu(b.roots());
            QElapsedTimer clock;
            clock.start();
            Wait([] { return false; }, qint64(measureS) * 1000);
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            std::printf("run %d (load average %s before, %s after)\n", run, qPrintable(loadBefore),
                qPrintable(LoadAverage()));
            for (Browser& b : browsers) {
                const std::map<qint64, ThreadTime> after = TreeCpu(b.roots());
                const std::map<qint64, long long> used = UsedByProcess(b.before, after);
                long long total = 0;
                for (const auto& [pid, ns] : used)
                    total += ns;
                const double percent = 100.0 * double(total) / 1e9 / seconds;
                std::printf("  %-9s idle %5.2f %% of a core; at the load event PSS %6.1f MiB, distinct %s\n", b.name,
                    percent, b.pssKb / 1024.0,
                    b.distinct.ok ? qPrintable(QStringLiteral("%1 MiB (USS %2)")
                                                   .arg(b.distinct.distinctKb / 1024.0, 0, 'f', 1)
                                                   .arg(b.distinct.ussKb / 1024.0, 0, 'f', 1))
                                  : "- (needs root)");
                if (b.settled.ok)
                    std::printf("  %-9s after the settle time distinct %.1f MiB (USS %.1f), as on a quiet machine %.1f MiB\n",
                        b.name, b.settled.distinctKb / 1024.0, b.settled.ussKb / 1024.0, b.settled.quietKb / 1024.0);
                if (detail) {
                    PrintDetail(b.before, after, used, seconds);
                    if (b.settled.ok) {
                        std::printf("    memory after the settle time, as on a quiet machine (each process's share)\n");
                        for (const auto& [pid, kb] : b.settled.quietKbByProcess)
                            std::printf("      %-40s %6.1f MiB\n", qPrintable(bench::ProcessName(pid).left(40)), kb / 1024.0);
                    }
                }
                Totals& t = &b == &v ? vt : ft;
                t.cpu.values.push_back(percent);
                t.pss.values.push_back(b.pssKb / 1024.0);
                if (b.distinct.ok) {
                    t.distinct.values.push_back(b.distinct.distinctKb / 1024.0);
                    t.uss.values.push_back(b.distinct.ussKb / 1024.0);
                }
                if (b.settled.ok) {
                    t.settled.values.push_back(b.settled.distinctKb / 1024.0);
                    t.quiet.values.push_back(b.settled.quietKb / 1024.0);
                }
            }
            std::fflush(stdout);
        }
        for (Browser& b : browsers)
            End(*b.process);
        // The manager ends with its browser; one still there is ended here.
        for (qint64 left : platform::ProcessIdsOfProgramAt(manager))
            ::kill(static_cast<pid_t>(left), SIGKILL);
    }
    std::printf("\nIdle processor time of the whole tree, per cent of one core\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vt.cpu.Text("%", 2)));
    std::printf("  Falkon     %s\n", qPrintable(ft.cpu.Text("%", 2)));
    std::printf("Memory of the tree at the load event: distinct resident pages (only the tree maps them)\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vt.distinct.Text("MiB")));
    std::printf("  Falkon     %s\n", qPrintable(ft.distinct.Text("MiB")));
    std::printf("  of which USS: Veltrana4 %s; Falkon %s\n", qPrintable(vt.uss.Text("MiB")), qPrintable(ft.uss.Text("MiB")));
    std::printf("Distinct resident pages after the settle time (the browser's windows all made)\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vt.settled.Text("MiB")));
    std::printf("  Falkon     %s\n", qPrintable(ft.settled.Text("MiB")));
    std::printf("The same as on a quiet machine (pages that other Qt programs map as well count for the tree)\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vt.quiet.Text("MiB")));
    std::printf("  Falkon     %s\n", qPrintable(ft.quiet.Text("MiB")));
    std::printf("PSS of the tree at the load event\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vt.pss.Text("MiB")));
    std::printf("  Falkon     %s\n", qPrintable(ft.pss.Text("MiB")));
    std::printf("Load average at the end: %s\n", qPrintable(LoadAverage()));
    return vt.cpu.values.empty() ? 1 : 0;
}
