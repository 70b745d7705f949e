// Fifty tabs on a small local page, Veltrana4 and Falkon driven the same way from outside, in
// the same run: time per open (to the page's load event), per switch and per close (to the first
// frame drawn by the page that comes on view), and the memory (PSS) of each browser's process
// tree at 10 and 50 tabs (ours with its manager, which runs apart from it).
//
// Both browsers run as programs of their own with a fresh profile (Veltrana4 in a fresh program
// folder, Falkon with a fresh HOME). Every page after the first is handed to the running browser
// by a second launch with the address, as a desktop does (both open it in a new tab); the time
// runs from the second launch's exec, so each browser's own launcher is in its figure (printed
// apart as well). Switches and closes are synthetic input sent here through XTest, nothing
// started per step: Falkon's switch is Ctrl+Tab, ours a click on the next tab of the strip (it
// has no key for it); a close is Ctrl+W for both. Falkon finds its first instance through the
// session bus, so the bench runs under dbus-run-session.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- build/bench/tabs_bench [--runs N]
//       [--no-falkon] [--detail] [--other DIR] [--sites]
// --detail prints the processes of both trees with their PSS at 10 tabs. --other DIR adds the
// Veltrana4 of another build's program folder as a further side, in turn with the others (a
// before/after comparison in one run).
// --sites opens 25 tabs each of a site of its own (127.0.0.10 to .34) and closes 20 of them: the
// browser process's own PSS with the first 5 (10 s after the fifth), at 25, and 10 s after the
// closes, and each tree's cost per new-site tab (from 5 to 25 tabs), ours beside Falkon's.

#include "mainwindow/tabs/TabStripLayout.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/process/ProcessList.h"
#include "programs/browser/bench/BenchSupport.h"
#include "programs/browser/bench/BenchWindow.h"
#include "programs/browser/bench/TreeMemory.h"
#include "programs/browser/tests/WindowPixels.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kTabs = 50;

bool g_detail = false;

using bench::CopyFolder;
using bench::End;
using bench::LoadAverage;
using bench::MainWindow;

bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(200);
    }
    return held;
}

void Pause(int ms)
{
    WaitUntil([] { return false; }, ms);
}

// Keys and clicks through XTest, sent from this process.
class Input
{
public:
    Input() : m_display(XOpenDisplay(nullptr)) {}
    ~Input()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display; }
    void Move(const QPoint& at)
    {
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        XSync(m_display, False);
    }
    void Click(const QPoint& at)
    {
        Move(at);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }
    void Press(KeySym sym, const std::vector<KeySym>& modifiers = {})
    {
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, m), True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *m), False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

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

// Frames drawn after a page of [first, first + kTabs) was shown again.
int ShownOf(const pageview::LocalPageServer& server, int first)
{
    int count = 0;
    for (const QString& r : server.Requested()) {
        if (!r.startsWith(QLatin1String("/shown?")))
            continue;
        const int page = r.mid(7).section(QLatin1Char('&'), 0, 0).toInt();
        count += page >= first && page < first + kTabs;
    }
    return count;
}

struct Figures
{
    bool ok = false;
    double openMs = 0, launchMs = 0, switchMs = 0, closeMs = 0;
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
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        // Ratios ("x") to the hundredth: their goals are set that finely.
        const int decimals = std::strcmp(unit, "x") == 0 ? 2 : 1;
        return QStringLiteral("%1 %2 (%3–%4, n=%5)")
            .arg(sum / double(values.size()), 0, 'f', decimals)
            .arg(QLatin1String(unit))
            .arg(*lo, 0, 'f', decimals)
            .arg(*hi, 0, 'f', decimals)
            .arg(values.size());
    }
};

void PrintProcesses(const char* who, const QList<qint64>& roots)
{
    std::map<QString, std::pair<int, long long>> kinds;
    for (const bench::ProcessPss& p : bench::TreeProcesses(roots)) {
        kinds[p.name].first += 1;
        kinds[p.name].second += p.pssKb;
    }
    for (const auto& [name, figures] : kinds)
        std::printf("   %-9s %2d × %-36s %7.1f MiB\n", who, figures.first, qPrintable(name), figures.second / 1024.0);
}

