#pragma once

// What the page form does with the bookmark card's answer: the favourites tables changed and
// the favourites file written. Free of widgets.
//
// The card reports the stored name and address it was opened on, so the bookmark changed or
// deleted is exactly that one, even when several share a title; only when it is no longer
// stored does the title decide (the first bookmark whose name, with or without its folder tag,
// equals the title), and an edit of a bookmark that is not stored at all adds it.

#include <QString>

namespace shell {
class BrowsingData;
class PairedList;
} // namespace shell

namespace panels {

// Index of the bookmark the card was opened on, else of the first one named `title` with or
// without its tag; -1 when there is none.
int FindEditedFavorite(
    const shell::PairedList& fav, const QString& storedName, const QString& storedUrl, const QString& title);

// Replaces (or adds) the bookmark as tag + title and tag + address and writes the favourites
// file; false when the file was not written (the tables keep the change).
bool ApplyFavoriteEdit(shell::BrowsingData& data, const QString& storedName, const QString& storedUrl,
    const QString& title, const QString& address, const QString& tag);
// Removes the bookmark and writes the file; false when nothing matched or the file was not
// written.
bool ApplyFavoriteDelete(
    shell::BrowsingData& data, const QString& storedName, const QString& storedUrl, const QString& title);

} // namespace panels
