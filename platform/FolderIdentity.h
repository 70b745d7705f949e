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

    std::set<Identity> m_folders;
    bool m_whole = true;
};

// Whether a folder is the program folder (AppPath()) or lies below it, however it is named: a
// download that a person starts is never placed there. The folder's way up through ".." is looked
// at first, which meets the program folder from anywhere below it (through links, and through a
// mount of the whole program folder). Only a mount can lead into a folder below the program
// folder without passing it (a mount inside the program folder, whose file system may be mounted
// elsewhere too, or a mount elsewhere of a folder below it); while the mount table lists one, or
// when the way up cannot be told, the program folder's tree is read (see FolderTree). The path is
// that of a folder (links followed); false when there is no folder there.
bool IsInProgramFolder(int folderFd);
bool IsInProgramFolder(const QString& path);

} // namespace platform
