/*
 * Answers HTTP requests on the loopback address from a table of routes filled in by the caller.
 * Each socket gathers its own bytes until the blank line after the headers, then the path is
 * counted, looked up and answered, and the connection is closed. It all runs on signals, so the
 * owning thread must keep processing events while a client waits.
 */
#include "PageServer.h"

#include <QTcpSocket>

PageServer::PageServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PageServer::OnConnection);
}

bool PageServer::Start()
{
    // Port 0 lets the system pick a free one, so Url gives a usable address only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString PageServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void PageServer::AddPage(const QString& path, const QByteArray& html)
{
    m_routes.insert(path, {"200 OK", "Content-Type: text/html; charset=utf-8\r\n", html});
}

void PageServer::AddRedirect(const QString& path, const QString& target)
{
    m_routes.insert(path, {"302 Found", "Location: " + target.toUtf8() + "\r\n", QByteArray()});
}

void PageServer::AddStall(const QString& path)
{
    Route route;
    route.stall = true;
    m_routes.insert(path, route);
}

void PageServer::OnConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The headers may arrive in pieces, so what came earlier is kept on the socket and
            // joined with the new bytes.
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            if (!request.contains("\r\n\r\n"))
                return;
            // "GET /tile HTTP/1.1" splits into three parts and the second is the path. A query
            // stays in it, so "/tile?a=1" is a different route from "/tile".
            const QList<QByteArray> parts = request.left(request.indexOf("\r\n")).split(' ');
            const QString path = parts.size() > 1 ? QString::fromUtf8(parts.at(1)) : QString();
            m_hits[path] += 1;
            const auto it = m_routes.constFind(path);
            const Route route = it != m_routes.constEnd()
                                    ? *it
                                    : Route{"404 Not Found", "Content-Type: text/plain\r\n",
                                            "not here"};
            // The socket stays open with no reply; the request was already counted above.
            if (route.stall)
                return;
            QByteArray reply = "HTTP/1.1 " + route.status + "\r\n" + route.headers
                               + "Content-Length: " + QByteArray::number(route.body.size())
                               + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
                               + route.body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }
}
