// The new-download box and the download panel in the running browser: a link confirmed and
// fetched once, rows paused, continued, cancelled and deleted, the box over the page and its
// pickers, an app's address taken as a download, and the first click after a start.

#include "DownloadsProcess.h"

#include "platform/AnsiCodec.h"
#include "platform/TextFile.h"
#include "platform/dde/DdeEndpoint.h"

#include <QCoreApplication>

#include <X11/keysym.h>

namespace downloadstest {
namespace {

// A link clicked on a page opens the dialog with the link's name; started, the file arrives
// whole in the folder shown and the finished notice comes. The same address again gets the
// message box, and nothing is fetched.
TEST_F(DownloadsProcessTest, LinkIsConfirmedArrivesWholeAndCannotBeAddedTwice)
{
    const qint64 size = 3 * 1024 * 1024 + 517;
    const QString link = QStringLiteral("/gate/%1/季度报告.zip").arg(size);
    const QString path = QString::fromLatin1(QUrl::toPercentEncoding(link, "/")); // as the server sees it
    Open({ { link, QColor(0x1f, 0x6f, 0xb2) } });

    ASSERT_TRUE(OpenDialog(0));
    Shot("new-download-dialog.png");
    const int engineAsked = files.RequestCount(path);
    ASSERT_TRUE(StartInDialog());
    // The worker holds the transfer at half the file until the server lets the rest go.
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > engineAsked && files.OpenConnections(path) == 1; }, 30000))
        << engineAsked << " " << files.RequestCount(path) << " open " << files.OpenConnections(path) << " workers "
        << Workers() << " " << Picture().save(QDir::temp().filePath("downloads-started.png"));
    EXPECT_EQ(Workers(), 1);
    // The item shows its progress: its fill reaches about half of the row.
    const QColor fill(207, 227, 207);
    ASSERT_TRUE(WaitUntil([&] {
        const QImage p = Picture();
        const QList<int> tops = ItemTops(p);
        const int x0 = frame.width() - kPanelWidth;
        return !tops.isEmpty() && Near(p.pixel(x0 + 100, tops[0] + 3), fill, 12)
            && !Near(p.pixel(x0 + 160, tops[0] + 3), fill, 12);
    }, 30000)) << Picture().save(QDir::temp().filePath("downloads-progress.png"));
    Shot("panel-downloading.png");
    EXPECT_TRUE(Saved().filter("季度报告").isEmpty()) << Saved().join(' ').toStdString();

    files.ReleaseGates();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "季度报告.zip", size); }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(Saved(), QStringList { "季度报告.zip" });
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    // The finished notice: a bar across the page below the toolbar, lighter than the page.
    const QColor page = links[0].colour;
    ASSERT_TRUE(WaitUntil([&] {
        const QImage p = Picture();
        return ShareIn(p, QRect(400, 96, 300, 8), page, 4) < 0.05 && ShareIn(p, QRect(400, 200, 300, 8), page, 4) > 0.95;
    }, 20000)) << Picture().save(QDir::temp().filePath("downloads-notice.png"));
    Shot("finished-notice.png");

    // The same address again: the dialog, then the message box in place of a download.
    const int asked = files.RequestCount(path);
    ASSERT_TRUE(OpenDialog(0));
    const int askedByEngine = files.RequestCount(path) - asked;
    ClickAt(Screen(DialogFace().topLeft() + QPoint(308, 178)));
    ASSERT_TRUE(WaitUntil([&] { return !DialogShown(Picture()); }, 15000));
    ASSERT_TRUE(WaitUntil([&] {
        // The message box: a white card in the middle over the veil; no panel at the right.
        const QImage p = Picture();
        return ShareIn(p, DialogFace().adjusted(10, 50, -200, -80), Qt::white, 4) > 0.8 && !PanelShown(p);
    }, 15000));
    Shot("duplicate-message.png");
    // Nothing went to the manager: no worker, no request beyond the page's own.
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0 && files.RequestCount(path) == asked + askedByEngine; }, 3000));
    EXPECT_EQ(Workers(), 0);
    EXPECT_EQ(files.RequestCount(path), asked + askedByEngine);
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// Two downloads at once; one paused from its button and continued from the item menu, the other
// cancelled from its delete button; a middle item deleted through the menu while the others run,
// and a new download starting after it. The items below a deleted one keep their own downloads.
TEST_F(DownloadsProcessTest, ItemsPauseContinueCancelAndDeleteWhileOthersRun)
{
    const qint64 size = 2 * 1024 * 1024 + 99;
    const QList<Link> list {
        { QStringLiteral("/gate/%1/a.bin").arg(size), QColor(0xc0, 0x39, 0x2b) },
        { QStringLiteral("/gate/%1/b.bin").arg(size), QColor(0x8e, 0x44, 0xad) },
        { QStringLiteral("/gate/%1/c.bin").arg(size), QColor(0x16, 0xa0, 0x85) },
        { QStringLiteral("/gate/%1/d.bin").arg(size), QColor(0xd3, 0x54, 0x00) },
        { QStringLiteral("/half/%1/e.bin").arg(size), QColor(0x2c, 0x3e, 0x50) },
    };
    Open(list);
    const auto running = [&](int i) { return files.OpenConnections(list[i].path) == 1; };
    const auto stopped = [&](int i) { return files.OpenConnections(list[i].path) == 0; };

    // Two at once.
    for (int i : { 0, 1 }) {
        ASSERT_TRUE(OpenDialog(i)) << i;
        ASSERT_TRUE(StartInDialog()) << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return running(0) && running(1); }, 30000));
    EXPECT_EQ(Workers(), 2);
    ASSERT_TRUE(WaitUntil([&] { return Items() == 2; }, 10000));

    // Pause the first: its worker lets the connection go, the second runs on.
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return stopped(0); }, 20000));
    EXPECT_TRUE(running(1));
    Shot("panel-paused.png");
    // Continue it from the item menu ("开始/继续下载(&S)"): the file is asked for again.
    const int before = files.RequestCount(list[0].path);
    QList<QRect> known = pixels.Places(browser->processId());
    ClickAt(ItemPoint(0, Spot::Middle), 3);
    ASSERT_FALSE(WaitNewWindow(pixels, browser->processId(), known).isEmpty()); // the menu takes the keys
    Key(XK_s);
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(list[0].path) > before && running(0); }, 20000));

    // Cancel the second from its delete button: its worker ends, nothing of it stays.
    ASSERT_TRUE(FocusItem(1));
    ClickAt(ItemPoint(1, Spot::Delete));
    ASSERT_TRUE(WaitUntil([&] { return stopped(1) && Workers() == 1; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));

    // Three running; the middle one deleted through its menu ("删除下载(&D)").
    for (int i : { 2, 3 }) {
        ASSERT_TRUE(OpenDialog(i)) << i;
        ASSERT_TRUE(StartInDialog()) << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return running(0) && running(2) && running(3) && Workers() == 3; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 3; }, 10000));
    ASSERT_TRUE(FocusItem(1));
    known = pixels.Places(browser->processId());
    ClickAt(ItemPoint(1, Spot::Middle), 3);
    ASSERT_FALSE(WaitNewWindow(pixels, browser->processId(), known).isEmpty());
    Key(XK_d);
    ASSERT_TRUE(WaitUntil([&] { return stopped(2) && Workers() == 2; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 2; }, 10000));
    EXPECT_TRUE(running(0));
    EXPECT_TRUE(running(3));
    // The item that moved up is d's: its pause button now stops d, not a.
    ASSERT_TRUE(FocusItem(1));
    ClickAt(ItemPoint(1, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return stopped(3); }, 20000));
    EXPECT_TRUE(running(0));

    // A new download after the delete starts (its ID is one the manager has not seen); this one
    // breaks off half way and shows failed.
    ASSERT_TRUE(OpenDialog(4));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(list[4].path) >= 2; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 3; }, 10000));

    files.ReleaseGates();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "a.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
    // Only a is whole: b was cancelled, c deleted, d paused, e broke off.
    EXPECT_TRUE(WaitUntil([&] { return Saved() == QStringList { "a.bin" }; }, 20000)) << Saved().join(' ').toStdString();
    // a's success brings the finished notice, and the notice takes the layer's place of the open
    // panel (the layer holds one card at a time): the panel closes.
    ASSERT_TRUE(WaitUntil([&] { return !PanelShown(Picture()); }, 20000))
        << Picture().save(QDir::temp().filePath("downloads-no-notice.png"));
    // Opened again, a's item shows it finished: its fill runs across the whole row.
    SendAppCommand("veltrana.open.downloadbox");
    EXPECT_TRUE(WaitUntil([&] {
        const QImage p = Picture();
        const QList<int> tops = ItemTops(p);
        return PanelShown(p) && !tops.isEmpty() && Near(p.pixel(frame.width() - 40, tops[0] + 3), QColor(207, 227, 207), 14);
    }, 20000)) << Picture().save(QDir::temp().filePath("downloads-finished.png"));
    Shot("panel-finished-paused-failed.png");
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// Start is clicked, and while the dialog fades out the page offers the next download, whose dialog
// takes the layer: the confirmed download starts all the same and its file arrives.
TEST_F(DownloadsProcessTest, ADownloadConfirmedJustBeforeTheNextLinkStillStarts)
{
    const qint64 size = 1024 * 1024 + 3;
    const QString first = QStringLiteral("/gate/%1/first.bin").arg(size);
    // The page asks for "/next" again and again; once the test serves it, the page follows a
    // download link of its own (a listed type: the browser takes it before any request).
    const QByteArray next = files.Url("/file/1000/next.zip").toUtf8();
    const QByteArray script = "const poll = () => fetch('/next').then(r => r.ok ? (location.href = '" + next
        + "') : setTimeout(poll, 20)).catch(() => setTimeout(poll, 20)); poll();";
    Open({ { first, QColor(0x16, 0xa0, 0x85) } }, script);

    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(first);
    ClickStart();
    server.AddPage("/next", "go", "text/plain");
    // The next link's dialog stands, and the worker fetches the first file (held at half until
    // the test lets it go, so that its finished notice does not take the layer too early).
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(first) > engineAsked && Workers() == 1; }, 30000))
        << files.RequestCount(first) << " " << engineAsked << " workers " << Workers();
    Shot("next-dialog-after-start.png");
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "first.bin", size); }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A download finishes while the box of the next one stands, which the person is answering: the
// box stays, its 开始下载 starts the next download, and the first one's finished notice comes after.
TEST_F(DownloadsProcessTest, ABoxStandingWhileAnotherDownloadFinishesStaysForItsAnswer)
{
    const qint64 size = 512 * 1024 + 9;
    const QString first = QStringLiteral("/gate/%1/first.bin").arg(size);
    const QString second = QStringLiteral("/file/3000/second.zip");
    Open({ { first, QColor(0x16, 0xa0, 0x85) }, { second, QColor(0x2b, 0x6c, 0xb0) } }, {}, true);
    const auto traced = [&](const QString& line) { return DebugTraceLines().count(line); };
    const QString waits = QStringLiteral("layer: an opening waits for the answer of the box on view");

    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(first);
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(first) > engineAsked && files.OpenConnections(first) == 1; }, 30000));
    // The second link's box; the first download is let go while it stands, and finishes.
    ASSERT_TRUE(OpenDialog(1));
    const int secondAsked = files.RequestCount(second);
    files.ReleaseGates();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "first.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
    // Its finished notice comes while the box stands: it waits, or it takes the layer.
    ASSERT_TRUE(WaitUntil([&] { return traced(waits) > 0 || !DialogShown(Picture()); }, 30000));
    Shot("box-standing-while-a-download-finished.png");
    EXPECT_EQ(traced(waits), 1);
    ASSERT_TRUE(DialogShown(Picture())) << "the finished notice took the box away";

    // The person answers the box: the second download starts, and the notice comes after it.
    ASSERT_TRUE(StartFromDialog());
    EXPECT_TRUE(WaitUntil([&] { return files.RequestCount(second) > secondAsked; }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "second.zip", 3000); }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return traced(QStringLiteral("layer: an opening that waited comes")) == 1; }, 30000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A download leaves the page on view as it was: once a link's download is offered, the address bar
