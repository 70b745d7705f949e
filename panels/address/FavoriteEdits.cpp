/*
 * Turns the bookmark card's answer into a change of the favourites. Both operations first look up
 * the entry by FindEditedFavorite, change the list in memory, then save; the save's result is what
 * they return once the list has changed.
 */
#include "panels/address/FavoriteEdits.h"

#include "panels/address/FavoriteTag.h"
#include "shell/data/BrowsingData.h"

namespace panels {

int FindEditedFavorite(const shell::PairedList& fav, const EditedFavorite& opened, const QString& title)
{
    // An empty pair identifies nothing, so it skips the exact search instead of matching a blank
    // entry.
    if (!opened.storedName.isEmpty() || !opened.storedUrl.isEmpty())
        for (int i = 0; i < fav.Count(); ++i)
            if (fav.Name(i) == opened.storedName && fav.Url(i) == opened.storedUrl)
                return i;
    if (!opened.wasStored)
        return -1;
    for (int i = 0; i < fav.Count(); ++i) {
        const QString name = fav.Name(i);
        if (name == title || SplitFavoriteTag(name, QString()).title == title)
            return i;
    }
    return -1;
}

bool ApplyFavoriteEdit(shell::BrowsingData& data, const EditedFavorite& opened, const QString& title,
    const QString& address, const QString& tag)
{
    shell::PairedList& fav = data.Fav();
    const int i = FindEditedFavorite(fav, opened, title);
    if (i >= 0) {
        // The tag goes in front of both name and address, because SplitFavoriteTag looks for it in
        // each.
        fav.SetName(i, tag + title);
        fav.SetUrl(i, tag + address);
    } else {
        fav.Append(tag + title, tag + address);
    }
    return data.ASaveFavFile();
}

bool ApplyFavoriteDelete(shell::BrowsingData& data, const EditedFavorite& opened, const QString& title)
{
    shell::PairedList& fav = data.Fav();
    const int i = FindEditedFavorite(fav, opened, title);
    if (i < 0)
        return false;
    fav.RemoveAt(i);
    return data.ASaveFavFile();
}

} // namespace panels
