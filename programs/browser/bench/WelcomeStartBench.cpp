// Start-up to the first complete picture of the start page, Veltrana4 and Falkon in turn.
//
// Each run starts Veltrana4 from a fresh program folder (an empty profile: the program, its
// manager and the Theme folder copied into a temporary folder) with no address, so it opens on
// the welcome page, and then Falkon with an empty profile (a temporary HOME and XDG folders).
// The window's own pixels are read from the X server over and over; the first complete frame is
// the first picture from which on the window no longer changes until it has stayed put for the
// settle time (a blinking caret, a few dozen pixels, does not count as a change). The time is
// from just before exec to that picture. The PSS of the process tree (the browser's manager,
// started apart from it, included) is read once the picture has held for a few hundred ms, and
// again at the end of the settle time (the browser makes its web engine once the welcome page's
// opening has been drawn, so the second figure includes it).
//
// Run under Xvfb and dbus-run-session, alone on its display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bench/welcome_start_bench
// Options: --runs N (default 5), --settle MS (default 1500), --falkon-start-page (Falkon on its own
// start page, falkon:start, local and offline, instead of about:blank), --save DIR (final pictures),
// --frames DIR (every distinct picture on the way, named by run, order and time since exec).

#include "platform/process/ProcessList.h"
#include "programs/browser/bench/BenchSupport.h"
#include "programs/browser/bench/TreeMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using bench::CopyFolder;
using bench::End;
using bench::Spread;

// ---------------------------------------------------------------------------------------------
// The window's pixels

// Reads the largest opaque viewable top-level window of a process (a translucent one, such as a
// frame's shadow, shows nothing of the page without a compositor). The benchmark is alone on its
// display and nothing covers the window, so the window's pixels on the screen are its own.
class WindowGrabber
{
public:
    WindowGrabber()
        : m_display(XOpenDisplay(nullptr))
    {
        if (m_display)
            m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    }
    ~WindowGrabber()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    WindowGrabber(const WindowGrabber&) = delete;
    WindowGrabber& operator=(const WindowGrabber&) = delete;

    bool IsOpen() const { return m_display != nullptr; }

    QImage Grab(qint64 pid)
    {
        if (!m_display)
            return {};
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        QImage result;
        const Window window = LargestWindowOf(pid);
        XWindowAttributes attributes;
        if (window && XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable) {
            if (XImage* image = XGetImage(m_display, window, 0, 0, unsigned(attributes.width),
                    unsigned(attributes.height), AllPlanes, ZPixmap)) {
                result = ToImage(image);
                XDestroyImage(image);
            }
        }
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return result;
    }

private:
    qint64 WindowPid(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                &after, &data)
                == Success
            && data && type == XA_CARDINAL && format == 32 && count == 1)
            pid = qint64(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Window LargestWindowOf(qint64 pid)
    {
        Window root = DefaultRootWindow(m_display);
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return 0;
        Window best = 0;
        long long bestArea = 0;
        bool bestOpaque = false;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable
                || attributes.c_class != InputOutput)
                continue;
            const long long area = 1LL * attributes.width * attributes.height;
            const bool opaque = attributes.depth <= 24;
            const bool better = opaque != bestOpaque ? opaque : area > bestArea;
            if (better && WindowPid(children[i]) == pid) {
                best = children[i];
                bestArea = area;
                bestOpaque = opaque;
            }
        }
        if (children)
            XFree(children);
        return best;
    }

    static QImage ToImage(XImage* image)
    {
        QImage result(image->width, image->height, QImage::Format_RGB32);
        const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
            && image->blue_mask == 0xff && image->byte_order == LSBFirst;
        for (int y = 0; y < image->height; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(result.scanLine(y));
            if (plain) {
                const auto* source = reinterpret_cast<const quint32*>(image->data + qsizetype(y) * image->bytes_per_line);
                for (int x = 0; x < image->width; ++x)
                    row[x] = 0xff000000u | source[x];
                continue;
            }
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                row[x] = qRgb(Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                    Channel(pixel, image->blue_mask));
            }
        }
        return result;
    }

    static int Channel(unsigned long pixel, unsigned long mask)
    {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        return int(((pixel & mask) >> shift) * 255 / (mask >> shift));
    }

    Display* m_display = nullptr;
    Atom m_pidAtom = 0;
};

// Pixels that differ between two pictures of one size; a picture of another size differs in all.
long long DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::max<long long>(1LL * a.width() * a.height(), 1LL * b.width() * b.height()) + 1;
    long long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += ra[x] != rb[x] ? 1 : 0;
    }
    return n;
}

