// From Enter in the address bar to the page: the time until the server sees the request for the
// typed address (first byte asked for) and until the page's load event, for a small page served
// here on 127.0.0.1. Veltrana4 and Falkon in the same run, each driven by the same synthetic keys:
// the address is typed into the bar (Veltrana4: a click on its bar opens the address box; Falkon:
// Ctrl+L), the clock starts as Enter is pressed.
//
// Run under a display of its own, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session bench/enter_to_load_bench --runs 6
// Options: --runs N (default 3), --rounds N (default 2; each round starts both browsers anew, one
// after the other, so that a busy moment of the machine falls on both; the first alternates),
// --no-falkon.

#include "platform/process/ProcessList.h"
#include "programs/browser/bench/BenchSupport.h"
#include "programs/browser/bench/BenchWindow.h"
#include "programs/browser/bench/TimedPageServer.h"
#include "programs/browser/tests/WindowPixels.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::End;
using bench::MainWindow;
using bench::Now;
using bench::Pause;
using bench::Server;
using bench::Wait;

class Keys
{
public:
    Keys() : m_display(XOpenDisplay(nullptr)) {}
    ~Keys()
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
        Pause(30);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }
    void Press(KeySym sym, const std::vector<KeySym>& modifiers = {})
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        const bool shifted = sym < 0x100 && XkbKeycodeToKeysym(m_display, code, 0, 0) != sym;
        std::vector<KeySym> held = modifiers;
        if (shifted)
            held.push_back(XK_Shift_L);
        for (KeySym m : held)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, m), True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        for (auto m = held.rbegin(); m != held.rend(); ++m)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *m), False, CurrentTime);
        XSync(m_display, False);
        Pause(12);
    }
    void Type(const QByteArray& text)
    {
        for (char c : text)
            Press(KeySym(static_cast<unsigned char>(c)));
    }

private:
    Display* m_display;
};

struct Spread
{
    std::vector<double> values;
    QString Text() const
    {
        if (values.empty())
            return QStringLiteral("-");
        double sum = 0;
        for (double v : values)
            sum += v;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        return QStringLiteral("mean %1 ms, median %2, min %3, max %4 (%5 runs)")
            .arg(sum / double(values.size()), 0, 'f', 1)
            .arg(median, 0, 'f', 1)
            .arg(sorted.front(), 0, 'f', 1)
            .arg(sorted.back(), 0, 'f', 1)
            .arg(values.size());
    }
};

struct Result
{
    Spread firstByte;
    Spread loaded;
};

// Opens the address bar the browser's way, types the address, starts the clock at Enter.
void Measure(const char* name, int round, Server& server, int runs, Result& result, const std::function<void()>& focusBar)
{
    Keys keys;
    for (int run = 0; run < runs; ++run) {
        const QString key = QStringLiteral("%1x%2r%3").arg(QLatin1String(name)).arg(round).arg(run);
        const QString path = QStringLiteral("/page?") + key;
        focusBar();
        Pause(500);
        keys.Press(XK_a, { XK_Control_L });
        keys.Type(server.Url(path).toLatin1());
        Pause(400);
        const double enter = Now();
        keys.Press(XK_Return);
        const QString loaded = QStringLiteral("/loaded?") + key;
        if (!Wait([&] { return server.AskedAt(loaded) >= 0; }, 30000)) {
            std::fprintf(stderr, "%s: run %d never loaded\n", name, run);
            continue;
        }
        const double first = server.AskedAt(path) - enter;
        const double load = server.AskedAt(loaded) - enter;
        std::printf("  %-9s round %d run %d: first byte asked %7.1f ms, load event %7.1f ms\n", name, round, run, first, load);
        std::fflush(stdout);
        result.firstByte.values.push_back(first);
        result.loaded.values.push_back(load);
        Pause(1200);
    }
}