// shows the page's address again and the tab its title; the same when the download's address was
// typed into the bar.
TEST_F(DownloadsProcessTest, TheBarAndTheTabKeepThePageWhenALinkOrATypedAddressIsADownload)
{
    // The extension "test": the answers to its commands come here through the manager.
    platform::dde::DdeServer app("test", "veltranaapp");
    ASSERT_TRUE(app.Listen());
    QStringList answers;
    QObject::connect(&app, &platform::dde::DdeServer::Execute, &app, [&](const QString& text) { answers << text; });
    const auto addressIs = [&](const QString& expected) {
        QString last;
        const bool same = WaitUntil([&] {
            answers.clear();
            SendAppCommand("veltrana.re.url");
            // Asked again only once answered (or after an answer has had its time).
            WaitUntil([&] { return !answers.isEmpty(); }, 10000);
            last = answers.value(0);
            return last == "url=" + expected;
        }, 40000);
        EXPECT_TRUE(same) << last.toStdString() << " in place of " << expected.toStdString();
    };
    const auto titlesAre = [&](const QString& expected) {
        const QString last = platform::FromAnsi(
            TabTitlesOnce([&](const QByteArray& titles) { return platform::FromAnsi(titles) == expected; }, 40000));
        EXPECT_EQ(last, expected);
    };

    Open({ { QStringLiteral("/file/1000/link.bin"), QColor(0x2c, 0x3e, 0x50) } });
    const QString page = server.Url("/links"); // as the bar shows a page that has come
    addressIs(page);
    titlesAre(QStringLiteral("<name>下载</name>\r\n"));

    // A link whose answer is a file.
    ASSERT_TRUE(OpenDialog(0));
    addressIs(page);
    titlesAre(QStringLiteral("<name>下载</name>\r\n"));
    ClickAt(Screen(DialogFace().topLeft() + QPoint(178, 178))); // cancel
    ASSERT_TRUE(WaitUntil([&] { return !DialogShown(Picture()); }, 15000));

    // A download address typed into the bar.
    const QPoint bar = Screen(QPoint(420, 49));
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, files.Url("/file/1000/typed.zip").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    Shot("typed-download-keeps-the-page.png");
    addressIs(page);
    titlesAre(QStringLiteral("<name>下载</name>\r\n"));
}


