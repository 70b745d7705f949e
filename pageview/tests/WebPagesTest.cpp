// The page view and the container on the real web engine, against pages served on 127.0.0.1.
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/LocalPageServer.h"
#include "pageview/tests/WaitFor.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

using pageview::test::WaitFor;

QString Strip(const QString& url)
{
    QString s = url;
    return s.remove(QStringLiteral("http://"));
}

// Removes the tests' program folders once the engine has shut down with the process; it
// leaves some read-only files behind, so permissions are fixed first.
struct FolderSweeper {
    QStringList folders;
    ~FolderSweeper()
    {
        for (const QString& folder : folders) {
            // Hidden and system entries are listed as well, as a plain listing would pass over
            // them and leave their permissions as they were.
            QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // The owner's rights are added to those already there; on Unix a folder also needs
                // the execute right before its entries can be reached and removed.
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            }
            QDir(folder).removeRecursively();
        }
    }
};

// Runs a real container and logs its signals as strings in `events`, such as "progress:0:loading"
// or "ask:" followed by an address. A test starts a navigation, waits until the expected string is
// in the log, then checks order by position or repetition by count. The log only grows, so a test
// has to clear it before waiting for a string that may already be there.
class WebPagesTest : public ::testing::Test
{
protected:
    // The program folder is set before the factory and the container are made, because the
    // engine's data ends up below it. The log is connected last, once the window is exposed.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Otherwise the folder would be deleted together with the fixture, right after the test;
        // FolderSweeper takes that over.
        dir.setAutoRemove(false);
        platform::SetAppPath(dir.path());
        ASSERT_TRUE(server.Start());
        server.AddPage(QStringLiteral("/one.html"),
                       "<html><head><title>Page One</title></head><body><p>one</p></body></html>");
        server.AddPage(QStringLiteral("/two.html"),
                       "<html><head><title>Page Two</title></head><body><p>two</p></body></html>");
        factory = std::make_unique<WebEngineFactory>();
        container = std::make_unique<mWB>(settings, PageServices{}, *factory);
        container->resize(800, 600);
        container->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));

        QObject::connect(container.get(), &mWB::BeforeNavigate, [this](const QString& url, const QString&) {
            events << QStringLiteral("before:") + url;
        });
        // The amount of progress is left out, so all loading steps of one page log the same string
        // and Index() finds the first of them.
        QObject::connect(container.get(), &mWB::PageNavProgress, [this](const QString& type, float, qint16 i) {
            events << QStringLiteral("progress:%1:%2").arg(i).arg(type);
        });
        QObject::connect(container.get(), &mWB::QuickTitleChange, [this](qint16 i, const QString& title) {
            events << QStringLiteral("title:%1:%2").arg(i).arg(title);
        });
        // This is the completion event most tests wait for; Done() builds the same string for a
        // page of the local server.
        QObject::connect(container.get(), &mWB::UrlATitleChange,
                         [this](qint16 i, const QString& url, const QString& title) {
                             events << QStringLiteral("done:%1:%2|%3").arg(i).arg(url, title);
                         });
        QObject::connect(container.get(), &mWB::NewPage, [this](qint16, const QString& url, const QString& type, qint16) {
            events << QStringLiteral("newpage:") + url + QLatin1Char('|') + type;
        });
        QObject::connect(container.get(), &mWB::OpenNewPage2,
                         [this](const QString& url) { events << QStringLiteral("ask:") + url; });
        QObject::connect(container.get(), &mWB::DownloadnFiles,
                         [this](const QString& url) { events << QStringLiteral("download:") + url; });
        // The first page starts on the start page.
        ASSERT_TRUE(WaitFor([this] { return container->Page(0)->PageTitle() == QStringLiteral("起始页"); }));
        EXPECT_TRUE(container->rNoAnimation()); // the start panel covers the new page
        // Drops what the start page logged, so that the first navigation of a test stands at
        // position 0.
        events.clear();
    }
    // Also runs after a fatal failure in SetUp, when the container and the factory may still be
    // null; reset() accepts that.
    void TearDown() override
    {
        // The container was built on the factory, so it goes first. It also has to go before the
        // fixture's members are destroyed: `events` is declared after it and would die earlier,
        // while the connected lambdas still write to it.
        container.reset();
        factory.reset();
        platform::SetAppPath(QString());
        // The engine may still write its data files while it shuts down, after this test;
        // the folder goes when the process ends.
        static FolderSweeper sweeper;
        // The static object outlives the single tests and gathers one folder from each; its
        // destructor removes them at process exit.
        sweeper.folders << dir.path();
    }

    bool Seen(const QString& event) const { return events.contains(event); }
    // Position of the first exact match, or -1 when the event is missing. With `before` at 0, a
    // missing title fails EXPECT_GT(title, before) instead of slipping through.
    int Index(const QString& event) const { return events.indexOf(event); }
    // Matches by prefix, for events whose remainder is unknown or irrelevant; comparing the result
    // with -1 shows that nothing of that kind was logged.
    int IndexStarting(const QString& head) const
    {
        for (int i = 0; i < events.size(); ++i) {
            if (events.at(i).startsWith(head))
                return i;
        }
        return -1;
    }
    // Must stay in step with the string logged for UrlATitleChange. The address and the title go
    // in through one arg() call, so a sequence such as %20 in the address is not taken for a
    // placeholder.
    QString Done(int page, const QString& path, const QString& title) const
    {
        return QStringLiteral("done:%1:%2|%3").arg(page).arg(server.Url(path), title);
    }
    // Simulated clicks have to go to the widget that takes the input, which for a web view can be
    // a child set as its focus proxy; without a proxy the view itself is used.
    QWidget* Surface(int page) const
    {
        QWidget* view = container->Page(page)->Engine().Widget();
        return view->focusProxy() ? view->focusProxy() : view;
    }

    QTemporaryDir dir;
    shell::Settings settings;
    LocalPageServer server;
    std::unique_ptr<WebEngineFactory> factory;
    std::unique_ptr<mWB> container;
    QStringList events;
};

