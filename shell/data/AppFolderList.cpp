#include "shell/data/AppFolderList.h"

#include "platform/AppPath.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace shell {

bool IsUsableAppName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QStringList AppFolderNames()
{
    QStringList names;
    const QDir apps(platform::AppFile(QStringLiteral("Apps\\")));
    if (!apps.exists())
        return names;
    const QFileInfoList entries
        = apps.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink() && IsUsableAppName(entry.fileName()))
            names.append(entry.fileName());
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace shell
