#include "companions/repairnet/BrowserCheck.h"

#include "companions/common/CompanionNames.h"
#include "platform/process/ProcessList.h"

#include <QFileInfo>

namespace companions::repairnet {

bool BrowserRunsFrom(const QString& programFolder)
{
    // The kernel names a process's executable by its resolved path, so the folder is resolved
    // too; a browser replaced by an update while it runs still counts.
    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    return !platform::ProcessIdsOfProgramAt(folder + QLatin1Char('/') + BrowserProgram()).isEmpty();
}

} // namespace companions::repairnet
