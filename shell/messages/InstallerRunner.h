#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class QProcess;

namespace platform {
class Trace;
}

namespace shell {

// Runs an app or theme installer whose download just finished. Any local program can send a
// report, so a report alone runs nothing: only one that answers an install request a person's
// 安装 made (Expect), once, and only for the installer of that request's folder. Only a file named
// "installapp.exe" directly under Apps/<name>/ or "installtheme.exe" under Theme/<name>/ of the
// program folder is ever run or deleted (its PATH is not trusted); anything else is refused and
// traced. It runs only when the download worker's record beside it (platform/FetchTrust.h) says it
// was asked for at the request's address and came over https from the product's host, and its
// bytes are still the ones fetched; otherwise it is removed unrun. The download arrives without
// execute permission: exactly that file, never a link, is made executable for its owner just
// before it runs.
class InstallerRunner
{
public:
    enum class Kind { App, Theme };
    // What became of a report.
    enum class Outcome {
        NotSuccess, // a progress or failure report: nothing to do
        Unasked,    // a success that answers no install request waiting (none was made, or its
                    // installer has run already): nothing is run or deleted
        Refused,    // PATH is not the installer's place (not run, not deleted), or the file there is
                    // not what was fetched over https from the product's host (removed unrun)
        NotStarted, // the right place, but the file could not be started (missing, not a program)
        Started,
        Failed,     // a failure report that answers an install request waiting (the download
                    // failed, or the manager refused it): the request is gone, and so is what the
                    // browser made for it in its folder
    };
    // Told once a started installer has ended: `succeeded` when it ended normally with exit code 0.
    using FinishedHandler = std::function<void(Kind kind, bool succeeded)>;

    explicit InstallerRunner(platform::Trace& trace);
    // Installers still running are left to run on.
    ~InstallerRunner();
    InstallerRunner(const InstallerRunner&) = delete;
    InstallerRunner& operator=(const InstallerRunner&) = delete;

    // A person's 安装 on `page` asked for the installer at `installerUrl` to be fetched into
    // `folder` (the app's or the theme's folder): the report of that installer is awaited, while
    // the page stands (when one is given) and for kRequestLifetimeMs at most. A newer request for
    // the same folder stands in for an older one.
    void Expect(Kind kind, const QString& installerUrl, const QString& folder, const QObject* page = nullptr);

    // How long a request waits for its installer's report.
    static constexpr int kRequestLifetimeMs = 30 * 60 * 1000;
    void SetRequestLifetimeMs(int ms) { m_lifetimeMs = ms; }

    // For a report with TP "success" that answers a request awaited: waits, lets pending events
    // run once and starts the installer in its own folder. The request is answered once the
    // installer's bytes are found to be the ones fetched for it, whatever becomes of the installer
    // then; a report that names a file that is not (stale, or sent by another program) leaves it
    // waiting. The installer's file is deleted once it has ended (at once when it could not start,
    // or may not run), and then the finished handler is told. For a report with TP "failed" that
    // answers a request awaited: the request is answered, and what the browser made for it (the
    // app's placeholder icon, the folder when nothing else is in it) is removed. Other reports do
    // nothing.
    Outcome Run(const QString& message, Kind kind);

    // The disk path of a report's PATH when it names the installer's one allowed place, else "".
    static QString CheckedInstallerPath(const QString& path, Kind kind);

    void SetFinishedHandler(FinishedHandler handler) { m_finished = std::move(handler); }

    // The wait before the start (500 ms).
    void SetWaitMs(int ms) { m_waitMs = ms; }

private:
    void Ended(QProcess* process, const QString& installer, Kind kind, bool succeeded);

    struct Request {
        Kind kind;
        QString installerUrl;
        QString installer; // the disk path of the installer's one place in the request's folder
        QPointer<const QObject> page;
        bool onPage;
        QDeadlineTimer expires;
    };
    // The request awaited for `installer`, once requests whose page has gone or whose time is up
    // are forgotten; end() when none.
    QList<Request>::iterator Awaited(Kind kind, const QString& installer);
    // A failure answers the request: what the browser made in its folder for it goes.
    Outcome Failed(const Request& request);

    platform::Trace& m_trace;
    QList<Request> m_awaited;
    int m_waitMs = 500;
    int m_lifetimeMs = kRequestLifetimeMs;
    FinishedHandler m_finished;
    QList<QProcess*> m_running;
};

} // namespace shell
