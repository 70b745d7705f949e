// The names downloads arrive under (the server's, the address's whole, bad escapes, trailing
// dots) and the page's session they carry, in privacy mode too.

#include "DownloadsProcess.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace downloadstest {
namespace {

// An address without a file name whose answer names the file: the dialog says the server names
// it, the file arrives under the server's name (never a hidden one) and the row shows that name.
TEST_F(DownloadsProcessTest, AFileNamedByTheServerArrivesUnderThatNameAndNeverHidden)
{
    QByteArray body(2 * 1024 * 1024 + 11, Qt::Uninitialized);
    TestHttpServer::FillPattern(body.data(), 0, body.size());
    const auto answer = [&](const QByteArray& name) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n"
            + body;
    };
    files.ServeRaw("get", answer("report.pdf"));
    files.ServeRaw("conf", answer(".bashrc"));
    Open({ { QStringLiteral("/raw/get?id=3"), QColor(0x1f, 0x6f, 0xb2) },
        { QStringLiteral("/raw/conf?id=4"), QColor(0x8e, 0x44, 0xad) } });

    ASSERT_TRUE(OpenDialog(0));
    Shot("server-named-dialog.png");
    ClickStart(); // the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "report.pdf") == body; }, 60000))
        << Saved().join(' ').toStdString();
    // Finished: the row runs full across the panel under the server's name.
    ASSERT_TRUE(WaitUntil([&] {
        if (!ShowPanel())
            return false;
        const QImage p = Picture();
        const QList<int> tops = ItemTops(p);
        return !tops.isEmpty() && Near(p.pixel(frame.width() - 40, tops[0] + 3), QColor(207, 227, 207), 14);
    }, 30000)) << Picture().save(QDir::temp().filePath("downloads-server-named.png"));
    Shot("server-named-finished.png");

    ASSERT_TRUE(OpenDialog(1));
    ClickStart();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "bashrc") == body; }, 60000)) << Saved().join(' ').toStdString();
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "bashrc", "report.pdf" }));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// Names as they are meant: a '%' of the server's name that starts no escape stays as written,
// with the extension after it; dots and blanks at the end of the address's name go.
TEST_F(DownloadsProcessTest, NamesKeepBadEscapesAndLoseTrailingDots)
{
    const QByteArray body = "a file whose name has a stray percent sign\n";
    files.ServeRaw("bad", "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nContent-Disposition: attachment; filename*=UTF-8''bad%zz%.bin\r\n\r\n"
            + body);
    // Held at half until both have started, so that no finished notice takes the layer meanwhile.
    const QString dotted = QStringLiteral("/gate/70000/name.bin.");
    Open({ { dotted, QColor(0x16, 0xa0, 0x85) }, { QStringLiteral("/raw/bad?id=2"), QColor(0x8e, 0x44, 0xad) } });

    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(dotted);
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(dotted) > engineAsked; }, 30000));
    ASSERT_TRUE(OpenDialog(1));
    ASSERT_TRUE(StartFromDialog());
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "bad%zz%.bin") == body; }, 30000)) << Saved().join(' ').toStdString();
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "name.bin", 70000); }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "bad%zz%.bin", "name.bin" }));
}


