// Start-up with many favourites: exec to the first steady picture of the browser's window, for a
// user with 0, 5,000, 20,000 and 50,000 favourites (the favourites bar shown).
//
// Each run starts Veltrana4 from a fresh program folder (the program, its manager and the Theme
// folder copied into a temporary folder) holding the favourites file and the setting that shows
// the favourites bar, with a small local page (a file of the program folder) as its address, so
// that the page form with the bar is made at once. The frame's pixels are read over and over; the time is from just before exec to
// the first picture (not of one colour: a frame mapped but not drawn yet is all black) from which
// on the frame no longer changes for the settle time. A run that
// shows no steady picture before the deadline counts as that deadline and is marked.
//
// Run under a display of its own, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session bench/favourites_start_bench
// Options: --runs N (default 3), --counts 0,5000,... (default 0,5000,20000,50000), --settle MS
// (default 1500), --deadline S (default 300), --save DIR (the steady pictures), --browser PATH and
// --manager PATH (another build's programs, e.g. an older one kept for a before-and-after figure;
// the Theme folder is still this build's).

#include "platform/process/ProcessList.h"
#include "programs/browser/bench/BenchSupport.h"
#include "programs/browser/tests/WindowPixels.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

using bench::CopyFolder;

QString g_browser = QStringLiteral(BROWSER_BINARY);
QString g_manager = QStringLiteral(MANAGER_BINARY);

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// `count` favourites as a user gathers them: most outside any folder, every tenth in one of
// twenty folders, titles of a few words (GBK), addresses of ordinary length.
QByteArray FavouritesFile(int count)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 80);
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray folder = i % 10 == 0 ? "[\xca\xd5\xb2\xd8" + QByteArray::number(i / 10 % 20) + "]" : QByteArray();
        bytes += "<name>" + folder + "\xd5\xbe\xb5\xe3 " + n + " page</name><url>www.site" + n
            + ".example/path/" + n + "</url>\r\n";
    }
    return bytes;
}

bool OneColour(const QImage& picture)
{
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            if (picture.pixel(x, y) != first)
                return false;
    return true;
}

struct Run
{
    bool ok = false;
    double ms = 0;
    QImage picture;
};

