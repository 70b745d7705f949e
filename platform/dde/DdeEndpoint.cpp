#include "platform/dde/DdeEndpoint.h"

#include "platform/OwnFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QAbstractEventDispatcher>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QQueue>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dde {

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The programs' own runtime folder this process holds: a descriptor of it with a shared lock,
// which the kernel lets go when the process ends however it ends. The folder goes only under an
// exclusive lock, which no one gets while another process holds it; a process about to hold it
// waits for one taking it away, then finds it gone and makes it anew.
struct HeldFolder
{
    std::mutex lock;
    QString path;
    int fd = -1;
    struct stat st {};

    void Drop()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        path.clear();
    }
};

HeldFolder& Held()
{
    static HeldFolder* held = new HeldFolder; // used until the very end, never destroyed
    return *held;
}

// Makes the folder when it is missing and holds it; false when it is not safe.
bool HoldFolder(HeldFolder& held, const QString& dir)
{
    const QByteArray path = QFile::encodeName(dir);
    struct stat now {};
    if (held.fd >= 0 && held.path == dir && ::lstat(path.constData(), &now) == 0 && SameFile(now, held.st))
        return IsOwnAndClosed(now, S_IFDIR);
    held.Drop();
    // A few rounds: each one lost only to a process that took the folder away meanwhile.
    for (int round = 0; round < 16; ++round) {
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        // O_NOFOLLOW: a symbolic link planted in /tmp must not lead our sockets elsewhere.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !IsOwnAndClosed(st, S_IFDIR)) {
            ::close(fd);
            return false;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_SH);
        } while (locked != 0 && errno == EINTR);
        // Still the folder of that name: not taken away before the lock came.
        if (locked == 0 && ::lstat(path.constData(), &now) == 0 && SameFile(now, st)) {
            held.fd = fd;
            held.st = st;
            held.path = dir;
            return true;
        }
        ::close(fd);
    }
    return false;
}

} // namespace

QString RuntimeDir()
{
    QString dir;
    const QByteArray own = qgetenv("VELTRANA_RUNTIME_DIR");
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!own.isEmpty())
        dir = QFile::decodeName(own);
    else if (!xdg.isEmpty())
        dir = QFile::decodeName(xdg) + QStringLiteral("/veltrana");
    else
        dir = QStringLiteral("/tmp/veltrana-%1").arg(::geteuid());
    dir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());

    if (own.isEmpty()) {
        HeldFolder& held = Held();
        const std::lock_guard<std::mutex> guard(held.lock);
        return HoldFolder(held, dir) ? dir : QString();
    }
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat: a symbolic link planted in /tmp must not lead our sockets elsewhere.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !IsOwnAndClosed(st, S_IFDIR))
        return {};
    return dir;
}

void LeaveRuntimeDir()
{
    HeldFolder& held = Held();
    const std::lock_guard<std::mutex> guard(held.lock);
    if (held.fd < 0)
        return;
    // Only where no other process holds it, and only while it is empty (rmdir says so) and is
    // still the folder held.
    struct stat now {};
    const QByteArray path = QFile::encodeName(held.path);
    if (::flock(held.fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &now) == 0 && SameFile(now, held.st))
        ::rmdir(path.constData());
    held.Drop();
}

QString EndpointFileName(const QString& service, const QString& topic)
{
    const QByteArray name = (service + QLatin1Char('|') + topic).toUtf8();
    return QStringLiteral("dde-")
        + QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex());
}

QString EndpointPath(const QString& service, const QString& topic)
{
    const QString dir = RuntimeDir();
    if (dir.isEmpty())
        return {};
    return dir + QLatin1Char('/') + EndpointFileName(service, topic);
}

