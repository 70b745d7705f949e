/*
 * Writes a new file into a folder held by descriptor and gives it its final name only when
 * complete. Open creates it, Write fills it, and Seal closes it under a temporary name; from there
 * Commit renames it over the target, while CommitIfFree links it to a name nobody holds.
 * m_tempName ties the steps together: while it is set, an entry in the folder still has to be
 * moved or removed.
 */
#include "platform/PendingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

mode_t NewFileMode()
{
    // umask() tells the old mask only by setting a new one, so it is put back at once. A mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// "<name>.XXXXXX" with six random letters or digits in place of the X.
QByteArray TemporaryName(const QByteArray& name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out = name + '.';
    for (int i = 0; i < 6; ++i)
        out += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return out;
}

} // namespace

PendingFile::PendingFile(const QString& targetPath)
{
    if (targetPath.isEmpty())
        return;
    const QFileInfo target(targetPath);
    m_folderPath = QFile::encodeName(target.absolutePath());
    m_name = QFile::encodeName(target.fileName());
}

PendingFile::PendingFile(int folderFd, const QString& name)
    : m_name(QFile::encodeName(name))
{
    if (folderFd >= 0)
        m_folder = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
}

PendingFile::~PendingFile()
{
    Cancel();
    if (m_folder >= 0)
        ::close(m_folder);
}

bool PendingFile::Open()
{
    if (m_fd >= 0 || m_name.isEmpty())
        return false;
    if (m_folder < 0)
        m_folder = ::open(m_folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return false;
#ifdef O_TMPFILE
    // An unnamed file vanishes when its descriptor closes, so nothing is left behind before Seal.
    // Mode 0600 holds until Seal sets the final one.
    m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        return true;
#endif
    // No unnamed files here: a temporary name beside the target.
    return TakeTemporaryName([this](const QByteArray& name) {
        m_fd = ::openat(m_folder, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
            0600);
        return m_fd >= 0;
    });
}

bool PendingFile::TakeTemporaryName(const std::function<bool(const QByteArray&)>& make)
{
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray name = TemporaryName(m_name);
        if (make(name)) {
            m_tempName = name;
            return true;
        }
        // `make` must leave errno as its failed call set it: only a taken name is worth another
        // try.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool PendingFile::Write(const char* data, qint64 size)
{
    if (m_fd < 0)
        return false;
    while (size > 0) {
        // A write may take fewer bytes than asked; the loop goes on with the rest.
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool PendingFile::Seal(mode_t mode)
{
    // CommitIfFree comes back here after Taken, when the descriptor is already closed; `mode` is
    // then ignored.
    if (m_sealed)
        return true;
    if (m_fd < 0)
        return false;
    struct stat st {};
    // fchmod is not subject to the umask, so the mode lands exactly. The identity is read while
    // the file is still open, for Withdraw.
    bool ok = ::fchmod(m_fd, mode) == 0 && ::fstat(m_fd, &st) == 0;
    if (ok) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
    // linkat cannot replace an existing name, so the file first gets a temporary one that Commit
    // can rename over the target.
    if (ok && m_tempName.isEmpty()) {
        // Give the unnamed file a temporary name, from which it moves to its own.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        ok = TakeTemporaryName([this, &self](const QByteArray& name) {
            return ::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
        });
    }
    // A failed close is a failed write (for example on a network folder).
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok) {
        if (!m_tempName.isEmpty())
            ::unlinkat(m_folder, m_tempName.constData(), 0);
        m_tempName.clear();
        return false;
    }
    m_sealed = true;
    return true;
}

bool PendingFile::Commit()
{
    if (m_folder < 0)
        return false;
    struct stat existing {};
    // Links are followed here, so a link to a regular file lends its target's permissions, though
    // the rename replaces the link itself.
    const bool replaces = ::fstatat(m_folder, m_name.constData(), &existing, 0) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = replaces ? (existing.st_mode & 07777) : NewFileMode();
    if (!Seal(mode))
        return false;
    const bool ok = ::renameat(m_folder, m_tempName.constData(), m_folder, m_name.constData()) == 0;
    if (!ok)
        ::unlinkat(m_folder, m_tempName.constData(), 0);
    m_tempName.clear();
    m_sealed = false;
    return ok;
}

PendingFile::Placed PendingFile::CommitIfFree(const QString& name)
{
    if (m_folder < 0 || !Seal(NewFileMode()))
        return Placed::Failed;
    // A link is made only where no name is: whatever appears there meanwhile stays as it is.
    if (::linkat(m_folder, m_tempName.constData(), m_folder, QFile::encodeName(name).constData(), 0) == 0) {
        ::unlinkat(m_folder, m_tempName.constData(), 0);
        m_tempName.clear();
        m_sealed = false;
        return Placed::Done;
    }
    // The file stays sealed under its temporary name, ready for the next name.
    if (errno == EEXIST)
        return Placed::Taken;
    ::unlinkat(m_folder, m_tempName.constData(), 0);
    m_tempName.clear();
    m_sealed = false;
    return Placed::Failed;
}

QString PendingFile::CommitUnderFreeName(const std::function<QString(int folderFd)>& freeName)
{
    for (int tries = 0; tries < 64 && m_folder >= 0; ++tries) {
        const QString free = freeName(m_folder);
        if (free.isEmpty())
            break;
        // Taken goes round again, at most 64 times; Failed has already cleaned up.
        const Placed result = CommitIfFree(free);
        if (result == Placed::Done)
            return free;
        if (result == Placed::Failed)
            return QString();
    }
    Cancel();
    return QString();
}

void PendingFile::Withdraw(const QString& name)
{
    // Inode 0 means that nothing was ever sealed.
    if (m_folder < 0 || m_inode == 0)
        return;
    const QByteArray file = QFile::encodeName(name);
    struct stat st {};
    if (::fstatat(m_folder, file.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == m_device
        && st.st_ino == m_inode)
        ::unlinkat(m_folder, file.constData(), 0);
}

void PendingFile::Cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // After a successful commit m_tempName is empty, so the placed file is not touched.
    if (!m_tempName.isEmpty()) {
        ::unlinkat(m_folder, m_tempName.constData(), 0);
        m_tempName.clear();
    }
    m_sealed = false;
}

} // namespace platform