// A server of files behind a log-in: it answers a file only to a request that carries the
// session's cookie, a browser's user agent and its languages, and keeps every request's head.
class SessionFileServer : public QObject
{
public:
    bool Start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray& head = m_pending[socket];
                    head += socket->readAll();
                    if (!head.contains("\r\n\r\n"))
                        return;
                    m_heads << head;
                    const bool allowed = head.contains("\r\nCookie: session=s3cret") && head.contains("\r\nAccept-Language: ")
                        && head.contains("\r\nUser-Agent: Mozilla/5.0 (");
                    socket->write(allowed ? "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                      + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body
                                          : QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
                    socket->disconnectFromHost();
                    m_pending.remove(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }
    const QList<QByteArray>& Heads() const { return m_heads; }
    QByteArray m_body = "a file only a logged-in visitor may have\n";

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_heads;
};


// A file behind a log-in: the page has the session's cookie, and the download worker asks for the
// file as the page would, with that cookie, the engine's user agent, its languages and the
// page's origin as Referer. The file arrives, asked for by the worker once.
TEST_F(DownloadsProcessTest, ADownloadCarriesThePagesSession)
{
    SessionFileServer session;
    ASSERT_TRUE(session.Start());
    Open({ { session.Url("/private/report.zip"), QColor(0x16, 0xa0, 0x85) } },
        "document.cookie = 'session=s3cret; path=/';");
    ASSERT_TRUE(OpenDialog(0));
    ClickStart();
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "report.zip") == session.m_body; }, 30000))
        << Saved().join(' ').toStdString() << "\n" << session.Heads().join("----\n").toStdString();
    ASSERT_EQ(session.Heads().size(), 1) << session.Heads().join("----\n").toStdString();
    const QByteArray head = session.Heads().first();
    // The file's server is another origin (another port): the Referer is the page's origin alone,
    // as the engine itself would send it.
    EXPECT_TRUE(head.contains("\r\nReferer: " + server.Url("/").toUtf8() + "\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("QtWebEngine/")) << head.toStdString();
    // The hand-over file is gone from the runtime folder.
    EXPECT_TRUE(QDir(runtime.path()).entryList({ "downloadhead-*" }, QDir::Files | QDir::Hidden).isEmpty());
}


// In privacy mode the page's session is handed to the download worker through a pipe of the
// runtime folder, never through a file whose bytes could reach a disk (the folder lies in /tmp
// where the system has no runtime folder). A worker that stays without reading keeps the hand-over
// waiting there to be looked at.
TEST_F(DownloadsProcessTest, APrivateSessionsCookiesNeverGoIntoAFile)
{
    const QString worker = program.filePath("VeltranaDownloader");
    ASSERT_TRUE(QFile::remove(worker));
    ASSERT_TRUE(QFile::copy(COMPANION_STUB, worker));
    QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(WriteFile(worker + ".stay", ""));
    Open({ { QStringLiteral("/file/3000/private.bin"), QColor(0x8e, 0x44, 0xad) } },
        "document.cookie = 'session=s3cret; path=/';");
    // The page shows again in the private profile, where its script sets the cookie anew.
    const int painted = int(server.Requested().count(QStringLiteral("/painted?links")));
    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    ASSERT_TRUE(WaitPainted(server, "links", painted + 1));
    ASSERT_TRUE(OpenDialog(0));
    ClickStart();
    const auto heads = [&] {
        return QDir(runtime.path()).entryList({ "downloadhead-*" }, QDir::Files | QDir::System | QDir::Hidden);
    };
    ASSERT_TRUE(WaitUntil([&] { return !heads().isEmpty(); }, 30000));
    ASSERT_EQ(heads().size(), 1);
    const QByteArray path = QFile::encodeName(runtime.path() + "/" + heads().first());
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "the private session was written into " << path.constData();
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // What the worker would read: the private page's cookie.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    char text[4096] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    EXPECT_GT(n, 0);
    EXPECT_TRUE(QByteArray(text).contains("Cookie: session=s3cret")) << text;
}


// A link is a download when its path ends with a listed extension, and the download asks for the
// whole address: a compressed tar archive arrives under its whole name, and a link's token goes
// with the request for its file. A page whose path only passes through such a name is a page.
TEST_F(DownloadsProcessTest, DownloadLinksAreTakenWholeAndPagesStayPages)
{
    server.AddPage("/wiki/file.doc/history", ColourPage("history", "#6d4c41"));
    const QString archive = QStringLiteral("/file/5000/fast.tar.gz");
    const QString token = QStringLiteral("/file/6000/medium.zip");
    Open({ { server.Url("/wiki/file.doc/history"), QColor(0x16, 0xa0, 0x85) },
        { archive, QColor(0x1f, 0x6f, 0xb2) },
        { token + "?token=abc123", QColor(0x8e, 0x44, 0xad) } });

    ASSERT_TRUE(OpenDialog(1));
    Shot("whole-archive-name-dialog.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return !Arrived().isEmpty() && Workers() == 0; }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(Arrived().join(' ').toStdString(), "fast.tar.gz");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "fast.tar.gz", 5000));
    EXPECT_EQ(files.RequestCount("/file/5000/fast.tar"), 0);

    ASSERT_TRUE(OpenDialog(2));
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return Arrived().size() == 2 && Workers() == 0; }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "medium.zip", 6000)) << Arrived().join(' ').toStdString();
    const QList<QByteArray> asked = files.RequestHeads(token);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().startsWith("GET " + token.toUtf8() + "?token=abc123 HTTP/1.1\r\n"))
        << asked.last().toStdString();

    // The page link: its page comes, and no dialog.
    bool dialog = false;
    ASSERT_TRUE(FollowLink(0, [&](const QImage& p) {
        dialog = DialogShown(p);
        return dialog || server.Requested().contains(QStringLiteral("/painted?history"));
    }));
    EXPECT_FALSE(dialog) << "the page link opened the new-download dialog";
    EXPECT_TRUE(WaitPainted(server, "history"));
    EXPECT_EQ(Count(server.Requested(), "/wiki/file.doc/history"), 1);
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// The number the dialog gives a taken name is the folder's: a second "x.tar.gz" arrives as
// "x(1).tar.gz", its number before the archive's whole extension, and a "y.zip" whose name the
// download folder has takes no number into another folder chosen with 浏览 that has none.
TEST_F(DownloadsProcessTest, ATakenNameIsNumberedBeforeTheWholeExtensionAndForTheFolderChosen)
{
    for (const char* taken : { "x.tar.gz", "y.zip" })
        ASSERT_TRUE(WriteFile(folder + taken, "the person's own"));
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    Open({ { QStringLiteral("/file/5000/x.tar.gz"), QColor(0x1f, 0x6f, 0xb2) },
        { QStringLiteral("/file/6000/y.zip"), QColor(0x8e, 0x44, 0xad) } });

    ASSERT_TRUE(OpenDialog(0));
    Shot("numbered-archive-name-dialog.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return Arrived().size() == 3 && Workers() == 0; }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "x(1).tar.gz", 5000)) << Arrived().join(' ').toStdString();

    ASSERT_TRUE(OpenDialog(1));
    ASSERT_TRUE(ChooseFolder(other.path()));
    Shot("name-for-the-folder-chosen-dialog.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return !QDir(other.path()).entryList(QDir::Files).isEmpty() && Workers() == 0; }, 60000));
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files).join(' ').toStdString(), "y.zip");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(other.filePath("y.zip"), 6000));
    EXPECT_EQ(ReadFile(folder + "y.zip"), "the person's own");
}

