/*
 * Answers HTTP requests for tests by choosing a behaviour from the first path element. Start
 * listens, OnConnection gives every accepted socket a TestHttpConnection, and OnRead collects the
 * head, records it in the server's tables and calls Route. Route either writes a finished answer
 * or sets limits for Feed, which the socket's bytesWritten signal, a timer or GatesReleased calls
 * again until the body is out. FillPattern and FileHoldsPattern share PatternByte, so a saved
 * download can be checked without a reference file.
 */
#include "TestHttpServer.h"

#include <QFile>
#include <QPointer>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Feed tests this before a write, so the socket's queue can pass it by less than one Chunk.
constexpr qint64 WriteAhead = 2 * 1024 * 1024;
constexpr qint64 Chunk = 128 * 1024;

} // namespace

// One connection: reads the request head, then feeds the body as the socket drains.
class TestHttpConnection : public QObject
{
public:
    TestHttpConnection(TestHttpServer* server, QTcpSocket* socket)
        : QObject(socket)
        , m_server(server)
        , m_socket(socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { OnRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { Feed(); });
        // Deleting the socket deletes this object, its child, whose destructor then lowers the
        // open count.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            m_allowance += m_chunkPerTick;
            Feed();
        });
    }

    ~TestHttpConnection() override
    {
        // An empty path means no request was counted, so there is nothing to take back.
        if (m_server && !m_path.isEmpty())
            m_server->m_open[m_path] -= 1;
    }

private:
    void OnRead()
    {
        if (m_started)
            return;
        // A head may arrive in several pieces; nothing is answered until its closing blank line is
        // there.
        m_head += m_socket->readAll();
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_started = true;
        // "GET /file/10/a?x=1 HTTP/1.1" gives the target "/file/10/a?x=1" and the path
        // "/file/10/a".
        const QList<QByteArray> line = m_head.left(m_head.indexOf("\r\n")).split(' ');
        const QString target = line.size() > 1 ? QString::fromLatin1(line.at(1)) : QString();
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        // The tables are filled before Route writes, so a client that has an answer is already
        // counted.
        m_server->m_counts[path] += 1;
        m_server->m_heads[path].append(m_head.left(end + 4));
        m_server->m_open[path] += 1;
        m_path = path;
        m_server->m_total.fetch_add(1);
        Route(path);
    }

    void Route(const QString& path)
    {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString kind = parts.value(0);
        m_size = parts.value(1).toLongLong();
        if (kind == QLatin1String("redirect")) {
            // /redirect/file/10/a leads to /file/10/a; the query was cut off before and is not
            // carried over.
            const QString to = QLatin1Char('/') + parts.mid(1).join(QLatin1Char('/'));
            Head("302 Found", "Location: " + to.toLatin1() + "\r\nContent-Length: 0\r\n");
            m_socket->disconnectFromHost();
            return;
        }
        // Asking for the key, not for a non-empty value, lets an empty body be served; an unknown
        // name falls through to the 404.
        if (kind == QLatin1String("served") && m_server->m_served.contains(parts.value(1))) {
            const QByteArray body = m_server->m_served.value(parts.value(1));
            Head("200 OK", "Content-Length: " + QByteArray::number(body.size()) + "\r\n");
            m_socket->write(body);
            m_socket->disconnectFromHost();
            return;
        }
        if (kind == QLatin1String("raw") && !m_server->m_raw.value(parts.value(1)).isEmpty()) {
            // A reference into the table, so that taking an answer lasts: with A and B given, the
            // first request gets A and later ones B.
            QList<QByteArray>& answers = m_server->m_raw[parts.value(1)];
            m_socket->write(answers.size() > 1 ? answers.takeFirst() : answers.first());
            m_socket->disconnectFromHost();
            return;
        }
        if (kind == QLatin1String("fast")) {
            m_fast = true;
            Body(m_size);
        } else if (kind == QLatin1String("file")) {
            Body(m_size);
        } else if (kind == QLatin1String("nolength")) {
            // Without a length the client learns the end of the body from the close.
            Head("200 OK", "");
            m_limit = m_size;
            Feed();
        } else if (kind == QLatin1String("half")) {
            // For size 1000, Feed sends 500 bytes and closes, though the head announced 1000.
            m_closeAtLimit = true;
            Body(m_size, m_size / 2);
        } else if (kind == QLatin1String("stall")) {
            // For size 1000 the limit is 250; as that is below the size and m_closeAtLimit is
            // unset, the connection stays open and silent.
            Body(m_size, m_size / 4);
        } else if (kind == QLatin1String("slow")) {
            // Set before Body, which feeds at once. At least 1, because Feed takes 0 as no pacing
            // at all.
            m_chunkPerTick = qMax<qint64>(1, parts.value(2).toLongLong());
            m_allowance = m_chunkPerTick;
            m_tick.start(10);
            Body(m_size);
        } else if (kind == QLatin1String("gate")) {
            const qint64 half = m_size / 2;
            // Once gates are open they stay so, and later requests get the whole body without
            // waiting.
            Body(m_size, m_server->m_gatesOpen ? m_size : half);
            connect(m_server, &TestHttpServer::GatesReleased, this, [this] {
                m_limit = m_size;
                Feed();
            });
        } else {
            const QByteArray body = "not here";
            Head("404 Not Found", "Content-Length: " + QByteArray::number(body.size()) + "\r\n");
            m_socket->write(body);
            m_socket->disconnectFromHost();
        }
    }

    void Head(const char* status, const QByteArray& headers)
    {
        m_socket->write(QByteArray("HTTP/1.1 ") + status + "\r\n" + headers
                        + "Connection: close\r\nContent-Type: application/octet-stream\r\n\r\n");
    }

    void Body(qint64 size, qint64 limit = -1)
    {
        Head("200 OK", "Content-Length: " + QByteArray::number(size) + "\r\n");
        m_limit = limit < 0 ? size : limit;
        Feed();
    }

    void Feed()
    {
        // Answers written whole by Route leave the limit at -1, which keeps bytesWritten from
        // adding a generated body to them.
        if (!m_started || m_limit < 0)
            return;
        while (m_sent < m_limit && m_socket->bytesToWrite() < WriteAhead) {
            qint64 n = qMin(Chunk, m_limit - m_sent);
            if (m_chunkPerTick > 0) {
                n = qMin(n, m_allowance);
                // The allowance is used up; the next tick adds to it and calls Feed again.
                if (n <= 0)
                    return;
                m_allowance -= n;
            }
            if (m_fast) {
                // The piece must not run past the block's end. The body repeats the first 1 MiB,
                // so beyond that it differs from PatternByte: byte 1048576 is 0 here, 16 there.
                n = qMin(n, FastBlock().size() - m_sent % FastBlock().size());
                m_socket->write(FastBlock().constData() + m_sent % FastBlock().size(), n);
                m_sent += n;
                continue;
            }
            QByteArray data(static_cast<qsizetype>(n), Qt::Uninitialized);
            TestHttpServer::FillPattern(data.data(), m_sent, n);
            m_socket->write(data);
            m_sent += n;
        }
        // One request per connection: every answer closes it once its body is out.
        if ((m_sent >= m_size || (m_closeAtLimit && m_sent >= m_limit)) && !m_closing) {
            // bytesWritten still arrives while the queue drains after the disconnect, and would
            // otherwise close again.
            m_closing = true;
            m_tick.stop();
            m_socket->disconnectFromHost();
        }
    }

    QPointer<TestHttpServer> m_server;
    QTcpSocket* m_socket;
    QString m_path;
    QByteArray m_head;
    QTimer m_tick;
    bool m_started = false;
    static const QByteArray& FastBlock()
    {
        static const QByteArray block = [] {
            QByteArray b(1024 * 1024, Qt::Uninitialized);
            TestHttpServer::FillPattern(b.data(), 0, b.size());
            return b;
        }();
        return block;
    }

    bool m_fast = false;
    bool m_closeAtLimit = false; // cut the body short: close once the limit is sent
    bool m_closing = false;
    qint64 m_size = 0;
    qint64 m_limit = -1;
    qint64 m_sent = 0;
    qint64 m_chunkPerTick = 0;
    // Bytes a paced body may still send; what a full queue leaves unused carries over to later
    // ticks.
    qint64 m_allowance = 0;
};

