/*
 * Goes through the favourites in order and stops at the first exact, case-sensitive match.
 */
#include "mainwindow/form/FavouriteStar.h"

namespace mainwindow {

bool IsFavouriteUrl(const QString& url, const QStringList& favUrls)
{
    for (const QString& entry : favUrls) {
        if (url == entry)
            return true;
        const qsizetype bracket = entry.indexOf(QLatin1Char(']'));
        if (bracket >= 0 && url == entry.mid(bracket + 1))
            return true;
    }
    return false;
}

} // namespace mainwindow
