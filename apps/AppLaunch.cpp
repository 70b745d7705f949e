/*
 * Sorts a tile choice by the add flag first and then by the app's descriptor type, which also
 * picks the text to carry.
 */
#include "apps/AppLaunch.h"

#include "apps/ModAppLoader.h"

namespace apps {

AppLaunch ChooseAppLaunch(const QString& name, const QString& title, const QString& address, bool addTile)
{
    if (name.isEmpty())
        return {};
    // The flag decides, not the name, so an app folder named like the add tile still launches.
    if (addTile)
        return { AppLaunch::OpenStore, QString() };
    const QString type = GetAppType(name);
    if (type == QLatin1String("EXE"))
        return { AppLaunch::SendToManager, AppMessage(name, QStringLiteral("run")) };
    if (type == QLatin1String("URL") || type == QLatin1String("JS")) {
        QString url = GetAppUrl(name);
        url.replace(QLatin1String("[TITLE]"), title);
        url.replace(QLatin1String("[URL]"), address);
        return { AppLaunch::OpenAddress, url };
    }
    return { AppLaunch::Refresh, QString() };
}

} // namespace apps
