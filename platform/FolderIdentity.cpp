#include "platform/FolderIdentity.h"

#include "platform/AppPath.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace platform {
namespace {

// Deeper than any program folder is: a tree past it is not read as whole.
constexpr int kMaxDepth = 128;
// Steps up from a folder to the root of the file system before the way up counts as barred.
constexpr int kMaxClimb = 4096;

using Identity = std::pair<dev_t, ino_t>;

bool IdentityOf(int fd, Identity* identity)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    *identity = {st.st_dev, st.st_ino};
    return true;
}

enum class Way {
    Met, // `meets` said yes to the folder or to one above it
    Top, // the way up ended at a folder that is its own parent, which `meets` said no to
    Barred, // a folder on the way could not be opened or told, or the way was too long
};

// Up from the folder open at `folderFd` through "..": the folder's place as it is now, not the
// path it was opened by (the way up needs no right to read the folders above, only to pass through
// them). `meets` is asked of the folder and of each one above it in turn; at the top, `top` is
// set to the last folder's identity.
template <typename Meets>
Way ClimbUp(int folderFd, Meets meets, Identity* top)
{
    Identity here;
    if (!IdentityOf(folderFd, &here))
        return Way::Barred;
    if (meets(here))
        return Way::Met;
    Way way = Way::Barred;
    int at = ::openat(folderFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int step = 0; step < kMaxClimb && at >= 0; ++step) {
        Identity above;
        if (!IdentityOf(at, &above))
            break;
        if (above == here) {
            *top = here;
            way = Way::Top;
            break;
        }
        if (meets(above)) {
            way = Way::Met;
            break;
        }
        here = above;
        const int next = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
    }
    if (at >= 0)
        ::close(at);
    return way;
}

enum class Climb {
    Reached, // the folder is `target` or lies below it
    Free, // the climb ended at this process's own root without meeting `target`
    Unknown, // the way up is barred, or ends at another top than this process's root
};

// Up from the folder open at `folderFd` to the root. Another top than the root is a folder of a
// mount tree this process does not see (another namespace's, reached through /proc, or a mount
// taken away meanwhile).
Climb ClimbTowards(int folderFd, const Identity& target)
{
    Identity root;
    const int rootFd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool rootKnown = rootFd >= 0 && IdentityOf(rootFd, &root);
    if (rootFd >= 0)
        ::close(rootFd);
    if (!rootKnown)
        return Climb::Unknown;
    Identity top;
    switch (ClimbUp(folderFd, [&](const Identity& folder) { return folder == target; }, &top)) {
    case Way::Met:
        return Climb::Reached;
    case Way::Top:
        return top == root ? Climb::Free : Climb::Unknown;
    case Way::Barred:
        break;
    }
    return Climb::Unknown;
}

// Paths in the mount table write a blank, a tab, a line break and a backslash as \ooo.
QByteArray Unescaped(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Whether `path` is `folder` or lies below it, by their (canonical) paths.
bool AtOrBelow(const QByteArray& path, const QByteArray& folder)
{
    if (folder == "/")
        return path.startsWith('/');
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == '/');
}
bool Below(const QByteArray& path, const QByteArray& folder)
{
    return path != folder && AtOrBelow(path, folder);
}

struct Mount {
    QByteArray device; // major:minor of its file system
    QByteArray root; // the folder of that file system it shows
    QByteArray place; // where it shows it
};

// Whether a mount shows a folder below `folder` (a canonical path) by another road than through
// `folder` itself, so that a climb from it may never pass `folder`: a mount inside it (its file
// system, or its folders, may be mounted elsewhere too), or a mount elsewhere of a folder below
// it. True as well when the mount table cannot be read.
bool MountsReachBelow(const QByteArray& folder)
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // (A file of the proc file system tells no size: read to its end.)
    const QByteArray table = file.readAll();
    std::vector<Mount> mounts;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 5)
            mounts.push_back({fields[2], Unescaped(fields[3]), Unescaped(fields[4])});
    }
    // The mount the folder lies in: the deepest place at or above it, the last one there (the
    // one on top).
    const Mount* own = nullptr;
    for (const Mount& m : mounts)
        if (AtOrBelow(folder, m.place) && (!own || m.place.size() >= own->place.size()))
            own = &m;
    if (!own)
        return true;
    // The folder's own path in its file system, as the mount table names the folders it shows.
    const QByteArray rest = own->place == "/" ? folder : folder.mid(own->place.size());
    const QByteArray inFileSystem = rest.isEmpty() ? own->root : (own->root == "/" ? QByteArray() : own->root) + rest;
    for (const Mount& m : mounts)
        if (Below(m.place, folder) || (m.device == own->device && Below(m.root, inFileSystem)))
            return true;
    return false;
}


// `check` of the folder at `path`, held open meanwhile; false for no path, or no folder there.
template <typename Check>
bool OnFolderAt(const QString& path, Check check)
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = check(fd);
    ::close(fd);
    return held;
}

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

bool FolderTree::Holds(int folderFd) const
{
    if (!m_whole || folderFd < 0)
        return true;
    // Held when the folder or one above it is one of the tree's; free only when the way up ends at
    // the top of the file system. A folder that cannot be told counts as held.
    Identity top;
    return ClimbUp(folderFd, [this](const Identity& folder) { return m_folders.count(folder) > 0; }, &top)
        != Way::Top;
}

bool FolderTree::Holds(const QString& path) const
{
    return OnFolderAt(path, [this](int fd) { return Holds(fd); });
}

bool IsInProgramFolder(int folderFd)
{
    const QString root = AppPath();
    if (folderFd < 0 || root.isEmpty())
        return true;
    const QByteArray rootPath = QFile::encodeName(root);
    const int rootFd = ::open(rootPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    Identity program;
    const bool known = rootFd >= 0 && IdentityOf(rootFd, &program);
    if (rootFd >= 0)
        ::close(rootFd);
    char real[PATH_MAX];
    if (!known || !::realpath(rootPath.constData(), real))
        return true;
    // Up from the folder: the program folder met on the way (by any path or link that led there,
    // or a mount of the whole program folder) is enough. Only a mount can lead into a folder below
    // it without passing it; then, or when the way up cannot be told, its folders are read.
    switch (ClimbTowards(folderFd, program)) {
    case Climb::Reached:
        return true;
    case Climb::Free:
        if (!MountsReachBelow(QByteArray(real)))
            return false;
        break;
    case Climb::Unknown:
        break;
    }
    return FolderTree(root).Holds(folderFd);
}

bool IsInProgramFolder(const QString& path)
{
    return OnFolderAt(path, [](int fd) { return IsInProgramFolder(fd); });
}

} // namespace platform
