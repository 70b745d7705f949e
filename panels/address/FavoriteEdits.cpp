#include "panels/address/FavoriteEdits.h"

#include "panels/address/FavoriteTag.h"
#include "shell/data/BrowsingData.h"

namespace panels {

int FindEditedFavorite(
    const shell::PairedList& fav, const QString& storedName, const QString& storedUrl, const QString& title)
{
    if (!storedName.isEmpty() || !storedUrl.isEmpty())
        for (int i = 0; i < fav.Count(); ++i)
            if (fav.Name(i) == storedName && fav.Url(i) == storedUrl)
                return i;
    for (int i = 0; i < fav.Count(); ++i) {
        const QString name = fav.Name(i);
        if (name == title || SplitFavoriteTag(name, QString()).title == title)
            return i;
    }
    return -1;
}

bool ApplyFavoriteEdit(shell::BrowsingData& data, const QString& storedName, const QString& storedUrl,
    const QString& title, const QString& address, const QString& tag)
{
    shell::PairedList& fav = data.Fav();
    const int i = FindEditedFavorite(fav, storedName, storedUrl, title);
    if (i >= 0) {
        fav.SetName(i, tag + title);
        fav.SetUrl(i, tag + address);
    } else {
        fav.Append(tag + title, tag + address);
    }
    return data.ASaveFavFile();
}

bool ApplyFavoriteDelete(
    shell::BrowsingData& data, const QString& storedName, const QString& storedUrl, const QString& title)
{
    shell::PairedList& fav = data.Fav();
    const int i = FindEditedFavorite(fav, storedName, storedUrl, title);
    if (i < 0)
        return false;
    fav.RemoveAt(i);
    return data.ASaveFavFile();
}

} // namespace panels
