#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QSslConfiguration>
#include <QTcpServer>

#include <optional>

namespace pageview {

// A tiny HTTP server on 127.0.0.1 (or another loopback address: one site each; port chosen by the
// system) serving fixed pages to the web tests; it remembers every path asked for. Unknown paths
// get 404.
class LocalPageServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LocalPageServer(QObject* parent = nullptr);

    bool Start(const QHostAddress& address = QHostAddress::LocalHost);
    // Speaks https with `tls` (given before Start); Url then names https addresses.
    void UseTls(const QSslConfiguration& tls) { m_tls = tls; }
    // `delayMs` holds the answer back that long (a slow page).
    void AddPage(const QString& path, const QByteArray& body, const QByteArray& type = "text/html; charset=utf-8",
                 int delayMs = 0);
    // Header lines (each ending in CR LF) sent with the page in place of "Cache-Control:
    // no-store", e.g. a Set-Cookie or a cache lifetime.
    void SetHeaders(const QString& path, const QByteArray& headers);
    // `path` wants a login (HTTP Basic, `realm`): a request that does not carry `credentials`
    // ("name:password") is answered "401 Unauthorized" with `refused` as its page.
    void GuardPage(const QString& path, const QByteArray& realm, const QByteArray& credentials, const QByteArray& refused);
    QString Url(const QString& path) const;
    const QStringList& Requested() const { return m_requested; }
    // The Cookie header of each request for `path` (query left out), in order; "" for none.
    QStringList CookiesSent(const QString& path) const;
    // The value of header `name` (any case) in each request for `path`, in order; "" for none.
    QStringList HeaderSent(const QString& path, const QByteArray& name) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Serve(QTcpSocket* socket);

    std::optional<QSslConfiguration> m_tls;
    struct Page {
        QByteArray type;
        QByteArray body;
        int delayMs = 0;
        QByteArray headers;
    };
    QMap<QString, Page> m_pages;
    struct Guard {
        QByteArray realm;
        QByteArray authorization; // the whole header value that opens the page
        QByteArray refused;
    };
    QMap<QString, Guard> m_guards;
    QStringList m_requested;
    QList<QPair<QString, QString>> m_cookies; // path, Cookie header
    QList<QPair<QString, QList<QByteArray>>> m_headers; // path, the request's header lines
};

} // namespace pageview