// One browser as the bench drives it.
struct Browser
{
    const char* name;
    QProcessEnvironment env;
    QString program;
    QStringList firstArguments; // before the address
    std::function<QList<qint64>(qint64 pid)> roots; // whose trees count for memory
    // Selects the next tab (`next` of `count`, the frame's place given).
    std::function<void(Input&, const QRect& frame, int next, int count)> nextTab;
};

Figures Run(pageview::LocalPageServer& server, const Browser& b, int base)
{
    Figures f;
    auto loaded = [&](int n) { return Count(server.Requested(), QStringLiteral("/loaded?%1").arg(n)) > 0; };
    QProcess browser;
    browser.setProcessEnvironment(b.env);
    browser.setWorkingDirectory(QDir::tempPath());
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.start(b.program, b.firstArguments + QStringList { server.Url(QStringLiteral("/p%1").arg(base)) });
    if (!browser.waitForStarted(10000) || !WaitUntil([&] { return loaded(base); }, 60000)) {
        std::fprintf(stderr, "%s did not load its first page\n", b.name);
        End(browser, 8000);
        return f;
    }
    Pause(3000); // an opening animation ends
    const qint64 pid = browser.processId();

    // Opens: each further page handed over by a second launch.
    QElapsedTimer timer;
    double total = 0, launcher = 0;
    int opened = 0;
    for (int n = 1; n < kTabs; ++n) {
        timer.start();
        QProcess second;
        second.setProcessEnvironment(b.env);
        second.setWorkingDirectory(QDir::tempPath());
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        second.start(b.program, b.firstArguments + QStringList { server.Url(QStringLiteral("/p%1").arg(base + n)) });
        second.waitForFinished(20000);
        launcher += double(timer.nsecsElapsed()) / 1e6;
        if (!WaitUntil([&] { return loaded(base + n); }, 30000)) {
            std::fprintf(stderr, "%s: page %d did not load\n", b.name, n);
            End(browser, 8000);
            return f;
        }
        total += double(timer.nsecsElapsed()) / 1e6;
        ++opened;
        if (n + 1 == 10) {
            f.pss10 = bench::TreePssKb(b.roots(pid));
            if (g_detail)
                PrintProcesses(b.name, b.roots(pid));
        }
        // The page has settled (and the slide of the new tab ended) before the next hand-over.
        Pause(700);
    }
    f.openMs = total / opened;
    f.launchMs = launcher / opened;
    f.pss50 = bench::TreePssKb(b.roots(pid));

    WindowPixels pixels;
    const QRect frame = MainWindow(pixels, pid);
    Input input;
    // Keys go to the window under the pointer (no window manager): the pointer rests on the page.
    const QPoint onPage = frame.center();
    input.Move(onPage);
    Pause(300);

    // Switches: to the next tab, round the strip from the last one, each to its first frame.
    double switchTotal = 0;
    int switches = 0;
    for (int k = 0; k < kTabs; ++k) {
        const int before = ShownOf(server, base);
        timer.start();
        b.nextTab(input, frame, k, kTabs);
        if (!WaitUntil([&] { return ShownOf(server, base) > before; }, 20000)) {
            std::fprintf(stderr, "%s: switch %d drew nothing\n", b.name, k);
            break;
        }
        switchTotal += double(timer.nsecsElapsed()) / 1e6;
        ++switches;
        input.Move(onPage);
        Pause(700);
    }
    f.switchMs = switches > 0 ? switchTotal / switches : 0;

    // Closes: Ctrl+W on the current (last) tab until one is left, each to the first frame of the
    // page shown in its place.
    double closeTotal = 0;
    int closes = 0;
    for (int k = 0; k + 1 < kTabs; ++k) {
        const int before = ShownOf(server, base);
        timer.start();
        input.Press(XK_w, { XK_Control_L });
        if (!WaitUntil([&] { return ShownOf(server, base) > before; }, 20000)) {
            std::fprintf(stderr, "%s: close %d drew nothing\n", b.name, k);
            break;
        }
        closeTotal += double(timer.nsecsElapsed()) / 1e6;
        ++closes;
        Pause(700);
    }
    f.closeMs = closes > 0 ? closeTotal / closes : 0;
    f.ok = switches == kTabs && closes == kTabs - 1;
    End(browser, 8000);
    return f;
}