Result RunVeltrana(Server& server, WindowPixels& pixels, int runs, int round)
{
    Result result;
    QTemporaryDir program;
    QTemporaryDir runtime;
    QFile::copy(BROWSER_BINARY, program.filePath("Veltrana4"));
    QFile::copy(MANAGER_BINARY, program.filePath("VeltranaManager"));
    for (const char* f : { "Veltrana4", "VeltranaManager" })
        QFile::setPermissions(program.filePath(f), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTRANA_RUNTIME_DIR", runtime.path());
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(runtime.path());
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    const QString start = QStringLiteral("vstart%1").arg(round);
    browser.start(program.filePath("Veltrana4"), { server.Url("/page?" + start) });
    if (!browser.waitForStarted(10000) || !Wait([&] { return server.AskedAt("/loaded?" + start) >= 0; }, 60000)) {
        std::fprintf(stderr, "Veltrana4 did not load its first page\n");
        End(browser);
        return result;
    }
    Pause(3000); // the opening animation ends
    const QRect frame = MainWindow(pixels, browser.processId());
    Keys keys;
    Measure("Veltrana4", round, server, runs, result, [&] { keys.Click(frame.topLeft() + QPoint(420, 49)); });
    End(browser);
    for (qint64 left : platform::ProcessIdsOfProgramAt(program.filePath("VeltranaManager")))
        ::kill(static_cast<pid_t>(left), SIGKILL);
    return result;
}

Result RunFalkon(Server& server, WindowPixels& pixels, int runs, int round)
{
    Result result;
    QTemporaryDir home;
    QProcess falkon;
    falkon.setProcessEnvironment(bench::FreshHome(home.path()));
    falkon.setWorkingDirectory(home.path());
    falkon.setStandardOutputFile(QProcess::nullDevice());
    falkon.setStandardErrorFile(QProcess::nullDevice());
    const QString start = QStringLiteral("fstart%1").arg(round);
    falkon.start(QStringLiteral("falkon"), { QStringLiteral("--no-extensions"), server.Url("/page?" + start) });
    if (!falkon.waitForStarted(10000) || !Wait([&] { return server.AskedAt("/loaded?" + start) >= 0; }, 60000)) {
        std::fprintf(stderr, "falkon did not load its first page\n");
        End(falkon);
        return result;
    }
    Pause(3000);
    const QRect window = MainWindow(pixels, falkon.processId());
    Keys keys;
    // Keys go to the window under the pointer (no window manager): the pointer rests on the page.
    Measure("Falkon", round, server, runs, result, [&] {
        keys.Move(window.center());
        Pause(50);
        keys.Press(XK_l, { XK_Control_L });
    });
    End(falkon);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::g_clock.start();
    int runs = 3;
    int rounds = 2;
    bool falkon = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--no-falkon"))
            falkon = false;
    }
    Server server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    WindowPixels pixels;
    std::printf("From Enter in the address bar, small page on 127.0.0.1, %d rounds of %d runs each\n", rounds, runs);
    Result v;
    Result f;
    const auto add = [](Result& to, const Result& from) {
        to.firstByte.values.insert(to.firstByte.values.end(), from.firstByte.values.begin(), from.firstByte.values.end());
        to.loaded.values.insert(to.loaded.values.end(), from.loaded.values.begin(), from.loaded.values.end());
    };
    // Which browser starts a round alternates: the first start of a session (cold caches of the
    // machine) falls on each in turn.
    for (int round = 0; round < rounds; ++round) {
        if (falkon && round % 2 == 1)
            add(f, RunFalkon(server, pixels, runs, round));
        add(v, RunVeltrana(server, pixels, runs, round));
        if (falkon && round % 2 == 0)
            add(f, RunFalkon(server, pixels, runs, round));
    }
    std::printf("First byte asked for:\n  Veltrana4  %s\n  Falkon     %s\n", qPrintable(v.firstByte.Text()),
        qPrintable(f.firstByte.Text()));
    std::printf("Load event:\n  Veltrana4  %s\n  Falkon     %s\n", qPrintable(v.loaded.Text()),
        qPrintable(f.loaded.Text()));
    return v.loaded.values.empty() ? 1 : 0;
}
