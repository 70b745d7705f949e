#pragma once

#include <QString>

namespace platform {
class Trace;
}

namespace shell {

// Runs an app or theme installer whose download just finished. Only a file named
// "installapp.exe" directly under Apps/<name>/ or "installtheme.exe" under Theme/<name>/ of the
// program folder is ever run or deleted (any local program can send a report, so its PATH is not
// trusted); anything else is refused and traced. A file that is not executable is not run.
class InstallerRunner
{
public:
    enum class Kind { App, Theme };
    // What became of a report.
    enum class Outcome {
        NotSuccess, // a progress or failure report: nothing to do
        Refused,    // PATH is not the installer's place: not run, not deleted
        NotStarted, // the right place, but the file could not be started (missing, not executable)
        Started,
    };

    explicit InstallerRunner(platform::Trace& trace);

    // For a report with TP "success": waits, lets pending events run once, starts the installer in
    // its own folder, waits again and deletes the file (which fails while it still runs). Other
    // reports do nothing.
    Outcome Run(const QString& message, Kind kind);

    // The disk path of a report's PATH when it names the installer's one allowed place, else "".
    static QString CheckedInstallerPath(const QString& path, Kind kind);

    // The two waits around the start (500 ms each).
    void SetWaitMs(int ms) { m_waitMs = ms; }

private:
    platform::Trace& m_trace;
    int m_waitMs = 500;
};

} // namespace shell