// Our browser from a fresh copy of `folder` (that of this build when empty), with its runtime
// folder; both folders live as long as the side's run.
struct VeltranaSide
{
    QTemporaryDir program;
    QTemporaryDir runtime;
    bool ok = false;
    Browser b;

    explicit VeltranaSide(const QString& folder)
    {
        const QString manager = program.filePath("VeltranaManager");
        if (!bench::MakeProgramFolder(program.path(), folder, QStringLiteral(BROWSER_BINARY), QStringLiteral(MANAGER_BINARY))) {
            std::fprintf(stderr, "the program folder could not be made\n");
            return;
        }
        ok = true;
        b.name = "Veltrana4";
        b.env = QProcessEnvironment::systemEnvironment();
        b.env.insert("VELTRANA_RUNTIME_DIR", runtime.path());
        b.env.insert("VELTRANA_ADDRESS_WEATHER", QString());
        b.program = program.filePath("Veltrana4");
        b.roots = [manager](qint64 pid) {
            QList<qint64> roots { pid };
            roots += platform::ProcessIdsOfProgramAt(manager);
            return roots;
        };
        b.nextTab = [](Input& input, const QRect& frame, int next, int count) {
            QStringList captions;
            for (int i = 0; i < count; ++i)
                captions << QStringLiteral("页 %1").arg(i);
            const mainwindow::TabStripPlaces places = mainwindow::TabStripLayout::Lay(frame.width() * 15, captions);
            const mainwindow::TabPlace& p = places.tabs.value(next);
            input.Click(frame.topLeft() + QPoint(int(p.left + p.width / 2), 17));
        };
    }
    ~VeltranaSide()
    {
        for (qint64 left : platform::ProcessIdsOfProgramAt(program.filePath("VeltranaManager")))
            ::kill(static_cast<pid_t>(left), SIGKILL);
    }
};

struct FalkonSide
{
    QTemporaryDir home;
    bool ok = true;
    Browser b;

    FalkonSide()
    {
        b.name = "Falkon";
        b.env = bench::FreshHome(home.path());
        b.program = QStringLiteral("falkon");
        b.firstArguments = { QStringLiteral("--no-extensions") };
        b.roots = [](qint64 pid) { return QList<qint64> { pid }; };
        b.nextTab = [](Input& input, const QRect&, int, int) { input.Press(XK_Tab, { XK_Control_L }); };
    }
};

Figures RunVeltrana(pageview::LocalPageServer& server, int base, const QString& folder = {})
{
    VeltranaSide side(folder);
    return side.ok ? Run(server, side.b, base) : Figures();
}

Figures RunFalkon(pageview::LocalPageServer& server, int base)
{
    FalkonSide side;
    return Run(server, side.b, base);
}

// ---- Tabs of different sites: memory given back after closing most of them.

constexpr int kSites = 25; // tabs opened, each of a site of its own
constexpr int kKept = 5; // tabs left after the closes
constexpr int kSettleMs = 10000; // from the last open or close to the reading

using Sites = std::vector<std::unique_ptr<pageview::LocalPageServer>>;

struct SiteFigures
{
    bool ok = false;
    long long own5 = 0, own25 = 0, ownAfter = 0; // the browser process alone, KiB
    long long tree5 = 0, tree25 = 0, treeAfter = 0; // its whole tree (ours with the manager)
};

