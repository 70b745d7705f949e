#pragma once

// A named pipe put where a file is expected, and a witness of whether anything opened it.
//
// A thread of the watch opens the pipe for writing, which waits until some reader opens it. A
// reader that opens the pipe while the code under test runs would wait there for good on its own;
// here it is let go at once (the witness closes its end, so the reader finds the pipe empty), and
// the watch remembers it. Done() ends the watch: it opens the pipe itself without waiting, so the
// thread gets its reader either way, and reports whether the code under test opened it first.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platformtest {

class PipeWatch
{
public:
    explicit PipeWatch(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_thread = std::thread([this] {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
                m_openedBeforeDone = !m_done.load();
                if (fd >= 0)
                    ::close(fd);
            });
    }
    ~PipeWatch() { Done(); }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    bool Made() const { return m_made; }

    // Ends the watch; true when something opened the pipe before.
    bool Done()
    {
        if (!m_thread.joinable())
            return m_openedBeforeDone;
        m_done = true;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (fd >= 0)
            ::close(fd);
        return m_openedBeforeDone;
    }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_done { false };
    bool m_openedBeforeDone = false;
    std::thread m_thread;
};

} // namespace platformtest
