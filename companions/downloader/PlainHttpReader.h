#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <vector>

class QHostInfo;
class QSslSocket;
class QSocketNotifier;

namespace companions {

// Fetches an http address straight from its socket on the calling thread: every block the
// kernel hands over lands in one fixed buffer and goes on to the sink as it is, without the
// network layer's own thread, its per-read blocks and their copies. An https address is read the
// same way through the toolkit's secure socket. Only the simple case is taken: an answer that
// needs more (a redirect, a log-in, a body in another transfer coding) is handed over before any
// of its body reached the sink, for the caller to follow or to fetch again with the full network
// layer. A chunked body is taken and decoded here, strictly: a chunk size that cannot be read, a
// chunk without its line end or a body cut before its last chunk fails the transfer (the network
// layer would take an unreadable size for the last chunk, an empty body for a whole one).
class PlainHttpReader : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Running, Complete, Failed, HandOver };
    // Takes each piece of the body; false stops the transfer as failed (a full disk).
    using Sink = std::function<bool(const char* data, qint64 size)>;

    explicit PlainHttpReader(Sink sink, QObject* parent = nullptr);
    ~PlainHttpReader() override;

    // Addresses this reader can fetch: http and https without user name or password.
    static bool Takes(const QUrl& url);

    // Begins the transfer; `stallMs` without any progress (connecting included) fails it.
    // `headers` go with the request; a User-Agent among them stands for the reader's own.
    void Start(const QUrl& url, int stallMs, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    // Ends a running transfer as failed. Nothing happens once it has ended.
    void Abort();

    Outcome State() const { return m_state; }
    // The announced body length, or -1 when the server gave none.
    qint64 ContentLength() const { return m_length; }
    qint64 Received() const { return m_received; }
    int Status() const { return m_status; }
    // The answer's Content-Disposition header as sent (empty when there was none).
    QByteArray ContentDisposition() const { return m_disposition; }
    // The secure connection failed: the server's certificate was not trusted, or no common way
    // to talk was found.
    bool TlsRefused() const { return m_tlsRefused; }
    // Where a redirect answer sends the request (resolved against the address); empty otherwise.
    QUrl RedirectTarget() const { return m_redirect; }

    static constexpr qint64 BufferBytes = 128 * 1024;
    // The longest answer head taken; a longer one fails the transfer.
    static constexpr int MaxHeadBytes = 64 * 1024;

Q_SIGNALS:
    // Body bytes reached the sink since the last one; a handler may abort.
    void Progressed();
    // Once, when the state leaves Running; a transfer that ends within Start has already ended
    // when Start returns, so a caller looks at State() before waiting for this.
    void Finished();

private:
    void Resolved(const QHostInfo& info);
    void ConnectNext();
    void OnWritable();
    void OnReadable();
    void StartTls();
    void OnTlsReadable();
    // Takes `n` bytes of the answer; false once the transfer has ended.
    bool Consume(const char* data, qint64 n);
    // The server closed the connection.
    void Closed();
    // Parses the head in m_head; returns false when more bytes are needed.
    bool TakeHead();
    bool Deliver(const char* data, qint64 size);
    // The chunked body's bytes as they come; false once the transfer has ended.
    bool DeliverChunked(const char* data, qint64 size);
    // One line of the chunked framing (a size line or a trailer line), without its line end.
    bool TakeChunkLine(const QByteArray& line);
    void Finish(Outcome outcome);
    void CloseSocket();

    Sink m_sink;
    QUrl m_url;
    QList<QHostAddress> m_addresses;
    quint16 m_port = 80;
    int m_fd = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer m_stall;
    int m_lookupId = -1;
    QByteArray m_request;
    qint64 m_sent = 0;
    QByteArray m_head;
    bool m_inHead = true;
    std::vector<char> m_buffer;
    Outcome m_state = Outcome::Running;
    qint64 m_length = -1;
    qint64 m_received = 0;
    int m_status = 0;
    QByteArray m_disposition;
    QUrl m_redirect;
    QSslSocket* m_ssl = nullptr; // https only
    bool m_tls = false;
    bool m_tlsReading = false;
    bool m_tlsClosed = false;
    bool m_tlsRefused = false;
    // The chunked body: what is read next, the bytes left of the current chunk, a partial line.
    enum class Chunk { None, Size, Data, DataEnd, Trailer };
    Chunk m_chunk = Chunk::None;
    qint64 m_chunkLeft = 0;
    QByteArray m_chunkLine;
    bool m_started = false;
};

} // namespace companions
