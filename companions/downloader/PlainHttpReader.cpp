/*
 * Fetches one http or https address with a single GET and passes the body to a sink as it arrives,
 * all driven by the event loop. Plain connections use a non-blocking socket with notifiers, secure
 * ones a QSslSocket; both feed Consume, which collects the head, lets TakeHead judge it and sends
 * the rest through Deliver. Every ending passes through Finish, which fixes the outcome once,
 * releases the connection and emits Finished. Redirects, requests for credentials and unsupported
 * transfer codings end as HandOver, before the sink has received anything. An object serves one
 * Start only.
 */
#include "companions/downloader/PlainHttpReader.h"

#include <QHostInfo>
#include <QSslSocket>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace companions {
namespace {

// Reads taken per wake-up before the event loop gets its turn (messages, timers, an abort).
constexpr int ReadsPerWakeUp = 16;

// Other 3xx answers, such as 300 or 304, are not listed and so end as Failed in TakeHead.
bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

PlainHttpReader::PlainHttpReader(Sink sink, QObject* parent)
    : QObject(parent)
    , m_sink(std::move(sink))
{
    // The timer measures silence, not total time: Consume restarts it with each block received.
    // Trying several addresses does not restart it, so lookup and connecting share one period.
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] { Finish(Outcome::Failed); });
}

// Cleans up without going through Finish, so destroying a running reader emits no Finished.
PlainHttpReader::~PlainHttpReader()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    CloseSocket();
}

bool PlainHttpReader::Takes(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Finished can be emitted before this returns, for example for an address that Takes refuses, so
// its handler must be connected beforehand. A second call does nothing.
void PlainHttpReader::Start(const QUrl& url, int stallMs, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    if (m_started)
        return;
    m_started = true;
    m_url = url;
    if (!Takes(url)) {
        Finish(Outcome::Failed);
        return;
    }
    m_tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const int defaultPort = m_tls ? 443 : 80;
    m_port = quint16(url.port(defaultPort));

    // HTTP/1.1 with one request per connection: the body ends where the server closes or where
    // its length says.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets, but the Host field needs them: ::1 on port
    // 8080 becomes [::1]:8080.
    if (host.contains(':'))
        host = '[' + host + ']';
    // A port is named only when it differs from the scheme's own: http with :80 sends the bare
    // host, https with :80 sends host:80.
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    QByteArray extra;
    bool agent = false;
    for (const auto& [name, value] : headers) {
        agent = agent || name.compare("user-agent", Qt::CaseInsensitive) == 0;
        extra += name + ": " + value + "\r\n";
    }
    // The default agent is added only when the caller gave none, so the field is not sent twice.
    if (!agent)
        extra += "User-Agent: Mozilla/5.0\r\n";
    m_request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra
        + "Accept: */*\r\n"
          // The file's own bytes: a compressed transfer would make the body length differ.
          "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";

    m_stall.setInterval(stallMs > 0 ? stallMs : 60000);
    m_stall.start();
    // The secure socket does its own lookup and tries the addresses itself, so the steps below
    // serve plain connections only. The request is complete by now because both paths send it
    // later, from callbacks.
    if (m_tls) {
        StartTls();
        return;
    }
    QHostAddress literal;
    if (literal.setAddress(url.host())) {
        m_addresses = { literal };
        ConnectNext();
        return;
    }
    // The ID is kept so that Finish or the destructor can call off a lookup that is still running.
    m_lookupId = QHostInfo::lookupHost(url.host(), this, &PlainHttpReader::Resolved);
}

void PlainHttpReader::Resolved(const QHostInfo& info)
{
    m_lookupId = -1;
    if (m_state != Outcome::Running)
        return;
    // A failed lookup leaves this list empty, and ConnectNext then ends the transfer as Failed.
    m_addresses = info.addresses();
    ConnectNext();
}

// Tries the remaining addresses in order. Each is removed from the list before use, so none is
// tried twice, and the transfer fails when the list runs out. A connection refused later comes
// back here from OnWritable.
void PlainHttpReader::ConnectNext()
{
    CloseSocket();
    while (!m_addresses.isEmpty()) {
        const QHostAddress address = m_addresses.takeFirst();
        sockaddr_storage storage {};
        socklen_t length = 0;
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            in->sin_family = AF_INET;
            in->sin_port = htons(m_port);
            // toIPv4Address returns the number in host order, hence htonl; the IPv6 bytes below
            // are already in network order and are copied as they are.
            in->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof(sockaddr_in);
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(m_port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, bytes.c, 16);
            in6->sin6_scope_id = address.scopeId().toUInt();
            length = sizeof(sockaddr_in6);
        } else {
            continue;
        }
        m_fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            continue;
        int r = ::connect(m_fd, reinterpret_cast<sockaddr*>(&storage), length);
        // EINPROGRESS is the normal answer of a non-blocking socket, and after EINTR the
        // connection also goes on being made in the background. Any other error moves on to the
        // next address.
        if (r < 0 && errno != EINPROGRESS && errno != EINTR) {
            CloseSocket();
            continue;
        }
        // The socket becomes writable when the attempt is decided, whether it succeeded or not;
        // OnWritable finds out which.
        m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
        connect(m_writeNotifier, &QSocketNotifier::activated, this, &PlainHttpReader::OnWritable);
        return;
    }
    Finish(Outcome::Failed);
}