namespace {

// True when a live endpoint answers on `path`.
bool IsLive(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool live = probe.waitForConnected(500);
    probe.abort();
    return live;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Receiving side
//
// The listening socket comes from QLocalServer; each accepted link is served on its own
// descriptor with a notifier, so that a text costs one read and one write of the link and no
// buffering layer in between.

namespace {

// Most bytes taken from one link per wake-up: a client that floods us is slowed down by its own
// socket, and the other links get their turn.
constexpr qint64 ReadChunkBytes = 64 * 1024;

struct Connection
{
    int fd = -1;
    // Bytes read; those before `head` are taken as frames already. A frame is taken (head moves
    // past it) before its handler runs, so that an event loop the handler runs may read the link
    // again and find only what came after it.
    std::string buffer;
    size_t head = 0;
    qint64 lastActivity = 0;
    int unsentReplies = 0; // "accepted" bytes the socket could not take yet
    DdeServer::Sender sender; // the connecting process and its program, as the link was taken
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    QTimer* stall = nullptr;
};

class ListeningSocket : public QLocalServer
{
public:
    std::function<void(int)> onIncoming;

    using QLocalServer::QLocalServer;

protected:
    void incomingConnection(quintptr socketDescriptor) override
    {
        const int fd = int(socketDescriptor);
        if (onIncoming)
            onIncoming(fd);
        else
            ::close(fd);
    }
};

} // namespace

struct DdeServer::Private
{
    ListeningSocket* server = nullptr; // child of the DdeServer
    std::map<int, std::shared_ptr<Connection>> connections;
    QElapsedTimer clock;
    QQueue<std::pair<QString, DdeServer::Sender>> waiting; // accepted, not yet handled, with their senders
    bool dispatching = false;
    DdeServer::Sender sender; // of the text being handled
    std::unique_ptr<char[]> scratch; // every read lands here first

    char* Scratch()
    {
        if (!scratch)
            scratch.reset(new char[size_t(ReadChunkBytes)]);
        return scratch.get();
    }

    void Drop(int fd)
    {
        const auto it = connections.find(fd);
        if (it == connections.end())
            return;
        const std::shared_ptr<Connection> conn = it->second;
        connections.erase(it);
        for (QObject* o : {static_cast<QObject*>(conn->readable),
                           static_cast<QObject*>(conn->writable), static_cast<QObject*>(conn->stall)}) {
            if (!o)
                continue;
            if (auto* n = qobject_cast<QSocketNotifier*>(o))
                n->setEnabled(false);
            o->disconnect();
            o->deleteLater(); // may be the object whose signal is running
        }
        conn->readable = conn->writable = nullptr;
        conn->stall = nullptr;
        ::close(conn->fd);
        conn->fd = -1;
    }

    // Writes the replies owed; while some wait, the link is not read any further.
    bool FlushReplies(Connection* conn)
    {
        while (conn->unsentReplies > 0) {
            const ssize_t n = ::send(conn->fd, &AcceptedByte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n == 1) {
                --conn->unsentReplies;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // The sender has gone: it learns nothing more, but what it sent still counts.
            conn->unsentReplies = 0;
            break;
        }
        const bool done = conn->unsentReplies == 0;
        conn->writable->setEnabled(!done);
        conn->readable->setEnabled(done);
        return done;
    }
};

DdeServer::DdeServer(const QString& service, const QString& topic, QObject* parent)
    : QObject(parent), m_service(service), m_topic(topic), d(std::make_unique<Private>())
{
    d->clock.start();
}

DdeServer::~DdeServer()
{
    Close();
}

bool DdeServer::Listen()
{
    if (IsListening())
        return true;
    const QString path = EndpointPath(m_service, m_topic);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (IsLive(path))
            return false;
        // Left behind by a process that ended without closing its endpoint.
        QLocalServer::removeServer(path);
    }
    auto* server = new ListeningSocket(this);
    server->setMaxPendingConnections(MaxConnections);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    d->server = server;
    server->onIncoming = [this](int fd) { OnNewConnection(fd); };
    return true;
}

void DdeServer::Close()
{
    std::vector<int> fds;
    for (const auto& [fd, conn] : d->connections)
        fds.push_back(fd);
    for (int fd : fds)
        d->Drop(fd);
    if (d->server) {
        d->server->onIncoming = nullptr;
        d->server->close(); // also removes the socket file
        delete d->server;
        d->server = nullptr;
    }
}

bool DdeServer::IsListening() const
{
    return d->server && d->server->isListening();
}

int DdeServer::ConnectionCount() const
{
    return int(d->connections.size());
}

void DdeServer::OnNewConnection(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    if (d->connections.size() >= size_t(MaxConnections)) {
        int quietest = -1;
        qint64 oldest = 0;
        for (const auto& [other, conn] : d->connections) {
            if (quietest < 0 || conn->lastActivity < oldest) {
                quietest = other;
                oldest = conn->lastActivity;
            }
        }
        if (quietest >= 0)
            d->Drop(quietest);
    }
    auto conn = std::make_shared<Connection>();
    conn->fd = fd;
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials) {
        conn->sender.process = credentials.pid;
        conn->sender.program = ProgramFileOf(credentials.pid);
    }
    conn->lastActivity = d->clock.elapsed();
    conn->readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    conn->writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    conn->writable->setEnabled(false);
    conn->stall = new QTimer(this);
    conn->stall->setSingleShot(true);
    d->connections.emplace(fd, conn);

    connect(conn->stall, &QTimer::timeout, this, [this, fd] { d->Drop(fd); });
    connect(conn->writable, &QSocketNotifier::activated, this, [this, conn] {
        if (conn->fd >= 0 && d->FlushReplies(conn.get()))
            OnReadable(conn.get()); // frames already read may wait behind the replies
    });
    connect(conn->readable, &QSocketNotifier::activated, this, [this, conn] {
        if (conn->fd < 0)
            return;
        conn->lastActivity = d->clock.elapsed();
        // Into the endpoint's scratch space, then appended: the link keeps only what it holds.
        // Nothing runs between the two, so a nested read cannot overwrite it.
        char* chunk = d->Scratch();
        ssize_t n;
        do {
            n = ::recv(conn->fd, chunk, size_t(ReadChunkBytes), 0);
        } while (n < 0 && errno == EINTR);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            d->Drop(conn->fd); // closed by the sender, or broken
            return;
        }
        if (n < 0)
            return;
        if (conn->head > 0 && conn->head * 2 >= conn->buffer.size()) {
            conn->buffer.erase(0, conn->head); // what is taken goes before the buffer grows
            conn->head = 0;
        }
        conn->buffer.append(chunk, size_t(n));
        // A frame still coming is not stalled: the stall time runs from its last bytes, so a
        // large text on a busy machine is taken however many reads it needs.
        conn->stall->start(m_stallTimeoutMs);
        OnReadable(conn.get());
    });
}

