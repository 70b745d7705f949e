// The download worker's road to the file: a typed address, a server that never answers, broken
// and long chunked bodies over http and https, and resumes that ask as the download's own page
// did, after its worker ended too.

#include "DownloadsProcess.h"

#include "tests/support/TestTls.h"

#include <QTcpServer>

#include <X11/keysym.h>

#include <csignal>

namespace downloadstest {
namespace {

// An address typed without its scheme is completed as the address bar completes it, and fetched.
TEST_F(DownloadsProcessTest, ATypedAddressWithoutSchemeIsCompletedAndFetched)
{
    Open({ { QStringLiteral("/file/1000/unused.bin"), QColor(0x2c, 0x3e, 0x50) } });
    const QString typed = QStringLiteral("127.0.0.1:%1/file/70000/data.zip").arg(files.Port());
    const QPoint bar = Screen(QPoint(420, 49));
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, typed.toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    Shot("typed-without-scheme-dialog.png");
    ClickStart();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "data.zip", 70000); }, 30000))
        << "requests " << files.RequestCount("/file/70000/data.zip") << " " << Saved().join(' ').toStdString();
    EXPECT_EQ(files.RequestCount("/file/70000/data.zip"), 1);
}


// A download that cannot even connect ends as a failed row that says so, not as a silent one; its
// start button tries again and fails again the same way.
TEST_F(DownloadsProcessTest, ADownloadThatCannotStartEndsAsAFailedRowThatSaysSo)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    Open({ { QStringLiteral("http://127.0.0.1:%1/nothing/here.zip").arg(port), QColor(0xc0, 0x39, 0x2b) } });
    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitFailedRows(1)) << Picture().save(QDir::temp().filePath("downloads-not-failed.png"));
    Shot("failed-row.png");
    // Tried again from its button: running (the red word goes), then failed again.
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitFailedRows(1));
    EXPECT_TRUE(Saved().isEmpty()) << Saved().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A chunked body whose chunk size cannot be read fails over https and behind a redirect as it does
// over http, and leaves no file; sizes written with many leading zeros are read on every road.
TEST_F(DownloadsProcessTest, ABrokenChunkedBodyFailsOnEveryRoadAndLongChunkSizesArrive)
{
    TestHttpServer secure;
    ASSERT_TRUE(secure.StartTls(testtls::ServerConfiguration()));
    // The workers trust the test's authority as OpenSSL's programs would.
    qputenv("VELTRANA_TRUST_CA_FILE", QFile::encodeName(testtls::CertificateFile()));
    const QByteArray broken = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n";
    const QByteArray longSizes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000000000000000000005\r\nhello"
                                 "\r\n00000000000000000000000006\r\n world\r\n000000000000000000000\r\n\r\n";
    secure.ServeRaw("broken.zip", broken);
    secure.ServeRaw("long.zip", longSizes);
    files.ServeRaw("moved.zip", broken);
    files.ServeRaw("plain.zip", broken);
    files.ServeRaw("longplain.zip", longSizes);
    Open({ { secure.Url("/raw/broken.zip"), QColor(0xc0, 0x39, 0x2b) },
        { secure.Url("/raw/long.zip"), QColor(0x16, 0xa0, 0x85) },
        { QStringLiteral("/redirect/raw/moved.zip"), QColor(0x8e, 0x44, 0xad) },
        { QStringLiteral("/raw/plain.zip"), QColor(0xd3, 0x54, 0x00) },
        { QStringLiteral("/redirect/raw/longplain.zip"), QColor(0x2c, 0x3e, 0x50) } });
    qunsetenv("VELTRANA_TRUST_CA_FILE");

    // Each download is started until its worker asks for it: a finished notice of an earlier one
    // takes the layer and may close a dialog before its start was clicked.
    const QList<std::function<int()>> asked {
        [&] { return secure.RequestCount("/raw/broken.zip"); }, [&] { return secure.RequestCount("/raw/long.zip"); },
        [&] { return files.RequestCount("/raw/moved.zip"); }, [&] { return files.RequestCount("/raw/plain.zip"); },
        [&] { return files.RequestCount("/raw/longplain.zip"); } };
    for (int i = 0; i < links.size(); ++i) {
        ASSERT_TRUE(WaitUntil([&] {
            if (asked[i]() > 0)
                return true;
            if (!OpenDialog(i))
                return false;
            // Once the dialog has gone (started, or closed by a notice), its worker has the
            // time to ask before the link is tried again.
            ClickStart();
            WaitUntil([&] { return !DialogShown(Picture()); }, 20000);
            return WaitUntil([&] { return asked[i]() > 0; }, 30000);
        }, 180000)) << i;
    }
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "long.zip") == "hello world"; }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "longplain.zip") == "hello world"; }, 30000))
        << Saved().join(' ').toStdString();
    ASSERT_TRUE(WaitFailedRows(3)) << Picture().save(QDir::temp().filePath("downloads-chunked.png"));
    Shot("broken-chunked-rows.png");
    EXPECT_EQ(secure.RequestCount("/raw/broken.zip"), 1);
    EXPECT_EQ(files.RequestCount("/raw/moved.zip"), 1);
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "long.zip", "longplain.zip" }));
}


