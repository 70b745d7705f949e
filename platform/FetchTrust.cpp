/*
 * Ties a fetched file to its origin and its bytes through a small record beside it.
 * WriteFetchRecord stores the digest and the addresses; the checks read them back, compare the
 * addresses with the configured host, then hash the file again. OpenFetchedFileToRun hashes and
 * hands back one and the same descriptor, so the path is not looked up again between check and
 * start.
 */
#include "platform/FetchTrust.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const QByteArray kDigestKey = "sha256:";

bool IsHttps(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty();
}

bool SameHost(const QUrl& a, const QUrl& b)
{
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

} // namespace

bool FetchedFromHostOverHttps(const QString& configured, const QStringList& fetchedFrom, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QUrl home(configured.trimmed());
    if (!IsHttps(home))
        return refuse(QStringLiteral("the address %1 is not https").arg(configured));
    if (fetchedFrom.isEmpty())
        return refuse(QStringLiteral("there is no record of where the file came from"));
    // Every hop must pass, so a detour through another host refuses the file even when the last
    // address is back home.
    for (const QString& address : fetchedFrom) {
        const QUrl url(address.trimmed());
        if (!IsHttps(url))
            return refuse(QStringLiteral("the file came over %1, not https").arg(address));
        if (!SameHost(url, home))
            return refuse(QStringLiteral("the file came from %1, not from the host %2").arg(address, home.authority()));
    }
    return true;
}

QString FetchRecordPath(const QString& file)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    // The extra 1 is the dot: "setup.exe" has 9 characters, 9 - 3 - 1 leaves "setup". Only the
    // last suffix goes, so "a.tar.gz" gives "a.tar.from".
    const QString base = suffix.isEmpty() ? file : file.left(file.size() - suffix.size() - 1);
    return base + QStringLiteral(".from");
}

namespace {

// SHA-256 of what the regular file open as `fd` holds, read from its start; empty when it cannot
// be read or is larger than `limit` bytes.
QByteArray DigestOfOpenFile(int fd, qint64 limit)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char block[64 * 1024];
    qint64 at = 0;
    for (;;) {
        // Reads at an explicit offset, so the descriptor's own position stays where it was for
        // whoever uses it next.
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        at += n;
        // Counted again while reading, as the file may have grown since its size was taken.
        if (at > limit)
            return {};
        hash.addData(QByteArrayView(block, n));
    }
    return hash.result().toHex();
}

int OpenNoLink(const QString& path)
{
    // O_NOFOLLOW refuses a link as the last part of the path only, not in the folders above.
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the callers' fstat then
    // turns such a thing away.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

QByteArray FileDigest(const QString& path, qint64 limit)
{
    const int fd = OpenNoLink(path);
    if (fd < 0)
        return {};
    const QByteArray digest = DigestOfOpenFile(fd, limit);
    ::close(fd);
    return digest;
}

bool WriteFetchRecord(const QString& file, const QStringList& fetchedFrom)
{
    const QByteArray digest = FileDigest(file);
    if (digest.isEmpty())
        return false;
    // QSaveFile puts the record in place only at commit, so a reader does not meet a half-written
    // one.
    QSaveFile record(FetchRecordPath(file));
    if (!record.open(QIODevice::WriteOnly))
        return false;
    record.write(kDigestKey + digest + '\n');
    for (const QString& address : fetchedFrom)
        record.write(address.toUtf8() + '\n');
    return record.commit();
}

FetchRecord ReadFetchRecord(const QString& recordPath)
{
    FetchRecord record;
    // Only a record the worker wrote: a regular file, never reached through a link.
    const int fd = OpenNoLink(recordPath);
    struct stat st;
    if (fd < 0)
        return record;
    // Once opened, the QFile owns the descriptor and closes it; only the failing path below closes
    // it by hand.
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return record;
    }
    // Lines are told apart by the digest prefix alone, the addresses keep their order, and reading
    // stops at 64 KB. An unreadable record comes back empty, which the address check then refuses.
    for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith(kDigestKey))
            record.sha256 = line.mid(kDigestKey.size()).toLower();
        else if (!line.isEmpty())
            record.fetchedFrom.append(QString::fromUtf8(line));
    }
    return record;
}

namespace {

bool CheckedAgainstRecord(const QString& configured, const QString& file, int fd, QString* why,
                          const QString& requested = QString())
{
    const FetchRecord record = ReadFetchRecord(FetchRecordPath(file));
    if (!FetchedFromHostOverHttps(configured, record.fetchedFrom, why))
        return false;
    // The list is not empty here, as the check above refuses that, so its first entry is the
    // address the transfer began with.
    if (!requested.isEmpty()
        && QUrl(record.fetchedFrom.value(0).trimmed()).toString(QUrl::FullyEncoded)
            != QUrl(requested.trimmed()).toString(QUrl::FullyEncoded)) {
        if (why)
            *why = QStringLiteral("%1 was fetched from %2, not from %3").arg(file, record.fetchedFrom.value(0), requested);
        return false;
    }
    const QByteArray digest = fd >= 0 ? DigestOfOpenFile(fd, qint64(1) << 31) : QByteArray();
    // Without the test for an empty record digest, a record lacking one would match a file that
    // could not be opened or read, since both sides would be empty.
    if (record.sha256.isEmpty() || digest != record.sha256) {
        if (why)
            *why = QStringLiteral("%1 is not the file that was fetched").arg(file);
        return false;
    }
    return true;
}

} // namespace

// Closes the file again, so the answer describes its bytes at the time of the check.
bool FetchedFileMayRun(const QString& configured, const QString& file, QString* why)
{
    const int fd = OpenNoLink(file);
    const bool ok = CheckedAgainstRecord(configured, file, fd, why);
    if (fd >= 0)
        ::close(fd);
    return ok;
}

int OpenFetchedFileToRun(const QString& configured, const QString& file, QString* why, const QString& requested)
{
    const int fd = OpenNoLink(file);
    if (!CheckedAgainstRecord(configured, file, fd, why, requested)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Executable for its owner, changed through the open file itself.
    struct stat st;
    // The mask drops the file type bits, which are no part of a mode to set: 0100644 becomes 0744.
    // A file its owner can already execute is left alone.
    if (::fstat(fd, &st) != 0 || (!(st.st_mode & S_IXUSR) && ::fchmod(fd, (st.st_mode & 07777) | S_IXUSR) != 0)) {
        if (why)
            *why = QStringLiteral("%1 cannot be made executable").arg(file);
        ::close(fd);
        return -1;
    }
    return fd;
}

QString ProgramPathOfOpenFile(int fd)
{
    // "self" is whichever process resolves the path, so the child must hold the descriptor under
    // the same number.
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace platform
