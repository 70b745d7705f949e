#include "platform/FetchTrust.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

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
    const QString base = suffix.isEmpty() ? file : file.left(file.size() - suffix.size() - 1);
    return base + QStringLiteral(".from");
}

QByteArray FileDigest(const QString& path, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

bool WriteFetchRecord(const QString& file, const QStringList& fetchedFrom)
{
    const QByteArray digest = FileDigest(file);
    if (digest.isEmpty())
        return false;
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
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith(kDigestKey))
            record.sha256 = line.mid(kDigestKey.size()).toLower();
        else if (!line.isEmpty())
            record.fetchedFrom.append(QString::fromUtf8(line));
    }
    return record;
}

bool FetchedFileMayRun(const QString& configured, const QString& file, QString* why)
{
    const FetchRecord record = ReadFetchRecord(FetchRecordPath(file));
    if (!FetchedFromHostOverHttps(configured, record.fetchedFrom, why))
        return false;
    const QByteArray digest = FileDigest(file);
    if (record.sha256.isEmpty() || digest != record.sha256) {
        if (why)
            *why = QStringLiteral("%1 is not the file that was fetched").arg(file);
        return false;
    }
    return true;
}

} // namespace platform
