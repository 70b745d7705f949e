// Fifty tabs on a small local page: time per open (to the page's load event), per switch (to the
// first frame drawn after it), per close, and the memory (PSS) of the browser's process tree at
// 10 and 50 tabs. With --falkon, Falkon opens the same kind of pages in fifty tabs in each run
// and its figures are printed beside ours.
//
// Run under Xvfb (and, with --falkon, dbus-run-session and xdotool):
//   bench/tabs_bench [--runs N] [--falkon] [--no-slide] [--detail]
// --detail prints every process of both trees with its PSS at 10 tabs. Each of our runs is a
// process of its own, as each of Falkon's is.

#include "mainwindow/form/frmPage.h"
#include "pageview/mWB.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/AppPath.h"
#include "programs/browser/Browser.h"
#include "programs/browser/PageFormAdapter.h"
#include "programs/browser/bench/TreeMemory.h"
#include "shell/frame/frmMain.h"
#include "shell/startup/BrowserInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <map>
#include <vector>

namespace {

constexpr int kTabs = 50;

bool g_detail = false;

// The files that weigh most in one process, heaviest first.
void PrintHeaviestFiles(const char* who, qint64 pid)
{
    std::vector<std::pair<long long, QString>> files;
    for (const auto& [path, kb] : bench::PssByMapping(pid, true)) {
        if (path.startsWith(QLatin1Char('/')))
            files.push_back({ kb, path });
    }
    std::sort(files.rbegin(), files.rend());
    for (size_t i = 0; i < files.size() && i < 16; ++i)
        std::printf("   %-8s        %-60s %6.1f MiB\n", who, qPrintable(files[i].second), files[i].first / 1024.0);
}

void PrintProcesses(const char* who, qint64 root)
{
    if (!g_detail)
        return;
    // Processes of one kind together: how many, and their PSS.
    std::map<QString, std::pair<int, long long>> kinds;
    for (const bench::ProcessPss& p : bench::TreeProcesses({ root })) {
        kinds[p.name].first += 1;
        kinds[p.name].second += p.pssKb;
    }
    for (const auto& [name, figures] : kinds)
        std::printf("   %-8s %2d × %-36s %7.1f MiB\n", who, figures.first, qPrintable(name), figures.second / 1024.0);
    if (root != QCoreApplication::applicationPid()) {
        for (const auto& [kind, kb] : bench::PssByMapping(root))
            std::printf("   %-8s      %-41s %7.1f MiB\n", who, qPrintable(kind), kb / 1024.0);
        PrintHeaviestFiles(who, root);
        return;
    }
    // Which pages each renderer holds.
    std::map<qint64, QStringList> pagesOf;
    QList<QWebEnginePage*> pages;
    for (QWidget* top : QApplication::topLevelWidgets())
        pages += top->findChildren<QWebEnginePage*>();
    pages += qApp->findChildren<QWebEnginePage*>();
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    for (QWebEnginePage* page : pages) {
        const auto* view = qobject_cast<QWidget*>(page->parent());
        pagesOf[page->renderProcessPid()] << QStringLiteral("%1%2").arg(page->url().toString(),
            view ? (view->isVisible() ? QStringLiteral(" (shown)") : QString()) : QStringLiteral(" (no view)"));
    }
    for (const bench::ProcessPss& p : bench::TreeProcesses({ root })) {
        if (p.name.endsWith(QLatin1String("renderer")))
            std::printf("   %-8s      renderer %lld %.1f MiB: %s\n", who, p.pid, p.pssKb / 1024.0,
                qPrintable(pagesOf[p.pid].join(QLatin1String(", "))));
    }
    if (pagesOf.count(0))
        std::printf("   %-8s      no renderer: %s\n", who, qPrintable(pagesOf[0].join(QLatin1String(", "))));
    // This process (the browser itself) by kind of mapping, and what malloc holds.
    for (const auto& [kind, kb] : bench::PssByMapping(root))
        std::printf("   %-8s      %-41s %7.1f MiB\n", who, qPrintable(kind), kb / 1024.0);
    PrintHeaviestFiles(who, root);
    const struct mallinfo2 m = mallinfo2();
    std::printf("   %-8s      malloc: arenas %.1f MiB (in use %.1f, free %.1f), large blocks %.1f MiB\n", who,
        m.arena / 1048576.0, m.uordblks / 1048576.0, m.fordblks / 1048576.0, m.hblkhd / 1048576.0);
}

bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    // Asked once a round: a condition may act (send, type) as it asks.
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return held;
}

