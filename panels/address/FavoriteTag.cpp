/*
 * Converts between a bookmark's stored form and its folder, title and address. FilterFavoriteText
 * strips the brackets that SplitFavoriteTag would otherwise read as a tag, so text should pass
 * through it before FolderTag wraps it.
 */
#include "panels/address/FavoriteTag.h"

namespace panels {

FavoriteParts SplitFavoriteTag(const QString& storedName, const QString& storedUrl)
{
    FavoriteParts parts { RootFolderName(), storedName, storedUrl };
    if (!storedName.startsWith(QLatin1Char('[')))
        return parts;
    const qsizetype urlClose = storedUrl.indexOf(QLatin1Char(']'));
    if (urlClose >= 0)
        parts.address = storedUrl.mid(urlClose + 1);
    const qsizetype close = storedName.indexOf(QLatin1Char(']'));
    if (close >= 0) {
        // For "[工作]星澜" the bracket closes at 3, so the folder is the 2 characters from 1 and the
        // title starts at 4.
        parts.folder = storedName.mid(1, close - 1);
        parts.title = storedName.mid(close + 1);
    } else {
        parts.folder = storedName;
        parts.folder.remove(QLatin1Char('['));
    }
    return parts;
}

QString FilterFavoriteText(QString text)
{
    static const QString kBanned[] = { QStringLiteral("<url>"), QStringLiteral("</url>"),
        QStringLiteral("<name>"), QStringLiteral("</name>"), QStringLiteral("["), QStringLiteral("]") };
    // "<u[rl>" loses its bracket in the first pass, becomes "<url>", and is emptied by the second.
    for (;;) {
        const QString before = text;
        for (const QString& banned : kBanned)
            text.remove(banned, Qt::CaseSensitive);
        if (text == before)
            return text;
    }
}

QString FolderTag(const QString& folder)
{
    if (folder.isEmpty() || folder == RootFolderName())
        return QString();
    return QLatin1Char('[') + folder + QLatin1Char(']');
}

} // namespace panels
