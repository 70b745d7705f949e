#pragma once

// Folder tags of bookmarks, without any widget. A bookmark kept in a folder carries the folder's
// name in square brackets in front of both its stored name and its stored address
// ("[工作]星澜", "[工作]http://…"); a bookmark of the root folder carries none.

#include <QString>

namespace panels {

// The root folder as the folder chooser shows it.
inline const QString& RootFolderName()
{
    static const QString name = QStringLiteral("书签目录");
    return name;
}

struct FavoriteParts
{
    QString folder; // the root's name when there is no tag
    QString title;
    QString address;
    bool operator==(const FavoriteParts& o) const
    {
        return folder == o.folder && title == o.title && address == o.address;
    }
};

// Splits a stored name and address into folder, title and untagged address. A name that opens
// a bracket it never closes names a folder (its text without brackets) but keeps its title; an
// address without "]" stays as it is.
FavoriteParts SplitFavoriteTag(const QString& storedName, const QString& storedUrl);

// A title or folder name with every "<url>", "</url>", "<name>", "</name>", "[" and "]" taken
// out, again and again until none is left (taking one out can join what is left into another).
QString FilterFavoriteText(QString text);

// The tag for a folder: none for the root (or an empty name), else "[" folder "]".
QString FolderTag(const QString& folder);

} // namespace panels
