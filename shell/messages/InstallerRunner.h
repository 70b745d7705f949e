#pragma once

#include <QList>
#include <QString>

#include <functional>

class QProcess;

namespace platform {
class Trace;
}

namespace shell {

// Runs an app or theme installer whose download just finished. Only a file named
// "installapp.exe" directly under Apps/<name>/ or "installtheme.exe" under Theme/<name>/ of the
// program folder is ever run or deleted (any local program can send a report, so its PATH is not
// trusted); anything else is refused and traced. It runs only when the download worker's record
// beside it (platform/FetchTrust.h) says it came over https from the product's host and its bytes
// are still the ones fetched; otherwise it is removed unrun. The download arrives without execute permission:
// exactly that file, never a link, is made executable for its owner just before it runs.
class InstallerRunner
{
public:
    enum class Kind { App, Theme };
    // What became of a report.
    enum class Outcome {
        NotSuccess, // a progress or failure report: nothing to do
        Refused,    // PATH is not the installer's place (not run, not deleted), or the file there is
                    // not what was fetched over https from the product's host (removed unrun)
        NotStarted, // the right place, but the file could not be started (missing, not a program)
        Started,
    };
    // Told once a started installer has ended: `succeeded` when it ended normally with exit code 0.
    using FinishedHandler = std::function<void(Kind kind, bool succeeded)>;

    explicit InstallerRunner(platform::Trace& trace);
    // Installers still running are left to run on.
    ~InstallerRunner();
    InstallerRunner(const InstallerRunner&) = delete;
    InstallerRunner& operator=(const InstallerRunner&) = delete;

    // For a report with TP "success": waits, lets pending events run once and starts the installer
    // in its own folder. Its file is deleted once it has ended (at once when it could not start),
    // and then the finished handler is told. Other reports do nothing.
    Outcome Run(const QString& message, Kind kind);

    // The disk path of a report's PATH when it names the installer's one allowed place, else "".
    static QString CheckedInstallerPath(const QString& path, Kind kind);

    void SetFinishedHandler(FinishedHandler handler) { m_finished = std::move(handler); }

    // The wait before the start (500 ms).
    void SetWaitMs(int ms) { m_waitMs = ms; }

private:
    void Ended(QProcess* process, const QString& installer, Kind kind, bool succeeded);

    platform::Trace& m_trace;
    int m_waitMs = 500;
    FinishedHandler m_finished;
    QList<QProcess*> m_running;
};

} // namespace shell