// Takes every whole frame the link's buffer holds, each answered before its handler runs.
void DdeServer::OnReadable(void* link)
{
    auto* conn = static_cast<Connection*>(link);
    QPointer<DdeServer> self(this);
    bool took = false;
    // The buffer and `head` are read afresh every round: a handler's event loop may have taken
    // frames and moved the rest meanwhile.
    while (conn->fd >= 0 && conn->unsentReplies == 0) {
        const size_t left = conn->buffer.size() - conn->head;
        if (left < 4)
            break;
        const char* start = conn->buffer.data() + conn->head;
        const quint32 length = qFromBigEndian<quint32>(start);
        if (length > quint32(MaxFrameBytes)) {
            d->Drop(conn->fd); // refused: no reply, the sender gives up quietly
            return;
        }
        if (left < 4 + size_t(length))
            break;
        if (d->waiting.size() >= MaxWaitingTexts) {
            d->Drop(conn->fd); // refused: better than accepted and never handled
            return;
        }
        const QString text = QString::fromUtf8(start + 4, qsizetype(length));
        conn->head += 4 + size_t(length);
        took = true;
        // The receiver takes the text and says so before it acts on it.
        ++conn->unsentReplies;
        d->FlushReplies(conn);
        Dispatch(text, conn->sender);
        if (!self)
            return; // a handler destroyed the endpoint
    }
    if (conn->fd < 0)
        return; // dropped by a handler (Close)
    // A frame begun must keep coming: a link that sends none of it for the stall time is dropped.
    if (conn->head == conn->buffer.size()) {
        conn->head = 0;
        if (conn->buffer.capacity() > size_t(ReadChunkBytes))
            std::string().swap(conn->buffer); // a large frame's room is not kept for an idle link
        else
            conn->buffer.clear();
        conn->stall->stop();
    } else if (took || !conn->stall->isActive()) {
        conn->stall->start(m_stallTimeoutMs);
    }
}

