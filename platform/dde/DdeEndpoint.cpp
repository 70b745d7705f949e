#include "platform/dde/DdeEndpoint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dde {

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

    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat: a symbolic link planted in /tmp must not lead our sockets elsewhere.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)))
        return {};
    return dir;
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

QByteArray Frame(const QByteArray& payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    return frame;
}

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

namespace {

struct Connection
{
    QPointer<QLocalSocket> socket;
    QByteArray buffer;
    qint64 expected = -1; // payload length of the frame being read, -1 while reading its header
    qint64 lastActivity = 0;
    QTimer* stall = nullptr; // child of the socket
};

} // namespace

struct DdeServer::Private
{
    QLocalServer* server = nullptr; // child of the DdeServer
    QHash<QLocalSocket*, std::shared_ptr<Connection>> connections;
    QElapsedTimer clock;

    void Drop(QLocalSocket* socket)
    {
        connections.remove(socket);
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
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
    auto* server = new QLocalServer(this);
    server->setMaxPendingConnections(MaxConnections);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    d->server = server;
    connect(server, &QLocalServer::newConnection, this, &DdeServer::OnNewConnection);
    return true;
}

void DdeServer::Close()
{
    const auto sockets = d->connections.keys();
    for (QLocalSocket* socket : sockets)
        d->Drop(socket);
    if (d->server) {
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

void DdeServer::OnNewConnection()
{
    while (d->server && d->server->hasPendingConnections()) {
        QLocalSocket* socket = d->server->nextPendingConnection();
        if (!socket)
            break;
        if (d->connections.size() >= MaxConnections) {
            QLocalSocket* quietest = nullptr;
            qint64 oldest = 0;
            for (auto it = d->connections.cbegin(); it != d->connections.cend(); ++it) {
                if (!quietest || it.value()->lastActivity < oldest) {
                    quietest = it.key();
                    oldest = it.value()->lastActivity;
                }
            }
            if (quietest)
                d->Drop(quietest);
        }
        // Bounded read buffer: a client that floods us is slowed down by its own socket.
        socket->setReadBufferSize(64 * 1024);
        auto conn = std::make_shared<Connection>();
        conn->socket = socket;
        conn->lastActivity = d->clock.elapsed();
        conn->stall = new QTimer(socket);
        conn->stall->setSingleShot(true);
        d->connections.insert(socket, conn);

        connect(conn->stall, &QTimer::timeout, this, [this, socket] {
            if (d->connections.contains(socket))
                d->Drop(socket);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (d->connections.contains(socket))
                d->Drop(socket);
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, conn] {
            QPointer<DdeServer> self(this);
            while (conn->socket && d->connections.contains(conn->socket.data())) {
                QLocalSocket* socket = conn->socket.data();
                conn->lastActivity = d->clock.elapsed();
                if (conn->expected < 0) {
                    conn->buffer += socket->read(4 - conn->buffer.size());
                    if (conn->buffer.isEmpty())
                        break;
                    if (!conn->stall->isActive())
                        conn->stall->start(m_stallTimeoutMs);
                    if (conn->buffer.size() < 4)
                        break;
                    const quint32 length = qFromBigEndian<quint32>(conn->buffer.constData());
                    if (length > quint32(MaxFrameBytes)) {
                        d->Drop(socket); // refused: no reply, the sender gives up quietly
                        return;
                    }
                    conn->expected = length;
                    conn->buffer.clear();
                }
                if (conn->buffer.size() < conn->expected)
                    conn->buffer += socket->read(conn->expected - conn->buffer.size());
                if (conn->buffer.size() < conn->expected)
                    break;

                const QString text = QString::fromUtf8(conn->buffer);
                conn->buffer.clear();
                conn->expected = -1;
                conn->stall->stop();
                // The receiver takes the text and says so before it acts on it.
                socket->write(&AcceptedByte, 1);
                socket->flush();
                Q_EMIT Execute(text);
                if (!self)
                    return; // the handler destroyed the endpoint
            }
        });
        // Bytes may have arrived with the connection itself.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------------
// Sending side

struct DdeClient::Private
{
    QLocalSocket* link = nullptr; // child of the DdeClient
    QString target;
    bool busy = false;
};

namespace {

enum class SendResult { Accepted, Failed, TimedOut };

// Writes one frame on `socket` (connecting or connected) and waits for "accepted".
SendResult SendFrame(QLocalSocket* socket, const QByteArray& frame, int timeoutMs)
{
    QEventLoop loop;
    SendResult result = SendResult::TimedOut;
    bool written = false;
    auto write = [&] {
        if (written)
            return;
        written = true;
        socket->write(frame);
        socket->flush();
    };
    QObject context; // ends every connection below when the send returns
    QObject::connect(socket, &QLocalSocket::connected, &context, write);
    QObject::connect(socket, &QLocalSocket::readyRead, &context, [&] {
        const QByteArray reply = socket->readAll();
        if (reply.contains(AcceptedByte)) {
            result = SendResult::Accepted;
            loop.quit();
        }
    });
    auto fail = [&] {
        if (result == SendResult::TimedOut) {
            result = SendResult::Failed;
            loop.quit();
        }
    };
    QObject::connect(socket, &QLocalSocket::disconnected, &context, fail);
    QObject::connect(socket, &QLocalSocket::errorOccurred, &context, fail);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

    if (socket->state() == QLocalSocket::ConnectedState)
        write();
    else if (socket->state() == QLocalSocket::UnconnectedState)
        return SendResult::Failed;
    timer.start(timeoutMs);
    // Only our own endpoints and timers run meanwhile; the user's input waits for the answer.
    if (result == SendResult::TimedOut)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (result == SendResult::TimedOut && socket->bytesAvailable() > 0
        && socket->readAll().contains(AcceptedByte))
        result = SendResult::Accepted;
    return result;
}

} // namespace

DdeClient::DdeClient(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

DdeClient::~DdeClient() = default;

QString DdeClient::LinkTarget() const
{
    return d->link ? d->target : QString();
}

bool DdeClient::Execute(const QString& service, const QString& topic, const QString& text,
                        int timeoutMs)
{
    const QByteArray payload = text.toUtf8();
    if (payload.size() > MaxFrameBytes)
        return false;
    const QString path = EndpointPath(service, topic);
    if (path.isEmpty())
        return false;
    const QByteArray frame = Frame(payload);

    if (d->busy) {
        // Sent from a handler that runs while this client waits: a link of its own.
        QLocalSocket socket;
        socket.connectToServer(path);
        const bool ok = SendFrame(&socket, frame, timeoutMs) == SendResult::Accepted;
        socket.abort();
        return ok;
    }

    const QString target = service + QLatin1Char('|') + topic;
    d->busy = true;
    bool reused = d->link && d->target == target
                  && d->link->state() == QLocalSocket::ConnectedState;
    if (!reused) {
        // Re-pointing the link ends the conversation it had open.
        if (d->link) {
            d->link->abort();
            d->link->deleteLater();
        }
        d->link = new QLocalSocket(this);
        d->target = target;
        d->link->connectToServer(path);
    }
    QPointer<QLocalSocket> link(d->link);
    SendResult result = SendFrame(link, frame, timeoutMs);
    if (result == SendResult::Failed && reused && link) {
        // The receiver went away since the last send (a restart): try once on a fresh link.
        link->abort();
        link->deleteLater();
        d->link = new QLocalSocket(this);
        d->link->connectToServer(path);
        link = d->link;
        result = SendFrame(link, frame, timeoutMs);
    }
    if (result != SendResult::Accepted && link) {
        link->abort();
        link->deleteLater();
        if (d->link == link)
            d->link = nullptr;
    }
    d->busy = false;
    return result == SendResult::Accepted;
}

} // namespace platform::dde
