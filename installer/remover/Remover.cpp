/*
 * Deletes what two callbacks choose from a folder tree. Walk opens the start folder name by name
 * from the root, and WalkOpen lists it, unlinks entries and goes down into subfolders before
 * removing them, with OpenFolder and MountOf checking the way down. The files that stayed and the
 * mounts met add up over calls of Walk on the same object.
 */
#include "installer/remover/Remover.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

// An empty name asks about the descriptor itself. A failed call and a kernel that does not report
// mount ids both give -1, so callers must read it as unknown, not as a mount to compare.
long long MountOf(int at, const char* name)
{
    struct statx info{};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(at, name, flags, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID))
        return -1;
    return static_cast<long long>(info.stx_mnt_id);
}

Remover::Remover(int root)
    : m_root(root)
{
}

int Remover::OpenFolder(int at, const std::string& name)
{
    struct stat above{};
    struct stat seen{};
    if (::fstat(at, &above) != 0 || ::fstatat(at, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode))
        return -1;
    // Device and inode are compared with the earlier look once the folder is open, as the name may
    // point elsewhere by then. The caller closes the descriptor returned.
    const int fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened{};
    // A bind mount can share its parent's device number, so the mount ids are compared as well.
    // Where the parent's id is known, an unknown one below it is refused.
    const long long mount = MountOf(at, "");
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino
        || opened.st_dev != above.st_dev || (mount != -1 && MountOf(fd, "") != mount)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Remover::Walk(const std::string& folder, const Goes& goes, const Enters& enters)
{
    // A duplicate, since the loop closes each descriptor it steps down from and m_root must stay
    // open.
    int fd = ::fcntl(m_root, F_DUPFD_CLOEXEC, 0);
    std::string at;
    // Down the folder's names one at a time, each through the descriptor of the one above.
    for (size_t start = 0; fd >= 0 && start < folder.size();) {
        // "User/Apps/" gives "User", then "Apps"; start is then 10, the length, and the loop ends.
        // An empty folder makes no pass and walks the root itself.
        const size_t end = folder.find('/', start);
        const std::string part = folder.substr(start, end - start);
        const int next = OpenFolder(fd, part);
        ::close(fd);
        fd = next;
        start = end == std::string::npos ? folder.size() : end + 1;
    }
    if (fd < 0)
        return false;
    WalkOpen(fd, folder, goes, enters);
    ::close(fd);
    return true;
}

bool Remover::OnOtherMount(int at, const char* name, const struct stat& info, long long parentMount, dev_t parentDevice) const
{
    if (info.st_dev != parentDevice)
        return true;
    const long long mount = MountOf(at, name);
    // With either id unknown, the device number checked above decides alone.
    return parentMount != -1 && mount != -1 && mount != parentMount;
}

void Remover::WalkOpen(int folder, const std::string& prefix, const Goes& goes, const Enters& enters)
{
    // The names first: removing while reading a folder may skip some.
    std::vector<std::string> names;
    {
        const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        // On success the listing owns the copy and closedir closes it, while `folder` stays open
        // for the calls below.
        DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
        if (!listing) {
            if (copy >= 0)
                ::close(copy);
            return;
        }
        // A copy shares its reading place with the descriptor: from the start again.
        ::rewinddir(listing);
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
    }
    struct stat here{};
    if (::fstat(folder, &here) != 0)
        return;
    const long long mount = MountOf(folder, "");
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat info{};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            // An entry that is already gone counts as removed.
            if (goes(path, false) && ::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
                m_left.push_back(path);
            continue;
        }
        const bool gone = goes(path, true);
        if (!gone && !enters(path))
            continue;
        if (OnOtherMount(folder, name.c_str(), info, mount, here.st_dev)) {
            // Not ours to look into: another file system (a drive, an app's own mount) or
            // another place of this one bound here.
            if (gone)
                m_mounts.push_back(path);
            continue;
        }
        const int below = OpenFolder(folder, name);
        if (below < 0)
            continue;
        WalkOpen(below, path + "/", goes, enters);
        ::close(below);
        // A failure here is not recorded: m_left takes only entries that are not folders.
        if (gone)
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR); // only once empty: what stays keeps it
    }
}

} // namespace installer
