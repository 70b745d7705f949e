#include "companions/repairnet/BrowserCheck.h"

#include "companions/common/CompanionNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <unistd.h>

namespace companions::repairnet {

bool BrowserRunsFrom(const QString& programFolder)
{
    // The kernel names a process's executable by its resolved path, so the folder is resolved
    // too; a browser replaced by an update while it runs still counts.
    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    const QString browser = folder + QLatin1Char('/') + BrowserProgram();
    const QString replaced = browser + QStringLiteral(" (deleted)");
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        char target[PATH_MAX];
        const QByteArray link = "/proc/" + entry.toLatin1() + "/exe";
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const QString path = QFile::decodeName(QByteArray(target, int(n)));
        if (path == browser || path == replaced)
            return true;
    }
    return false;
}

} // namespace companions::repairnet