// Fewer differing pixels than this are a caret's blink, not a new picture.
constexpr long long kCaretPixels = 120;
// How long a picture holds before the tree's memory is read.
constexpr qint64 kMemoryAfterMs = 300;

struct Start
{
    bool ok = false;
    double firstCompleteMs = 0;
    double firstPictureMs = 0; // the window's first picture, whatever it shows
    long long pssKb = 0;
    long long settledPssKb = 0; // when the picture has held for the settle time
    int pictures = 0; // distinct pictures seen on the way
    QImage picture;
};

// Watches the window of `pid` from `clock`'s start until a picture has held for `settleMs`.
// `roots` gives the processes whose trees count for memory (asked again while the run goes on:
// a helper started apart may come up late).
Start WatchStart(WindowGrabber& grabber, qint64 pid, const QElapsedTimer& clock, qint64 settleMs,
    const std::function<QList<qint64>()>& roots, QProcess& process, const QString& framesPrefix = {})
{
    Start s;
    QImage held;
    qint64 heldSince = -1;
    long long heldPss = -1;
    std::vector<std::pair<qint64, QImage>> frames;
    const auto saveFrames = [&] {
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i].second.save(QStringLiteral("%1-%2-%3ms.png")
                                      .arg(framesPrefix)
                                      .arg(int(i + 1), 3, 10, QLatin1Char('0'))
                                      .arg(frames[i].first));
    };
    const QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        const QImage picture = grabber.Grab(pid);
        const qint64 now = clock.elapsed();
        if (picture.isNull() || picture.width() < 50 || picture.height() < 50) {
            QThread::msleep(2);
            continue;
        }
        if (held.isNull())
            s.firstPictureMs = double(now);
        if (held.isNull() || DifferingPixels(picture, held) >= kCaretPixels) {
            held = picture;
            heldSince = now;
            heldPss = -1;
            ++s.pictures;
            // Every distinct picture on the way, kept to tell what changed (saved once the run is over).
            if (!framesPrefix.isEmpty())
                frames.emplace_back(now, picture);
        } else if (heldPss < 0 && now - heldSince >= kMemoryAfterMs) {
            heldPss = bench::TreePssKb(roots());
        } else if (heldPss >= 0 && now - heldSince >= settleMs) {
            s.ok = true;
            s.firstCompleteMs = double(heldSince);
            s.pssKb = heldPss;
            s.settledPssKb = bench::TreePssKb(roots());
            s.picture = held;
            saveFrames();
            return s;
        }
        QThread::msleep(5);
    }
    saveFrames();
    return s;
}

