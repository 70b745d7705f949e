#include "companions/common/CompanionProcess.h"

#include "platform/AppPath.h"
#include "platform/process/ProcessList.h"

#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <unistd.h>

namespace companions {

namespace {

bool RunsProgram(qint64 pid, const QString& name)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return QFileInfo(exe).fileName() == name;
}

} // namespace

bool IsExeRunning(const QString& name)
{
    if (name.isEmpty())
        return false;
    // The workers ask every 10 ms: the process found last time answers with one look, and only
    // once it is gone is the whole process list walked again.
    static QHash<QString, qint64> lastFound;
    const qint64 known = lastFound.value(name);
    if (known > 0 && RunsProgram(known, name))
        return true;
    lastFound.remove(name);
    // The shared scan ignores letter case; these programs compare the name exactly.
    for (qint64 id : platform::ProcessIdsOf(name)) {
        if (RunsProgram(id, name)) {
            lastFound.insert(name, id);
            return true;
        }
    }
    return false;
}

bool StartCompanion(const QString& program, const QString& message)
{
    const QString folder = platform::AppPath();
    return platform::StartProgram(folder + program, {message}, folder);
}

void EndProcessNow(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(exitCode);
}

} // namespace companions