// Opens kSites tabs, one per site (the first kKept then a pause, the reading of "five tabs"),
// then closes the last kSites - kKept with Ctrl+W and reads again after a pause as long.
SiteFigures RunSites(const Sites& sites, const Browser& b, int base)
{
    SiteFigures f;
    auto loaded = [&](int i) {
        return Count(sites[size_t(i)]->Requested(), QStringLiteral("/loaded?%1").arg(base + i)) > 0;
    };
    auto page = [&](int i) { return sites[size_t(i)]->Url(QStringLiteral("/p%1").arg(base + i)); };
    QProcess browser;
    browser.setProcessEnvironment(b.env);
    browser.setWorkingDirectory(QDir::tempPath());
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.start(b.program, b.firstArguments + QStringList { page(0) });
    if (!browser.waitForStarted(10000) || !WaitUntil([&] { return loaded(0); }, 60000)) {
        std::fprintf(stderr, "%s did not load its first page\n", b.name);
        End(browser, 8000);
        return f;
    }
    Pause(3000);
    const qint64 pid = browser.processId();
    for (int i = 1; i < kSites; ++i) {
        QProcess second;
        second.setProcessEnvironment(b.env);
        second.setWorkingDirectory(QDir::tempPath());
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        second.start(b.program, b.firstArguments + QStringList { page(i) });
        second.waitForFinished(20000);
        if (!WaitUntil([&] { return loaded(i); }, 30000)) {
            std::fprintf(stderr, "%s: page %d did not load\n", b.name, i);
            End(browser, 8000);
            return f;
        }
        Pause(700);
        if (i + 1 == kKept) {
            Pause(kSettleMs);
            f.own5 = bench::PssKb(pid);
            f.tree5 = bench::TreePssKb(b.roots(pid));
            if (g_detail) {
                for (const auto& [kind, kb] : bench::PssByMapping(pid))
                    std::printf("   %-9s at %d tabs: %-12s %7.1f MiB\n", b.name, kKept, qPrintable(kind), kb / 1024.0);
            }
        }
    }
    Pause(kSettleMs);
    f.own25 = bench::PssKb(pid);
    f.tree25 = bench::TreePssKb(b.roots(pid));
    if (g_detail)
        PrintProcesses(b.name, b.roots(pid));

    WindowPixels pixels;
    const QRect frame = MainWindow(pixels, pid);
    Input input;
    // Keys go to the window under the pointer, and within it to the page clicked.
    input.Click(frame.center());
    Pause(500);
    for (int k = 0; k < kSites - kKept; ++k) {
        input.Press(XK_w, { XK_Control_L });
        Pause(700);
    }
    Pause(kSettleMs);
    f.ownAfter = bench::PssKb(pid);
    f.treeAfter = bench::TreePssKb(b.roots(pid));
    if (g_detail) {
        std::printf("   %s after the closes:\n", b.name);
        PrintProcesses(b.name, b.roots(pid));
        for (const auto& [kind, kb] : bench::PssByMapping(pid))
            std::printf("   %-9s after the closes: %-12s %7.1f MiB\n", b.name, qPrintable(kind), kb / 1024.0);
    }
    f.ok = f.own5 > 0 && f.ownAfter > 0;
    End(browser, 8000);
    return f;
}