// The order checked is: navigation announced, then loading and title in either order, then
// completion, then finish.
TEST_F(WebPagesTest, LoadReportsTitleProgressAndCompletionInOrder)
{
    container->OpenUrl(server.Url(QStringLiteral("/one.html")));
    const QString done = Done(0, QStringLiteral("/one.html"), QStringLiteral("Page One"));
    ASSERT_TRUE(WaitFor([&] { return Seen(done); })) << events.join(QLatin1Char('\n')).toStdString();
    // Finish comes after the completion, so having seen the completion does not mean it is already
    // logged.
    ASSERT_TRUE(WaitFor([&] { return Seen(QStringLiteral("progress:0:finish")); }));

    const int before = Index(QStringLiteral("before:") + Strip(server.Url(QStringLiteral("/one.html"))));
    const int loading = Index(QStringLiteral("progress:0:loading"));
    const int title = Index(QStringLiteral("title:0:Page One"));
    const int completed = Index(done);
    // The last finish is taken because the check is about the one that closes this load; an
    // earlier one would not matter.
    const int finish = events.lastIndexOf(QStringLiteral("progress:0:finish"));
    EXPECT_EQ(before, 0) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(loading, before);
    EXPECT_GT(title, before);
    EXPECT_GT(completed, title);
    EXPECT_GT(completed, loading);
    EXPECT_GT(finish, completed);
    EXPECT_FALSE(Seen(QStringLiteral("progress:0:error")));
    EXPECT_EQ(container->RePageTitle(), QStringLiteral("Page One"));
    EXPECT_EQ(container->Page(0)->PageUrl(), server.Url(QStringLiteral("/one.html")));
    // False now that a real page shows; in SetUp it was true because of the start panel.
    EXPECT_FALSE(container->rNoAnimation());
    // The engine keeps its data in the program folder.
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/User/WebData")).isDir());
}

