/*
 * Hands out paths inside one private folder, made on demand, so deleting that folder removes them
 * all.
 */
#include "pageview/PrivateFiles.h"

#include "platform/AppPath.h"

#include <QDir>
#include <QFile>

namespace pageview {

QString PrivateFolder()
{
    // AppPath() has to end with a separator, as none is added here.
    return platform::AppPath() + QStringLiteral("Temp/Private");
}

QString PrivateFile(const QString& name)
{
    const QString folder = PrivateFolder();
    if (!QDir().mkpath(folder))
        return {};
    // mkpath also succeeds for an existing folder, so its permissions are set again on each call.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + QLatin1Char('/') + name;
}

void RemovePrivateFiles()
{
    QDir(PrivateFolder()).removeRecursively();
}

} // namespace pageview
