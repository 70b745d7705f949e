// The direct reader for http and https, driven through CFileDownload against a server that
// answers every request with bytes given by the test: the answers the usual test server never
// gives, straight, over TLS and behind a redirect.

#include "companions/downloader/CFileDownload.h"

#include "TestHttpServer.h"
#include "tests/support/TestTls.h"

#include <QDir>
#include <QFile>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using companions::CFileDownload;

// How the answers reach the transfer: straight over http, over https, or over http behind a
// redirect that the first request gets.
enum class Route { Plain, Tls, Redirected };

// The tests' certificate for 127.0.0.1, which this process trusts once asked for it.
QSslConfiguration ServerTls()
{
    static const bool trusted = [] {
        testtls::TrustInThisProcess();
        return true;
    }();
    (void)trusted;
    return testtls::ServerConfiguration();
}

// Answers each request on 127.0.0.1 with the next of its canned answers (the last one repeats),
// closing the connection after it unless told to keep it open.
class CannedServer : public QObject
{
public:
    CannedServer(QList<QByteArray> answers, bool close, Route route = Route::Plain)
        : m_answers(std::move(answers))
        , m_close(close)
        , m_route(route)
    {
        if (route == Route::Tls) {
            auto* tls = new QSslServer(this);
            tls->setSslConfiguration(ServerTls());
            m_server = tls;
        } else {
            m_server = new QTcpServer(this);
        }
        if (route == Route::Redirected)
            m_answers.prepend("HTTP/1.1 302 Found\r\nLocation: /x/a.bin?q=1\r\nContent-Length: 0\r\n\r\n");
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                s->setParent(this);
                auto* request = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [request] { delete request; });
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                    request->append(s->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    m_requests << *request;
                    request->clear();
                    s->write(m_answers.value(qMin(m_requests.size(), int(m_answers.size())) - 1));
                    if (m_close || (m_route == Route::Redirected && m_requests.size() == 1))
                        s->disconnectFromHost();
                });
            }
        });
        m_server->listen(QHostAddress::LocalHost);
    }
    QString Url(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        const char* scheme = m_route == Route::Tls ? "https" : "http";
        const char* path = m_route == Route::Redirected ? "/moved" : "/x/a.bin?q=1";
        return QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(m_server->serverPort()).arg(path);
    }
    QList<QByteArray> m_requests;

private:
    QTcpServer* m_server = nullptr;
    QList<QByteArray> m_answers;
    bool m_close;
    Route m_route;
};

