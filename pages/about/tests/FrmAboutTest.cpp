/*
 * Drives the real about box against a small HTTP server on this machine, or a port where nothing
 * answers, and checks its captions, links, texts and panel. The fixture points the application
 * path at a temporary folder, so a test sets the customisation by writing files there before it
 * makes a box. Addresses the box would open are gathered in a list and go to no browser. The check
 * starts with the box, so each test that waits for its result sets the spy on CheckFinished before
 * the event loop runs.
 */
#include "pages/about/FrmAbout.h"
#include "pages/about/UpdateCheck.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace pages;

namespace {

// Serves one fixed reply to every request on 127.0.0.1.
class VersionServer : public QObject
{
public:
    VersionServer()
    {
        // Server and box share one thread, so replies are sent only while a test runs the event
        // loop.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in several pieces; they are gathered for each socket
                    // until the blank line that ends the header.
                    m_buffer[socket] += socket->readAll();
                    if (!m_buffer[socket].contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // Encoded first, because Content-Length counts bytes: a Chinese character is
                    // one QChar but three bytes in UTF-8.
                    const QByteArray body = this->body.toUtf8();
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one and tests running side by side do not
        // collide; Address reads it back.
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl Address() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/update/Veltrana4Update.html").arg(m_server.serverPort()));
    }
    // Read anew for each request, so a test can change the page between two checks of the same
    // box.
    QString body;
    QByteArray status = "200 OK";
    int requests = 0;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffer;
};

// A port nobody listens on.
QUrl DeadAddress()
{
    // Listening for a moment finds a port that is free; once it is closed again, a connection
    // there is refused at once and needs no time-out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/Veltrana4Update.html").arg(port));
}

class FrmAboutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        ASSERT_TRUE(dir.isValid());
        // Must come before Make, since the box reads its customisation files from below this path.
        platform::SetAppPath(dir.path());
    }
    void TearDown() override { platform::SetAppPath(QString()); }

    std::unique_ptr<FrmAbout> Make(const QUrl& page)
    {
        FrmAbout::Actions actions;
        actions.openNewPage = [this](const QString& url) { opened << url; };
        return std::make_unique<FrmAbout>(actions, QStringLiteral("4.0.1.3"), page);
    }
    static void ClickLabel(QLabel* label)
    {
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    }

    QTemporaryDir dir;
    QStringList opened;
};

// The built-in logo is drawn when the box is first shown, not with the box, which is made at
// the start for its update check.
TEST_F(FrmAboutTest, BuiltInLogoIsDrawnAtTheFirstShowOnly)
{
    auto box = Make(DeadAddress());
    QLabel* logo = nullptr;
    // The box gives no access to its logo, so it is found by its place: at the panel's top left
    // corner and as wide as the box.
    for (QLabel* label : box->PicAbout()->findChildren<QLabel*>()) {
        if (label->pos() == QPoint(0, 0) && label->width() == FrmAbout::kBoxWidth)
            logo = label;
    }
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->pixmap().isNull());

    // The show event still runs, but no window appears on the screen.
    box->setAttribute(Qt::WA_DontShowOnScreen);
    box->show();
    ASSERT_FALSE(logo->pixmap().isNull());
    // The picture is held in device pixels: at a ratio of 2 the 627 wide label needs one of 1254,
    // or it would look blurred.
    EXPECT_EQ(logo->pixmap().size(), logo->size() * logo->devicePixelRatio());
    const qint64 drawn = logo->pixmap().cacheKey();
    box->hide();
    box->show();
    // An unchanged cache key means the same picture is still there, so the second show drew
    // nothing.
    EXPECT_EQ(logo->pixmap().cacheKey(), drawn);
}

} // namespace