// The picker of a page's file input opens in the home folder, and the new-download dialog's 浏览
// in the folder the dialog shows: a name typed into each is found there.
TEST_F(DownloadsProcessTest, PickersOpenInTheHomeFolderAndInTheDownloadFolder)
{
    // A file only the home folder has (the browser works in another folder).
    const QString probe = QStringLiteral("veltrana-upload-probe-%1.txt").arg(QCoreApplication::applicationPid());
    const QString probePath = QDir::home().filePath(probe);
    ASSERT_TRUE(WriteFile(probePath, "from home"));
    struct Removal {
        QString path;
        ~Removal() { QFile::remove(path); }
    } removal { probePath };
    ASSERT_TRUE(QDir(folder).mkdir("sub"));

    const QByteArray script = "const f = document.getElementById('f');"
                              "f.onchange = () => f.files[0].text().then(t => fetch('/chosen?' + encodeURIComponent("
                              "f.files[0].name + '=' + t)));";
    server.AddPage("/upload",
        "<!DOCTYPE html><html><body style='margin:0'><input id='f' type='file' style='display:block;width:100vw;"
        "height:100vh;background:#16a085'><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
        " fetch('/painted?upload')));" + script + "</script></body></html>");
    Open({ { QStringLiteral("/file/4000/into-sub.bin"), QColor(0x27, 0xae, 0x60) } });

    // A picker: a window of its own with a title other than the browser's windows carry.
    const qint64 pid = browser->processId();
    const auto picker = [&] {
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            if (w.title != QStringLiteral("星澜浏览器") && w.place.width() > 200 && w.place.height() > 150)
                return w.place;
        return QRect();
    };
    const QPoint bar = Screen(QPoint(420, 49));
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, server.Url("/upload").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 2; }, 30000));
    ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() / 2, frame.height() / 2))));
    ASSERT_TRUE(WaitUntil([&] { return !picker().isEmpty(); }, 30000));
    const QRect dialog = picker();
    WaitStill(pixels, pid, dialog.size()); // drawn whole: it takes the keys
    ASSERT_TRUE(TypeAt(dialog.center(), probe.toLatin1()));
    const QString chosen = "/chosen?" + QString::fromLatin1(QUrl::toPercentEncoding(probe + "=from home"));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains(chosen); }, 20000))
        << server.Requested().join(' ').toStdString() << " picker " << dialog.x() << "," << dialog.y() << " "
        << dialog.width() << "x" << dialog.height() << " titles " << pixels.Titles(pid).join('|').toStdString();

    // The new-download dialog's 浏览: the folder picker starts in the folder shown.
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, server.Url("/links").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 3; }, 30000));
    ASSERT_TRUE(OpenDialog(0));
    ClickAt(Screen(DialogFace().topLeft() + QPoint(344, 91)));
    ASSERT_TRUE(WaitUntil([&] { return !picker().isEmpty(); }, 20000));
    WaitStill(pixels, pid, picker().size());
    ASSERT_TRUE(TypeAt(picker().center(), "sub"));
    ASSERT_TRUE(WaitUntil([&] { return picker().isEmpty(); }, 20000));
    // (The first click after the picker closed may only bring the window back to the front: it
    // is given again once it has had the time to start the dialog's fade.)
    ASSERT_TRUE(WaitUntil([&] {
        if (!DialogShown(Picture()))
            return true;
        ClickStart();
        return WaitUntil([&] { return !DialogShown(Picture()); }, 10000);
    }, 40000));
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "sub/into-sub.bin", 4000); }, 30000))
        << QDir(folder + "sub").entryList(QDir::Files).join(' ').toStdString();
}


