/*
 * Runs the welcome page's weather reading against a small HTTP server inside the test process, so
 * no outside service is needed. The web source loads a page, hands its plain text on through
 * DocumentText, and the home page turns that text into its labels and picture code. The three
 * tests follow a page with the expected markers, a page without them, and the life of the hidden
 * page across failed and repeated loads. Loading is asynchronous, so each test waits on a
 * condition before it checks results.
 */
#include "pages/welcome/WeatherSource.h"
#include "pages/welcome/tests/WelcomeFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace welcome;
using welcome::testing::WelcomeFixture;

namespace {

// A weather service on 127.0.0.1 that answers every request with one page.
class WeatherServer : public QObject
{
public:
    // One newConnection may stand for several waiting sockets, hence the inner loop. A request can
    // arrive in pieces, so nothing is answered before the blank line that ends its headers.
    explicit WeatherServer(const QByteArray& body)
        : m_body(body)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // Content-Length counts bytes, which is why the body is kept as UTF-8 bytes
                    // and not as a QString.
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                        + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one, and Base() has the right address only
        // after this call.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    const QByteArray& Request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_body;
    // Gathers the bytes of all connections and is not cleared, so it begins with the first
    // request.
    QByteArray m_request;
};

using WelcomeWeatherTest = WelcomeFixture;

} // namespace

TEST_F(WelcomeWeatherTest, WidgetPageOnTheLocalServiceFillsTheWeatherLine)
{
    WeatherServer server(QStringLiteral("<html><body><div>杭州<a>[切换]</a></div><span>今天)：</span>"
                                        "<b>19℃</b><i>小雨</i><a>取消</a></body></html>")
                             .toUtf8());
    // SetUp left this address blank, so it is set before the form is made.
    qputenv("VELTRANA_ADDRESS_WEATHER", server.Base().toUtf8());
    auto form = MakeForm();
    ASSERT_TRUE(ShowAndSettle(*form));
    mWelpage* home = form->PageHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->WeatherStarted(); }, 30000));
    EXPECT_EQ(home->LbCity()->text(), QStringLiteral("杭州，小雨"));
    EXPECT_EQ(home->LbTp()->text(), QStringLiteral("19℃"));
    EXPECT_EQ(home->WeatherPicture(), QStringLiteral("RIN"));
    EXPECT_TRUE(server.Request().startsWith("GET /plugin/widget/index.htm?s=3&"));
}

TEST_F(WelcomeWeatherTest, PageWithoutTheMarkersLeavesTheDateAlone)
{
    WeatherServer server(QByteArrayLiteral("<html><body>Service unavailable</body></html>"));
    auto home = std::make_unique<mWelpage>(settings, AppPath());
    auto* source = new WebWeatherSource(home.get());
    home->SetWeatherSource(source);
    // The spy is attached before Navigate so that it cannot miss the signal.
    QSignalSpy read(source, &WeatherSource::DocumentText);
    source->Navigate(WeatherWidgetAddress(server.Base()));
    // Without this wait the checks below would pass simply because no text had arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.count() >= 1; }, 30000));
    EXPECT_EQ(read.at(0).at(0).toString(), QStringLiteral("Service unavailable"));
    EXPECT_FALSE(home->WeatherStarted());
    EXPECT_EQ(home->LbCity()->text(), QStringLiteral("城市，晴天"));
}

TEST_F(WelcomeWeatherTest, HiddenPageIsLetGoOnceReadOrFailedAndMadeAgainOnTheNextRequest)
{
    WeatherServer server(QByteArrayLiteral("<html><body>晴</body></html>"));
    // A port nothing listens on: the load fails.
    QTcpServer closed;
    // Listening for a moment yields a port number that is free; closing then makes connections to
    // it fail.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString failing = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();

    WebWeatherSource source;
    QSignalSpy read(&source, &WeatherSource::DocumentText);
    source.Navigate(failing);
    EXPECT_TRUE(source.HoldsPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !source.HoldsPage(); }, 30000));
    // A failed load lets the page go without reporting any text, so the counts below start from
    // zero.
    EXPECT_EQ(read.count(), 0);
    // The second round shows that a source which has dropped its page can load again.
    for (int round = 0; round < 2; ++round) {
        source.Navigate(server.Base());
        ASSERT_TRUE(QTest::qWaitFor([&] { return read.count() == round + 1; }, 30000)) << round;
        EXPECT_EQ(read.last().at(0).toString(), QStringLiteral("晴"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !source.HoldsPage(); }, 5000)) << round;
    }
}