int RunSitesMode(int runs, bool withFalkon, const QString& other)
{
    // Each site a loopback address of its own, so the engine gives each its own processes.
    Sites sites;
    for (int i = 0; i < kSites; ++i) {
        auto server = std::make_unique<pageview::LocalPageServer>();
        if (!server->Start(QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i)))) {
            std::fprintf(stderr, "no server on 127.0.0.%d\n", 10 + i);
            return 1;
        }
        server->AddPage("/loaded", "", "text/plain");
        server->AddPage("/shown", "", "text/plain");
        sites.push_back(std::move(server));
    }
    const QString loadBefore = LoadAverage();
    std::printf("%d tabs of %d sites, %d closed; %d runs; load average %s\n", kSites, kSites, kSites - kKept, runs,
        qPrintable(loadBefore));
    struct Side
    {
        const char* name = "";
        std::function<SiteFigures(const Sites&, int)> run;
        Spread own5, own25, ownAfter, backRatio, perTab;
    };
    std::vector<Side> sides;
    const auto add = [&sides](const char* name, std::function<SiteFigures(const Sites&, int)> run) {
        Side side;
        side.name = name;
        side.run = std::move(run);
        sides.push_back(std::move(side));
    };
    add("Veltrana4", [](const Sites& s, int base) {
        VeltranaSide side({});
        return side.ok ? RunSites(s, side.b, base) : SiteFigures();
    });
    if (withFalkon)
        add("Falkon", [](const Sites& s, int base) {
            FalkonSide side;
            return RunSites(s, side.b, base);
        });
    if (!other.isEmpty())
        add("other", [other](const Sites& s, int base) {
            VeltranaSide side(other);
            return side.ok ? RunSites(s, side.b, base) : SiteFigures();
        });
    const int count = int(sides.size());
    Spread costRatio; // our tree's cost per new-site tab over Falkon's, run by run
    for (int r = 0; r < runs; ++r) {
        double ours = 0, falkon = 0;
        for (int turn = 0; turn < count; ++turn) {
            const int k = (turn + r) % count;
            Side& side = sides[size_t(k)];
            const int base = 1000 * (count * r + k + 1);
            for (int i = 0; i < kSites; ++i)
                sites[size_t(i)]->AddPage(QStringLiteral("/p%1").arg(base + i), SmallPage(base + i));
            const SiteFigures f = side.run(sites, base);
            const double perTab = double(f.tree25 - f.tree5) / (kSites - kKept) / 1024.0;
            std::printf("run %d %-9s process PSS %lld MiB at %d tabs, %lld at %d, %lld %d s after closing %d"
                        " (%.2f×); tree %lld / %lld / %lld MiB, %.1f MiB per new-site tab  (load %s)%s\n",
                r + 1, side.name, f.own5 / 1024, kKept, f.own25 / 1024, kSites, f.ownAfter / 1024, kSettleMs / 1000,
                kSites - kKept, f.own5 ? double(f.ownAfter) / double(f.own5) : 0.0, f.tree5 / 1024, f.tree25 / 1024,
                f.treeAfter / 1024, perTab, qPrintable(LoadAverage()), f.ok ? "" : "  [incomplete]");
            std::fflush(stdout);
            if (!f.ok)
                continue;
            side.own5.Add(f.own5 / 1024.0);
            side.own25.Add(f.own25 / 1024.0);
            side.ownAfter.Add(f.ownAfter / 1024.0);
            side.backRatio.Add(double(f.ownAfter) / double(f.own5));
            side.perTab.Add(perTab);
            if (std::strcmp(side.name, "Veltrana4") == 0)
                ours = perTab;
            else if (std::strcmp(side.name, "Falkon") == 0)
                falkon = perTab;
        }
        if (ours > 0 && falkon > 0)
            costRatio.Add(ours / falkon);
    }
    std::printf("\n%d runs, mean (min–max); load average before %s, after %s\n", runs, qPrintable(loadBefore),
        qPrintable(LoadAverage()));
    for (const Side& side : sides) {
        std::printf("%-10s process PSS at %d tabs         %s\n", side.name, kKept, qPrintable(side.own5.Text("MiB")));
        std::printf("%-10s process PSS at %d tabs        %s\n", side.name, kSites, qPrintable(side.own25.Text("MiB")));
        std::printf("%-10s process PSS after the closes  %s\n", side.name, qPrintable(side.ownAfter.Text("MiB")));
        std::printf("%-10s  over the %d tabs before       %s\n", side.name, kKept, qPrintable(side.backRatio.Text("x")));
        std::printf("%-10s tree PSS per new-site tab     %s\n", side.name, qPrintable(side.perTab.Text("MiB")));
    }
    if (!costRatio.values.empty())
        std::printf("Veltrana4 over Falkon per new-site tab  %s\n", qPrintable(costRatio.Text("x")));
    return 0;
}

