#include "shell/messages/InstallerRunner.h"

#include "platform/AppPath.h"
#include "platform/Trace.h"
#include "platform/dde/MessageFields.h"
#include "platform/process/ProcessList.h"
#include "shell/messages/CheckedName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace shell {

InstallerRunner::InstallerRunner(platform::Trace& trace) : m_trace(trace) {}

QString InstallerRunner::CheckedInstallerPath(const QString& path, Kind kind)
{
    const QString folder = kind == Kind::App ? QStringLiteral("Apps") : QStringLiteral("Theme");
    const QString file =
        kind == Kind::App ? QStringLiteral("installapp.exe") : QStringLiteral("installtheme.exe");
    // Reports may write the path with either separator.
    const QString disk = QDir::cleanPath(platform::ToDiskPath(path));
    const QString root = QDir::cleanPath(platform::AppPath() + folder);
    if (!disk.startsWith(root + QLatin1Char('/')))
        return {};
    const QStringList rest = disk.mid(root.size() + 1).split(QLatin1Char('/'));
    if (rest.size() != 2 || !IsCheckedName(rest[0]) || rest[1] != file)
        return {};
    // No symbolic link may lead the start or the deletion elsewhere.
    const QFileInfo info(disk);
    if (info.isSymLink() || QFileInfo(info.absolutePath()).isSymLink())
        return {};
    return disk;
}

InstallerRunner::Outcome InstallerRunner::Run(const QString& message, Kind kind)
{
    const QString tp = platform::dde::MessageField(message, QStringLiteral("TP"));
    const QString path = platform::dde::MessageField(message, QStringLiteral("PATH"));
    if (tp != QLatin1String("success"))
        return Outcome::NotSuccess;

    QThread::msleep(m_waitMs);
    QCoreApplication::processEvents();

    const QString installer = CheckedInstallerPath(path, kind);
    if (installer.isEmpty()) {
        m_trace.AddDebugLine(QStringLiteral("installer refused: ") + path);
        return Outcome::Refused;
    }
    const bool started = platform::StartProgram(installer, {}, QFileInfo(installer).absolutePath());
    if (!started)
        m_trace.AddDebugLine(QStringLiteral("installer not started: ") + installer);
    QThread::msleep(m_waitMs);
    QFile::remove(installer);
    return started ? Outcome::Started : Outcome::NotStarted;
}

} // namespace shell