void DdeServer::Dispatch(const QString& text, const Sender& sender)
{
    // Called again from an event loop that a handler runs: the text waits for the outer round.
    // Nothing waits while no handler runs, so a text then goes to its handler at once.
    if (d->dispatching) {
        d->waiting.enqueue({text, sender});
        return;
    }
    QPointer<DdeServer> self(this);
    d->dispatching = true;
    d->sender = sender;
    Q_EMIT Execute(text);
    if (!self)
        return;
    while (!d->waiting.isEmpty()) {
        const auto [next, from] = d->waiting.dequeue();
        d->sender = from;
        Q_EMIT Execute(next);
        if (!self)
            return;
    }
    d->sender = Sender();
    d->dispatching = false;
}

DdeServer::Sender DdeServer::TextSender() const
{
    return d->dispatching ? d->sender : Sender();
}

// ---------------------------------------------------------------------------------------------
// Sending side

namespace {

// Longest single wait of a blocking send inside the kernel; a shorter time left is waited for
// with poll.
constexpr int BlockingSliceMs = 100;

qint64 NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

} // namespace

struct DdeClient::Destination
{
    struct Item
    {
        // The frame is the header followed by the text, sent together without joining them.
        char header[4] = {};
        QByteArray payload;
        int timeoutMs = DefaultTimeoutMs;
        std::shared_ptr<int> outcome; // -1 waiting, 0 failed, 1 accepted; set for Execute only
    };
    enum class State { Idle, Connecting, Writing, Awaiting };
    enum class Wait { Nothing, Readable, Writable, Retry };

    QString target;
    QByteArray path;
    std::deque<Item> queue; // the head is in flight unless the state is Idle
    qint64 queuedBytes = 0;
    int fd = -1;
    State state = State::Idle;
    bool fresh = false;   // the link was opened for the head text
    bool retried = false; // the head text was sent again on a fresh link
    qint64 written = 0;   // bytes of the head frame written
    qint64 deadline = 0;  // when the head text fails
    qint64 idleSince = 0;
    int driving = 0;      // Drive or Flush is working on it: it must not be pruned
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    QTimer* timer = nullptr; // deadline and connect retry
};

struct DdeClient::Private
{
    DdeClient* q = nullptr;
    std::map<QString, std::unique_ptr<Destination>> destinations;
    QString lastTarget;
    int failures = 0;
    std::vector<std::pair<QString, bool>> settled; // to be signalled once the state is consistent

    static bool HasEventLoop() { return QAbstractEventDispatcher::instance() != nullptr; }

    void CloseLink(Destination* x)
    {
        for (QSocketNotifier** n : {&x->readable, &x->writable}) {
            if (*n) {
                (*n)->setEnabled(false);
                (*n)->disconnect();
                (*n)->deleteLater(); // may be the notifier whose signal is running
                *n = nullptr;
            }
        }
        if (x->fd >= 0)
            ::close(x->fd);
        x->fd = -1;
        x->state = Destination::State::Idle;
    }

    void Settle(Destination* x, bool accepted)
    {
        Destination::Item& head = x->queue.front();
        if (head.outcome)
            *head.outcome = accepted ? 1 : 0;
        x->queuedBytes -= 4 + head.payload.size();
        x->queue.pop_front();
        if (!accepted)
            ++failures;
        settled.emplace_back(x->target, accepted);
        x->state = Destination::State::Idle;
        if (x->queue.empty())
            x->idleSince = NowMs();
    }

    // The receiver is missing, refuses, or did not accept in time: every text queued for it
    // fails quietly; other destinations are untouched.
    void FailAll(Destination* x)
    {
        CloseLink(x);
        while (!x->queue.empty())
            Settle(x, false);
    }