void PlainHttpReader::OnWritable()
{
    if (m_state != Outcome::Running)
        return;
    // Before the first byte is sent, this wake-up may be the result of connecting, which SO_ERROR
    // tells. As nothing was sent yet, the next address starts with the whole request.
    if (m_sent == 0) {
        int error = 0;
        socklen_t size = sizeof(error);
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ConnectNext(); // refused here: the next address, if any
            return;
        }
    }
    while (m_sent < m_request.size()) {
        // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(m_fd, m_request.constData() + m_sent, size_t(m_request.size() - m_sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // The socket's send buffer is full: the notifier stays on and the next wake-up goes on
        // from m_sent.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            Finish(Outcome::Failed);
            return;
        }
        m_sent += n;
    }
    // An idle connected socket is nearly always writable, so a notifier left on would keep waking
    // the loop. It is the sender of the running handler, hence deleteLater.
    m_writeNotifier->setEnabled(false);
    m_writeNotifier->deleteLater();
    m_writeNotifier = nullptr;
    m_stall.start();
    m_buffer.resize(size_t(BufferBytes));
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PlainHttpReader::OnReadable);
}

// Takes one block from either kind of connection. True asks for more data; false means that the
// transfer has ended and the caller must stop reading.
bool PlainHttpReader::Consume(const char* data, qint64 n)
{
    m_stall.start();
    if (m_inHead) {
        if (m_head.size() + n > MaxHeadBytes + qint64(m_buffer.size())) {
            Finish(Outcome::Failed);
            return false;
        }
        m_head.append(data, int(n));
        if (!TakeHead())
            return true;
        if (m_state != Outcome::Running)
            return false;
        // The read that completes the head may already hold the first bytes of the body. They are
        // kept in their own array, so m_head can be emptied before they are delivered.
        const QByteArray rest = m_head;
        m_head.clear();
        return rest.isEmpty() || Deliver(rest.constData(), rest.size());
    }
    return Deliver(data, n);
}

void PlainHttpReader::Closed()
{
    // The server closed: whole only when the head came and the announced length did (a chunked
    // body ends at its last chunk, never at the close).
    const bool whole = !m_inHead && m_chunk == Chunk::None && (m_length < 0 || m_received == m_length);
    // With an announced length of 1000, a close after 800 bytes fails; with no length announced,
    // the same close is the regular end of the body.
    Finish(whole ? Outcome::Complete : Outcome::Failed);
}

