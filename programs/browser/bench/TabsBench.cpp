// Fifty tabs on a small local page: time per open (to the page's load event), per switch (to the
// first frame drawn after it), per close, and the memory (PSS) of the browser's process tree at
// 10 and 50 tabs. With --falkon, the same pages are opened in Falkon on its command line (at 10
// and at 50 tabs, one run each) and its figures are printed beside ours.
//
// Run under Xvfb: bench/tabs_bench [--runs N] [--falkon]

#include "mainwindow/form/frmPage.h"
#include "pageview/mWB.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/AppPath.h"
#include "programs/browser/Browser.h"
#include "programs/browser/PageFormAdapter.h"
#include "shell/frame/frmMain.h"
#include "shell/startup/BrowserInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kTabs = 50;

bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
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

// PSS of `root` and all its descendants, in KiB.
long long TreePssKb(qint64 root)
{
    std::map<qint64, qint64> parent;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parent[pid] = fields.at(1).toLongLong();
    }
    long long total = 0;
    for (const auto& [pid, ppid] : parent) {
        qint64 p = pid;
        while (p > 1 && p != root)
            p = parent.count(p) ? parent[p] : 0;
        if (p != root)
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return total;
}

struct Figures
{
    double openMs = 0, switchMs = 0, closeMs = 0;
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

Figures RunVeltrana(pageview::LocalPageServer& server)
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

    // Opens: the first page fills the empty tab, every further one is a new tab at the end.
    QElapsedTimer timer;
    double openTotal = 0;
    for (int n = 0; n < kTabs; ++n) {
        const int before = Count(server.Requested(), "/loaded?");
        timer.start();
        browser.PageFormWiring()->aOpenURL(server.Url(QStringLiteral("/p%1").arg(n)));
        if (!WaitUntil([&] { return Count(server.Requested(), "/loaded?") > before; }))
            std::fprintf(stderr, "page %d did not load\n", n);
        openTotal += timer.nsecsElapsed() / 1e6;
        if (n + 1 == 10)
            f.pss10 = TreePssKb(QCoreApplication::applicationPid());
    }
    f.openMs = openTotal / kTabs;
    f.pss50 = TreePssKb(QCoreApplication::applicationPid());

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

// Falkon with `tabs` pages on its command line, in a profile of its own: time per tab from the
// launch to the last load event, and the PSS of its process tree once all have loaded.
Figures RunFalkon(pageview::LocalPageServer& server, int tabs)
{
    Figures f;
    QTemporaryDir home;
    const int before = Count(server.Requested(), "/loaded?");
    QStringList arguments { QStringLiteral("--no-remote"), QStringLiteral("--no-extensions") };
    for (int n = 0; n < tabs; ++n)
        arguments << server.Url(QStringLiteral("/p%1").arg(n));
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
    QElapsedTimer timer;
    timer.start();
    falkon.start(QStringLiteral("falkon"), arguments);
    if (!falkon.waitForStarted(10000)) {
        std::fprintf(stderr, "falkon did not start\n");
        return f;
    }
    const bool loaded = WaitUntil([&] { return Count(server.Requested(), "/loaded?") - before >= tabs; }, 180000);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!loaded)
        std::fprintf(stderr, "falkon loaded %d of %d pages\n", Count(server.Requested(), "/loaded?") - before, tabs);
    f.openMs = ms / tabs;
    const long long pss = TreePssKb(falkon.processId());
    (tabs == 10 ? f.pss10 : f.pss50) = pss;
    falkon.terminate();
    if (!falkon.waitForFinished(10000)) {
        falkon.kill();
        falkon.waitForFinished(5000);
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 3;
    bool withFalkon = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--falkon"))
            withFalkon = true;
    }
    pageview::LocalPageServer server;
    if (!server.Start())
        return 1;
    for (int n = 0; n < kTabs; ++n)
        server.AddPage(QStringLiteral("/p%1").arg(n), SmallPage(n));
    server.AddPage("/loaded", "", "text/plain");
    server.AddPage("/shown", "", "text/plain");

    Spread open, sw, close, pss10, pss50, fOpen10, fOpen50, fPss10, fPss50;
    for (int r = 0; r < runs; ++r) {
        const Figures v = RunVeltrana(server);
        open.Add(v.openMs);
        sw.Add(v.switchMs);
        close.Add(v.closeMs);
        pss10.Add(v.pss10 / 1024.0);
        pss50.Add(v.pss50 / 1024.0);
        std::printf("run %d: open %.1f ms, switch %.1f ms, close %.2f ms, PSS %lld / %lld MiB\n", r + 1, v.openMs,
            v.switchMs, v.closeMs, v.pss10 / 1024, v.pss50 / 1024);
        std::fflush(stdout);
        if (withFalkon) {
            const Figures f10 = RunFalkon(server, 10);
            const Figures f50 = RunFalkon(server, kTabs);
            fOpen10.Add(f10.openMs);
            fOpen50.Add(f50.openMs);
            fPss10.Add(f10.pss10 / 1024.0);
            fPss50.Add(f50.pss50 / 1024.0);
            std::printf("       falkon: %.1f ms per tab (10), %.1f ms per tab (50), PSS %lld / %lld MiB\n", f10.openMs,
                f50.openMs, f10.pss10 / 1024, f50.pss50 / 1024);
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
        std::printf("Falkon     time per tab (10) %s\n", qPrintable(fOpen10.Text("ms")));
        std::printf("Falkon     time per tab (50) %s\n", qPrintable(fOpen50.Text("ms")));
        std::printf("Falkon     PSS at 10 tabs    %s\n", qPrintable(fPss10.Text("MiB")));
        std::printf("Falkon     PSS at 50 tabs    %s\n", qPrintable(fPss50.Text("MiB")));
    }
    return 0;
}
