// Start-up with an address on the command line: from exec to the page's load event, for
// Veltrana4, Falkon and the smallest Qt 6 web view (`minimal_web_view`, built beside this bench)
// in turn, in one run. Each start has a fresh profile: Veltrana4 a fresh program folder (its
// profile lives there), Falkon and the small view a fresh HOME and XDG folders. The page comes
// from a server of this program on 127.0.0.1; its script asks for "/loaded?<key>" on the load
// event, the same for all three, and the time is from just before exec to that request's
// arrival. The time the page itself was asked for (the browser's first request) is shown too,
// and the PSS of each process tree at its load event (with --trace also once all of Veltrana4's
// windows are made as well, since its load event may come before they are built).
//
// The order of the three rotates from run to run, so that a busy moment of the machine falls on
// each; the load average is printed before and after.
//
// Run under a display of its own, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- build/bench/address_start_bench
// Options: --runs N (default 7), --no-falkon, --no-minimal, --trace (Veltrana4 with
// VELTRANA_START_TRACE=1: its start-up marks, from exec, are printed after each of its runs, and
// the minimal view's own marks beside them; each start is also followed until its window is
// shown, "frame shown" for Veltrana4 and "view shown" for the minimal view, and exec to that
// mark is summed up with the rest),
// --other DIR (the Veltrana4 of another build's program folder as a fourth side, e.g. the
// build before a change).

#include "platform/process/ProcessList.h"
#include "programs/browser/bench/BenchSupport.h"
#include "programs/browser/bench/TimedPageServer.h"
#include "programs/browser/bench/TreeMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using bench::CopyFolder;
using bench::End;
using bench::FreshHome;
using bench::LoadAverage;
using bench::Now;
using bench::Pause;
using bench::Server;
using bench::Spread;
using bench::Wait;

// The clock the browser's start-up marks use.
double MonotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Side
{
    const char* name;
    Spread asked; // exec to the page's request
    Spread loaded; // exec to the load event
    Spread pss; // MiB of the tree at the load event
    Spread shown; // exec to the window's "shown" mark (traced runs)
    Spread pssBuilt; // MiB of the tree once the page is loaded and every window made (traced runs)
};

// Starts `process` on the page of `key`, waits for its load event and records the times.
// `roots` gives the processes whose trees count for memory.
void Time(Server& server, QProcess& process, const QString& program, const QStringList& arguments,
    const QString& key, Side& side, const std::function<QList<qint64>()>& roots, double* execMonotonic = nullptr)
{
    const QString page = QStringLiteral("/page?") + key;
    const QString loaded = QStringLiteral("/loaded?") + key;
    if (execMonotonic)
        *execMonotonic = MonotonicMs();
    const double exec = Now();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)
        || !Wait([&] { return server.AskedAt(loaded) >= 0 || process.state() == QProcess::NotRunning; }, 60000)
        || server.AskedAt(loaded) < 0) {
        std::printf("  %-10s %s: no load event\n", side.name, qPrintable(key));
        return;
    }
    const double asked = server.AskedAt(page) - exec;
    const double load = server.AskedAt(loaded) - exec;
    const double pss = double(bench::TreePssKb(roots())) / 1024.0;
    side.asked.values.push_back(asked);
    side.loaded.values.push_back(load);
    side.pss.values.push_back(pss);
    std::printf("  %-10s page asked %7.1f ms, load event %7.1f ms, PSS %6.1f MiB  (load %s)\n", side.name, asked, load,
        pss, qPrintable(LoadAverage()));
    std::fflush(stdout);
}

// The time from exec of the mark `name` a traced start wrote, or -1 while it has not.
double MarkAt(const QString& path, const QByteArray& name, double execMonotonic)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (line.startsWith("start-mark ") && line.mid(words.value(0).size() + words.value(1).size() + 2) == name)
            return words.value(1).toDouble() - execMonotonic;
    }
    return -1;
}

