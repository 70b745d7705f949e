#include "platform/process/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <climits>
#include <unistd.h>

namespace platform {

namespace {

// File name of the executable of process `pid`, "" when it cannot be read (another user's
// process, or one that just ended).
QString ExecutableName(const QByteArray& pid)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + pid + "/exe";
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, int(n)));
    // A program whose file was replaced while it runs.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1);
}

} // namespace

QList<qint64> ProcessIdsOf(const QString& executableFileName)
{
    QList<qint64> ids;
    if (executableFileName.isEmpty())
        return ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        if (ExecutableName(entry.toLatin1()).compare(executableFileName, Qt::CaseInsensitive) == 0)
            ids.append(pid);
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
