#include "platform/process/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString ExecutablePathOf(const QByteArray& pid)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + pid + "/exe";
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    QByteArray path(target, int(n));
    // A program whose file was replaced while it runs (an in-place upgrade) is still that program.
    static const QByteArray deleted = " (deleted)";
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return QFile::decodeName(path);
}

// File name of the executable of process `pid`, "" when it cannot be read.
QString ExecutableName(const QByteArray& pid)
{
    const QString path = ExecutablePathOf(pid);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The owner of /proc/<pid> is the process's effective user.
bool OwnedByThisUser(const QByteArray& pid)
{
    struct stat info;
    if (::stat(("/proc/" + pid).constData(), &info) != 0)
        return false;
    return info.st_uid == ::geteuid();
}

QList<QByteArray> ProcessEntries()
{
    QList<QByteArray> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (number)
            pids.append(entry.toLatin1());
    }
    return pids;
}

bool RunsAt(const QByteArray& pid, const QString& executablePath)
{
    return ExecutablePathOf(pid) == executablePath && OwnedByThisUser(pid);
}

} // namespace

QString ExecutablePath(qint64 pid)
{
    return pid > 0 ? ExecutablePathOf(QByteArray::number(pid)) : QString();
}

bool RunsProgramAt(qint64 pid, const QString& executablePath)
{
    return pid > 0 && !executablePath.isEmpty() && RunsAt(QByteArray::number(pid), executablePath);
}

QList<qint64> ProcessIdsOfProgramAt(const QString& executablePath)
{
    QList<qint64> ids;
    if (executablePath.isEmpty())
        return ids;
    for (const QByteArray& pid : ProcessEntries()) {
        if (RunsAt(pid, executablePath))
            ids.append(pid.toLongLong());
    }
    return ids;
}

QList<qint64> ProcessIdsOf(const QString& executableFileName)
{
    QList<qint64> ids;
    if (executableFileName.isEmpty())
        return ids;
    for (const QByteArray& pid : ProcessEntries()) {
        if (ExecutableName(pid).compare(executableFileName, Qt::CaseInsensitive) == 0)
            ids.append(pid.toLongLong());
    }
    return ids;
}

bool IsProgramRunning(const QString& executableFileName)
{
    return !ProcessIdsOf(executableFileName).isEmpty();
}

bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder)
{
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), arguments, workingFolder);
}

} // namespace platform