    void LinkBroken(Destination* x)
    {
        const bool again = !x->fresh && !x->retried;
        CloseLink(x);
        if (again) {
            // A link kept open since an earlier send: the receiver may have restarted. Once
            // more on a fresh link.
            x->retried = true;
            x->written = 0;
            x->state = Destination::State::Connecting;
            return;
        }
        Settle(x, false);
    }

    // Moves the destination on as far as it goes without blocking, or, with `blockUntil` set,
    // waiting for an answer until then at most; says what it waits for.
    Destination::Wait Step(Destination* x, qint64 blockUntil = 0)
    {
        using State = Destination::State;
        using Wait = Destination::Wait;
        for (;;) {
            if (x->queue.empty()) {
                if (x->state != State::Idle)
                    x->state = State::Idle;
                return Wait::Nothing;
            }
            Destination::Item& head = x->queue.front();
            switch (x->state) {
            case State::Idle:
                x->deadline = NowMs() + head.timeoutMs;
                x->written = 0;
                x->retried = false;
                x->fresh = false;
                x->state = x->fd >= 0 ? State::Writing : State::Connecting;
                break;
            case State::Connecting: {
                if (x->fd < 0)
                    x->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (x->fd < 0) {
                    FailAll(x);
                    break;
                }
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                if (size_t(x->path.size()) >= sizeof address.sun_path) {
                    FailAll(x);
                    break;
                }
                std::memcpy(address.sun_path, x->path.constData(), size_t(x->path.size()));
                if (::connect(x->fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                    || errno == EISCONN) {
                    // From here on every call says whether it may wait (MSG_DONTWAIT): a blocking
                    // send waits for its answer in one call, bounded by the receive time-out.
                    const timeval slice {0, BlockingSliceMs * 1000};
                    if (::fcntl(x->fd, F_SETFL, 0) != 0
                        || ::setsockopt(x->fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) != 0) {
                        LinkBroken(x);
                        break;
                    }
                    x->fresh = true;
                    x->state = State::Writing;
                    break;
                }
                if (errno == EAGAIN || errno == EINPROGRESS || errno == EALREADY || errno == EINTR) {
                    // The receiver's backlog is full: it is busy, not gone. Try again shortly.
                    ::close(x->fd);
                    x->fd = -1;
                    return Wait::Retry;
                }
                FailAll(x); // nobody serves the endpoint
                break;
            }
            case State::Writing: {
                iovec parts[2];
                int count = 0;
                if (x->written < 4)
                    parts[count++] = {head.header + x->written, size_t(4 - x->written)};
                const qint64 sent = qMax<qint64>(0, x->written - 4);
                if (sent < head.payload.size())
                    parts[count++] = {const_cast<char*>(head.payload.constData()) + sent,
                                      size_t(head.payload.size() - sent)};
                msghdr message {};
                message.msg_iov = parts;
                message.msg_iovlen = size_t(count);
                const ssize_t n = ::sendmsg(x->fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    x->written += n;
                    if (x->written == 4 + head.payload.size())
                        x->state = State::Awaiting;
                } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    return Wait::Writable;
                } else {
                    LinkBroken(x);
                }
                break;
            }
            case State::Awaiting: {
                // A blocking caller waits here for the answer, a slice at a time, while a whole
                // slice is left before its limit.
                const bool wait = blockUntil > 0 && qMin(x->deadline, blockUntil) - NowMs() >= BlockingSliceMs;
                char reply[64];
                const ssize_t n = ::recv(x->fd, reply, sizeof reply, wait ? 0 : MSG_DONTWAIT);
                if (n > 0) {
                    if (std::memchr(reply, AcceptedByte, size_t(n)))
                        Settle(x, true);
                } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    return Wait::Readable;
                } else {
                    LinkBroken(x);
                }
                break;
            }
            }
        }
    }

    void Signal()
    {
        if (settled.empty())
            return;
        std::vector<std::pair<QString, bool>> batch;
        batch.swap(settled);
        QPointer<DdeClient> self(q);
        for (const auto& [target, accepted] : batch) {
            Q_EMIT q->Settled(target, accepted);
            if (!self)
                return;
        }
    }

    // Event-loop side: one step, then wait for the socket, the retry or the deadline.
    void Drive(Destination* x)
    {
        ++x->driving;
        // An answer that is already there counts, however late its time-out is handled.
        Destination::Wait wait = Step(x);
        if (wait != Destination::Wait::Nothing && NowMs() >= x->deadline) {
            FailAll(x);
            wait = Step(x);
        }
        Arm(x, wait);
        --x->driving;
        Signal();
    }

    void Arm(Destination* x, Destination::Wait wait)
    {
        if (!HasEventLoop())
            return; // driven by Flush only
        if (x->fd >= 0 && !x->readable) {
            x->readable = new QSocketNotifier(x->fd, QSocketNotifier::Read);
            x->writable = new QSocketNotifier(x->fd, QSocketNotifier::Write);
            QObject::connect(x->readable, &QSocketNotifier::activated, q, [this, x] { Drive(x); });
            QObject::connect(x->writable, &QSocketNotifier::activated, q, [this, x] { Drive(x); });
        }
        if (x->readable) {
            x->readable->setEnabled(wait == Destination::Wait::Readable);
            x->writable->setEnabled(wait == Destination::Wait::Writable);
        }
        if (!x->timer) {
            x->timer = new QTimer(q);
            x->timer->setSingleShot(true);
            QObject::connect(x->timer, &QTimer::timeout, q, [this, x] { Drive(x); });
        }
        if (wait == Destination::Wait::Retry)
            x->timer->start(int(qBound<qint64>(qint64(0), x->deadline - NowMs(), qint64(5))));
        else if (wait != Destination::Wait::Nothing)
            x->timer->start(int(qMax<qint64>(0, x->deadline - NowMs())));
        else
            x->timer->stop();
    }

    // Blocking side: waits on this destination's own socket only, until `until` is true, its
    // queue is empty or `end` has passed.
    void DriveBlocking(Destination* x, qint64 end, const std::function<bool()>& until)
    {
        ++x->driving;
        while (!x->queue.empty() && !(until && until())) {
            const Destination::Wait wait = Step(x, end);
            if (x->queue.empty() || (until && until()))
                break;
            const qint64 now = NowMs();
            const qint64 limit = qMin(x->deadline, end);
            if (wait == Destination::Wait::Nothing)
                continue;
            if (now >= limit) {
                FailAll(x); // out of time: what is left fails, as it would have anyway
                break;
            }
            if (wait == Destination::Wait::Retry) {
                ::usleep(2000);
                continue;
            }
            pollfd p {};
            p.fd = x->fd;
            p.events = wait == Destination::Wait::Readable ? POLLIN : POLLOUT;
            ::poll(&p, 1, int(qMin<qint64>(limit - now, 1000)));
        }
        Arm(x, Step(x));
        --x->driving;
        Signal();
    }

    // Drops destinations that hold nothing, and closes the idle links beyond MaxIdleLinks.
    void Prune()
    {
        std::vector<Destination*> idle;
        for (auto it = destinations.begin(); it != destinations.end();) {
            Destination* x = it->second.get();
            if (x->driving == 0 && x->queue.empty() && x->fd < 0) {
                Forget(x);
                it = destinations.erase(it);
                continue;
            }
            if (x->queue.empty() && x->fd >= 0 && x->driving == 0)
                idle.push_back(x);
            ++it;
        }
        if (int(idle.size()) <= MaxIdleLinks)
            return;
        std::sort(idle.begin(), idle.end(),
                  [](Destination* a, Destination* b) { return a->idleSince < b->idleSince; });
        for (size_t i = 0; i + MaxIdleLinks < idle.size(); ++i) {
            const QString target = idle[i]->target;
            Forget(idle[i]);
            destinations.erase(target);
        }
    }

    void Forget(Destination* x)
    {
        CloseLink(x);
        if (x->timer) {
            x->timer->stop();
            x->timer->disconnect();
            x->timer->deleteLater();
            x->timer = nullptr;
        }
    }

    Destination* Enqueue(const QString& service, const QString& topic, const QString& text,
                         int timeoutMs, std::shared_ptr<int> outcome)
    {
        const auto path = [&] { return EndpointPath(service, topic); };
        return Enqueue(service + QLatin1Char('|') + topic, path, text, timeoutMs, std::move(outcome));
    }

    // `target` names the destination; `socketPath` is asked only for a new link.
    Destination* Enqueue(QString target, const std::function<QString()>& socketPath, const QString& text,
                         int timeoutMs, std::shared_ptr<int> outcome)
    {
        QByteArray payload = text.toUtf8();
        if (payload.size() > MaxFrameBytes)
            return nullptr;
        auto found = destinations.find(target);
        QByteArray path;
        // A text for an open link goes over it; the folder is checked again for a new link, and
        // only then may idle links have to make room.
        if (found == destinations.end() || found->second->fd < 0) {
            Prune();
            found = destinations.find(target);
            path = QFile::encodeName(socketPath());
            if (path.isEmpty())
                return nullptr;
        }
        auto& slot = found != destinations.end() ? found->second : destinations[target];
        if (!slot) {
            slot = std::make_unique<Destination>();
            slot->target = target;
        }
        Destination* x = slot.get();
        if (!path.isEmpty())
            x->path = path;
        if (int(x->queue.size()) >= MaxQueuedTexts)
            return nullptr;
        Destination::Item item;
        qToBigEndian<quint32>(quint32(payload.size()), item.header);
        item.payload = std::move(payload);
        item.timeoutMs = qMax(1, timeoutMs);
        item.outcome = std::move(outcome);
        x->queuedBytes += 4 + item.payload.size();
        x->queue.push_back(std::move(item));
        if (lastTarget != target)
            lastTarget = std::move(target);
        return x;
    }
};