// A small page that reports its load event, and every time it is shown again the first frame
// drawn after that.
QByteArray SmallPage(int n)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>页 ") + QByteArray::number(n)
        + "</title></head><body style='font:14px sans-serif;margin:24px'><h1>页 " + QByteArray::number(n)
        + "</h1><p>一个很小的本地页面。</p><script>"
          "let shown = 0;"
          "addEventListener('load', () => fetch('/loaded?" + QByteArray::number(n) + "'));"
          "document.addEventListener('visibilitychange', () => {"
          "  if (document.visibilityState !== 'visible') return;"
          "  const k = ++shown;"
          "  requestAnimationFrame(() => requestAnimationFrame(() => fetch('/shown?" + QByteArray::number(n)
        + "&' + k)));"
          "});"
          "</script></body></html>";
}

int Count(const QStringList& requests, const QString& prefix)
{
    return int(std::count_if(requests.begin(), requests.end(), [&](const QString& r) { return r.startsWith(prefix); }));
}

struct Figures
{
    double openMs = 0, switchMs = 0, closeMs = 0;
    // Falkon only: the shares of an open and a switch that its helpers (the second launch, the
    // key typed by xdotool) take before Falkon itself starts on them.
    double launchMs = 0, keyMs = 0;
    long long pss10 = 0, pss50 = 0;
};

struct Spread
{
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    QString Text(const char* unit) const
    {
        if (values.empty())
            return QStringLiteral("-");
        double sum = 0;
        for (double v : values)
            sum += v;
        const double mean = sum / values.size();
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("%1 %2 (%3–%4)").arg(mean, 0, 'f', 1).arg(QLatin1String(unit)).arg(*lo, 0, 'f', 1).arg(*hi, 0, 'f', 1);
    }
};