// Follows a traced start until its window has been shown (its load event may come first).
void NoteShown(const QString& path, const QByteArray& name, double execMonotonic, Side& side)
{
    if (!Wait([&] { return MarkAt(path, name, execMonotonic) >= 0; }, 20000))
        return;
    const double shown = MarkAt(path, name, execMonotonic);
    side.shown.values.push_back(shown);
    std::printf("  %-10s %s %7.1f ms\n", side.name, name.constData(), shown);
}

// The start-up marks a traced start wrote, in ms from its exec.
void PrintMarks(const QString& path, double execMonotonic)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringList shown;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("start-mark "))
            continue;
        const QList<QByteArray> words = line.split(' ');
        shown << QStringLiteral("%1 %2").arg(words.value(1).toDouble() - execMonotonic, 0, 'f', 0)
                     .arg(QString::fromUtf8(line.mid(words.value(0).size() + words.value(1).size() + 2)));
    }
    std::printf("             marks: %s\n", qPrintable(shown.join(QStringLiteral(" | "))));
}

// `folder`: the program folder to copy (that of this build when empty).
void RunVeltrana(Server& server, Side& side, const QString& key, bool trace, const QString& folder = {})
{
    QTemporaryDir program;
    QTemporaryDir runtime;
    const QString manager = program.filePath("VeltranaManager");
    if (!bench::MakeProgramFolder(program.path(), folder, QStringLiteral(BROWSER_BINARY), QStringLiteral(MANAGER_BINARY))) {
        std::fprintf(stderr, "the program folder could not be made\n");
        return;
    }
    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTRANA_RUNTIME_DIR", runtime.path());
    env.insert("VELTRANA_ADDRESS_WEATHER", QString()); // no outside service
    if (trace)
        env.insert("VELTRANA_START_TRACE", "1");
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(runtime.path());
    browser.setStandardOutputFile(QProcess::nullDevice());
    const QString marks = runtime.filePath("marks.txt");
    browser.setStandardErrorFile(trace ? marks : QProcess::nullDevice());
    double execMonotonic = 0;
    Time(server, browser, program.filePath("Veltrana4"), { server.Url("/page?" + key) }, key, side, [&] {
        QList<qint64> roots{ browser.processId() };
        roots += platform::ProcessIdsOfProgramAt(manager);
        return roots;
    }, &execMonotonic);
    if (trace) {
        NoteShown(marks, "frame shown", execMonotonic, side);
        // The memory once the page is loaded and the windows and the page form are all made
        // (the welcome and settings pages may come last): a load event that comes before them
        // finds a smaller tree.
        if (Wait([&] {
                return MarkAt(marks, "page form made", execMonotonic) >= 0
                    && MarkAt(marks, "settings page made", execMonotonic) >= 0
                    && MarkAt(marks, "load finished", execMonotonic) >= 0;
            }, 20000)) {
            QList<qint64> roots{ browser.processId() };
            roots += platform::ProcessIdsOfProgramAt(manager);
            side.pssBuilt.values.push_back(double(bench::TreePssKb(roots)) / 1024.0);
        }
    }
    End(browser);
    for (qint64 left : platform::ProcessIdsOfProgramAt(manager))
        ::kill(static_cast<pid_t>(left), SIGKILL);
    if (trace)
        PrintMarks(marks, execMonotonic);
}

void RunFalkon(Server& server, Side& side, const QString& key)
{
    QTemporaryDir home;
    QProcess falkon;
    falkon.setProcessEnvironment(FreshHome(home.path()));
    falkon.setWorkingDirectory(home.path());
    falkon.setStandardOutputFile(QProcess::nullDevice());
    falkon.setStandardErrorFile(QProcess::nullDevice());
    Time(server, falkon, QStringLiteral("falkon"), { QStringLiteral("--no-extensions"), server.Url("/page?" + key) },
        key, side, [&] { return QList<qint64>{ falkon.processId() }; });
    End(falkon);
}

