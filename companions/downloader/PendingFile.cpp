/*
 * Collects data in a file that has no final name yet and gives it one at the end. The order is
 * Open, Write, then Commit or CommitIfFree; both commits go through Seal, which closes the
 * descriptor and leaves a named temporary file. m_fd and m_tempName record what has to be cleaned
 * up, and Cancel, also run by the destructor, does that.
 */
#include "companions/downloader/PendingFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace companions {
namespace {

mode_t NewFileMode()
{
    // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

PendingFile::PendingFile(const QString& targetPath)
    : m_target(QFile::encodeName(targetPath))
{
}

PendingFile::~PendingFile()
{
    Cancel();
}

bool PendingFile::Open()
{
    if (m_fd >= 0 || m_target.isEmpty())
        return false;
    // The target's own folder, since neither a link nor a rename can cross file systems.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).absolutePath());
#ifdef O_TMPFILE
    m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        return true;
#endif
    // No unnamed files here: a temporary name beside the target.
    QByteArray name = m_target + ".XXXXXX";
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_tempName = name;
    return true;
}

bool PendingFile::Write(const char* data, qint64 size)
{
    if (m_fd < 0)
        return false;
    while (size > 0) {
        // A write may take less than asked, so the loop goes on with the rest.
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
    // After Taken, the next CommitIfFree finds the file already closed here, so only the link is
    // tried again.
    if (m_sealed)
        return true;
    if (m_fd < 0)
        return false;
    bool ok = ::fchmod(m_fd, mode) == 0;
    if (ok && m_tempName.isEmpty()) {
        // Give the unnamed file a temporary name, from which it moves to its own.
        QByteArray name = m_target + ".XXXXXX";
        // mkostemp finds a free name by creating a file, which is removed again because linkat
        // refuses an existing name. The link has to come before the close, which would discard an
        // unnamed file.
        const int probe = ::mkostemp(name.data(), O_CLOEXEC);
        ok = probe >= 0;
        if (ok) {
            ::close(probe);
            ::unlink(name.constData());
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            ok = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
            if (ok)
                m_tempName = name;
        }
    }
    // A failed close is a failed write (for example on a network folder).
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok) {
        if (!m_tempName.isEmpty())
            ::unlink(m_tempName.constData());
        m_tempName.clear();
        return false;
    }
    m_sealed = true;
    return true;
}

bool PendingFile::Commit()
{
    struct stat existing {};
    // Only the permission bits are kept: 0100640 & 07777 = 0640.
    const mode_t mode = ::stat(m_target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        ? (existing.st_mode & 07777)
        : NewFileMode();
    if (!Seal(mode))
        return false;
    const bool ok = ::rename(m_tempName.constData(), m_target.constData()) == 0;
    if (!ok)
        ::unlink(m_tempName.constData());
    m_tempName.clear();
    m_sealed = false;
    return ok;
}

PendingFile::Placed PendingFile::CommitIfFree(const QString& path)
{
    if (!Seal(NewFileMode()))
        return Placed::Failed;
    // A link is made only where no name is: whatever appears there meanwhile stays as it is.
    if (::link(m_tempName.constData(), QFile::encodeName(path).constData()) == 0) {
        ::unlink(m_tempName.constData());
        m_tempName.clear();
        m_sealed = false;
        return Placed::Done;
    }
    if (errno == EEXIST)
        return Placed::Taken;
    ::unlink(m_tempName.constData());
    m_tempName.clear();
    m_sealed = false;
    return Placed::Failed;
}

void PendingFile::Cancel()
{
    // Closing is enough to drop an unnamed file; a named one also needs the unlink below.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.isEmpty()) {
        ::unlink(m_tempName.constData());
        m_tempName.clear();
    }
    m_sealed = false;
}

} // namespace companions
