#pragma once

// What the page form does with the bookmark card's answer: the favourites tables changed and
// the favourites file written. Free of widgets.
//
// The card reports the stored name and address it was opened on, so the bookmark changed or
// deleted is exactly that one, even when several share a title. Only a card opened on a stored
// bookmark that is no longer stored (changed meanwhile) falls back on the title (the first
// bookmark whose name, with or without its folder tag, equals the title). A card opened on a
// page that was not stored (an extension's add-bookmark command) never touches another
// bookmark of the same title: its edit adds the page, its delete removes nothing.

#include <QString>

namespace shell {
class BrowsingData;
class PairedList;
} // namespace shell

namespace panels {

// What the card was opened on: the stored name and address it was given, and whether that
// pair was a stored bookmark at the opening.
struct EditedFavorite
{
    QString storedName;
    QString storedUrl;
    bool wasStored = false;
};

// Index of the bookmark the card was opened on, else (only when it was opened on a stored one)
// of the first one named `title` with or without its tag; -1 when there is none.
int FindEditedFavorite(const shell::PairedList& fav, const EditedFavorite& opened, const QString& title);

// Replaces (or adds) the bookmark as tag + title and tag + address and writes the favourites
// file; false when the file was not written (the tables keep the change).
bool ApplyFavoriteEdit(shell::BrowsingData& data, const EditedFavorite& opened, const QString& title,
    const QString& address, const QString& tag);
// Removes the bookmark and writes the file; false when nothing matched or the file was not
// written.
bool ApplyFavoriteDelete(shell::BrowsingData& data, const EditedFavorite& opened, const QString& title);

} // namespace panels