void PlainHttpReader::OnReadable()
{
    if (m_state != Outcome::Running || !m_readNotifier)
        return;
    const qint64 before = m_received;
    // Data left after the last permitted read is not lost: the notifier fires again as long as the
    // socket has something to read.
    for (int i = 0; i < ReadsPerWakeUp && m_state == Outcome::Running; ++i) {
        const ssize_t n = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0) {
            Finish(Outcome::Failed);
            return;
        }
        if (n == 0) {
            Closed();
            return;
        }
        // A read that ends the transfer leaves here without Progressed, so the last bytes are
        // announced by Finished alone.
        if (!Consume(m_buffer.data(), n))
            return;
    }
    if (m_state == Outcome::Running && m_received > before) {
        // The handler may let events run: the socket is not watched meanwhile, or a nested
        // loop would spin on it.
        m_readNotifier->setEnabled(false);
        Q_EMIT Progressed();
        // The handler may have aborted, in which case CloseSocket has already cleared the
        // notifier.
        if (m_state == Outcome::Running && m_readNotifier)
            m_readNotifier->setEnabled(true);
    }
}

// Returns false while the head is incomplete and true once it is judged, even when that ended the
// transfer, so the caller must look at m_state afterwards. The loop is there for interim answers:
// a 100 followed by a 200 may arrive in one block.
bool PlainHttpReader::TakeHead()
{
    for (;;) {
        const int end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > MaxHeadBytes)
                Finish(Outcome::Failed);
            return m_head.size() > MaxHeadBytes;
        }
        const QList<QByteArray> lines = m_head.left(end).split('\n');
        // What stays in m_head is either the start of the body or, after an interim answer, the
        // next head.
        m_head.remove(0, end + 4);
        const QByteArray statusLine = lines.value(0).trimmed();
        const QList<QByteArray> parts = statusLine.split(' ');
        bool ok = false;
        // "HTTP/1.1 200 OK" splits into three parts, of which the second gives 200. Any other
        // protocol name or a missing number leaves ok false.
        const int status = parts.size() >= 2 && statusLine.startsWith("HTTP/1.") ? parts[1].toInt(&ok) : 0;
        if (!ok || status < 100 || status > 999) {
            Finish(Outcome::Failed);
            return true;
        }
        m_status = status;
        // 101 is final, not interim, as it would switch to another protocol; it falls through to
        // the error branch below.
        if (status >= 100 && status < 200 && status != 101)
            continue; // an interim answer: the real head follows
        // -1 stands for no announced length, which differs from a length of 0.
        qint64 length = -1;
        QByteArray location;
        bool encoded = false;
        bool chunked = false;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool valid = false;
                const qint64 v = value.toLongLong(&valid);
                // A repeated field is accepted when it says the same: 10 and 10 pass, 10 and 20
                // leave the end of the body unclear and fail.
                if (!valid || v < 0 || (length >= 0 && v != length)) {
                    Finish(Outcome::Failed);
                    return true;
                }
                length = v;
            } else if (name == "content-disposition") {
                m_disposition = value;
            } else if (name == "location") {
                location = value;
            } else if (name == "transfer-encoding" && value.toLower() == "chunked") {
                chunked = true;
            } else if (name == "transfer-encoding" && value.toLower() != "identity") {
                // Any other coding, including a list such as "gzip, chunked", is not undone here
                // and leads to HandOver on a successful answer.
                encoded = true;
            }
        }
        if (IsRedirect(status) && !location.isEmpty())
            m_redirect = m_url.resolved(QUrl::fromEncoded(location));
        if (IsRedirect(status) || status == 401 || status == 407 || (status >= 200 && status < 300 && encoded)) {
            Finish(Outcome::HandOver);
            return true;
        }
        if (status < 200 || status >= 300) {
            Finish(Outcome::Failed); // an error page is never written to the file
            return true;
        }
        // From here on Consume passes blocks straight to Deliver, and a close is judged by length
        // or chunk state.
        m_inHead = false;
        // A chunked body carries its own framing: any length beside it is no part of it.
        m_length = chunked ? -1 : length;
        if (chunked && status != 204 && status != 205) {
            m_chunk = Chunk::Size;
            return true;
        }
        // No body will come, so waiting for one would only run into the stall timer; 204 and 205
        // count as empty whatever length they announce.
        if (m_length == 0 || status == 204 || status == 205) {
            m_length = 0;
            Finish(Outcome::Complete);
        }
        return true;
    }
}