Figures RunVeltrana(pageview::LocalPageServer& server, bool slide)
{
    Figures f;
    QTemporaryDir program;
    platform::SetAppPath(program.path());
    shell::BrowserInstance instance;
    shell::Browser browser(instance);
    if (!browser.StartBrowser({}))
        return f;
    auto* frame = qobject_cast<shell::frmMain*>(browser.MainFrame());
    mainwindow::frmPage* form = browser.PageForm();
    WaitUntil([&] { return frame->Activated() && form->isVisible(); });
    browser.settings().ExitRemind = QStringLiteral("关");
    // The page slide of a switch (on by default) holds a new tab's load until it has ended.
    browser.settings().ComicPage = slide ? QStringLiteral("开") : QStringLiteral("关");

    // Opens: the first page fills the empty tab, every further one is a new tab at the end.
    QElapsedTimer timer;
    double openTotal = 0;
    // Where an open's time goes: to the new page view, to the end of its switch, to the load.
    double toNewPage = 0, toSwitched = 0;
    QObject::connect(form->fWeb(), &pageview::mWB::NewPage, form, [&] { toNewPage += timer.nsecsElapsed() / 1e6; });
    QObject::connect(form->fWeb(), &pageview::mWB::ChangeUIFinish, form, [&] { toSwitched += timer.nsecsElapsed() / 1e6; });
    for (int n = 0; n < kTabs; ++n) {
        const int before = Count(server.Requested(), "/loaded?");
        timer.start();
        browser.PageFormWiring()->aOpenURL(server.Url(QStringLiteral("/p%1").arg(n)));
        if (!WaitUntil([&] { return Count(server.Requested(), "/loaded?") > before; }))
            std::fprintf(stderr, "page %d did not load\n", n);
        openTotal += timer.nsecsElapsed() / 1e6;
        if (n == 0 && g_detail) {
            std::printf("   at 1 tab:\n");
            PrintProcesses("veltrana", QCoreApplication::applicationPid());
            std::printf("   at 10 tabs:\n");
        }
        if (n + 1 == 10) {
            f.pss10 = bench::TreePssKb({ QCoreApplication::applicationPid() });
            PrintProcesses("veltrana", QCoreApplication::applicationPid());
        }
    }
    f.openMs = openTotal / kTabs;
    std::printf("   open phases: new page view %.1f ms, switched %.1f ms (per tab)\n", toNewPage / (kTabs - 1),
        toSwitched / (kTabs - 1));
    f.pss50 = bench::TreePssKb({ QCoreApplication::applicationPid() });

    // Switches: to each tab in turn, from its neighbour, until its first frame after the switch.
    double switchTotal = 0;
    int switches = 0;
    for (int k = 0; k < kTabs; ++k) {
        const int target = (k * 7) % kTabs; // jumps, not only to the neighbour
        if (target == form->Tabs().CurrentTabIndex())
            continue;
        const int before = Count(server.Requested(), QStringLiteral("/shown?%1&").arg(target));
        timer.start();
        form->SelectTab(target);
        if (!WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/shown?%1&").arg(target)) > before; }, 20000))
            std::fprintf(stderr, "tab %d drew nothing\n", target);
        switchTotal += timer.nsecsElapsed() / 1e6;
        ++switches;
    }
    f.switchMs = switches > 0 ? switchTotal / switches : 0;

    // Closes: always the current tab, until one is left, then that one (the welcome page).
    double closeTotal = 0;
    for (int k = 0; k < kTabs; ++k) {
        timer.start();
        form->CloseTab(form->Tabs().CurrentTabIndex());
        QCoreApplication::processEvents();
        closeTotal += timer.nsecsElapsed() / 1e6;
    }
    f.closeMs = closeTotal / kTabs;
    browser.settings().QuickReView = QStringLiteral("关");
    platform::SetAppPath(QString());
    return f;
}

// Runs xdotool with the arguments; false when it could not run or failed.
bool Xdotool(const QStringList& args)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(QStringLiteral("xdotool"), args);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Falkon's main window on the display: the largest visible window of its process.
QString FalkonWindow(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
        QStringLiteral("--pid"), QString::number(pid) });
    if (!search.waitForFinished(10000))
        return {};
    QString best;
    long long bestArea = 0;
    for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QString::fromLatin1(id.trimmed()) });
        if (!geometry.waitForFinished(10000))
            continue;
        // "Geometry: 1024x768" on its own line.
        const QString text = QString::fromLatin1(geometry.readAllStandardOutput());
        const int at = text.indexOf(QLatin1String("Geometry: "));
        if (at < 0)
            continue;
        const QStringList wh = text.mid(at + 10).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('x'));
        const long long area = wh.size() == 2 ? 1LL * wh[0].toInt() * wh[1].toInt() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = QString::fromLatin1(id.trimmed());
        }
    }
    return best;
}