// A paused download whose worker has ended (a crash, a manager that ended) goes on with ▶: a
// new worker fetches the file again from its first byte into the row's folder, with the page's
// session.
TEST_F(DownloadsProcessTest, APausedRowWhoseWorkerEndedResumesIntoItsFolderWithTheSession)
{
    const qint64 size = 1024 * 1024 + 7;
    const QString path = QStringLiteral("/gate/%1/resumed.bin").arg(size);
    Open({ { path, QColor(0x27, 0xae, 0x60) } }, "document.cookie = 'session=s3cret; path=/';");
    const auto running = [&] { return files.OpenConnections(path) == 1; };
    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil(running, 30000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.OpenConnections(path) == 0; }, 20000));
    for (const qint64 pid : platform::ProcessIdsOfProgramAt(program.filePath("VeltranaDownloader")))
        ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));

    // ▶ on the row, once it has the focus (a press on a row that has not moves the row first) and
    // the panel stands still (the row shows itself paused, and the click on ▶ where ⏸ was clicked
    // is never taken for the second of a double click).
    ASSERT_TRUE(FocusItem(0));
    WaitStill(pixels, browser->processId(), frame.size());
    const int before = files.RequestCount(path);
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > before && running(); }, 30000))
        << "the resume asked for nothing";
    files.ReleaseGates();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "resumed.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
    const QByteArray head = files.RequestHeads(path).last();
    EXPECT_TRUE(head.contains("\r\nCookie: session=s3cret")) << head.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Saved() == QStringList { "resumed.bin" }; }, 20000)) << Saved().join(' ').toStdString();
}


// A paused download resumed while another page is on view asks as the download's own page would:
// its Referer is the page it was started from, cut as the engine cuts it (for this file's server,
// another origin, the origin alone), never the page on view.
TEST_F(DownloadsProcessTest, AResumeSendsTheDownloadsOwnPage)
{
    const qint64 size = 1024 * 1024 + 3;
    const QString path = QStringLiteral("/gate/%1/own-page.bin").arg(size);
    // The other page lies on the file's own server: from there the Referer would be its whole address.
    const QByteArray other = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>elsewhere</title></head>"
                             "<body style='margin:0;background:#e67e22;height:100vh;overflow:hidden'><script>"
                             "requestAnimationFrame(() => requestAnimationFrame(() => fetch('"
        + server.Url("/painted?elsewhere").toUtf8()
        + "', { mode: 'no-cors' }).catch(() => {})));</script></body></html>";
    files.ServeRaw("elsewhere", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(other.size()) + "\r\nConnection: close\r\n\r\n" + other);
    Open({ { path, QColor(0x27, 0xae, 0x60) } });
    const QByteArray own = "\r\nReferer: " + server.Url("/").toUtf8() + "\r\n";
    const auto running = [&] { return files.OpenConnections(path) == 1; };

    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil(running, 30000));
    ASSERT_TRUE(files.RequestHeads(path).last().contains(own)) << files.RequestHeads(path).last().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));
    ASSERT_TRUE(FirstRowShowsProgress());
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.OpenConnections(path) == 0; }, 20000));
    ASSERT_TRUE(ClosePanel());

    // Another page comes on view, in a tab of its own.
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + files.Url("/raw/elsewhere?from=menu")), 0);
    ASSERT_TRUE(WaitPainted(server, "elsewhere"));
    ASSERT_TRUE(PageOnView(QColor(0xe6, 0x7e, 0x22))) << "the other page is not on view";
    ASSERT_TRUE(ShowPanel());
    ASSERT_TRUE(FocusItem(0));
    WaitStill(pixels, browser->processId(), frame.size());
    Shot("resumed-over-another-page.png");
    const int before = files.RequestCount(path);
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > before && running(); }, 30000))
        << "the resume asked for nothing";
    const QByteArray head = files.RequestHeads(path).last();
    EXPECT_TRUE(head.contains(own)) << head.toStdString();
    EXPECT_FALSE(head.contains("elsewhere")) << head.toStdString();
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "own-page.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
}


} // namespace
} // namespace downloadstest