bool PlainHttpReader::Deliver(const char* data, qint64 size)
{
    if (m_chunk != Chunk::None)
        return DeliverChunked(data, size);
    // Bytes past the announced length are no part of the file.
    if (m_length >= 0)
        size = qMin(size, m_length - m_received);
    // The sink's false, for instance when the data could not be stored, fails the whole transfer.
    if (size > 0 && !m_sink(data, size)) {
        Finish(Outcome::Failed);
        return false;
    }
    m_received += size;
    // The end is taken from the length, without waiting for the server to close: with 900 of 1000
    // received, a block of 300 is cut to 100 and completes the body.
    if (m_length >= 0 && m_received == m_length) {
        Finish(Outcome::Complete);
        return false;
    }
    return m_state == Outcome::Running;
}

// Undoes the chunk framing, which may be split anywhere between reads, so m_chunk, m_chunkLeft and
// m_chunkLine carry the position over. The states run Size, Data, DataEnd and back to Size, until
// a size of 0 leads to Trailer. From "5\r\nhello\r\n0\r\n\r\n" the sink gets just "hello".
bool PlainHttpReader::DeliverChunked(const char* data, qint64 size)
{
    // Size and trailer lines are short; a longer one is no chunked body.
    constexpr int MaxLine = 4096;
    while (size > 0 && m_state == Outcome::Running) {
        if (m_chunk == Chunk::Data) {
            const qint64 n = qMin(size, m_chunkLeft);
            if (!m_sink(data, n)) {
                Finish(Outcome::Failed);
                return false;
            }
            m_received += n;
            m_chunkLeft -= n;
            data += n;
            size -= n;
            if (m_chunkLeft == 0)
                m_chunk = Chunk::DataEnd;
            continue;
        }
        const char* newline = static_cast<const char*>(std::memchr(data, '\n', size_t(size)));
        // The line feed is taken along with the line. Without one, the piece waits in m_chunkLine
        // for the next block.
        const qint64 take = newline ? qint64(newline - data) + 1 : size;
        m_chunkLine.append(data, int(take));
        data += take;
        size -= take;
        if (!newline) {
            if (m_chunkLine.size() > MaxLine) {
                Finish(Outcome::Failed);
                return false;
            }
            continue;
        }
        QByteArray line = m_chunkLine;
        // Emptied before the line is judged, so that the next line starts afresh.
        m_chunkLine.clear();
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!TakeChunkLine(line))
            return false;
    }
    return m_state == Outcome::Running;
}

// Handles one complete line without its line end and moves m_chunk on. False means that the
// transfer has ended, well or badly.
bool PlainHttpReader::TakeChunkLine(const QByteArray& line)
{
    switch (m_chunk) {
    case Chunk::DataEnd:
        // A chunk's data ends with a line end and nothing else.
        if (!line.isEmpty()) {
            Finish(Outcome::Failed);
            return false;
        }
        m_chunk = Chunk::Size;
        return true;
    case Chunk::Size: {
        // Hexadecimal digits, then perhaps blanks and extensions after ';'.
        const int semicolon = line.indexOf(';');
        QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
        bool ok = !digits.isEmpty();
        for (const char c : digits)
            ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        // Leading zeros add nothing: a long size written with them is as good as a short one.
        qsizetype first = 0;
        // Stops before the last digit, so "000" shrinks to "0", the closing chunk, and not to an
        // empty text.
        while (first + 1 < digits.size() && digits.at(first) == '0')
            ++first;
        digits = digits.mid(first);
        // Fifteen hexadecimal digits are 60 bits and fit a signed 64-bit number. "1A;x=y" gives
        // 26.
        ok = ok && digits.size() <= 15;
        const qint64 chunk = ok ? digits.toLongLong(&ok, 16) : 0;
        if (!ok || chunk < 0) {
            Finish(Outcome::Failed);
            return false;
        }
        m_chunkLeft = chunk;
        m_chunk = chunk == 0 ? Chunk::Trailer : Chunk::Data;
        return true;
    }
    case Chunk::Trailer:
        // Trailer fields are read past; the empty line ends the body.
        if (line.isEmpty()) {
            m_chunk = Chunk::None;
            Finish(Outcome::Complete);
            return false;
        }
        return true;
    // DeliverChunked handles Data bytes itself and is called only while a chunk state is set, so a
    // line is not expected in either of these states.
    case Chunk::None:
    case Chunk::Data:
        break;
    }
    Finish(Outcome::Failed);
    return false;
}

