/*
 * Maps a folder id to the writable location Qt reports for it and strips final separators, so that
 * callers can append their own.
 */
#include "installer/ModSystemPath.h"

#include <QStandardPaths>

namespace installer {

QString GetSystemPath(int folderId)
{
    QStandardPaths::StandardLocation location;
    switch (folderId) {
    case 0:
        location = QStandardPaths::DesktopLocation;
        break;
    case 2:
        location = QStandardPaths::ApplicationsLocation;
        break;
    case 5:
        location = QStandardPaths::DocumentsLocation;
        break;
    default:
        return {};
    }
    QString path = QStandardPaths::writableLocation(location);
    // The size test keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace installer