void RunMinimal(Server& server, Side& side, const QString& key, bool trace)
{
    QTemporaryDir home;
    QProcess view;
    QProcessEnvironment env = FreshHome(home.path());
    if (trace)
        env.insert("VELTRANA_START_TRACE", "1");
    view.setProcessEnvironment(env);
    view.setWorkingDirectory(home.path());
    view.setStandardOutputFile(QProcess::nullDevice());
    const QString marks = home.filePath("marks.txt");
    view.setStandardErrorFile(trace ? marks : QProcess::nullDevice());
    double execMonotonic = 0;
    Time(server, view, QStringLiteral(MINIMAL_BINARY),
        { QStringLiteral("--profile"), home.filePath("profile"), server.Url("/page?" + key) }, key, side,
        [&] { return QList<qint64>{ view.processId() }; }, &execMonotonic);
    if (trace)
        NoteShown(marks, "view shown", execMonotonic, side);
    End(view);
    if (trace)
        PrintMarks(marks, execMonotonic);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::g_clock.start();
    int runs = 7;
    bool falkon = true;
    bool minimal = true;
    bool trace = false;
    QString other;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--no-falkon"))
            falkon = false;
        else if (args[i] == QLatin1String("--no-minimal"))
            minimal = false;
        else if (args[i] == QLatin1String("--trace"))
            trace = true;
        else if (args[i] == QLatin1String("--other") && i + 1 < args.size())
            other = args[++i];
    }
    Server server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    const QString loadBefore = LoadAverage();
    std::printf("exec to the load event of an address on the command line, small page on 127.0.0.1, %d runs; "
                "load average %s\n", runs, qPrintable(loadBefore));
    Side v{ "Veltrana4", {}, {}, {}, {}, {} };
    Side f{ "Falkon", {}, {}, {}, {}, {} };
    Side m{ "minimal", {}, {}, {}, {}, {} };
    Side o{ "other", {}, {}, {}, {}, {} };
    std::vector<std::function<void(int)>> order;
    order.push_back([&](int run) { RunVeltrana(server, v, QStringLiteral("v%1").arg(run), trace); });
    if (falkon)
        order.push_back([&](int run) { RunFalkon(server, f, QStringLiteral("f%1").arg(run)); });
    if (minimal)
        order.push_back([&](int run) { RunMinimal(server, m, QStringLiteral("m%1").arg(run), trace); });
    if (!other.isEmpty())
        order.push_back([&](int run) { RunVeltrana(server, o, QStringLiteral("o%1").arg(run), trace, other); });
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d\n", run + 1);
        // Who starts the run rotates.
        for (size_t i = 0; i < order.size(); ++i) {
            order[(size_t(run) + i) % order.size()](run);
            Pause(300);
        }
    }
    std::printf("\nload average before %s, after %s\n", qPrintable(loadBefore), qPrintable(LoadAverage()));
    std::printf("exec to the load event\n");
    for (const Side* s : { &v, &f, &m, &o })
        if (!s->loaded.values.empty())
            std::printf("  %-10s %s\n", s->name, qPrintable(s->loaded.Text()));
    std::printf("exec to the page's request\n");
    for (const Side* s : { &v, &f, &m, &o })
        if (!s->asked.values.empty())
            std::printf("  %-10s %s\n", s->name, qPrintable(s->asked.Text()));
    if (trace) {
        std::printf("exec to the window shown (frame shown / view shown)\n");
        for (const Side* s : { &v, &m, &o })
            if (!s->shown.values.empty())
                std::printf("  %-10s %s\n", s->name, qPrintable(s->shown.Text()));
    }
    std::printf("PSS of the process tree at the load event\n");
    for (const Side* s : { &v, &f, &m, &o })
        if (!s->pss.values.empty())
            std::printf("  %-10s %s\n", s->name, qPrintable(s->pss.Text("MiB")));
    if (trace) {
        std::printf("PSS of the tree once the page is loaded and every window made\n");
        for (const Side* s : { &v, &o })
            if (!s->pssBuilt.values.empty())
                std::printf("  %-10s %s\n", s->name, qPrintable(s->pssBuilt.Text("MiB")));
    }
    if (!f.loaded.values.empty())
        std::printf("Veltrana4 / Falkon: %.2f\n", v.loaded.Mean() / f.loaded.Mean());
    if (!m.loaded.values.empty())
        std::printf("Veltrana4 / minimal: %.2f\n", v.loaded.Mean() / m.loaded.Mean());
    return v.loaded.values.empty() ? 1 : 0;
}