DdeClient::DdeClient(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
}

DdeClient::~DdeClient()
{
    Flush(DefaultTimeoutMs);
    d->settled.clear();
    for (auto& [target, x] : d->destinations)
        d->Forget(x.get());
}

bool DdeClient::Post(const QString& service, const QString& topic, const QString& text,
                     int timeoutMs)
{
    Destination* x = d->Enqueue(service, topic, text, timeoutMs, nullptr);
    if (!x)
        return false;
    if (x->driving == 0 && x->state == Destination::State::Idle)
        d->Drive(x);
    return true;
}

bool DdeClient::Flush(int timeoutMs)
{
    const int failuresBefore = d->failures;
    const qint64 end = NowMs() + qMax(0, timeoutMs);
    std::vector<Destination*> busy;
    for (auto& [target, x] : d->destinations)
        if (!x->queue.empty())
            busy.push_back(x.get());
    QPointer<DdeClient> self(this);
    for (Destination* x : busy) {
        d->DriveBlocking(x, end, nullptr);
        if (!self)
            return false;
    }
    return d->failures == failuresBefore;
}

bool DdeClient::Execute(const QString& service, const QString& topic, const QString& text,
                        int timeoutMs)
{
    auto outcome = std::make_shared<int>(-1);
    return Wait(d->Enqueue(service, topic, text, timeoutMs, outcome), outcome, timeoutMs);
}

bool DdeClient::ExecuteAt(const QString& socketPath, const QString& text, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    auto outcome = std::make_shared<int>(-1);
    const auto path = [&] { return socketPath; };
    return Wait(d->Enqueue(socketPath, path, text, timeoutMs, outcome), outcome, timeoutMs);
}

bool DdeClient::Wait(Destination* x, const std::shared_ptr<int>& outcome, int timeoutMs)
{
    if (!x)
        return false;
    // Texts queued before it go first, so the wait may be longer than one time-out.
    const qint64 end = NowMs() + qint64(timeoutMs) * qint64(x->queue.size());
    d->DriveBlocking(x, end, [&outcome] { return *outcome >= 0; });
    return *outcome == 1;
}

int DdeClient::Pending() const
{
    int n = 0;
    for (const auto& [target, x] : d->destinations)
        n += int(x->queue.size());
    return n;
}

QString DdeClient::LinkTarget() const
{
    const auto it = d->destinations.find(d->lastTarget);
    if (it == d->destinations.end() || it->second->fd < 0)
        return {};
    return d->lastTarget;
}

} // namespace platform::dde