TestHttpServer::TestHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(std::make_unique<QTcpServer>())
{
}

TestHttpServer::~TestHttpServer()
{
    // The connections still open go first: they count themselves out of this server's tables.
    m_server->close();
    // Members go in reverse order, so the tables would be gone before m_server deleted its
    // sockets.
    qDeleteAll(m_server->findChildren<QTcpSocket*>());
}

bool TestHttpServer::Start()
{
    // Once a connection is ready for requests (over TLS: after its handshake).
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::OnConnection);
    // Port 0 lets the system pick a free port, so Port and Url are useful only after this
    // succeeds.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

// Replaces the server object, so a listener or connection made on the earlier one is lost; hence
// before Start.
void TestHttpServer::UseTls(const QSslConfiguration& tls)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    m_tls = true;
}

bool TestHttpServer::StartTls(const QSslConfiguration& tls)
{
    UseTls(tls);
    return Start();
}

QString TestHttpServer::Url(const QString& path) const
{
    // The path goes in last, so a "%20" in it is not taken for a place marker.
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? "https" : "http").arg(Port()).arg(path);
}

int TestHttpServer::RequestCount(const QString& path) const
{
    return m_counts.value(path);
}

void TestHttpServer::ReleaseGates()
{
    // Set before the signal: the flag serves later requests, the signal those already waiting.
    m_gatesOpen = true;
    Q_EMIT GatesReleased();
}

void TestHttpServer::OnConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        new TestHttpConnection(this, socket);
}

// Byte 1 is 7, byte 256 is 13 and byte 65536 is 1, while byte 0 is 0.
char TestHttpServer::PatternByte(qint64 index)
{
    // Varies within every 256 bytes and from block to block, so shifted or repeated data shows.
    return static_cast<char>((index * 7 + (index >> 8) * 13 + (index >> 16)) & 0xff);
}

// The offset counts from the body's start, so pieces filled separately join into one pattern; out
// must have room for count bytes.
void TestHttpServer::FillPattern(char* out, qint64 offset, qint64 count)
{
    for (qint64 i = 0; i < count; ++i)
        out[i] = PatternByte(offset + i);
}

bool TestHttpServer::FileHoldsPattern(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    qint64 offset = 0;
    while (offset < size) {
        const QByteArray data = file.read(1024 * 1024);
        // A failed read or a file that shrank gives no data, and the loop would not end without
        // this.
        if (data.isEmpty())
            return false;
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (data.at(i) != PatternByte(offset + i))
                return false;
        }
        offset += data.size();
    }
    return true;
}
