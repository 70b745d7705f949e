#pragma once

// A page server on 127.0.0.1 that notes when each request first arrived, on a clock of this
// program, and the waits the timing programs that use it share.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace bench {

// Started by main; the times of the server are read from it.
inline QElapsedTimer g_clock;

inline double Now()
{
    return double(g_clock.nsecsElapsed()) / 1e6;
}

// Serves the page and notes when each request line first arrived.
class Server : public QTcpServer
{
public:
    Server()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // The page's background from now on, a CSS colour ("#2e8b57"); none when empty.
    void SetPageColour(const QByteArray& colour) { m_colour = colour; }
    // When `path` (with its query) was first asked for; negative when not yet.
    double AskedAt(const QString& path) const { return m_seen.value(path, -1); }

private:
    void Serve(QTcpSocket* s)
    {
        const double at = Now();
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        const QString path = QString::fromLatin1(words.value(1));
        if (!m_seen.contains(path))
            m_seen.insert(path, at);
        QByteArray body;
        QByteArray type = "text/html; charset=utf-8";
        if (path.startsWith(QLatin1String("/page"))) {
            const QByteArray key = path.toLatin1().mid(path.indexOf('?') + 1);
            const QByteArray style = m_colour.isEmpty() ? QByteArray() : "<style>html{background:" + m_colour + "}</style>";
            body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Page " + key + "</title>" + style
                + "</head><body><h1>A small page</h1><p>Some text of a small local page.</p>"
                  "<script>addEventListener('load', () => fetch('/loaded?" + key + "'));</script></body></html>";
        } else {
            type = "text/plain";
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QString, double> m_seen;
    QByteArray m_colour;
};

inline bool Wait(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

inline void Pause(int ms)
{
    Wait([] { return false; }, ms);
}

} // namespace bench