// A link without a file name, downloaded through the link menu's "下载目标链接": its server asks
// for a log-in, takes the request the worker then makes with the page's session and sends it on to
// the file, whose answer names it. The file arrives under that answer's name.
TEST_F(DownloadsProcessTest, AFileHandedOverAndRedirectedTakesTheNameOfTheAnswerThatCarriesIt)
{
    QByteArray body(300 * 1024 + 5, Qt::Uninitialized);
    TestHttpServer::FillPattern(body.data(), 0, body.size());
    files.ServeRawInTurn("hop", { "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"files\"\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n",
                                  "HTTP/1.1 302 Found\r\nLocation: /raw/named-file\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n" });
    files.ServeRaw("named-file", "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(body.size())
            + "\r\nContent-Disposition: attachment; filename=\"annual-report.pdf\"\r\nConnection: close\r\n\r\n"
            + body);
    Open({ { QStringLiteral("/raw/hop"), QColor(0x1f, 0x6f, 0xb2) } });

    // The link's menu, then its "下载目标链接(&K)...".
    const QList<QRect> known = pixels.Places(browser->processId());
    ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() / 2, frame.height() * 2 / 3)), 3));
    const QRect menu = WaitNewWindow(pixels, browser->processId(), known);
    ASSERT_FALSE(menu.isEmpty()) << "no link menu";
    ASSERT_TRUE(Key(XK_k));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    Shot("handed-over-dialog.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return !Arrived().isEmpty() && Workers() == 0; }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(Arrived().join(' ').toStdString(), "annual-report.pdf");
    EXPECT_EQ(ReadFile(folder + "annual-report.pdf"), body);
    ASSERT_TRUE(ShowPanel());
    Shot("handed-over-finished.png");
    // The worker went the whole way: the log-in asked for, the request with the session, the file.
    EXPECT_EQ(files.RequestCount("/raw/hop"), 2);
    EXPECT_EQ(files.RequestCount("/raw/named-file"), 1);
}


// A download started in privacy mode keeps to its own session: resumed once privacy mode has ended,
// it carries none of the stored session's cookies (its own session went with privacy mode), and
// still names its own page.
TEST_F(DownloadsProcessTest, APrivateDownloadResumedAfterPrivacyModeTakesNoStoredCookies)
{
    const qint64 size = 1024 * 1024 + 9;
    const QString path = QStringLiteral("/gate/%1/private-resume.bin").arg(size);
    Open({ { path, QColor(0x8e, 0x44, 0xad) } }, "document.cookie = 'session=s3cret; path=/';");
    const auto painted = [&] { return int(server.Requested().count(QStringLiteral("/painted?links"))); };
    const auto running = [&] { return files.OpenConnections(path) == 1; };
    // The page shows again in the private profile, where its script sets the cookie anew.
    int before = painted();
    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    ASSERT_TRUE(WaitPainted(server, "links", before + 1));

    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil(running, 30000));
    ASSERT_TRUE(files.RequestHeads(path).last().contains("\r\nCookie: session=s3cret\r\n"))
        << files.RequestHeads(path).last().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));
    ASSERT_TRUE(FirstRowShowsProgress());
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.OpenConnections(path) == 0; }, 20000));
    ASSERT_TRUE(ClosePanel());

    before = painted();
    ASSERT_EQ(SendAppCommand("veltrana.do.closeprivacymode"), 0);
    ASSERT_TRUE(WaitPainted(server, "links", before + 1));
    ASSERT_TRUE(PageOnView(links[0].colour));
    ASSERT_TRUE(ShowPanel());
    ASSERT_TRUE(FocusItem(0));
    WaitStill(pixels, browser->processId(), frame.size());
    const int asked = files.RequestCount(path);
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > asked && running(); }, 30000))
        << "the resume asked for nothing";
    const QByteArray head = files.RequestHeads(path).last();
    EXPECT_FALSE(head.toLower().contains("cookie")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nReferer: " + server.Url("/").toUtf8() + "\r\n")) << head.toStdString();
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "private-resume.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
}


} // namespace
} // namespace downloadstest
