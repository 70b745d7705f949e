#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QSslConfiguration>
#include <QTcpServer>

#include <atomic>
#include <memory>

// A small HTTP/1.1 server on 127.0.0.1 for the download tests. Bodies are generated, never held
// whole, so big files cost no memory. Paths (the last element is free, e.g. a file name):
//   /file/<size>/…             the pattern body with its length
//   /nolength/<size>/…         the pattern body without a length, closed at the end
//   /missing/…                 404
//   /half/<size>/…             announces <size>, sends half, closes the connection
//   /stall/<size>/…            announces <size>, sends a quarter, then sends nothing more
//   /slow/<size>/<chunk>/…     the pattern body, <chunk> bytes every 10 ms
//   /gate/<size>/…             sends half, the rest only after ReleaseGates()
//   /redirect/<path>           302 to /<path>
//   /served/<name>             bytes given to Serve()
//   /raw/<name>                the whole answer (status line and head included) given to ServeRaw(),
//                              or the next of those given to ServeRawInTurn() (the last repeats)
//   /fast/<size>/…             a body that repeats one 1 MiB block: costs the server nothing
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    bool Start();
    // The same server over TLS with the given certificate and key (tests/support/TestTls.h).
    bool StartTls(const QSslConfiguration& tls);
    // Makes the server speak TLS from the next Start (given before it).
    void UseTls(const QSslConfiguration& tls);
    quint16 Port() const { return m_server->serverPort(); }
    // "http://127.0.0.1:<port><path>", or https once started with TLS.
    QString Url(const QString& path) const;

    // Requests seen for a path (query left out); safe to read from another thread.
    int RequestCount(const QString& path) const;
    int TotalRequests() const { return m_total.load(); }
    // The heads of the requests seen for a path (query left out), in their order.
    QList<QByteArray> RequestHeads(const QString& path) const { return m_heads.value(path); }
    // Connections for a path whose client is still there (a paused or cancelled download
    // closes its own).
    int OpenConnections(const QString& path) const { return m_open.value(path); }
    void ReleaseGates();
    void Serve(const QString& name, const QByteArray& bytes) { m_served.insert(name, bytes); }
    void ServeRaw(const QString& name, const QByteArray& answer) { m_raw.insert(name, {answer}); }
    void ServeRawInTurn(const QString& name, const QList<QByteArray>& answers) { m_raw.insert(name, answers); }

    // Byte `index` of every generated body.
    static char PatternByte(qint64 index);
    static void FillPattern(char* out, qint64 offset, qint64 count);
    // True when the file holds exactly `size` bytes of the pattern.
    static bool FileHoldsPattern(const QString& path, qint64 size);

Q_SIGNALS:
    void GatesReleased();

private:
    void OnConnection();

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, int> m_counts;
    QHash<QString, int> m_open;
    QHash<QString, QByteArray> m_served;
    QHash<QString, QList<QByteArray>> m_raw;
    QHash<QString, QList<QByteArray>> m_heads;
    std::atomic<int> m_total{0};
    bool m_gatesOpen = false;
    friend class TestHttpConnection;
};