QByteArray ReadSaved(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

struct AnswerCase {
    const char* name;
    QList<QByteArray> answers;
    bool close;
    bool ok;
    QByteArray file; // what the target holds afterwards (only when ok)
    int requests;
};

class PlainHttpAnswerTest : public ::testing::TestWithParam<std::tuple<AnswerCase, Route>> {};

// Every answer is read alike whichever way it comes: the network layer's own reading (which takes
// an unreadable chunk size for the end of an empty body) is never what decides.
TEST_P(PlainHttpAnswerTest, FileHoldsExactlyTheBodyOrNothing)
{
    const AnswerCase& c = std::get<0>(GetParam());
    const Route route = std::get<1>(GetParam());
    QTemporaryDir dir;
    CannedServer server(c.answers, c.close, route);
    CFileDownload d;
    d.SetStallTimeout(3000);
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    EXPECT_EQ(d.StartDownloading(server.Url(), target), c.ok);
    if (c.ok)
        EXPECT_EQ(ReadSaved(target), c.file);
    else
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(d.FailureText().isEmpty(), c.ok) << d.FailureText().toStdString();
    const int redirects = route == Route::Redirected ? 1 : 0;
    ASSERT_EQ(server.m_requests.size(), c.requests + redirects);
    const QByteArray& first = server.m_requests.value(redirects);
    EXPECT_TRUE(first.startsWith("GET /x/a.bin?q=1 HTTP/1.1\r\n")) << first.constData();
    EXPECT_TRUE(first.contains("\r\nAccept-Encoding: identity\r\n"));
    EXPECT_FALSE(d.IsBusy());
}

const char* RouteName(Route route)
{
    switch (route) {
    case Route::Plain:
        return "Http";
    case Route::Tls:
        return "Https";
    case Route::Redirected:
        return "Redirected";
    }
    return "";
}

const QByteArray BigHead = "HTTP/1.1 200 OK\r\nX-Filler: " + QByteArray(80 * 1024, 'a') + "\r\n\r\nbody";

INSTANTIATE_TEST_SUITE_P(
    Answers, PlainHttpAnswerTest,
    ::testing::Combine(::testing::Values(
        AnswerCase { "InterimAnswerFirst", { "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello" }, true, true, "hello", 1 },
        // A server that keeps the connection: the body ends at its length, not at a stall.
        AnswerCase { "LengthReachedOnAnOpenConnection", { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello-and-more" }, false, true, "hello", 1 },
        AnswerCase { "EmptyBody", { "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n" }, false, true, "", 1 },
        AnswerCase { "BodyUntilClose", { "HTTP/1.0 200 OK\r\n\r\nto the end" }, true, true, "to the end", 1 },
        // Decoded here, strictly, without a second request.
        AnswerCase { "ChunkedBody", { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n" }, true, true, "abcde", 1 },
        AnswerCase { "ChunkSizeUnreadable", { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n" }, true, false, "", 1 },
        AnswerCase { "ChunkSizeUnreadableAfterData", { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nq1\r\nde\r\n0\r\n\r\n" }, true, false, "", 1 },
        // Leading zeros make a long size line, not a big chunk.
        AnswerCase { "ChunkSizeWithLeadingZeros", { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n00000000000000000000003\r\nabc\r\n0000000000000000000\r\n\r\n" }, true, true, "abc", 1 },
        // Any other coding still goes to the network layer.
        AnswerCase { "GzipThenChunked", { "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok" }, true, true, "ok", 2 },
        AnswerCase { "ServerError", { "HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\noops" }, true, false, "", 1 },
        AnswerCase { "CutShort", { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf" }, true, false, "", 1 },
        AnswerCase { "ConflictingLengths", { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nbody" }, true, false, "", 1 },
        AnswerCase { "NotHttp", { "SSH-2.0-nothing\r\n\r\n" }, true, false, "", 1 },
        AnswerCase { "ClosedBeforeTheHead", { "HTTP/1.1 200 OK\r\n" }, true, false, "", 1 },
        AnswerCase { "HeadTooLong", { BigHead }, false, false, "", 1 }),
        ::testing::Values(Route::Plain, Route::Tls, Route::Redirected)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + RouteName(std::get<1>(info.param)); });

TEST(PlainHttpReaderTest, ResolvesANameAndFailsAtOnceWhenRefused)
{
    QTemporaryDir dir;
    CannedServer server({ "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok" }, true);
    CFileDownload d;
    d.SetStallTimeout(3000);
    // Whatever order the names come in (::1 first is refused here), 127.0.0.1 is reached.
    ASSERT_TRUE(d.StartDownloading(server.Url(QStringLiteral("localhost")), dir.filePath("a.bin")));
    EXPECT_EQ(ReadSaved(dir.filePath("a.bin")), "ok");
    EXPECT_TRUE(server.m_requests.value(0).contains("\r\nHost: localhost:"));

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    d.SetStallTimeout(60000); // a refusal ends the transfer itself, long before this
    EXPECT_FALSE(d.StartDownloading(QStringLiteral("http://127.0.0.1:%1/a.bin").arg(port), dir.filePath("b.bin")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.bin")));
}

// The page's head goes with every request of a transfer; its cookie only to the host first asked,
// never after a redirect to another one. A User-Agent of its own stands for the reader's.
TEST(PlainHttpReaderTest, RequestHeadersGoWithTheRequestAndTheCookieOnlyToTheFirstHost)
{
    QTemporaryDir dir;
    CannedServer target({ "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok" }, true);
    CannedServer first({ "HTTP/1.1 302 Found\r\nLocation: " + target.Url(QStringLiteral("localhost")).toUtf8()
            + "\r\nContent-Length: 0\r\n\r\n" },
        true);
    CFileDownload d;
    d.SetRequestHeaders({ { "Cookie", "session=s3cret" }, { "User-Agent", "Agent/1.0" }, { "Referer", "http://p.example/" } });
    ASSERT_TRUE(d.StartDownloading(first.Url(), dir.filePath("a.bin")));
    EXPECT_EQ(ReadSaved(dir.filePath("a.bin")), "ok");
    const QByteArray asked = first.m_requests.value(0);
    EXPECT_TRUE(asked.contains("\r\nCookie: session=s3cret\r\n")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("\r\nUser-Agent: Agent/1.0\r\n")) << asked.toStdString();
    EXPECT_EQ(asked.count("User-Agent:"), 1) << asked.toStdString();
    const QByteArray redirected = target.m_requests.value(0);
    EXPECT_FALSE(redirected.contains("Cookie:")) << redirected.toStdString();
    EXPECT_TRUE(redirected.contains("\r\nUser-Agent: Agent/1.0\r\n")) << redirected.toStdString();
    EXPECT_TRUE(redirected.contains("\r\nReferer: http://p.example/\r\n")) << redirected.toStdString();
}

} // namespace