void AddPages(pageview::LocalPageServer& server, int first)
{
    for (int n = 0; n < kTabs; ++n)
        server.AddPage(QStringLiteral("/p%1").arg(first + n), SmallPage(first + n));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    bool withFalkon = true;
    QString other;
    bool sitesMode = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--no-falkon"))
            withFalkon = false;
        else if (args[i] == QLatin1String("--detail"))
            g_detail = true;
        else if (args[i] == QLatin1String("--other") && i + 1 < args.size())
            other = QDir(args[++i]).absolutePath();
        else if (args[i] == QLatin1String("--sites"))
            sitesMode = true;
    }
    if (!other.isEmpty() && !QFileInfo(other + "/Veltrana4").isExecutable()) {
        std::fprintf(stderr, "%s holds no Veltrana4\n", qPrintable(other));
        return 1;
    }
    if (sitesMode) {
        if (!Input().Ok()) {
            std::fprintf(stderr, "no X display\n");
            return 1;
        }
        return RunSitesMode(runs, withFalkon, other);
    }
    pageview::LocalPageServer server;
    if (!server.Start())
        return 1;
    server.AddPage("/loaded", "", "text/plain");
    server.AddPage("/shown", "", "text/plain");
    if (!Input().Ok()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const QString loadBefore = LoadAverage();
    std::printf("%d tabs, %d runs; load average %s\n", kTabs, runs, qPrintable(loadBefore));

    struct Side
    {
        const char* name = "";
        std::function<Figures(pageview::LocalPageServer&, int)> run;
        Spread open, launch, sw, close, pss10, pss50;
    };
    std::vector<Side> sides;
    const auto add = [&sides](const char* name, std::function<Figures(pageview::LocalPageServer&, int)> run) {
        Side side;
        side.name = name;
        side.run = std::move(run);
        sides.push_back(std::move(side));
    };
    add("Veltrana4", [](pageview::LocalPageServer& s, int base) { return RunVeltrana(s, base); });
    if (withFalkon)
        add("Falkon", [](pageview::LocalPageServer& s, int base) { return RunFalkon(s, base); });
    if (!other.isEmpty())
        add("other", [other](pageview::LocalPageServer& s, int base) { return RunVeltrana(s, base, other); });
    const int count = int(sides.size());
    for (int r = 0; r < runs; ++r) {
        // Who starts a run turns round.
        for (int turn = 0; turn < count; ++turn) {
            const int k = (turn + r) % count;
            Side& side = sides[size_t(k)];
            const int base = 1000 * (count * r + k + 1);
            AddPages(server, base);
            const Figures f = side.run(server, base);
            std::printf("run %d %-9s open %6.1f ms (launcher %6.1f), switch %6.1f ms, close %6.1f ms, PSS %lld / %lld MiB"
                        "  (load %s)%s\n",
                r + 1, side.name, f.openMs, f.launchMs, f.switchMs, f.closeMs, f.pss10 / 1024, f.pss50 / 1024,
                qPrintable(LoadAverage()), f.ok ? "" : "  [incomplete]");
            std::fflush(stdout);
            if (f.openMs <= 0)
                continue;
            side.open.Add(f.openMs);
            side.launch.Add(f.launchMs);
            if (f.switchMs > 0)
                side.sw.Add(f.switchMs);
            if (f.closeMs > 0)
                side.close.Add(f.closeMs);
            side.pss10.Add(f.pss10 / 1024.0);
            side.pss50.Add(f.pss50 / 1024.0);
        }
    }
    std::printf("\n%d runs, mean (min–max); load average before %s, after %s\n", runs, qPrintable(loadBefore),
        qPrintable(LoadAverage()));
    for (const Side& side : sides) {
        std::printf("%-10s open per tab      %s\n", side.name, qPrintable(side.open.Text("ms")));
        std::printf("  of which its second launch %s\n", qPrintable(side.launch.Text("ms")));
        std::printf("%-10s switch per tab    %s\n", side.name, qPrintable(side.sw.Text("ms")));
        std::printf("%-10s close per tab     %s\n", side.name, qPrintable(side.close.Text("ms")));
        std::printf("%-10s PSS at 10 tabs    %s%s\n", side.name, qPrintable(side.pss10.Text("MiB")),
            side.name[0] == 'F' ? "" : "  (browser, manager and engine)");
        std::printf("%-10s PSS at 50 tabs    %s\n", side.name, qPrintable(side.pss50.Text("MiB")));
    }
    return 0;
}
