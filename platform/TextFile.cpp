/*
 * Reads and writes whole files and picks values out of text already in memory. Reading goes
 * through one opener that checks the file type both before and after opening, then the bytes are
 * decoded. Text writing encodes first and hands the bytes to the raw writer. The lookup functions
 * touch no file and keep no state.
 */
#include "platform/TextFile.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool OpenRegularFile(QFile& file, const QString& path)
{
    file.close();
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: even a non-blocking open of a pipe counts as its reader.
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // And again on what was opened, in case the name was swapped in between; a pipe opened
    // without waiting is closed again unread.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Non-blocking mode was wanted only for the open itself, so it is taken off before the
    // descriptor is handed over.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Once this succeeds the QFile owns the descriptor and closes it; on failure it is still ours
    // to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QString ReadAnsiFile(const QString& path, bool* exists)
{
    QFile file;
    const bool present = QFileInfo(path).isFile();
    // Set before the open is tried, so a file that is there but cannot be opened reports true
    // along with an empty text.
    if (exists)
        *exists = present;
    if (!present || !OpenRegularFile(file, path))
        return QString();
    return FromAnsi(file.readAll());
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteAnsiFile(const QString& path, const QString& text)
{
    return WriteFileAtomic(path, ToAnsi(text));
}

std::optional<QString> FindKeyValue(const QString& text, const QString& key)
{
    // indexOf finds an empty key at position 0, which would pass off the first line as its value.
    if (key.isEmpty())
        return std::nullopt;
    // With "a=1\r\nb=2" and key "b=", the match is at 5, the value starts at 7 and no CR LF
    // follows, so the rest, "2", is returned.
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + key.size();
    const qsizetype end = text.indexOf(QLatin1String("\r\n"), start);
    QString value = end < 0 ? text.mid(start) : text.mid(start, end - start);
    value.remove(QLatin1String("\r\n"));
    return value;
}

QString KeyValue(const QString& text, const QString& key)
{
    return FindKeyValue(text, key).value_or(QString());
}

std::optional<QString> TaggedValue(const QString& text, const QString& open, const QString& close)
{
    const qsizetype at = text.indexOf(open);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + open.size();
    const qsizetype end = text.indexOf(close, start);
    if (end < 0)
        return std::nullopt;
    QString value = text.mid(start, end - start);
    // The tags may stand lines apart; the pieces are joined with nothing between them.
    value.remove(QLatin1String("\r\n"));
    return value;
}

} // namespace platform
