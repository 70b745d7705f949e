#include "platform/process/SingleInstance.h"

#include "platform/OwnFile.h"
#include "platform/dde/DdeEndpoint.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Program names become file names: keep letters, digits and a few safe marks.
QString SafeName(const QString& name)
{
    QString safe;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            safe += c;
        else
            safe += QLatin1Char('_');
    }
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

// The lines QLockFile writes, so that whatever reads them as such finds a live holder.
constexpr int HolderLineCount = 5;
QByteArray HolderLines()
{
    const QByteArray self = QFile::encodeName(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName());
    return QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + self + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
           + QSysInfo::bootUniqueId() + '\n';
}

bool SameFile(int fd, const QByteArray& path)
{
    struct stat held{};
    struct stat named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

void WriteAll(int fd, const QByteArray& bytes)
{
    if (::ftruncate(fd, 0) != 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

SingleInstance::SingleInstance(const QString& programName, const QString& folder)
    : m_program(programName)
    , m_folder(folder)
{
}

SingleInstance::~SingleInstance()
{
    Release();
}

void SingleInstance::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: a copy that opened the old file before this removal finds,
    // once it has the lock, that the name no longer leads to it and opens the new one.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void SingleInstance::SetNote(const QByteArray& line)
{
    // One line: a line break inside would end it early and start a false one.
    m_note = line.contains('\n') || line.contains('\r') ? QByteArray() : line + '\n';
    WriteLines();
}

void SingleInstance::WriteLines()
{
    if (m_fd >= 0)
        WriteAll(m_fd, HolderLines() + m_note);
}

std::optional<QByteArray> SingleInstance::HolderNote() const
{
    const QString path = LockFilePath();
    if (path.isEmpty())
        return std::nullopt;
    // Not blocking: a pipe planted under the name must not hold the reader up.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    // The holder's lines and one note are short; what lies past this is no such file's.
    char buffer[4096];
    size_t got = 0;
    if (IsOwnAndClosed(fd, S_IFREG)) {
        while (got < sizeof buffer) {
            const ssize_t n = ::pread(fd, buffer + got, sizeof buffer - got, off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
    }
    ::close(fd);
    const QByteArray bytes(buffer, qsizetype(got));
    // The note is the line after the holder's five; while it is still being written, or the
    // holder wrote none, there is no whole sixth line.
    qsizetype start = 0;
    for (int line = 0; line < HolderLineCount; ++line) {
        start = bytes.indexOf('\n', start);
        if (start < 0)
            return std::nullopt;
        ++start;
    }
    const qsizetype end = bytes.indexOf('\n', start);
    if (end < 0)
        return std::nullopt;
    return bytes.mid(start, end - start);
}

void SingleInstance::WaitWhileHeld(int timeoutMs) const
{
    const QString path = LockFilePath();
    if (path.isEmpty() || timeoutMs <= 0)
        return;
    // Not blocking at the open: a pipe planted under the name must not hold the caller up.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    if (!IsOwnAndClosed(fd, S_IFREG)) {
        ::close(fd);
        return;
    }
    // flock has no time-out: a thread of its own blocks in it and is left behind when the time is
    // up (the process then ends, or waits again, soon). A shared lock, let go at once, so that two
    // copies that wait never keep each other, or the one that wins the lock afterwards, out.
    struct Waiting
    {
        std::mutex mutex;
        std::condition_variable done;
        bool free = false;
    };
    const auto waiting = std::make_shared<Waiting>();
    std::thread([waiting, fd] {
        int locked;
        do
            locked = ::flock(fd, LOCK_SH);
        while (locked != 0 && errno == EINTR);
        ::close(fd);
        {
            const std::lock_guard<std::mutex> hold(waiting->mutex);
            waiting->free = true;
        }
        waiting->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(waiting->mutex);
    waiting->done.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return waiting->free; });
}

QString SingleInstance::LockFilePath() const
{
    const QString dir = m_folder.isEmpty() ? dde::RuntimeDir() : m_folder;
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/") + SafeName(m_program) + QStringLiteral(".lock");
}

bool SingleInstance::TryLock()
{
    if (m_fd >= 0 || m_free)
        return true;
    const QString path = LockFilePath();
    if (path.isEmpty())
        return true;
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
    const QByteArray name = QFile::encodeName(path);
    // A few rounds: each one lost only to a holder that ended and removed the file meanwhile.
    for (int round = 0; round < 5; ++round) {
        // Close-on-exec: a child that kept the descriptor would keep the lock after this process.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Nothing to lock, so nothing to tell apart: a copy that cannot start is worse than two.
            m_free = true;
            return true;
        }
        int locked;
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            if (held)
                return false;
            m_free = true;
            return true;
        }
        if (SameFile(fd, name)) {
            m_fd = fd;
            m_path = path;
            WriteLines();
            return true;
        }
        ::close(fd);
    }
    return false;
}

} // namespace platform
