// Timing program: the install steps run back to back (without the step timer's fixed 300 ms
// between them) against plain tar unpacking the same archive, in the same run.
//   installer_bench <setup program> [rounds]

#include "installer/InstallSteps.h"
#include "installer/SetupPayload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

// Copies the carried archive to a temporary file once, then times tar and the install steps in
// turn in each round, each into a folder of its own, and compares the medians. Exit status 2 means
// wrong usage, 1 no archive or a failed install.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: installer_bench <setup program> [rounds]\n");
        return 2;
    }
    const installer::SetupPayload payload(QString::fromLocal8Bit(argv[1]));
    if (!payload.Present()) {
        std::fprintf(stderr, "no archive in %s\n", argv[1]);
        return 1;
    }
    // Five rounds by default; zero, a negative number or text that atoi reads as 0 gives one.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("archive.tar.gz"));
    {
        // The block ends the file's life, so the data is flushed and closed before tar reads it.
        QFile out(archive);
        out.open(QIODevice::WriteOnly);
        payload.CopyTo(out);
    }
    std::vector<qint64> tarTimes, stepTimes;
    for (int r = 0; r < rounds; ++r) {
        const QString plain = work.filePath(QStringLiteral("plain%1").arg(r));
        QDir().mkpath(plain);
        QElapsedTimer t;
        t.start();
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), archive, QStringLiteral("-C"), plain});
        tar.waitForFinished(-1);
        // Kept in microseconds and divided again when printed: 12,345,678 ns is stored as 12345
        // and shown as 12.3 ms.
        tarTimes.push_back(t.nsecsElapsed() / 1000);

        installer::InstallSource source;
        // The steps read the archive from the setup program through `payload`, held by reference,
        // so it must outlive them.
        source.writeArchive = [&payload](QIODevice& out) { return payload.CopyTo(out); };
        installer::InstallSteps steps(source, 10, work.path());
        steps.SetLinkFolders(work.filePath(QStringLiteral("menu%1").arg(r)), work.filePath(QStringLiteral("desk%1").arg(r)));
        const QString target = work.filePath(QStringLiteral("steps%1/").arg(r));
        // Restarted here so that preparing the steps is not timed.
        t.restart();
        while (steps.Running()) {
            steps.Tick(target);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        stepTimes.push_back(t.nsecsElapsed() / 1000);
        // The steps can also stop running on an error; only a progress of 100 counts as installed.
        if (steps.Progress() != 100) {
            std::fprintf(stderr, "install failed with error %d\n", steps.Error());
            return 1;
        }
    }
    std::sort(tarTimes.begin(), tarTimes.end());
    std::sort(stepTimes.begin(), stepTimes.end());
    // With 5 rounds index 2 is the middle time; with 4 it is the upper of the two middle ones.
    const qint64 tarMedian = tarTimes[tarTimes.size() / 2];
    const qint64 stepMedian = stepTimes[stepTimes.size() / 2];
    std::printf("archive: %lld bytes\n", payload.Size());
    std::printf("plain tar -xzf: median %.1f ms over %d rounds\n", tarMedian / 1000.0, rounds);
    std::printf("install steps (no step-timer delays): median %.1f ms, %.2fx plain tar\n", stepMedian / 1000.0,
        double(stepMedian) / double(tarMedian));
    // A fixed text, not a measurement: the loop above calls Tick without those waits.
    std::printf("fixed step-timer delays of the window: 5 x 300 ms = 1500 ms\n");
    return 0;
}