// Falkon in a profile of its own, started on the first page; every further page is handed to it
// by a second launch with the address (as a desktop does; Falkon opens only the first address of
// its own command line, and a second launch finds the first through the session bus, so the
// benchmark runs under dbus-run-session). Time per tab to its load event, of which the second
// launch's own time is printed too, and the PSS of its process tree at 10 and at 50 tabs. Then
// its switches: Ctrl+Tab (to the next tab) typed into its window by xdotool, to the first frame
// drawn by the page shown. The key arrives somewhere within xdotool's own run, which is printed
// too: Falkon's own time per switch lies between the two figures' difference and the first.
Figures RunFalkon(pageview::LocalPageServer& server)
{
    Figures f;
    QTemporaryDir home;
    QProcess falkon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    falkon.setProcessEnvironment(env);
    falkon.setWorkingDirectory(home.path());
    falkon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    falkon.setStandardOutputFile(QProcess::nullDevice());
    auto loaded = [&](int n) { return Count(server.Requested(), QStringLiteral("/loaded?%1").arg(n)) > 0; };
    // Loads of earlier runs are not counted: each run opens pages of its own.
    static int s_run = 0;
    const int base = 1000 * ++s_run;

    QElapsedTimer timer;
    double total = 0;
    falkon.start(QStringLiteral("falkon"), { QStringLiteral("--no-extensions"),
        server.Url(QStringLiteral("/p%1").arg(base)) });
    if (!falkon.waitForStarted(10000) || !WaitUntil([&] { return loaded(base); }, 60000)) {
        std::fprintf(stderr, "falkon did not load its first page\n");
        falkon.kill();
        falkon.waitForFinished(5000);
        return f;
    }
    double launcher = 0;
    for (int n = 1; n < kTabs; ++n) {
        timer.start();
        QProcess second;
        second.setProcessEnvironment(env);
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        second.start(QStringLiteral("falkon"), { QStringLiteral("--no-extensions"), server.Url(QStringLiteral("/p%1").arg(base + n)) });
        second.waitForFinished(20000);
        launcher += timer.nsecsElapsed() / 1e6;
        if (!WaitUntil([&] { return loaded(base + n); }, 30000)) {
            std::fprintf(stderr, "falkon: page %d did not load\n", n);
            break;
        }
        total += timer.nsecsElapsed() / 1e6;
        if (n + 1 == 10) {
            f.pss10 = bench::TreePssKb({ falkon.processId() });
            PrintProcesses("falkon", falkon.processId());
        }
    }
    f.openMs = total / (kTabs - 1);
    f.launchMs = launcher / (kTabs - 1);
    f.pss50 = bench::TreePssKb({ falkon.processId() });

    // Frames drawn by this run's pages after they were shown again, whichever tab they are in.
    auto shown = [&] {
        int count = 0;
        for (const QString& r : server.Requested()) {
            if (!r.startsWith(QLatin1String("/shown?")))
                continue;
            const int page = r.mid(7).section(QLatin1Char('&'), 0, 0).toInt();
            count += page >= base && page < base + kTabs;
        }
        return count;
    };
    const QString window = FalkonWindow(falkon.processId());
    if (window.isEmpty() || !Xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window })) {
        std::fprintf(stderr, "falkon: no window to type into\n");
    } else {
        double switchTotal = 0, keyTotal = 0;
        int switches = 0;
        for (int k = 0; k < kTabs; ++k) {
            const int before = shown();
            timer.start();
            const bool typed = Xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("ctrl+Tab") });
            keyTotal += timer.nsecsElapsed() / 1e6;
            if (!typed || !WaitUntil([&] { return shown() > before; }, 20000)) {
                std::fprintf(stderr, "falkon: switch %d drew nothing\n", k);
                break;
            }
            switchTotal += timer.nsecsElapsed() / 1e6;
            ++switches;
        }
        f.switchMs = switches > 0 ? switchTotal / switches : 0;
        f.keyMs = switches > 0 ? keyTotal / switches : 0;
    }
    falkon.terminate();
    if (!falkon.waitForFinished(10000)) {
        falkon.kill();
        falkon.waitForFinished(5000);
    }
    return f;
}


// The small pages of one run, their load and frame reports.
void AddPages(pageview::LocalPageServer& server, int first)
{
    for (int n = 0; n < kTabs; ++n)
        server.AddPage(QStringLiteral("/p%1").arg(first + n), SmallPage(first + n));
    server.AddPage("/loaded", "", "text/plain");
    server.AddPage("/shown", "", "text/plain");
}

// One run of ours in a process of its own, as a browser starts: it prints its figures on a line
// of their own for the benchmark that started it.
int OneVeltranaRun(bool slide)
{
    pageview::LocalPageServer server;
    if (!server.Start())
        return 1;
    AddPages(server, 0);
    const Figures v = RunVeltrana(server, slide);
    std::printf("FIGURES %f %f %f %lld %lld\n", v.openMs, v.switchMs, v.closeMs, v.pss10, v.pss50);
    std::fflush(stdout);
    // The engine's helpers end with the process.
    std::_Exit(0);
}

