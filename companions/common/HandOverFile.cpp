#include "companions/common/HandOverFile.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/dde/MessageFields.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace companions {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Holds the hand-over lock for its lifetime. Without a lock file (unwritable folder) it holds
// nothing and the change goes ahead: the file could not be written either.
class HandOverLock
{
public:
    HandOverLock()
    {
        const QByteArray path = QFile::encodeName(HandOverFile::Path() + QStringLiteral(".lock"));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        // The holder only reads and writes one small file, so waiting is short.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~HandOverLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // frees the lock
    }
    HandOverLock(const HandOverLock&) = delete;
    HandOverLock& operator=(const HandOverLock&) = delete;

private:
    int m_fd = -1;
};

QStringList Lines(const QString& text)
{
    return text.split(kLineEnd, Qt::SkipEmptyParts);
}

bool Store(const QStringList& entries)
{
    if (entries.isEmpty())
        return !QFile::exists(HandOverFile::Path()) || QFile::remove(HandOverFile::Path());
    return platform::WriteAnsiFile(HandOverFile::Path(), entries.join(kLineEnd) + kLineEnd);
}

} // namespace

QString HandOverFile::Path()
{
    return platform::AppPath() + QStringLiteral("dwnmessage.ini");
}

QString HandOverFile::IdOf(const QString& message)
{
    return platform::dde::MessageField(message, QStringLiteral("ID"));
}

bool HandOverFile::Write(const QString& message)
{
    // One command is one line; a field value never keeps a CR LF anyway.
    const QString line = QString(message).remove(kLineEnd);
    if (line.isEmpty())
        return false;
    const QString id = IdOf(line);
    HandOverLock lock;
    QStringList entries = Entries();
    bool replaced = false;
    for (QString& entry : entries) {
        if (IdOf(entry) == id) {
            entry = line;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        entries.append(line);
    return Store(entries);
}

QStringList HandOverFile::Entries()
{
    return Lines(Read().value_or(QString()));
}

bool HandOverFile::HasCommandFor(const QString& id)
{
    const QStringList entries = Entries();
    for (const QString& entry : entries) {
        if (IdOf(entry) == id)
            return true;
    }
    return false;
}

std::optional<QString> HandOverFile::Take(const QString& id)
{
    HandOverLock lock;
    QStringList entries = Entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (IdOf(entries.at(i)) != id)
            continue;
        const QString command = entries.takeAt(i);
        // A command that cannot be taken out would be acted on again at the next look.
        if (!Store(entries))
            return std::nullopt;
        return command;
    }
    return std::nullopt;
}

std::optional<QString> HandOverFile::Read()
{
    bool exists = false;
    QString text = platform::ReadAnsiFile(Path(), &exists);
    if (!exists)
        return std::nullopt;
    return text;
}

void HandOverFile::Remove()
{
    HandOverLock lock;
    QFile::remove(Path());
}

} // namespace companions
