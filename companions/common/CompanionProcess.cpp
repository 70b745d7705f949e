#include "companions/common/CompanionProcess.h"

#include "platform/AppPath.h"
#include "platform/process/ProcessList.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace companions {

bool IsExeRunning(const QString& name)
{
    if (name.isEmpty())
        return false;
    // The shared scan ignores letter case; these programs compare the name exactly.
    const QList<qint64> ids = platform::ProcessIdsOf(name);
    for (qint64 id : ids) {
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(id)).symLinkTarget();
        if (QFileInfo(exe).fileName() == name)
            return true;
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