void PlainHttpReader::StartTls()
{
    // The same reading of the answer over the toolkit's secure socket, which checks the server's
    // certificate against the system's authorities and the name asked for.
    m_ssl = new QSslSocket(this);
    // The limit keeps a fast server from filling memory while the sink is slow, since the socket
    // stops taking in data once it is reached.
    m_ssl->setReadBufferSize(BufferBytes * 4);
    m_buffer.resize(size_t(BufferBytes));
    connect(m_ssl, &QSslSocket::encrypted, this, [this] {
        m_stall.start();
        m_ssl->write(m_request);
    });
    connect(m_ssl, &QSslSocket::readyRead, this, &PlainHttpReader::OnTlsReadable);
    connect(m_ssl, &QSslSocket::disconnected, this, [this] {
        // Set before the call: decrypted data may still be waiting, and OnTlsReadable judges the
        // close only after reading it. If a read is already running, that one sees the flag when
        // it is done.
        m_tlsClosed = true;
        OnTlsReadable();
    });
    connect(m_ssl, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // With Connection: close this is the usual end of an answer, so Closed decides whether the
        // body was whole.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            m_tlsClosed = true;
            OnTlsReadable();
            return;
        }
        // Stored before Finish, because Finish emits Finished at once and its handler may already
        // ask for the reason.
        m_tlsRefused = error == QAbstractSocket::SslHandshakeFailedError;
        Finish(Outcome::Failed); // refused, unknown host, a certificate not trusted
    });
    m_ssl->connectToHostEncrypted(m_url.host(), m_port);
}

void PlainHttpReader::OnTlsReadable()
{
    // A handler that lets events run may bring this here again: the running read takes the new
    // data too.
    if (m_tlsReading || m_state != Outcome::Running || !m_ssl)
        return;
    m_tlsReading = true;
    // readyRead reports new data only, so everything waiting is read now. m_ssl is tested again
    // each time because Finish, reached through Consume or a handler, clears it.
    while (m_state == Outcome::Running && m_ssl && m_ssl->bytesAvailable() > 0) {
        const qint64 before = m_received;
        for (int i = 0; i < ReadsPerWakeUp && m_state == Outcome::Running && m_ssl; ++i) {
            const qint64 n = m_ssl->read(m_buffer.data(), qint64(m_buffer.size()));
            if (n <= 0)
                break;
            if (!Consume(m_buffer.data(), n))
                break;
        }
        if (m_state == Outcome::Running && m_received > before)
            Q_EMIT Progressed();
    }
    m_tlsReading = false;
    if (m_state == Outcome::Running && m_tlsClosed && m_ssl && m_ssl->bytesAvailable() == 0)
        Closed();
}

// Emits Finished before returning if the transfer was still running, and does nothing after it has
// ended.
void PlainHttpReader::Abort()
{
    Finish(Outcome::Failed);
}

// The first outcome stands and later calls return at once. The state is set before anything else,
// so calls made from the clean-up or a handler find the transfer ended. Callers still read members
// after this returns, so a handler of Finished must not delete the reader directly but use
// deleteLater.
void PlainHttpReader::Finish(Outcome outcome)
{
    if (m_state != Outcome::Running)
        return;
    m_state = outcome;
    m_stall.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    CloseSocket();
    Q_EMIT Finished();
}

// May be called with nothing open. It leaves the address list and the state alone, which lets
// ConnectNext use it between two attempts.
void PlainHttpReader::CloseSocket()
{
    // Notifiers stop watching before their descriptor is closed; they may be the very sender
    // whose handler is running, so they go once it has returned.
    for (QSocketNotifier** n : { &m_readNotifier, &m_writeNotifier }) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->deleteLater();
            *n = nullptr;
        }
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_ssl) {
        // It may be the sender whose handler runs: it goes once that has returned.
        disconnect(m_ssl, nullptr, this, nullptr);
        // Aborting can emit disconnected, which would run OnTlsReadable in the middle of the
        // clean-up; the connections are therefore cut first.
        m_ssl->abort();
        m_ssl->deleteLater();
        m_ssl = nullptr;
    }
}

} // namespace companions
