// Start-up with an address on the command line: from exec to the page on the screen, for
// Veltrana4, Falkon and the smallest Qt 6 web view (`minimal_web_view`, built beside this bench)
// in turn, in one run. Each start has a fresh profile: Veltrana4 a fresh program folder (its
// profile lives there), Falkon and the small view a fresh HOME and XDG folders. The page comes
// from a server of this program on 127.0.0.1 and is all of one colour but for two lines of text;
// its script asks for "/loaded?<key>" on the load event, the same for all three.
//
// The headline figure is exec to the window showing the page, read from the screen's pixels
// where the program's main window is (what a person sees of it; the bench is alone on its
// display and nothing covers the window), every few ms from a thread of its own: the page area
// is where the page's colour is on the last picture of the run, and the page counts as on view
// from the first picture from which on that area showed the colour in every picture up to the
// end (a run ends once the load event has come and the colour has held for the settle time).
// Beside it: exec to the main window's first mapping, to the page's request and to the load
// event (the time of that request's arrival), and the PSS of each process tree at its load
// event (with --trace also once all of Veltrana4's windows are made as well, since its load event
// may come before they are built).
//
// The order of the sides rotates from run to run, so that a busy moment of the machine falls on
// each; the load average is printed with every start and before and after.
//
// Run under a display of its own, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- build/bench/address_start_bench
// Options: --runs N (default 7), --no-falkon, --no-minimal, --settle MS (default 1500),
// --frames DIR (every distinct picture of the window on the way, named by side, run, order and
// time since exec), --trace (Veltrana4 with VELTRANA_START_TRACE=1: its start-up marks, from
// exec, are printed after each of its runs, and the minimal view's own marks beside them; each
// start is also followed until its window is shown, "frame shown" for Veltrana4 and "view shown"
// for the minimal view, and exec to that mark is summed up with the rest),
// --other DIR (the Veltrana4 of another build's program folder as a further side, e.g. the
// build before a change), --software (every side draws in software, see below).
//
// By default each side draws as it chooses: without a graphics chip Veltrana4 draws pages in
// software, while Falkon and the small view compose through the software GL driver. With
// --software every side is told to draw the same way, so that the figures compare the work of
// the start and not the drawing path: the engine with --disable-gpu, Qt Quick's software scene
// (QT_QUICK_BACKEND=software) and no GL on the X11 connection (QT_XCB_GL_INTEGRATION=none).

#include "platform/process/ProcessList.h"
#include "programs/browser/bench/BenchSupport.h"
#include "programs/browser/bench/BenchWindow.h"
#include "programs/browser/bench/TimedPageServer.h"
#include "programs/browser/bench/TreeMemory.h"
#include "programs/browser/tests/WindowPixels.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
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

// The page's colour (all of it but two lines of black text), which no browser's own interface
// shows in any quantity.
constexpr int kPageRed = 0x2e;
constexpr int kPageGreen = 0x8b;
constexpr int kPageBlue = 0x57;
constexpr const char* kPageColour = "#2e8b57";
// How often the window is read.
constexpr int kWatchEveryMs = 10;
// The grid of screen points read: every fourth pixel of every fourth row.
constexpr int kGrid = 4;
// The share of the window's points in the page's colour from which the page counts as showing
// while the run goes on (the run ends once that has held for the settle time).
constexpr double kShowingShare = 0.3;
// The share of the page area that must show the colour for a picture to show the page (a
// scroll bar or a caret may cover a little of it).
constexpr double kPageAreaShare = 0.97;

// The clock the browser's start-up marks use.
double MonotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

bool PageColoured(int red, int green, int blue)
{
    return std::abs(red - kPageRed) <= 4 && std::abs(green - kPageGreen) <= 4 && std::abs(blue - kPageBlue) <= 4;
}

