#include "shell/startup/ThemeRepair.h"

#include "platform/AppPath.h"
#include "platform/InstallName.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

QString RepairTheme(const QString& theme)
{
    const bool checked = platform::IsInstallName(theme);
    const QString folder = platform::AppPath() + QStringLiteral("Theme/") + theme;
    if (checked && QFileInfo::exists(folder + QStringLiteral("/style.ini")))
        return theme;
    // rmdir removes only an empty folder, and never follows a link.
    if (checked && !QFileInfo(folder).isSymLink())
        QDir().rmdir(folder);
    return DefaultThemeName;
}

} // namespace shell
