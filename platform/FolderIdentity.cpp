#include "platform/FolderIdentity.h"

#include "platform/AppPath.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Deeper than any program folder is: a tree past it is not read as whole.
constexpr int kMaxDepth = 128;
// Steps up from a folder to the root of the file system before the way up counts as barred.
constexpr int kMaxClimb = 4096;

} // namespace

FolderTree::FolderTree(const QString& root)
{
    const int fd = root.isEmpty()
        ? -1
        : ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        m_whole = false;
        return;
    }
    m_folders.insert({st.st_dev, st.st_ino});
    Read(fd, 0);
}

void FolderTree::Read(int folderFd, int depth)
{
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        m_whole = false;
        return;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                m_whole = false;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        // A mount point gives the identity of what is mounted there: a bind mount of a folder of
        // the tree inside the tree is met once more here, and not read twice.
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
            || !m_folders.insert({st.st_dev, st.st_ino}).second)
            continue;
        if (depth + 1 >= kMaxDepth) {
            m_whole = false;
            continue;
        }
        const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (sub >= 0) {
            Read(sub, depth + 1);
        } else if (errno != ENOENT && errno != EACCES) {
            // Gone meanwhile, or shut to this user (who as a rule cannot write below it either):
            // no gap. Running out of descriptors is one.
            m_whole = false;
        }
    }
    ::closedir(dir);
}

bool FolderTree::Known(int fd, Identity* identity) const
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return true;
    *identity = {st.st_dev, st.st_ino};
    return m_folders.count(*identity) > 0;
}

bool FolderTree::Holds(int folderFd) const
{
    if (!m_whole || folderFd < 0)
        return true;
    Identity here;
    if (Known(folderFd, &here))
        return true;
    // Up through "..": the folder's place as it is now, not the path it was opened by. The way
    // up needs no right to read the folders above, only to pass through them.
    int at = ::openat(folderFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int step = 0; step < kMaxClimb && at >= 0; ++step) {
        Identity above;
        const bool known = Known(at, &above);
        if (known || above == here) {
            ::close(at);
            return known; // held, or the root of the file system reached
        }
        here = above;
        const int next = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
    }
    if (at >= 0)
        ::close(at);
    return true;
}

bool FolderTree::Holds(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = Holds(fd);
    ::close(fd);
    return held;
}

bool IsInProgramFolder(int folderFd)
{
    return FolderTree(AppPath()).Holds(folderFd);
}

bool IsInProgramFolder(const QString& path)
{
    return FolderTree(AppPath()).Holds(path);
}

} // namespace platform