// The main window of a process on the screen, read from outside on a thread of its own every
// few ms from construction to Stop(): where it is and which points of the screen's grid in it
// show the page's colour.
class WindowWatch
{
public:
    struct Sample
    {
        double at = 0; // on the bench's clock (bench::Now)
        QRect place; // the window on the screen; empty while there is none
        QPoint origin; // the first grid point in it
        int columns = 0;
        int rows = 0;
        std::vector<quint8> coloured; // per grid point, row by row
        int colouredCount = 0;
        QImage picture; // when pictures are kept and it differs from the one before
    };

    WindowWatch(qint64 pid, bool keepPictures)
        : m_pid(pid)
        , m_keepPictures(keepPictures)
        , m_thread([this] { Run(); })
    {
    }
    ~WindowWatch() { Stop(); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Since when the window has shown the page's colour over a good share of it without a break;
    // negative while it does not.
    double ShowingSince() const { return m_showingSince.load(); }

    // The first time the window was on the screen; negative if never.
    double MappedAt() const
    {
        for (const Sample& s : m_samples)
            if (!s.place.isEmpty())
                return s.at;
        return -1;
    }

    // The first time from which the page area (where the page's colour is on the last picture)
    // showed the colour in every picture to the end; negative if the last picture does not show
    // the page. Call after Stop().
    double OnViewAt() const
    {
        if (m_samples.empty())
            return -1;
        const Sample& last = m_samples.back();
        if (last.place.isEmpty() || last.colouredCount < kShowingShare * last.columns * last.rows)
            return -1;
        std::vector<QPoint> area;
        for (int r = 0; r < last.rows; ++r)
            for (int c = 0; c < last.columns; ++c)
                if (last.coloured[size_t(r * last.columns + c)])
                    area.push_back(last.origin + QPoint(c * kGrid, r * kGrid));
        double since = last.at;
        for (auto it = m_samples.rbegin(); it != m_samples.rend(); ++it) {
            if (Shown(*it, area) < kPageAreaShare * double(area.size()))
                break;
            since = it->at;
        }
        return since;
    }

    // Saves every kept picture as "<prefix>-<order>-<ms since exec>ms.png".
    void SavePictures(const QString& prefix, double exec) const
    {
        int order = 0;
        for (const Sample& s : m_samples)
            if (!s.picture.isNull())
                s.picture.save(QStringLiteral("%1-%2-%3ms.png")
                                   .arg(prefix)
                                   .arg(++order, 3, 10, QLatin1Char('0'))
                                   .arg(int(s.at - exec)));
    }

private:
    // How many of the `area` points `s` shows in the page's colour.
    static int Shown(const Sample& s, const std::vector<QPoint>& area)
    {
        int shown = 0;
        for (const QPoint& p : area) {
            const QPoint d = p - s.origin;
            if (d.x() < 0 || d.y() < 0)
                continue;
            const int c = d.x() / kGrid;
            const int r = d.y() / kGrid;
            if (c < s.columns && r < s.rows && s.coloured[size_t(r * s.columns + c)])
                ++shown;
        }
        return shown;
    }

    void Run()
    {
        WindowPixels windows;
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window root = DefaultRootWindow(display);
        const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display)));
        QImage lastPicture;
        double next = Now();
        while (!m_stop) {
            const double now = Now();
            if (now < next) {
                QThread::usleep(500);
                continue;
            }
            next = std::max(next + kWatchEveryMs, now);
            Sample s;
            s.at = now;
            s.place = bench::MainWindow(windows, m_pid).intersected(screen);
            if (!s.place.isEmpty()) {
                if (XImage* image = XGetImage(display, root, s.place.x(), s.place.y(), unsigned(s.place.width()),
                        unsigned(s.place.height()), AllPlanes, ZPixmap)) {
                    Read(image, s);
                    XDestroyImage(image);
                } else {
                    s.place = QRect();
                }
            }
            if (m_keepPictures && !s.picture.isNull()) {
                if (s.picture == lastPicture)
                    s.picture = QImage();
                else
                    lastPicture = s.picture;
            }
            const bool showing = !s.place.isEmpty() && s.colouredCount >= kShowingShare * s.columns * s.rows;
            if (!showing)
                m_showingSince = -1;
            else if (m_showingSince.load() < 0)
                m_showingSince = now;
            m_samples.push_back(std::move(s));
        }
        XSetErrorHandler(previous);
        XCloseDisplay(display);
    }

    void Read(XImage* image, Sample& s) const
    {
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (!mask)
                return 0;
            int shift = 0;
            while (!((mask >> shift) & 1))
                ++shift;
            return int(((pixel & mask) >> shift) * 255 / (mask >> shift));
        };
        const auto rgb = [&](int x, int y) {
            const unsigned long pixel = XGetPixel(image, x, y);
            return qRgb(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                channel(pixel, image->blue_mask));
        };
        // Grid points are multiples of kGrid on the screen, wherever the window is.
        const int x0 = (s.place.x() + kGrid - 1) / kGrid * kGrid - s.place.x();
        const int y0 = (s.place.y() + kGrid - 1) / kGrid * kGrid - s.place.y();
        s.origin = s.place.topLeft() + QPoint(x0, y0);
        s.columns = (image->width - x0 + kGrid - 1) / kGrid;
        s.rows = (image->height - y0 + kGrid - 1) / kGrid;
        s.coloured.assign(size_t(std::max(0, s.columns * s.rows)), 0);
        for (int r = 0; r < s.rows; ++r)
            for (int c = 0; c < s.columns; ++c) {
                const QRgb p = rgb(x0 + c * kGrid, y0 + r * kGrid);
                if (PageColoured(qRed(p), qGreen(p), qBlue(p))) {
                    s.coloured[size_t(r * s.columns + c)] = 1;
                    ++s.colouredCount;
                }
            }
        if (m_keepPictures) {
            s.picture = QImage(image->width, image->height, QImage::Format_RGB32);
            for (int y = 0; y < image->height; ++y) {
                auto* row = reinterpret_cast<QRgb*>(s.picture.scanLine(y));
                for (int x = 0; x < image->width; ++x)
                    row[x] = rgb(x, y);
            }
        }
    }

    const qint64 m_pid;
    const bool m_keepPictures;
    std::atomic<bool> m_stop { false };
    std::atomic<double> m_showingSince { -1 };
    std::vector<Sample> m_samples; // the watching thread's until it has ended
    std::thread m_thread;
};