Run StartOnce(WindowPixels& pixels, int favourites, qint64 settleMs, qint64 deadlineMs)
{
    QTemporaryDir program;
    QTemporaryDir runtime;
    const QString manager = program.filePath("VeltranaManager");
    if (!QFile::copy(g_browser, program.filePath("Veltrana4")) || !QFile::copy(g_manager, manager)
        || !CopyFolder(QFileInfo(BROWSER_BINARY).absolutePath() + "/Theme", program.filePath("Theme"))) {
        std::fprintf(stderr, "the program folder could not be made\n");
        return {};
    }
    for (const QString& name : { QStringLiteral("Veltrana4"), QStringLiteral("VeltranaManager") })
        QFile::setPermissions(program.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // "<ShowFav>=开" (GBK): the favourites bar shown.
    if (!WriteFile(program.filePath("User/Vt4Setting.dat"), QByteArray::fromHex("3c53686f774661763e3dbfaa") + "\r\n")
        || (favourites > 0 && !WriteFile(program.filePath("User/Favorites/Vt4favorites.dat"), FavouritesFile(favourites)))
        || !WriteFile(program.filePath("start.html"),
            "<!DOCTYPE html><html><head><meta charset='utf-8'><title>start</title></head>"
            "<body style='margin:0;background:#f4f6fa;height:100vh'></body></html>")) {
        std::fprintf(stderr, "the user files could not be written\n");
        return {};
    }

    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTRANA_RUNTIME_DIR", runtime.path());
    // No outside service: no weather, and searches (never made here) go nowhere.
    env.insert("VELTRANA_ADDRESS_WEATHER", QString());
    env.insert("VELTRANA_ADDRESS_SEARCH", QStringLiteral("127.0.0.1:9"));
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(runtime.path());
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer clock;
    clock.start();
    browser.start(program.filePath("Veltrana4"), { QUrl::fromLocalFile(program.filePath("start.html")).toString() });
    Run run;
    if (!browser.waitForStarted(10000)) {
        std::fprintf(stderr, "Veltrana4 did not start\n");
        return run;
    }
    const qint64 pid = browser.processId();
    QImage held;
    qint64 heldSince = -1;
    const QDeadlineTimer deadline(deadlineMs);
    while (!deadline.hasExpired() && browser.state() == QProcess::Running) {
        // The frame: the smallest large window (its shadow is larger), once it shows more than
        // one colour (a window mapped but not drawn yet is all black).
        QImage largest;
        for (const QImage& picture : pixels.Grab(pid))
            if (picture.width() >= 400 && picture.height() >= 300
                && (largest.isNull() || picture.width() * picture.height() < largest.width() * largest.height()))
                largest = picture;
        const qint64 now = clock.elapsed();
        if (largest.isNull() || OneColour(largest)) {
            QThread::msleep(5);
            continue;
        }
        // A blinking caret is no new picture.
        if (held.isNull() || held.size() != largest.size() || WindowPixels::Differing(held, largest) > 0.0005) {
            held = largest;
            heldSince = now;
        } else if (now - heldSince >= settleMs) {
            run.ok = true;
            run.ms = double(heldSince);
            run.picture = held;
            break;
        }
        QThread::msleep(10);
    }
    if (!run.ok)
        run.ms = double(deadlineMs);
    browser.kill();
    browser.waitForFinished(5000);
    for (qint64 left : platform::ProcessIdsOfProgramAt(manager))
        ::kill(static_cast<pid_t>(left), SIGKILL);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    qint64 settleMs = 1500;
    qint64 deadlineMs = 300000;
    std::vector<int> counts{ 0, 5000, 20000, 50000 };
    QString saveDir;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--settle") && i + 1 < args.size()) {
            settleMs = std::max<qint64>(300, args[++i].toLongLong());
        } else if (args[i] == QLatin1String("--deadline") && i + 1 < args.size()) {
            deadlineMs = std::max<qint64>(10, args[++i].toLongLong()) * 1000;
        } else if (args[i] == QLatin1String("--counts") && i + 1 < args.size()) {
            counts.clear();
            for (const QString& n : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts))
                counts.push_back(std::max(0, n.toInt()));
        } else if (args[i] == QLatin1String("--browser") && i + 1 < args.size()) {
            g_browser = args[++i];
        } else if (args[i] == QLatin1String("--manager") && i + 1 < args.size()) {
            g_manager = args[++i];
        } else if (args[i] == QLatin1String("--save") && i + 1 < args.size()) {
            saveDir = args[++i];
        }
    }
    WindowPixels pixels;
    std::printf("exec to the first steady picture (settle %lld ms, deadline %lld s), favourites bar shown\n",
        static_cast<long long>(settleMs), static_cast<long long>(deadlineMs / 1000));
    for (int count : counts) {
        std::vector<double> times;
        int missed = 0;
        for (int r = 1; r <= runs; ++r) {
            const Run run = StartOnce(pixels, count, settleMs, deadlineMs);
            times.push_back(run.ms);
            missed += run.ok ? 0 : 1;
            std::printf("  %6d favourites, run %d: %9.1f ms%s\n", count, r, run.ms, run.ok ? "" : " (no steady picture by the deadline)");
            std::fflush(stdout);
            if (!saveDir.isEmpty() && run.ok) {
                QDir().mkpath(saveDir);
                run.picture.save(QStringLiteral("%1/favourites-%2-%3.png").arg(saveDir).arg(count).arg(r));
            }
        }
        double sum = 0;
        for (double t : times)
            sum += t;
        const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
        std::printf("%6d favourites: mean %.1f ms, min %.1f, max %.1f (%d runs%s)\n", count, sum / double(times.size()),
            *lo, *hi, int(times.size()), missed ? ", some at the deadline" : "");
        std::fflush(stdout);
    }
    return 0;
}