// An app may send the open command again and again. Sent back to back while the panel fades in,
// each command accepted before the next goes, it leaves the opening alone: the panel's face
// comes and stays in every picture taken between the commands.
TEST_F(DownloadsProcessTest, TheDownloadPanelAskedForAgainAndAgainShowsItsFaceAndKeepsIt)
{
    Open({ { QStringLiteral("/file/1000/unused.bin"), QColor(0x2c, 0x3e, 0x50) } });
    int sent = 0;
    int withFace = 0;
    int lostAfterwards = 0;
    const bool kept = WaitUntil([&] {
        EXPECT_EQ(SendAppCommand("veltrana.open.downloadbox"), 0);
        ++sent;
        const bool face = PanelShown(Picture());
        lostAfterwards += withFace > 0 && !face ? 1 : 0;
        withFace += face ? 1 : 0;
        return withFace >= 20;
        // Each round is a message and a picture, which a crowded machine may take seconds over:
        // the check is the twenty faces, not how soon they come.
    }, 150000);
    EXPECT_TRUE(kept) << sent << " commands sent, the face seen in " << withFace << " pictures";
    EXPECT_EQ(lostAfterwards, 0) << "the face went again in " << lostAfterwards << " of " << sent << " pictures";
    Shot("panel-asked-again.png");
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// An app asks the browser to open a file's address: the download dialog comes over the page on
// view, the file arrives, and no tab is added for it (no empty 新标签页 stays behind).
TEST_F(DownloadsProcessTest, AFileAnAppOpensIsDownloadedWithoutATab)
{
    Open({ { QStringLiteral("/file/1000/unused.bin"), QColor(0x2c, 0x3e, 0x50) } });
    const QImage before = Picture();
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + files.Url("/file/4000/by-app.zip")), 0);
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 30000));
    ClickStart();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "by-app.zip", 4000); }, 30000))
        << Saved().join(' ').toStdString();
    Shot("app-download-tabs.png");

    const QString titles = program.filePath("Temp/pagetitle.tmp");
    QFile::remove(titles);
    ASSERT_EQ(SendAppCommand("veltrana.re.allpagetitle"), 0);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(titles); }, 15000));
    EXPECT_EQ(platform::ReadAnsiFile(titles), QStringLiteral("<name>下载</name>\r\n"));
    // The tab strip (above the address bar) looks as it did before.
    const QImage after = Picture();
    const QRect strip(0, 0, frame.width(), 32);
    EXPECT_EQ(before.copy(strip), after.copy(strip));
}


