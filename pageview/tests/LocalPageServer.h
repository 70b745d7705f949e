#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>

namespace pageview {

// A tiny HTTP server on 127.0.0.1 (port chosen by the system) serving fixed pages to the web
// tests; it remembers every path asked for. Unknown paths get 404.
class LocalPageServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LocalPageServer(QObject* parent = nullptr);

    bool Start();
    // `delayMs` holds the answer back that long (a slow page).
    void AddPage(const QString& path, const QByteArray& body, const QByteArray& type = "text/html; charset=utf-8",
                 int delayMs = 0);
    QString Url(const QString& path) const;
    const QStringList& Requested() const { return m_requested; }

private:
    void Serve(QTcpSocket* socket);

    struct Page {
        QByteArray type;
        QByteArray body;
        int delayMs = 0;
    };
    QMap<QString, Page> m_pages;
    QStringList m_requested;
};

} // namespace pageview