// Starts this program for one run of ours and reads its figures; its other lines pass through.
Figures SpawnVeltranaRun(const QStringList& extra)
{
    Figures f;
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QCoreApplication::applicationFilePath(), QStringList { QStringLiteral("--one-run") } + extra);
    if (!run.waitForStarted(10000))
        return f;
    QByteArray pending;
    auto readLines = [&] {
        pending += run.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("FIGURES ")) {
                const QList<QByteArray> v = line.mid(8).split(' ');
                if (v.size() == 5)
                    f = { v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), 0, 0, v[3].toLongLong(), v[4].toLongLong() };
            } else {
                std::printf("%s\n", line.constData());
            }
        }
        std::fflush(stdout);
    };
    while (!run.waitForFinished(200))
        readLines();
    readLines();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    bool withFalkon = false;
    bool slide = true;
    bool oneRun = false;
    QStringList passOn;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else if (arg == "--falkon")
            withFalkon = true;
        else if (arg == "--no-slide")
            slide = false;
        else if (arg == "--detail")
            g_detail = true;
        else if (arg == "--one-run")
            oneRun = true;
        if (arg == "--no-slide" || arg == "--detail")
            passOn << QString::fromLatin1(arg);
    }
    if (oneRun) {
        QApplication app(argc, argv);
        return OneVeltranaRun(slide);
    }
    // This process only starts the runs and serves Falkon's pages: it shows nothing, and maps no
    // more of the libraries than a console program, which would share their pages with ours.
    QCoreApplication app(argc, argv);
    pageview::LocalPageServer server;
    if (!server.Start())
        return 1;
    for (int r = 1; r <= runs && withFalkon; ++r)
        AddPages(server, 1000 * r);

    Spread open, sw, close, pss10, pss50, fOpen50, fLaunch, fSwitch, fKey, fPss10, fPss50;
    for (int r = 0; r < runs; ++r) {
        const Figures v = SpawnVeltranaRun(passOn);
        open.Add(v.openMs);
        sw.Add(v.switchMs);
        close.Add(v.closeMs);
        pss10.Add(v.pss10 / 1024.0);
        pss50.Add(v.pss50 / 1024.0);
        std::printf("run %d: open %.1f ms, switch %.1f ms, close %.2f ms, PSS %lld / %lld MiB\n", r + 1, v.openMs,
            v.switchMs, v.closeMs, v.pss10 / 1024, v.pss50 / 1024);
        std::fflush(stdout);
        if (withFalkon) {
            const Figures fk = RunFalkon(server);
            fOpen50.Add(fk.openMs);
            fLaunch.Add(fk.launchMs);
            if (fk.switchMs > 0) {
                fSwitch.Add(fk.switchMs);
                fKey.Add(fk.keyMs);
            }
            fPss10.Add(fk.pss10 / 1024.0);
            fPss50.Add(fk.pss50 / 1024.0);
            std::printf("       falkon: open %.1f ms (second launch %.1f ms), switch %.1f ms (xdotool %.1f ms), "
                        "PSS %lld / %lld MiB\n",
                fk.openMs, fk.launchMs, fk.switchMs, fk.keyMs, fk.pss10 / 1024, fk.pss50 / 1024);
            std::fflush(stdout);
        }
    }
    std::printf("\n%d runs, mean (min–max)\n", runs);
    std::printf("Veltrana4  open per tab      %s\n", qPrintable(open.Text("ms")));
    std::printf("Veltrana4  switch per tab    %s\n", qPrintable(sw.Text("ms")));
    std::printf("Veltrana4  close per tab     %s\n", qPrintable(close.Text("ms")));
    std::printf("Veltrana4  PSS at 10 tabs    %s\n", qPrintable(pss10.Text("MiB")));
    std::printf("Veltrana4  PSS at 50 tabs    %s\n", qPrintable(pss50.Text("MiB")));
    if (withFalkon) {
        std::printf("Falkon     open per tab      %s\n", qPrintable(fOpen50.Text("ms")));
        std::printf("  of which its second launch %s\n", qPrintable(fLaunch.Text("ms")));
        std::printf("Falkon     switch per tab    %s\n", qPrintable(fSwitch.Text("ms")));
        std::printf("  of which xdotool's key     %s\n", qPrintable(fKey.Text("ms")));
        std::printf("Falkon     PSS at 10 tabs    %s\n", qPrintable(fPss10.Text("MiB")));
        std::printf("Falkon     PSS at 50 tabs    %s\n", qPrintable(fPss50.Text("MiB")));
    }
    return 0;
}