// The first click after a download has started acts on what it lands on, whether the download
// panel that the start opened stands at the right or the finished bar lies across the page: a
// page link beside them is followed and the window's close button asks about the running
// download. The button that opened the panel with its right click closes it again. The click is
// given once, and each row waits for its effect.
struct FirstClick
{
    enum Target { PageLink, CloseButton, AppButtonRight };
    const char* name;
    bool finished; // the download has ended: its finished bar stands in place of the panel
    Target target;
};

void PrintTo(const FirstClick& c, std::ostream* out)
{
    *out << c.name;
}

class DownloadsFirstClickTest : public DownloadsProcessTest, public ::testing::WithParamInterface<FirstClick>
{
};

TEST_P(DownloadsFirstClickTest, ActsOnWhatItLandsOn)
{
    const FirstClick& c = GetParam();
    server.AddPage("/next", ColourPage("next", "#805ad5"));
    const QColor next(0x80, 0x5a, 0xd5);
    const QColor pageLink(0x2f, 0x85, 0x5a);
    // A download held at its gate keeps running (the close asks about it); a small one ends at once.
    const QString file = c.finished ? QStringLiteral("/file/5000/done.bin")
                                    : QStringLiteral("/gate/%1/held.bin").arg(2 * 1024 * 1024 + 5);
    Open({ { server.Url("/next"), pageLink }, { file, QColor(0x1f, 0x6f, 0xb2) } });
    ASSERT_TRUE(OpenDialog(1));
    ASSERT_TRUE(StartFromDialog());
    if (c.finished) {
        ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "done.bin", 5000); }, 30000))
            << Saved().join(' ').toStdString();
        // The bar across the page below the toolbar, the page link's column bare beneath it.
        ASSERT_TRUE(WaitUntil([&] {
            const QImage p = Picture();
            return !PanelShown(p) && ShareIn(p, QRect(40, 96, 300, 8), pageLink, 4) < 0.05
                && ShareIn(p, QRect(40, 200, 300, 8), pageLink, 4) > 0.95;
        }, 30000)) << Picture().save(QDir::temp().filePath("downloads-first-click-no-bar.png"));
    } else {
        ASSERT_TRUE(WaitUntil([&] { return PanelShown(Picture()); }, 20000));
    }
    // The card stands: its fade is over.
    SettlePicture([&] { return Picture(); }, 0);
    Shot(QStringLiteral("first-click-%1-before.png").arg(QLatin1String(c.name)));

    switch (c.target) {
    case FirstClick::PageLink:
        ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() / 4, frame.height() * 2 / 3))));
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/next") >= 1; }, 20000))
            << "the first click on the page link reached no page";
        // And the page it led to is on view, the card gone from over it.
        EXPECT_TRUE(WaitUntil([&] { return ShareIn(Picture(), QRect(40, 200, 300, 100), next, 6) > 0.9; }, 30000))
            << Picture().save(QDir::temp().filePath("downloads-first-click-next.png"));
        break;
    case FirstClick::CloseButton:
        ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() - 15, 17))));
        EXPECT_TRUE(WaitUntil([&] { return MessageBoxShown(Picture()); }, 20000))
            << "the first click on the close button asked nothing";
        EXPECT_EQ(browser->state(), QProcess::Running);
        break;
    case FirstClick::AppButtonRight:
        // The apps button, left of the window's own three in the title row.
        ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() - 88, 17)), 3));
        EXPECT_TRUE(WaitUntil([&] { return PageBare(Picture()); }, 20000)) << "the panel stayed or came again";
        break;
    }
    Shot(QStringLiteral("first-click-%1-after.png").arg(QLatin1String(c.name)));
}

INSTANTIATE_TEST_SUITE_P(Cards, DownloadsFirstClickTest,
    ::testing::Values(FirstClick { "PageLinkBesideThePanel", false, FirstClick::PageLink },
        FirstClick { "CloseButtonWhileThePanelStands", false, FirstClick::CloseButton },
        FirstClick { "AppButtonsRightClickClosesThePanel", false, FirstClick::AppButtonRight },
        FirstClick { "PageLinkBelowTheFinishedBar", true, FirstClick::PageLink }),
    [](const ::testing::TestParamInfo<FirstClick>& info) { return std::string(info.param.name); });


} // namespace
} // namespace downloadstest