struct Side
{
    const char* name;
    Spread onView; // exec to the page on view on the screen, staying
    Spread loaded; // exec to the load event
    Spread mapped; // exec to the main window's first mapping
    Spread asked; // exec to the page's request
    Spread pss; // MiB of the tree at the load event
    Spread shown; // exec to the window's "shown" mark (traced runs)
    Spread pssBuilt; // MiB of the tree once the page is loaded and every window made (traced runs)
};

struct Options
{
    bool trace = false;
    qint64 settleMs = 1500;
    QString frames; // folder for the pictures on the way; none when empty
    bool software = false; // every side told to draw in software
};

// `env` told to draw in software, when the options ask for it: the same for every side.
void DrawAlike(QProcessEnvironment& env, const Options& options)
{
    if (!options.software)
        return;
    QString flags = env.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (!flags.split(QLatin1Char(' ')).contains(QStringLiteral("--disable-gpu")))
        flags = (flags + QStringLiteral(" --disable-gpu")).trimmed();
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
}

// Starts `process` on the page of `key`, watches its window and waits for its load event and for
// the page on view, and records the times. `roots` gives the processes whose trees count for
// memory.
void Time(Server& server, QProcess& process, const QString& program, const QStringList& arguments,
    const QString& key, Side& side, const Options& options, const std::function<QList<qint64>()>& roots,
    double* execMonotonic = nullptr)
{
    const QString page = QStringLiteral("/page?") + key;
    const QString loaded = QStringLiteral("/loaded?") + key;
    if (execMonotonic)
        *execMonotonic = MonotonicMs();
    const double exec = Now();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        std::printf("  %-10s %s: did not start\n", side.name, qPrintable(key));
        return;
    }
    WindowWatch watch(process.processId(), !options.frames.isEmpty());
    if (!Wait([&] { return server.AskedAt(loaded) >= 0 || process.state() == QProcess::NotRunning; }, 60000)
        || server.AskedAt(loaded) < 0) {
        std::printf("  %-10s %s: no load event\n", side.name, qPrintable(key));
        return;
    }
    const double pss = double(bench::TreePssKb(roots())) / 1024.0;
    // The page on view and held there for the settle time, or a long wait.
    const double loadedAt = server.AskedAt(loaded);
    Wait([&] {
        const double since = watch.ShowingSince();
        return process.state() == QProcess::NotRunning
            || (since >= 0 && Now() - std::max(since, loadedAt) >= double(options.settleMs));
    }, 30000);
    watch.Stop();
    const double asked = server.AskedAt(page) - exec;
    const double load = loadedAt - exec;
    const double mapped = watch.MappedAt() >= 0 ? watch.MappedAt() - exec : -1;
    const double onView = watch.OnViewAt() >= 0 ? watch.OnViewAt() - exec : -1;
    side.asked.Add(asked);
    side.loaded.Add(load);
    side.pss.Add(pss);
    if (mapped >= 0)
        side.mapped.Add(mapped);
    if (onView >= 0)
        side.onView.Add(onView);
    const QString view = onView >= 0 ? QStringLiteral("%1 ms").arg(onView, 7, 'f', 1) : QStringLiteral("not seen");
    std::printf("  %-10s page on view %s, load event %7.1f ms, mapped %7.1f ms, page asked %7.1f ms, PSS %6.1f MiB"
                "  (load %s)\n",
        side.name, qPrintable(view), load, mapped, asked, pss, qPrintable(LoadAverage()));
    std::fflush(stdout);
    if (!options.frames.isEmpty()) {
        QDir().mkpath(options.frames);
        watch.SavePictures(QStringLiteral("%1/%2-%3").arg(options.frames, QString::fromLatin1(side.name), key), exec);
    }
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
void RunVeltrana(Server& server, Side& side, const QString& key, const Options& options, const QString& folder = {})
{
    const bool trace = options.trace;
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
    DrawAlike(env, options);
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(runtime.path());
    browser.setStandardOutputFile(QProcess::nullDevice());
    const QString marks = runtime.filePath("marks.txt");
    browser.setStandardErrorFile(trace ? marks : QProcess::nullDevice());
    double execMonotonic = 0;
    Time(server, browser, program.filePath("Veltrana4"), { server.Url("/page?" + key) }, key, side, options, [&] {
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

void RunFalkon(Server& server, Side& side, const QString& key, const Options& options)
{
    QTemporaryDir home;
    QProcess falkon;
    QProcessEnvironment env = FreshHome(home.path());
    DrawAlike(env, options);
    falkon.setProcessEnvironment(env);
    falkon.setWorkingDirectory(home.path());
    falkon.setStandardOutputFile(QProcess::nullDevice());
    falkon.setStandardErrorFile(QProcess::nullDevice());
    Time(server, falkon, QStringLiteral("falkon"), { QStringLiteral("--no-extensions"), server.Url("/page?" + key) },
        key, side, options, [&] { return QList<qint64>{ falkon.processId() }; });
    End(falkon);
}

void RunMinimal(Server& server, Side& side, const QString& key, const Options& options)
{
    const bool trace = options.trace;
    QTemporaryDir home;
    QProcess view;
    QProcessEnvironment env = FreshHome(home.path());
    if (trace)
        env.insert("VELTRANA_START_TRACE", "1");
    DrawAlike(env, options);
    view.setProcessEnvironment(env);
    view.setWorkingDirectory(home.path());
    view.setStandardOutputFile(QProcess::nullDevice());
    const QString marks = home.filePath("marks.txt");
    view.setStandardErrorFile(trace ? marks : QProcess::nullDevice());
    double execMonotonic = 0;
    Time(server, view, QStringLiteral(MINIMAL_BINARY),
        { QStringLiteral("--profile"), home.filePath("profile"), server.Url("/page?" + key) }, key, side,
        options, [&] { return QList<qint64>{ view.processId() }; }, &execMonotonic);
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
    Options options;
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
            options.trace = true;
        else if (args[i] == QLatin1String("--settle") && i + 1 < args.size())
            options.settleMs = std::max<qint64>(200, args[++i].toLongLong());
        else if (args[i] == QLatin1String("--frames") && i + 1 < args.size())
            options.frames = args[++i];
        else if (args[i] == QLatin1String("--other") && i + 1 < args.size())
            other = args[++i];
        else if (args[i] == QLatin1String("--software"))
            options.software = true;
    }
    Server server;
    server.SetPageColour(kPageColour);
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    if (Display* display = XOpenDisplay(nullptr)) {
        XCloseDisplay(display);
    } else {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const QString loadBefore = LoadAverage();
    std::printf("exec to the page on the screen and to its load event, an address on the command line, page of "
                "one colour on 127.0.0.1, window read every %d ms, settle %lld ms, %d runs, %s; load average %s\n",
        kWatchEveryMs, static_cast<long long>(options.settleMs), runs,
        options.software ? "every side drawing in software" : "each side drawing as it chooses", qPrintable(loadBefore));
    Side v{ "Veltrana4", {}, {}, {}, {}, {}, {}, {} };
    Side f{ "Falkon", {}, {}, {}, {}, {}, {}, {} };
    Side m{ "minimal", {}, {}, {}, {}, {}, {}, {} };
    Side o{ "other", {}, {}, {}, {}, {}, {}, {} };
    std::vector<std::function<void(int)>> order;
    order.push_back([&](int run) { RunVeltrana(server, v, QStringLiteral("v%1").arg(run), options); });
    if (falkon)
        order.push_back([&](int run) { RunFalkon(server, f, QStringLiteral("f%1").arg(run), options); });
    if (minimal)
        order.push_back([&](int run) { RunMinimal(server, m, QStringLiteral("m%1").arg(run), options); });
    if (!other.isEmpty())
        order.push_back([&](int run) { RunVeltrana(server, o, QStringLiteral("o%1").arg(run), options, other); });
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d\n", run + 1);
        // Who starts the run rotates.
        for (size_t i = 0; i < order.size(); ++i) {
            order[(size_t(run) + i) % order.size()](run);
            Pause(300);
        }
    }
    const Side* sides[] = { &v, &f, &m, &o };
    const auto table = [&](const char* title, Spread Side::*figure, const char* unit) {
        std::printf("%s\n", title);
        for (const Side* s : sides)
            if (!(s->*figure).values.empty())
                std::printf("  %-10s %s\n", s->name, qPrintable((s->*figure).Text(unit)));
    };
    std::printf("\nload average before %s, after %s\n", qPrintable(loadBefore), qPrintable(LoadAverage()));
    table("exec to the page on view (its colour in the window on the screen, staying)", &Side::onView, "ms");
    table("exec to the load event", &Side::loaded, "ms");
    table("exec to the main window mapped", &Side::mapped, "ms");
    table("exec to the page's request", &Side::asked, "ms");
    if (options.trace)
        table("exec to the window shown (frame shown / view shown)", &Side::shown, "ms");
    table("PSS of the process tree at the load event", &Side::pss, "MiB");
    if (options.trace)
        table("PSS of the tree once the page is loaded and every window made", &Side::pssBuilt, "MiB");
    const auto ratio = [](const Side& a, const Side& b) {
        if (a.loaded.values.empty() || b.loaded.values.empty())
            return;
        const QString view = a.onView.values.empty() || b.onView.values.empty()
            ? QStringLiteral("-")
            : QString::number(a.onView.Mean() / b.onView.Mean(), 'f', 2);
        std::printf("%s / %s: page on view %s, load event %.2f\n", a.name, b.name, qPrintable(view),
            a.loaded.Mean() / b.loaded.Mean());
    };
    ratio(v, f);
    ratio(v, m);
    ratio(o, f);
    ratio(o, m);
    ratio(v, o);
    return v.loaded.values.empty() ? 1 : 0;
}