Start RunVeltrana(WindowGrabber& grabber, qint64 settleMs, const QString& framesPrefix)
{
    QTemporaryDir program;
    QTemporaryDir runtime;
    const QString manager = program.filePath("VeltranaManager");
    // A copy, not a link: the program folder is the folder of the executable itself.
    if (!QFile::copy(BROWSER_BINARY, program.filePath("Veltrana4")) || !QFile::copy(MANAGER_BINARY, manager)
        || !CopyFolder(QFileInfo(BROWSER_BINARY).absolutePath() + "/Theme", program.filePath("Theme"))) {
        std::fprintf(stderr, "the program folder could not be made\n");
        return {};
    }
    for (const QString& name : { QStringLiteral("Veltrana4"), QStringLiteral("VeltranaManager") })
        QFile::setPermissions(program.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTRANA_RUNTIME_DIR", runtime.path());
    env.insert("VELTRANA_ADDRESS_WEATHER", QString()); // no outside service
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(runtime.path());
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer clock;
    clock.start();
    browser.start(program.filePath("Veltrana4"), {});
    if (!browser.waitForStarted(10000)) {
        std::fprintf(stderr, "Veltrana4 did not start\n");
        return {};
    }
    const qint64 pid = browser.processId();
    const Start s = WatchStart(grabber, pid, clock, settleMs, [&] {
        QList<qint64> roots{ pid };
        roots += platform::ProcessIdsOfProgramAt(manager);
        return roots;
    }, browser, framesPrefix);
    if (!s.ok)
        std::fprintf(stderr, "Veltrana4: no steady picture\n");
    End(browser);
    // The manager ends with its browser; one still there is ended here.
    for (qint64 left : platform::ProcessIdsOfProgramAt(manager))
        ::kill(static_cast<pid_t>(left), SIGKILL);
    return s;
}

Start RunFalkon(WindowGrabber& grabber, qint64 settleMs, bool startPage, const QString& framesPrefix)
{
    QTemporaryDir home;
    QProcess falkon;
    falkon.setProcessEnvironment(bench::FreshHome(home.path()));
    falkon.setWorkingDirectory(home.path());
    falkon.setStandardOutputFile(QProcess::nullDevice());
    falkon.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{ QStringLiteral("--no-extensions") };
    if (!startPage)
        arguments << QStringLiteral("about:blank");

    QElapsedTimer clock;
    clock.start();
    falkon.start(QStringLiteral("falkon"), arguments);
    if (!falkon.waitForStarted(10000)) {
        std::fprintf(stderr, "falkon did not start\n");
        return {};
    }
    const qint64 pid = falkon.processId();
    const Start s = WatchStart(grabber, pid, clock, settleMs, [&] { return QList<qint64>{ pid }; }, falkon, framesPrefix);
    if (!s.ok)
        std::fprintf(stderr, "falkon: no steady picture\n");
    End(falkon);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    qint64 settleMs = 1500;
    bool startPage = false;
    QString saveDir;
    QString framesDir;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--settle") && i + 1 < args.size())
            settleMs = std::max<qint64>(kMemoryAfterMs + 100, args[++i].toLongLong());
        else if (args[i] == QLatin1String("--falkon-start-page"))
            startPage = true;
        else if (args[i] == QLatin1String("--save") && i + 1 < args.size())
            saveDir = args[++i];
        else if (args[i] == QLatin1String("--frames") && i + 1 < args.size())
            framesDir = args[++i];
    }
    WindowGrabber grabber;
    if (!grabber.IsOpen()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    std::printf("Falkon's start page: %s; settle %lld ms\n", startPage ? "its own, falkon:start" : "about:blank",
        static_cast<long long>(settleMs));

    Spread vTime, vPss, fTime, fPss, vFirst, fFirst, vSettled, fSettled;
    for (int r = 1; r <= runs; ++r) {
        if (!framesDir.isEmpty())
            QDir().mkpath(framesDir);
        const auto frames = [&](const char* who) {
            return framesDir.isEmpty() ? QString() : QStringLiteral("%1/%2-%3").arg(framesDir).arg(who).arg(r);
        };
        const Start v = RunVeltrana(grabber, settleMs, frames("veltrana"));
        if (v.ok) {
            vTime.Add(v.firstCompleteMs);
            vFirst.Add(v.firstPictureMs);
            vPss.Add(v.pssKb / 1024.0);
            vSettled.Add(v.settledPssKb / 1024.0);
        }
        std::printf("run %d: Veltrana4 %7.1f ms  PSS %6.1f MiB  (first picture at %.1f ms, %d pictures)\n", r,
            v.firstCompleteMs, v.pssKb / 1024.0, v.firstPictureMs, v.pictures);
        std::fflush(stdout);
        const Start f = RunFalkon(grabber, settleMs, startPage, frames("falkon"));
        if (f.ok) {
            fTime.Add(f.firstCompleteMs);
            fFirst.Add(f.firstPictureMs);
            fPss.Add(f.pssKb / 1024.0);
            fSettled.Add(f.settledPssKb / 1024.0);
        }
        std::printf("       Falkon    %7.1f ms  PSS %6.1f MiB  (first picture at %.1f ms, %d pictures)\n",
            f.firstCompleteMs, f.pssKb / 1024.0, f.firstPictureMs, f.pictures);
        std::fflush(stdout);
        if (!saveDir.isEmpty()) {
            QDir().mkpath(saveDir);
            v.picture.save(QStringLiteral("%1/veltrana-%2.png").arg(saveDir).arg(r));
            f.picture.save(QStringLiteral("%1/falkon-%2.png").arg(saveDir).arg(r));
        }
    }
    std::printf("\nexec to first complete frame\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vTime.Text("ms")));
    std::printf("  Falkon     %s\n", qPrintable(fTime.Text("ms")));
    std::printf("exec to the window's first picture (not yet complete)\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vFirst.Text("ms")));
    std::printf("  Falkon     %s\n", qPrintable(fFirst.Text("ms")));
    std::printf("PSS of the process tree at that frame\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vPss.Text("MiB")));
    std::printf("  Falkon     %s\n", qPrintable(fPss.Text("MiB")));
    std::printf("PSS of the process tree once the picture has held for the settle time\n");
    std::printf("  Veltrana4  %s\n", qPrintable(vSettled.Text("MiB")));
    std::printf("  Falkon     %s\n", qPrintable(fSettled.Text("MiB")));
    return 0;
}
