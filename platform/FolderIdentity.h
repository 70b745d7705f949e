#pragma once

#include <QString>

#include <set>
#include <utility>

#include <sys/types.h>

namespace platform {

// The folders of one tree as they stand when it is read: its root and every folder below it, each
// known by device and inode, so that a folder of the tree is known however it is reached (a link,
// a bind mount of the root or of any folder below it, a path through another mount). Links met
// inside the tree are not followed: a link in it that leads out names no folder of the tree.
class FolderTree
{
public:
    // Reads the tree below `root` now (links to the root itself are followed).
    explicit FolderTree(const QString& root);

    // Whether the folder open at `folderFd` is one of the tree's folders or lies below one, looked
    // at through the descriptor itself: its own "..", wherever the folder has been moved since it
    // was opened. True as well when that cannot be told (the tree could not be read whole, the
    // way up is barred): a caller that refuses a place the tree holds refuses it then too.
    bool Holds(int folderFd) const;
    // The same for the folder at `path` (links followed); false when there is no folder there.
    bool Holds(const QString& path) const;

private:
    using Identity = std::pair<dev_t, ino_t>;
    void Read(int folderFd, int depth);
    bool Known(int fd, Identity* identity) const;

    std::set<Identity> m_folders;
    bool m_whole = true;
};

// The program folder (AppPath()) and every folder below it, read as they stand now: a download
// that a person starts is never placed there, however the folder is named.
bool IsInProgramFolder(int folderFd);
bool IsInProgramFolder(const QString& path);

} // namespace platform