// An older version on the page counts as up to date. The 404 reply carries a newer version on
// purpose: the status must win over the body.
TEST_F(FrmAboutTest, VersionPageRepliesGiveTheirCaptions)
{
    struct Case {
        const char* name;
        const char* status;
        const char* body;
        const char* caption;
        bool underlined;
        bool failed;
    } cases[] = {
        {"same", "200 OK", "<p>[Ver]4.0.1.3[End][Url]http://127.0.0.1/v[End]</p>", "目前已是最新版本", false, false},
        {"newer", "200 OK", "[Ver]4.0.1.4[End][Url]http://127.0.0.1/v4[End]", "发现最新版本：4.0.1.4", true, false},
        {"older", "200 OK", "[Ver]4.0.1.2[End][Url]http://127.0.0.1/v2[End]", "目前已是最新版本", false, false},
        {"no marker", "200 OK", "<html>Welcome to the hotel network</html>", "网络出现错误，无法检测新的版本", false, true},
        {"garbled version", "200 OK", "[Ver]4.0.x[End]", "网络出现错误，无法检测新的版本", false, true},
        {"not found", "404 Not Found", "[Ver]4.0.1.9[End]", "网络出现错误，无法检测新的版本", false, true},
    };
    for (const Case& c : cases) {
        VersionServer server;
        server.status = c.status;
        server.body = QString::fromUtf8(c.body);
        auto box = Make(server.Address());
        // No reply can be handled before done.wait runs the event loop, so the first caption is
        // still in place and the spy below cannot miss the result.
        EXPECT_EQ(box->LbUpdate()->text(), kUpdateUnknownText) << c.name;
        QSignalSpy done(box.get(), &FrmAbout::CheckFinished);
        ASSERT_TRUE(done.wait(10000)) << c.name;
        EXPECT_EQ(box->LbUpdate()->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(box->LbUpdate()->font().underline(), c.underlined) << c.name;
        EXPECT_EQ(box->CheckFailed(), c.failed) << c.name;
        EXPECT_EQ(box->UpdateFound(), c.underlined) << c.name;
    }
}

TEST_F(FrmAboutTest, ServerDownIsAFinalErrorForThisRun)
{
    VersionServer server;
    server.body = "[Ver]4.0.1.4[End]";
    auto box = Make(DeadAddress());
    QSignalSpy done(box.get(), &FrmAbout::CheckFinished);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(box->LbUpdate()->text(), kUpdateErrorText);
    EXPECT_TRUE(box->CheckFailed());
    // Later activations ask nothing more and the caption stays.
    box->RefreshCheck();
    // False here is the wanted outcome: no second result within 300 ms, so the failed check was
    // not repeated.
    EXPECT_FALSE(done.wait(300));
    EXPECT_EQ(box->LbUpdate()->text(), kUpdateErrorText);
    box->show();
    // With no address found the click must do nothing at all, neither open a page nor close the
    // box.
    ClickLabel(box->LbUpdate());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(box->isVisible());
}

TEST_F(FrmAboutTest, ClickOnAFoundVersionOpensItsPageAndClosesTheBox)
{
    VersionServer server;
    server.body = "[Url]http://127.0.0.1/new4[End] … [Ver]4.0.1.4[End]";
    auto box = Make(server.Address());
    // Watched before the box is shown: the check may end while the window appears.
    QSignalSpy done(box.get(), &FrmAbout::CheckFinished);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // Before any result a click leads nowhere.
    if (done.isEmpty()) {
        ClickLabel(box->LbUpdate());
        EXPECT_TRUE(opened.isEmpty());
    }
    // wait() counts only signals that come after it is called, so a check that ended while the
    // window appeared has to be caught by the count.
    ASSERT_TRUE(done.count() > 0 || done.wait(10000));
    ASSERT_TRUE(box->UpdateFound());
    ClickLabel(box->LbUpdate());
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1/new4"});
    EXPECT_FALSE(box->isVisible());
}

TEST_F(FrmAboutTest, UpToDateCaptionIgnoresClicksAndHomeLinkOpensTheCustomPage)
{
    VersionServer server;
    server.body = "[Ver]4.0.1.3[End][Url]http://127.0.0.1/same[End]";
    QDir(dir.path()).mkpath("Customize");
    QFile cm(dir.path() + "/Customize/CM.ini");
    ASSERT_TRUE(cm.open(QIODevice::WriteOnly));
    cm.write("BrowserName=Vt4\r\nUpdateUrl=http://127.0.0.1/home\r\n");
    // Closed before the box is made, so that the buffered bytes are on disk when it reads the
    // file.
    cm.close();
    auto box = Make(server.Address());
    // Watched before the box is shown: the check may end while the window appears.
    QSignalSpy done(box.get(), &FrmAbout::CheckFinished);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // BrowserName from CM.ini goes into the title, and UpdateUrl becomes the target of the home
    // link below, not of the update caption.
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Vt4的版本信息"));
    ASSERT_TRUE(done.count() > 0 || done.wait(10000));
    ClickLabel(box->LbUpdate());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(box->isVisible());
    ClickLabel(box->LbHome());
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1/home"});
    EXPECT_FALSE(box->isVisible());
}

TEST_F(FrmAboutTest, CustomAboutTextReplacesTheBaseTextOnlyWhenNotEmpty)
{
    const QUrl dead = DeadAddress();
    QDir(dir.path()).mkpath("Customize");
    {
        // Opening for writing creates the file, and the end of the block closes it: an About.ini
        // that exists but is empty.
        QFile about(dir.path() + "/Customize/About.ini");
        ASSERT_TRUE(about.open(QIODevice::WriteOnly));
    }
    auto plain = Make(dead);
    // Had the empty file replaced the base text, the text would begin with the line breaks that
    // follow it.
    EXPECT_FALSE(plain->AboutText().startsWith("\r\n"));
    EXPECT_TRUE(plain->AboutText().contains("运行目录:" + platform::AppPath() + "\r\n"));
    {
        QFile about(dir.path() + "/Customize/About.ini");
        ASSERT_TRUE(about.open(QIODevice::WriteOnly));
        about.write("Line one\r\nLine two");
    }
    // A second box is needed because the text is read when a box is made; the first one keeps what
    // it read.
    auto custom = Make(dead);
    EXPECT_TRUE(custom->AboutText().startsWith("Line one\r\nLine two\r\n\r\n\r\n星澜浏览器第四代"));
}

TEST_F(FrmAboutTest, DraggedPanelSpringsBackToItsRest)
{
    auto box = Make(DeadAddress());
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QWidget* panel = box->PicAbout();
    // Dragging up by 250 of the 400-pixel box: the panel glides to -400.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(300, 500));
    // The panel follows the pointer: 250 - 500 = -250 from its top of 0. That is past half of the
    // 400-pixel window, so it goes on to -400.
    QTest::mouseMove(panel, QPoint(300, 250));
    EXPECT_EQ(panel->y(), -250);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_TRUE(box->Springing());
    QTRY_COMPARE_WITH_TIMEOUT(panel->y(), -400, 3000);
    // The timer must have stopped with the step that reached the resting place.
    EXPECT_FALSE(box->Springing());
    // A short pull down from there comes back to -400; a long one returns to the top.
    box->DragPress(100);
    // 30 down from -400 gives -370, still past half a window, so the rest is -400 again. The later
    // move of 500 gives 100, below the window's top edge, and the rest is 0.
    box->DragMove(130);
    box->DragRelease();
    QTRY_COMPARE_WITH_TIMEOUT(panel->y(), -400, 3000);
    box->DragPress(100);
    box->DragMove(600);
    box->DragRelease();
    QTRY_COMPARE_WITH_TIMEOUT(panel->y(), 0, 3000);
}

TEST_F(FrmAboutTest, AFreshCheckCanChangeAnEarlierResult)
{
    VersionServer server;
    server.body = "[Ver]4.0.1.3[End]";
    auto box = Make(server.Address());
    QSignalSpy done(box.get(), &FrmAbout::CheckFinished);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(box->LbUpdate()->text(), kUpToDateText);
    // The maker publishes a new version; the next activation asks again, bypassing caches.
    server.body = "[Ver]4.0.2[End][Url]https://127.0.0.1/v402[End]";
    // A result of up to date is not final, unlike a failed check, so this call sends a new
    // request.
    box->RefreshCheck();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(box->LbUpdate()->text(), kUpdateFoundPrefix + "4.0.2");
    EXPECT_EQ(box->UpdateAddress(), "https://127.0.0.1/v402");
    // One request from making the box and one from RefreshCheck. The box is not shown here, so no
    // activation adds another.
    EXPECT_EQ(server.requests, 2);
}
