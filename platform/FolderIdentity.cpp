#include "platform/FolderIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {
namespace {

bool Stat(const QString& path, struct stat& st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool IsInFolder(const QString& path, const QString& folder)
{
    struct stat home;
    if (folder.isEmpty() || !Stat(folder, home) || !S_ISDIR(home.st_mode))
        return false;
    QString place = QFileInfo(path).canonicalFilePath();
    while (!place.isEmpty()) {
        struct stat st;
        if (!Stat(place, st))
            return false;
        if (st.st_dev == home.st_dev && st.st_ino == home.st_ino)
            return true;
        if (place == QLatin1String("/"))
            return false;
        const qsizetype slash = place.lastIndexOf(QLatin1Char('/'));
        place = slash <= 0 ? QStringLiteral("/") : place.left(slash);
    }
    return false;
}

} // namespace platform
