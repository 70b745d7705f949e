#include "shell/messages/InstallerRunner.h"

#include "platform/AppPath.h"
#include "platform/UserFolders.h"
#include "platform/FetchTrust.h"
#include "platform/InstallName.h"
#include "platform/Trace.h"
#include "platform/dde/MessageFields.h"
#include "shell/OutsideAddresses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

QString InstallerFileName(InstallerRunner::Kind kind)
{
    return kind == InstallerRunner::Kind::App ? QStringLiteral("installapp.exe") : QStringLiteral("installtheme.exe");
}

} // namespace

InstallerRunner::InstallerRunner(platform::Trace& trace) : m_trace(trace) {}

InstallerRunner::~InstallerRunner()
{
    // An installer is a program of its own: it may finish its work after the browser has gone.
    // Its process object is let go, not destroyed, since destroying it would kill it.
    for (QProcess* process : m_running)
        process->disconnect();
}

QString InstallerRunner::CheckedInstallerPath(const QString& path, Kind kind)
{
    return platform::InstallerPlace(kind == Kind::Theme, path);
}

void InstallerRunner::Expect(Kind kind, const QString& installerUrl, const QString& folder, const QObject* page)
{
    const QString installer = QDir::cleanPath(platform::ToDiskPath(folder)) + QLatin1Char('/') + InstallerFileName(kind);
    m_awaited.erase(std::remove_if(m_awaited.begin(), m_awaited.end(),
                                   [&](const Request& r) { return r.kind == kind && r.installer == installer; }),
                    m_awaited.end());
    m_awaited.append({kind, installerUrl, installer, page, page != nullptr, QDeadlineTimer(m_lifetimeMs)});
}

QList<InstallerRunner::Request>::iterator InstallerRunner::Awaited(Kind kind, const QString& installer)
{
    m_awaited.erase(std::remove_if(m_awaited.begin(), m_awaited.end(),
                                   [](const Request& r) { return (r.onPage && !r.page) || r.expires.hasExpired(); }),
                    m_awaited.end());
    return std::find_if(m_awaited.begin(), m_awaited.end(),
                        [&](const Request& r) { return r.kind == kind && r.installer == installer; });
}

InstallerRunner::Outcome InstallerRunner::Failed(const Request& request)
{
    // Only what the browser itself put there for the install: a file the folder holds besides
    // keeps it.
    const QString folder = QFileInfo(request.installer).absolutePath();
    if (request.kind == Kind::App)
        QFile::remove(folder + QStringLiteral("/App_Icon.png"));
    QDir().rmdir(folder);
    m_trace.AddDebugLine(QStringLiteral("installer did not come: ") + request.installer);
    return Outcome::Failed;
}

InstallerRunner::Outcome InstallerRunner::Run(const QString& message, Kind kind)
{
    const QString tp = platform::dde::MessageField(message, QStringLiteral("TP"));
    const QString path = platform::dde::MessageField(message, QStringLiteral("PATH"));
    if (tp == QLatin1String("failed")) {
        const QString installer = CheckedInstallerPath(path, kind);
        const auto awaited = installer.isEmpty() ? m_awaited.end() : Awaited(kind, installer);
        if (awaited == m_awaited.end())
            return Outcome::NotSuccess;
        const Request request = *awaited;
        m_awaited.erase(awaited);
        return Failed(request);
    }
    if (tp != QLatin1String("success"))
        return Outcome::NotSuccess;

    QThread::msleep(m_waitMs);
    QCoreApplication::processEvents();

    const QString installer = CheckedInstallerPath(path, kind);
    if (installer.isEmpty()) {
        m_trace.AddDebugLine(QStringLiteral("installer refused: ") + path);
        return Outcome::Refused;
    }
    // Only the answer to a person's 安装 runs, and only once.
    const auto awaited = Awaited(kind, installer);
    if (awaited == m_awaited.end()) {
        m_trace.AddDebugLine(QStringLiteral("installer not asked for: ") + installer);
        return Outcome::Unasked;
    }
    const Request request = *awaited;
    // It runs only as the very bytes the download worker fetched from the request's address over
    // https from the product's host; anything else in its place is removed unrun.
    // It is checked and run as one open file: whatever takes its name meanwhile never runs.
    QString why;
    const int fd = platform::OpenFetchedFileToRun(shell::OutsideAddress("producthome"), installer, &why,
                                                  request.installerUrl);
    if (fd < 0) {
        // Said once done, so that whoever reads the line finds the files gone.
        QFile::remove(installer);
        QFile::remove(platform::FetchRecordPath(installer));
        m_trace.AddDebugLine(QStringLiteral("installer removed without running: ") + why);
        return Outcome::Refused;
    }
    // The very bytes fetched for the request: it is answered now, once. (A report that came too
    // early, or from another program, left it waiting for the real one.)
    m_awaited.erase(awaited);

    auto* process = new QProcess;
    process->setProgram(platform::ProgramPathOfOpenFile(fd));
    process->setWorkingDirectory(QFileInfo(installer).absolutePath());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessEnvironment(platform::UserEnvironment());
    // The descriptor stays open in the installer (a script's interpreter reads it through it).
    process->setChildProcessModifier([fd] { ::fcntl(fd, F_SETFD, 0); });
    process->start();
    const bool started = process->waitForStarted();
    ::close(fd);
    if (!started) {
        delete process;
        QFile::remove(installer);
        QFile::remove(platform::FetchRecordPath(installer));
        m_trace.AddDebugLine(QStringLiteral("installer not started: ") + installer);
        return Outcome::NotStarted;
    }
    m_running.append(process);
    QObject::connect(process, &QProcess::finished, process,
                     [this, process, installer, kind](int exitCode, QProcess::ExitStatus status) {
                         Ended(process, installer, kind, status == QProcess::NormalExit && exitCode == 0);
                     });
    return Outcome::Started;
}

void InstallerRunner::Ended(QProcess* process, const QString& installer, Kind kind, bool succeeded)
{
    m_running.removeOne(process);
    process->deleteLater();
    if (!succeeded)
        m_trace.AddDebugLine(QStringLiteral("installer failed: ") + installer);
    // Once it has ended the installer no longer needs its file.
    QFile::remove(installer);
    QFile::remove(platform::FetchRecordPath(installer));
    if (m_finished)
        m_finished(kind, succeeded);
}

} // namespace shell
