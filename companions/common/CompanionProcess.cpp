#include "companions/common/CompanionProcess.h"

#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/process/ProcessList.h"

#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <unistd.h>

namespace companions {

QString CompanionPath(const QString& name)
{
    const QString folder = platform::AppPath();
    // The kernel names a running program by its real path. Resolving it walks every element of
    // the folder, and the workers ask every 10 ms: a folder once resolved is remembered.
    static QHash<QString, QString> resolved;
    QString canonical = resolved.value(folder);
    if (canonical.isEmpty()) {
        canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            resolved.insert(folder, canonical);
    }
    return (canonical.isEmpty() ? folder : canonical + QLatin1Char('/')) + name;
}

bool IsExeRunning(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QString path = CompanionPath(name);
    // The workers ask every 10 ms: the process found last time answers with one look, and only
    // once it is gone is the whole process list walked again.
    static QHash<QString, qint64> lastFound;
    const qint64 known = lastFound.value(path);
    if (known > 0 && platform::RunsProgramAt(known, path))
        return true;
    lastFound.remove(path);
    const QList<qint64> ids = platform::ProcessIdsOfProgramAt(path);
    if (ids.isEmpty())
        return false;
    lastFound.insert(path, ids.first());
    return true;
}

bool StartCompanion(const QString& program, const QString& message)
{
    const QString folder = platform::AppPath();
    return platform::StartProgram(folder + program, {message}, folder);
}

void EndProcessNow(int exitCode)
{
    // What the process had in the runtime folder is gone by now: the folder goes with the last
    // program that used it.
    platform::dde::LeaveRuntimeDir();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(exitCode);
}

} // namespace companions
