/*
 * Answers HTTP/1.1 requests on one listening port from a table of canned pages, one response per
 * connection. A new connection, encrypted when a TLS configuration is set, is wired to Serve,
 * which gathers bytes in a property of the socket until the header block has ended. Serve then
 * logs the path, cookie and header lines, picks a 401, 404 or 200 answer and sends it from a
 * timer, so slow pages block nothing. The query string stays in the list of requested paths but is
 * cut off for the page, guard, cookie and header lookups.
 */
#include "pageview/tests/LocalPageServer.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace pageview {

LocalPageServer::LocalPageServer(QObject* parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained until it
        // gives null.
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool LocalPageServer::Start(const QHostAddress& address)
{
    // Port 0 lets the system choose a free port, so Url gives a usable address only once this has
    // succeeded.
    return listen(address, 0);
}

void LocalPageServer::AddPage(const QString& path, const QByteArray& body, const QByteArray& type, int delayMs)
{
    // Headers set earlier for the path are carried over, so AddPage and SetHeaders may come in
    // either order.
    m_pages.insert(path, Page{type, body, delayMs, m_pages.value(path).headers});
}

void LocalPageServer::SetHeaders(const QString& path, const QByteArray& headers)
{
    m_pages[path].headers = headers;
}

void LocalPageServer::GuardPage(const QString& path, const QByteArray& realm, const QByteArray& credentials,
                                const QByteArray& refused)
{
    m_guards.insert(path, Guard { realm, "Basic " + credentials.toBase64(), refused });
}

QStringList LocalPageServer::CookiesSent(const QString& path) const
{
    QStringList sent;
    for (const auto& [requested, cookie] : m_cookies) {
        if (requested == path)
            sent << cookie;
    }
    return sent;
}

QStringList LocalPageServer::HeaderSent(const QString& path, const QByteArray& name) const
{
    // The colon belongs to the prefix, so asking for "Cookie" does not match a line starting
    // "Cookie2:".
    const QByteArray prefix = name.toLower() + ':';
    QStringList sent;
    for (const auto& [requested, lines] : m_headers) {
        if (requested != path)
            continue;
        // Starts empty for each request, so a request without the header still adds an entry and
        // the list lines up with the requests for the path. If a header is repeated, its last line
        // wins.
        QString value;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith(prefix))
                value = QString::fromLatin1(line.mid(prefix.size()).trimmed());
        sent << value;
    }
    return sent;
}

QString LocalPageServer::Url(const QString& path) const
{
    return QStringLiteral("%1://%2:%3%4").arg(m_tls ? QLatin1String("https") : QLatin1String("http")).arg(serverAddress().toString()).arg(serverPort()).arg(path);
}

void LocalPageServer::incomingConnection(qintptr descriptor)
{
    if (!m_tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The configuration must be in place before the handshake starts, as the certificate and key
    // come from it.
    socket->setSslConfiguration(*m_tls);
    addPendingConnection(socket);
    socket->startServerEncryption();
}

void LocalPageServer::Serve(QTcpSocket* socket)
{
    // A request may arrive in pieces; what came before is kept on the socket and joined with the
    // new bytes.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    // "GET /a?x=1 HTTP/1.1" is logged as "/a?x=1" and then looked up as "/a".
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    QString path = line.size() >= 2 ? QString::fromLatin1(line.at(1)) : QString();
    m_requested << path;
    const int query = path.indexOf(QLatin1Char('?'));
    if (query >= 0)
        path.truncate(query);
    QString cookie;
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    for (const QByteArray& header : lines) {
        if (header.toLower().startsWith("cookie:"))
            cookie = QString::fromLatin1(header.mid(7).trimmed());
    }
    m_cookies.append({path, cookie});
    m_headers.append({path, lines});
    QByteArray response;
    int delay = 0;
    const auto it = m_pages.constFind(path);
    const auto guard = m_guards.constFind(path);
    QByteArray authorization;
    for (const QByteArray& header : lines)
        if (header.toLower().startsWith("authorization:"))
            authorization = header.mid(14).trimmed();
    // The guard is asked before the page table, so a guarded path without a page gives 401 to a
    // wrong login and 404 to the right one.
    if (guard != m_guards.constEnd() && authorization != guard->authorization) {
        response = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"" + guard->realm
                   + "\"\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                   + QByteArray::number(guard->refused.size())
                   + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + guard->refused;
    } else if (it == m_pages.constEnd()) {
        response = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
    } else {
        response = "HTTP/1.1 200 OK\r\nContent-Type: " + it->type + "\r\nContent-Length: " +
                   QByteArray::number(it->body.size()) + "\r\n" +
                   (it->headers.isEmpty() ? QByteArray("Cache-Control: no-store\r\n") : it->headers) +
                   "Connection: close\r\n\r\n" + it->body;
        delay = it->delayMs;
    }
    // With the socket as context, the timer is dropped if the socket is deleted during the delay.
    // disconnectFromHost closes after the written bytes have gone out.
    QTimer::singleShot(delay, socket, [socket, response] {
        socket->write(response);
        socket->disconnectFromHost();
    });
}

} // namespace pageview