TEST_F(WebPagesTest, BackAndForward)
{
    const QString one = Done(0, QStringLiteral("/one.html"), QStringLiteral("Page One"));
    const QString two = Done(0, QStringLiteral("/two.html"), QStringLiteral("Page Two"));
    container->OpenUrl(server.Url(QStringLiteral("/one.html")));
    // The first page has to be complete before the second is asked for; a load replaced too early
    // would leave no history entry to go back to.
    ASSERT_TRUE(WaitFor([&] { return Seen(one); }));
    container->OpenUrl(server.Url(QStringLiteral("/two.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(two); }));
    EXPECT_TRUE(container->Page(0)->CanGoBack());

    // Both completions are already in the log from the way here, so without clearing it the waits
    // below would succeed at once.
    events.clear();
    container->zGoBack();
    ASSERT_TRUE(WaitFor([&] { return Seen(one); }));
    EXPECT_TRUE(Seen(QStringLiteral("before:") + Strip(server.Url(QStringLiteral("/one.html")))));
    EXPECT_TRUE(container->Page(0)->CanGoForward());

    events.clear();
    container->zGoFoward();
    ASSERT_TRUE(WaitFor([&] { return Seen(two); }));
    EXPECT_FALSE(container->Page(0)->CanGoForward());
}

// Going back or forward may bring a page back without a load of its own: a page the engine kept,
// or a place within the same document (an anchor, an address the page's script set). The page is
// complete under that address all the same, once, and its menu's back and forward follow.
TEST_F(WebPagesTest, BackAndForwardWithoutALoadStillComplete)
{
    server.AddPage(QStringLiteral("/long.html"),
                   "<html><head><title>Long</title></head><body><p id='top'>top</p>"
                   "<p style='margin-top:3000px' id='end'>end</p></body></html>");
    // Lets both pages be reused for ten minutes, so that going back to them need not ask the
    // server again.
    for (const QString& path : {QStringLiteral("/one.html"), QStringLiteral("/long.html")})
        server.SetHeaders(path, "Cache-Control: max-age=600\r\n");
    const QString one = Done(0, QStringLiteral("/one.html"), QStringLiteral("Page One"));
    const QString top = Done(0, QStringLiteral("/long.html"), QStringLiteral("Long"));
    // An anchor stays in the same document, so the title remains "Long" and only the address tells
    // this completion from `top`.
    const QString end = Done(0, QStringLiteral("/long.html#end"), QStringLiteral("Long"));
    const QString pushed = Done(0, QStringLiteral("/pushed"), QStringLiteral("Long"));
    container->OpenUrl(server.Url(QStringLiteral("/one.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(one); }));
    container->OpenUrl(server.Url(QStringLiteral("/long.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(top); }));
    PageMenus& menus = container->Page(0)->Menus();
    container->Page(0)->UpdateHistoryItems(); // as the page menu shows
    EXPECT_TRUE(menus.Item(QStringLiteral("MnBack"))->isEnabled());
    EXPECT_FALSE(menus.Item(QStringLiteral("MnForward"))->isEnabled());

    // A place within the document.
    events.clear();
    // Adds a third history entry, which makes the history one.html, long.html, long.html#end.
    container->OpenUrl(server.Url(QStringLiteral("/long.html#end")));
    ASSERT_TRUE(WaitFor([&] { return Seen(end); })) << events.join(QLatin1Char('\n')).toStdString();

    // Walks that history from its end: back to long.html, back to one.html, forward to long.html,
    // forward to the anchor. The first and last steps stay within the document, the middle two
    // cross from one document to another.
    const struct {
        bool back;
        QString done;
    } steps[] = {{true, top}, {true, one}, {false, top}, {false, end}};
    for (const auto& step : steps) {
        events.clear();
        if (step.back)
            container->zGoBack();
        else
            container->zGoFoward();
        // Waiting for the finish as well keeps a late event of this step from landing in the log
        // of the next one, after it was cleared.
        ASSERT_TRUE(WaitFor([&] { return Seen(step.done) && events.endsWith(QStringLiteral("progress:0:finish")); }))
            << step.done.toStdString() << "\n" << events.join(QLatin1Char('\n')).toStdString();
        // A step must complete exactly once, whether or not the engine ran a load for it.
        EXPECT_EQ(events.count(step.done), 1) << events.join(QLatin1Char('\n')).toStdString();
    }
    container->Page(0)->UpdateHistoryItems();
    EXPECT_TRUE(menus.Item(QStringLiteral("MnBack"))->isEnabled());
    EXPECT_FALSE(menus.Item(QStringLiteral("MnForward"))->isEnabled());

    // An address the page's script sets.
    events.clear();
    // pushState adds a history entry and changes the address without asking the server, so /pushed
    // needs no page there; the document and its title stay.
    container->Page(0)->Engine().RunScript(QStringLiteral("history.pushState({}, '', '/pushed')"));
    ASSERT_TRUE(WaitFor([&] { return Seen(pushed); })) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(container->Page(0)->PageUrl(), server.Url(QStringLiteral("/pushed")));
    container->zGoBack();
    // The menu items are refreshed on every poll, since they follow the history only when updated
    // and the step back takes effect some time after the call.
    ASSERT_TRUE(WaitFor([&] {
        container->Page(0)->UpdateHistoryItems();
        return menus.Item(QStringLiteral("MnForward"))->isEnabled();
    }));
}

// Two ways for a page to ask for a window: a click on a link is reported through NewPage as a tab,
// while a script's timer, with no click behind it, is reported through OpenNewPage2.
TEST_F(WebPagesTest, ClickedBlankTargetOpensANewPageButATimerWindowIsOffered)
{
    server.AddPage(QStringLiteral("/links.html"),
                   "<html><head><title>Links</title></head><body style='margin:0'>"
                   "<a href='/target.html' target='_blank' style='display:block;width:400px;height:300px;"
                   "background:#0a0'>open</a></body></html>");
    server.AddPage(QStringLiteral("/target.html"), "<html><body>target</body></html>");
    server.AddPage(QStringLiteral("/timer.html"),
                   "<html><head><title>Timer</title></head><body><script>"
                   "setTimeout(function(){ window.open('/popup.html'); }, 50);</script></body></html>");
    server.AddPage(QStringLiteral("/popup.html"), "<html><body>popup</body></html>");

    container->OpenUrl(server.Url(QStringLiteral("/links.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(Done(0, QStringLiteral("/links.html"), QStringLiteral("Links"))); }));
    const QString tab = QStringLiteral("newpage:") + server.Url(QStringLiteral("/target.html")) + QStringLiteral("|tab");
    // One click, once the link is on the screen: every click on it asks for a new page, so a
    // second one could still be on its way into the checks below.
    const auto green = [](QRgb c) { return qRed(c) < 60 && qGreen(c) > 130 && qBlue(c) < 60; };
    ASSERT_TRUE(WaitFor([&] {
        const QImage shot = container->zGetPageScreenshot().toImage();
        return !shot.isNull() && green(shot.pixel(100, 100));
    }));
    // The body has no margin and the link is 400 by 300, so (100, 100) lies well inside it, at the
    // very pixel the screenshot check looked at.
    QTest::mouseClick(Surface(0), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(WaitFor([&] { return Seen(tab); })) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(events.count(tab), 1);
    EXPECT_EQ(IndexStarting(QStringLiteral("ask:")), -1);

    // Removes the click's events, so that any "newpage:" found below must come from the timer.
    events.clear();
    container->OpenUrl(server.Url(QStringLiteral("/timer.html")));
    const QString ask = QStringLiteral("ask:") + server.Url(QStringLiteral("/popup.html"));
    ASSERT_TRUE(WaitFor([&] { return Seen(ask); })) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(IndexStarting(QStringLiteral("newpage:")), -1) << events.join(QLatin1Char('\n')).toStdString();
    // Neither window was opened by the engine itself.
    EXPECT_FALSE(server.Requested().contains(QStringLiteral("/target.html")));
    EXPECT_FALSE(server.Requested().contains(QStringLiteral("/popup.html")));
}

// Covers a file recognised before any request is made, and one that shows itself as a file only
// through the server's answer.
TEST_F(WebPagesTest, DownloadsAreHandedOnNotFetched)
{
    // The script leaves for the zip address as soon as it runs. The server has no such file, and
    // its request log shows that it was not even asked; the query has to survive in the address
    // handed on.
    server.AddPage(QStringLiteral("/dl.html"),
                   "<html><body><script>location.href='/files/tool.zip?x=1';</script></body></html>");
    // The disposition header travels in the content type argument, after a line break, and marks
    // the answer as an attachment.
    server.AddPage(QStringLiteral("/data.bin"), "0123456789",
                   "application/octet-stream\r\nContent-Disposition: attachment; filename=data.bin");
    container->OpenUrl(server.Url(QStringLiteral("/dl.html")));
    const QString listed = QStringLiteral("download:") + server.Url(QStringLiteral("/files/tool.zip?x=1"));
    ASSERT_TRUE(WaitFor([&] { return Seen(listed); })) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(server.Requested().contains(QStringLiteral("/files/tool.zip?x=1")));

    // A file the engine itself would download goes the same way.
    container->OpenUrl(server.Url(QStringLiteral("/data.bin")));
    // Nothing is claimed about requests here: the address looks like any other page, so the engine
    // has to ask the server before it can tell.
    const QString other = QStringLiteral("download:") + server.Url(QStringLiteral("/data.bin"));
    ASSERT_TRUE(WaitFor([&] { return Seen(other); })) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/User/WebData/Downloads/data.bin")));
}

// A page's source is fetched through the engine into the file asked for, whole; a source larger
// than the limit is dropped and leaves no file (also none half written), and the page hands no
// download on for it.
TEST_F(WebPagesTest, SourceFetchGivesTheWholeSourceWithinItsLimitOnly)
{
    // At 300 KiB this lies between the two limits used for it: dropped at 100 KiB, kept whole at
    // 400 KiB.
    const QByteArray big(300 * 1024, 'x');
    server.AddPage(QStringLiteral("/big.html"), big);
    PageEngine& engine = container->Page(0)->Engine();
    struct Case {
        const char* path;
        qint64 limit;
        bool whole;
    };
    // The last row's address is not on the server, so a failed fetch must report false and leave
    // no file, just like one over the limit.
    const Case cases[] = {
        {"/one.html", 100 * 1024, true},
        {"/big.html", 100 * 1024, false},
        {"/big.html", 400 * 1024, true},
        {"/nowhere.html", 100 * 1024, false},
    };
    int n = 0;
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case gets its own file, source1.txt to source4.txt, so a result left by an earlier
        // case cannot pass for a later one.
        const QString file = dir.filePath(QStringLiteral("source%1.txt").arg(++n));
        // The callback writes to locals of this round, so the round has to wait for it before it
        // ends. Counting the calls, instead of keeping a flag, also reveals a second one.
        int heard = 0;
        bool ok = false;
        engine.FetchSource(server.Url(QLatin1String(c.path)), file, c.limit, [&](bool whole) {
            ++heard;
            ok = whole;
        });
        ASSERT_TRUE(WaitFor([&] { return heard > 0; }, 20000));
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(ok, c.whole);
        EXPECT_EQ(QFileInfo::exists(file), c.whole);
        if (c.whole) {
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // 72 is the length in bytes of the /one.html source added in SetUp; changing that page
            // means changing this number.
            EXPECT_EQ(written.readAll().size(), QLatin1String(c.path) == QLatin1String("/big.html") ? big.size() : 72);
        }
        // Only whole sources are left; a dropped one's partial file goes too.
        if (c.whole)
            expected << QFileInfo(file).fileName();
        // The pattern and the hidden flag also catch partial files with an added ending. Removal
        // may lag behind the callback, hence the polling. Sorting by name matches the order in
        // which `expected` grows; after the last case it holds source1.txt and source3.txt.
        QStringList left;
        EXPECT_TRUE(WaitFor([&] {
            left = QDir(dir.path()).entryList({QStringLiteral("source*")}, QDir::Files | QDir::Hidden, QDir::Name);
            return left == expected;
        }, 5000)) << left.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(IndexStarting(QStringLiteral("download:")), -1) << events.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WebPagesTest, FailedLoadIsAnErrorButAnAbortedOneIsNot)
{
    // Port 0 lets the system choose a free port; once the listener is closed, nothing answers
    // there and the connection fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The port has to be read before close(), after which the server reports 0.
    const QString dead = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    container->OpenUrl(dead);
    ASSERT_TRUE(WaitFor([&] { return Seen(QStringLiteral("progress:0:error")); }))
        << events.join(QLatin1Char('\n')).toStdString();
    // The completion is awaited on its own, because seeing the error does not mean that it has
    // been logged too.
    ASSERT_TRUE(WaitFor([&] { return IndexStarting(QStringLiteral("done:0:")) >= 0; }));
    // Reported under the failed address (its trailing "/" cut by the container).
    EXPECT_EQ(events.at(IndexStarting(QStringLiteral("done:0:"))),
              QStringLiteral("done:0:") + dead.chopped(1) + QStringLiteral("|无法载入这个网页"));
    // True here because the error panel covers the page, as the start panel does in SetUp.
    EXPECT_TRUE(container->rNoAnimation());

    // A load replaced by another one, or stopped, is not a failure.
    server.AddPage(QStringLiteral("/slow.html"), "<html><head><title>Slow</title></head></html>",
                   "text/html; charset=utf-8", 3000);
    events.clear();
    container->OpenUrl(server.Url(QStringLiteral("/slow.html")));
    // Makes sure the slow load is really under way; replaced before its request went out, it would
    // not test an aborted load.
    ASSERT_TRUE(WaitFor([&] { return server.Requested().contains(QStringLiteral("/slow.html")); }));
    container->OpenUrl(server.Url(QStringLiteral("/one.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(Done(0, QStringLiteral("/one.html"), QStringLiteral("Page One"))); }));
    EXPECT_FALSE(container->rNoAnimation());

    // The query makes this request differ from the first one, which is still in the server's list
    // and would satisfy the wait below at once.
    container->OpenUrl(server.Url(QStringLiteral("/slow.html")) + QStringLiteral("?again"));
    ASSERT_TRUE(WaitFor([&] { return server.Requested().contains(QStringLiteral("/slow.html?again")); }));
    container->zStop();
    // No event announces that a stopped load ended quietly, so a stray error is given 300 ms to
    // turn up.
    QTest::qWait(300);
    // The log was last cleared before the first slow load, so this covers the replaced load as
    // well as the stopped one.
    EXPECT_EQ(IndexStarting(QStringLiteral("progress:0:error")), -1) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(container->rNoAnimation());
}

// A failed load leaves nothing in the engine's history: back from its error panel shows the page
// before as it stands (also a page that is itself the second of the history, which back then
// leaves in turn), forward asks for the failed address again.
TEST_F(WebPagesTest, BackFromAFailedLoadShowsThePageBeforeAndForwardTriesAgain)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString dead = QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort());
    closed.close();
    const QString one = Done(0, QStringLiteral("/one.html"), QStringLiteral("Page One"));
    const QString two = Done(0, QStringLiteral("/two.html"), QStringLiteral("Page Two"));
    // Unlike a bare host address, this one does not end in "/", so it is reported uncut.
    const QString failed = QStringLiteral("done:0:") + dead + QStringLiteral("|无法载入这个网页");
    container->OpenUrl(server.Url(QStringLiteral("/one.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(one); }));
    container->OpenUrl(server.Url(QStringLiteral("/two.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(two); }));
    mWN* page = container->Page(0);

    // Round 0 reaches the failure by opening the address, round 1 by going forward to it from
    // two.html; both then go back and must find the same state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        events.clear();
        if (round == 0)
            container->OpenUrl(dead);
        else
            container->zGoFoward(); // the failed address again
        ASSERT_TRUE(WaitFor([&] { return Seen(failed); })) << events.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(container->rNoAnimation());
        EXPECT_TRUE(page->CanGoBack());
        // The failed address points at another port and does not count here, so the number rises
        // only if going back loads two.html again.
        const int asked = server.Requested().size();

        events.clear();
        container->zGoBack();
        ASSERT_TRUE(WaitFor([&] { return Seen(two) && events.endsWith(QStringLiteral("progress:0:finish")); }))
            << events.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(container->rNoAnimation()) << "the error panel stayed";
        EXPECT_EQ(page->PageUrl(), server.Url(QStringLiteral("/two.html")));
        EXPECT_EQ(server.Requested().size(), asked) << "the page before is shown as it stands";
        // Forward is possible although the engine has no entry for the failed load; the page
        // itself still holds that address, and round 1 relies on it.
        EXPECT_TRUE(page->CanGoForward());
    }

    // Back again goes on through the engine's history.
    events.clear();
    // The page stands on two.html, the second entry of the engine's history, so this step is an
    // ordinary one to one.html.
    container->zGoBack();
    ASSERT_TRUE(WaitFor([&] { return Seen(one); })) << events.join(QLatin1Char('\n')).toStdString();
    // The failed address is no longer ahead once the page moved elsewhere.
    container->zGoFoward();
    ASSERT_TRUE(WaitFor([&] { return Seen(two); }));
    // If the failed address were still remembered, forward would be possible from two.html, as it
    // was inside the loop.
    EXPECT_FALSE(page->CanGoForward());
}

TEST_F(WebPagesTest, PagesSwitchWithAndWithoutTheSlideAndClose)
{
    container->OpenUrl(server.Url(QStringLiteral("/one.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(Done(0, QStringLiteral("/one.html"), QStringLiteral("Page One"))); }));

    // The spy is attached before the switch starts, so the signal cannot be missed.
    QSignalSpy finished(container.get(), &mWB::ChangeUIFinish);
    // A direction other than 0 runs the slide: the strip is visible as soon as the call returns,
    // and the switch is complete only with ChangeUIFinish.
    container->ChangePage(1, -1, server.Url(QStringLiteral("/two.html")));
    EXPECT_TRUE(container->SlideStrip()->isVisible());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(container->CurrentPageIndex(), 1);
    EXPECT_TRUE(container->Page(1)->isVisible());
    EXPECT_FALSE(container->Page(0)->isVisible());
    ASSERT_TRUE(WaitFor([&] { return Seen(Done(1, QStringLiteral("/two.html"), QStringLiteral("Page Two"))); }));
    // The switch asks for the address before and after the page becomes current; it is fetched once.
    EXPECT_EQ(server.Requested().count(QStringLiteral("/two.html")), 1);

    // Direction 0 switches within the call itself, so the checks can follow without waiting for a
    // signal.
    container->ChangePage(0, 0);
    EXPECT_EQ(container->CurrentPageIndex(), 0);
    EXPECT_TRUE(container->Page(0)->isVisible());
    EXPECT_FALSE(container->Page(1)->isVisible());
    EXPECT_EQ(container->RePageTitle(), QStringLiteral("Page One"));

    // Closing page 1 points it at an empty page; its view stays.
    container->OpenUrl(QStringLiteral("about:vtclose"), 1);
    // The completion names about:blank and not the about:vtclose that was asked for.
    ASSERT_TRUE(WaitFor([&] { return Seen(QStringLiteral("done:1:about:blank|空白页")); }))
        << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(container->PageCount(), 2);
    // The emptied page reports no address of its own, although its completion was logged under
    // about:blank.
    EXPECT_TRUE(container->Page(1)->PageUrl().isEmpty());
}

TEST_F(WebPagesTest, PagePixelsReachTheScreen)
{
    server.AddPage(QStringLiteral("/red.html"),
                   "<html><head><title>Red</title></head><body style='background:rgb(200,30,30)'></body></html>");
    container->OpenUrl(server.Url(QStringLiteral("/red.html")));
    ASSERT_TRUE(WaitFor([&] { return Seen(Done(0, QStringLiteral("/red.html"), QStringLiteral("Red"))); }));
    // The page's rgb(200, 30, 30) passes with room to spare, while a white or black surface does
    // not.
    auto reddish = [](QRgb c) { return qRed(c) > 170 && qGreen(c) < 70 && qBlue(c) < 70; };
    QImage shot;
    // A completed load does not mean that its pixels are drawn yet, so the screenshot is taken
    // anew until its middle shows the page's colour.
    EXPECT_TRUE(WaitFor([&] {
        shot = container->zGetPageScreenshot().toImage();
        return !shot.isNull() && reddish(shot.pixel(shot.width() / 2, shot.height() / 2));
    }));
}

} // namespace
