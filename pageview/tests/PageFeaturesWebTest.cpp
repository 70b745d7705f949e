// The page view's own features in a real page container over the web engine, with pages
// served on 127.0.0.1: the start panel's tiles, the error panel on a refused connection,
// the link menu, the right-button gesture, smooth scrolling and the night tint.
#include "controls/button/mButton.h"
#include "controls/quicklink/mQuickLink.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/WebPageEngine.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/panels/ErrorPanel.h"
#include "pageview/panels/StartPanel.h"
#include "pageview/tests/LocalPageServer.h"
#include "pageview/tests/WaitFor.h"
#include "pageview/tint/FrmBrowserMode.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"
#include "shell/data/QuickLinks.h"

#include <QAction>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

using pageview::test::WaitFor;

// A click delivered straight to a widget (the skinned button reads its own press and release).
void SendClick(QWidget* widget, const QPoint& pos)
{
    // Local and global positions name the same spot, so a widget that reads either one sees the
    // same click. sendEvent() returns only after the widget has handled the event, which lets the
    // caller check signals right after this function without waiting.
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // button() names the button that changed and buttons() the ones still held, so the release
    // carries LeftButton and NoButton where the press carried LeftButton twice.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Pictures for a look at the result, written when VELTRANA_SHOTS names a folder.
void Shot(const QImage& image, const char* name)
{
    // With the variable unset this does nothing, so no test result may depend on the pictures. The
    // folder must already exist, because QImage::save() does not create it and its result is
    // ignored here.
    const QString folder = qEnvironmentVariable("VELTRANA_SHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

// Plays the host program around one page container: it supplies settings, quick links and service
// callbacks, serves the pages, and records what the container hands back in `sent` and `kept`. The
// tests drive the container or the rendering widget, then wait on visible state, since page loads
// and scripts finish asynchronously.
class PageFeaturesWebTest : public ::testing::Test
{
protected:
    // Runs before each test and ends with the start page on screen. A failed ASSERT here skips the
    // test body, but TearDown still runs, so `main` and `factory` may be null there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder stays on disk after the run. It serves as the program folder from here on, so
        // files such as ViewCode.txt land in it.
        dir.setAutoRemove(false);
        platform::SetAppPath(dir.path());
        ASSERT_TRUE(server.Start());
        server.AddPage(QStringLiteral("/one.html"),
                       "<html><head><title>Page One</title></head><body><p>one</p></body></html>");
        // With no body margin the link covers x 0 to 400 and y 0 to 120. A press at (100, 60) is
        // therefore on the link, and one at (600, 400) is on plain page.
        server.AddPage(QStringLiteral("/links.html"),
                       "<html><head><title>Links</title><style>body{margin:0}a{display:block;width:400px;"
                       "height:120px;font-size:40px;background:#def}</style></head><body>"
                       "<a id='go' href='/one.html'>Go to one</a><p>plain text</p></body></html>");
        QByteArray tall = "<html><head><title>Tall</title></head><body style='margin:0'>";
        // 300 rows of 40 pixels make a page 12000 pixels high, far more than the 580 pixel
        // container, so the scrolling test never runs into the bottom.
        for (int i = 0; i < 300; ++i)
            tall += "<div style='height:40px'>row " + QByteArray::number(i) + "</div>";
        tall += "</body></html>";
        server.AddPage(QStringLiteral("/tall.html"), tall);
        for (int i = 0; i < shell::QuickLinks::kSlots; ++i) {
            links.SetQLTitle(i, QStringLiteral("站点 %1").arg(i + 1));
            // All tiles lead to the same page, and the query tells them apart in the server's
            // request log: slot 5 asks for /one.html?tile=5.
            links.SetQLUrl(i, server.Url(QStringLiteral("/one.html")) + QStringLiteral("?tile=%1").arg(i));
            QImage pic(200, 140, QImage::Format_RGB32);
            // Hues lie 40 degrees apart, so slot 5 gets 200. Qt accepts hues up to 359, so the
            // formula gives valid colours for nine slots at most (8 * 40 = 320).
            pic.fill(QColor::fromHsv(i * 40, 90, 235));
            links.SetQlPic(i, pic);
        }
        services.QuickLinkTable = [this] { return &links; };
        services.SendMessageToManager = [this](const QString& text) { sent << text; };
        services.KeepCopiedPicture = [this](const QImage& image) { kept = image; };
        // `chooseSave` is looked up at the time of the call, so a test can swap it halfway. Left
        // unset, the answer is an empty string, which is how a cancelled dialog is played.
        services.ChooseSaveFile = [this](const QString& title, const QString& suggested) {
            return chooseSave ? chooseSave(title, suggested) : QString();
        };

        main = std::make_unique<QWidget>();
        main->resize(1000, 620);
        factory = std::make_unique<WebEngineFactory>();
        container = new mWB(settings, services, *factory, main.get());
        // The container starts 40 pixels down and fills the rest of the 620 pixel window. The
        // strip above it is what the tint test expects to stay uncovered.
        container->setGeometry(0, 40, 1000, 580);
        // The container only reports a tile click; loading the address is the host's part, played
        // here. Only button 1 opens the page in place.
        QObject::connect(container, &mWB::QuickLink, [this](qint16 button, qint16, const QString& url, const QString&) {
            if (button == 1)
                container->OpenUrl(url);
        });
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // Tests start from the loaded start page. Waiting for its title here keeps a late start
        // page load from mixing with the first address a test opens.
        ASSERT_TRUE(WaitFor([this] { return page()->PageTitle() == QStringLiteral("起始页"); }));
    }
    void TearDown() override
    {
        // The window goes first and takes the container with it, while the factory the container
        // was built with still exists. Left to the fixture's destructor the order would be
        // reversed, because members are destroyed from last to first and `factory` is declared
        // after `main`.
        main.reset();
        factory.reset();
        platform::SetAppPath(QString());
    }

    mWN* page() const { return container->CurrentPage(); }
    QWebEnginePage* webPage() const
    {
        // The cast is unchecked and holds because the fixture builds its pages with
        // WebEngineFactory. A fixture with another factory could not use this or Evaluate().
        return static_cast<WebPageEngine&>(page()->Engine()).View()->page();
    }
    QWidget* surface() const
    {
        // Web engine input is handled by an inner widget that the view names as its focus proxy,
        // so events sent to the view itself would not reach the page. It is looked up on each call
        // because the engine may replace that widget.
        QWidget* view = page()->Engine().Widget();
        return view->focusProxy() ? view->focusProxy() : view;
    }
    QVariant Evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        // The script runs in another process and its value comes back through the event loop, so
        // the wait below has to keep events moving. If no value arrives in time the result is an
        // invalid QVariant, which toInt() reads as 0 and toBool() as false.
        webPage()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        WaitFor([&] { return done; });
        return result;
    }
    bool Open(const QString& path, const QString& title)
    {
        container->OpenUrl(server.Url(path));
        // The title can arrive before the load has ended, so both are awaited. `title` must differ
        // from the title of the page already shown, or the first half of the condition holds
        // before the new page is there.
        return WaitFor([&] { return page()->PageTitle() == title && !page()->Engine().IsBusy(); });
    }

    QTemporaryDir dir;
    shell::Settings settings;
    shell::QuickLinks links;
    PageServices services;
    LocalPageServer server;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<WebEngineFactory> factory;
    // Owned by `main` as its child widget; never delete it here.
    mWB* container = nullptr;
    QStringList sent;
    std::function<QString(const QString&, const QString&)> chooseSave;
    QImage kept; // the picture handed to the download dialog
};

// Follows a click through the whole chain: the tile reports it, the container emits QuickLink, the
// fixture's handler opens the address and the server logs the request.
TEST_F(PageFeaturesWebTest, StartPanelTilesOpenTheirPage)
{
    ASSERT_FALSE(page()->StartPanel()->isHidden());
    StartPanel& panel = page()->StartPanelParts();
    for (int i = 0; i < StartPanel::kTiles; ++i) {
        EXPECT_EQ(panel.Tile(i)->ql_Caption(), QStringLiteral("站点 %1").arg(i + 1));
        EXPECT_TRUE(panel.Tile(i)->isVisible());
    }
    Shot(main->grab().toImage(), "start-panel");

    // Tile indexes start at 0 and captions at 1, so this is the tile labelled 站点 6, whose address
    // ends in tile=5.
    QTest::mouseClick(panel.Tile(5), Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_TRUE(WaitFor([this] { return page()->PageTitle() == QStringLiteral("Page One"); }));
    EXPECT_TRUE(server.Requested().contains(QStringLiteral("/one.html?tile=5")));
    EXPECT_TRUE(page()->StartPanel()->isHidden());
}

// Walks the error panel through a full repair: the button sends the request, the status text in
// the settings moves the panel along, and the finishing status ends the repair with a reload.
TEST_F(PageFeaturesWebTest, RefusedConnectionShowsErrorPanelAndRepairFace)
{
    // Listening without a port lets the system pick a free one. Once the probe is closed nothing
    // listens there, so the connection is refused at once instead of timing out.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    container->OpenUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    ASSERT_TRUE(WaitFor([this] { return !page()->ErrorPanel()->isHidden(); }));
    EXPECT_EQ(page()->PageTitle(), QStringLiteral("无法载入这个网页"));
    Shot(main->grab().toImage(), "error-panel");

    ErrorPanel& panel = page()->ErrorPanelParts();
    // The same text that ends a repair is already present before this one starts. The panel must
    // still be repairing 100 ms after the click, which shows that an old status does not count.
    settings.RepairStatus = QStringLiteral("repairdnsfinish"); // left by an earlier repair
    QSignalSpy clicked(panel.RepairButton(), &controls::mButton::Click);
    // The events are delivered synchronously, so the click count and the sent message can be
    // asserted without waiting.
    SendClick(panel.RepairButton(), QPoint(70, 18));
    ASSERT_EQ(clicked.count(), 1);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), ErrorPanel::kRepairRequest);
    QTest::qWait(100);
    EXPECT_TRUE(panel.Repairing());
    settings.RepairStatus = QStringLiteral("cheantempfinish");
    // An intermediate status changes only the progress text; the repair goes on until the
    // finishing status is written below.
    ASSERT_TRUE(WaitFor([&panel] { return panel.ProgressText() == QStringLiteral("清理临时文件完成..."); }));
    Shot(main->grab().toImage(), "repair-face");
    settings.RepairStatus = QStringLiteral("repairdnsfinish");
    ASSERT_TRUE(WaitFor([&panel] { return !panel.Repairing(); }));
    // The closing reload fails again: the panel is back with its normal face.
    ASSERT_TRUE(WaitFor([this] { return !page()->ErrorPanel()->isHidden(); }));
    EXPECT_TRUE(panel.RepairButton()->isVisible());
}

// Reloading a page whose load failed asks for its address again, from the panel's button and
// from the page's own reload alike: the server that came up meanwhile answers.
TEST_F(PageFeaturesWebTest, ReloadAfterFailedLoadAsksForTheAddressAgain)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString address = QStringLiteral("http://127.0.0.1:%1/late.html").arg(port);
    // The first pass reloads through the panel's button, the second through the page's own reload.
    // Each pass begins with a refused load of the same address.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        container->OpenUrl(address);
        ASSERT_TRUE(WaitFor([this] { return !page()->ErrorPanel()->isHidden(); }));
        // Lives for one pass only. Its destructor frees the port, which is what makes the second
        // pass's load fail again before its own server starts.
        LocalPageServer late;
        late.AddPage(QStringLiteral("/late.html"), "<html><head><title>Late</title></head><body>late</body></html>");
        ASSERT_TRUE(late.listen(QHostAddress::LocalHost, port));
        if (way == 0)
            page()->ErrorPanelParts().ReloadClicked();
        else
            page()->PageRefresh();
        // In the second pass the failed load has already replaced the earlier "Late" title with
        // the error title, so this wait can only be met by a fresh load.
        EXPECT_TRUE(WaitFor([this] { return page()->PageTitle() == QStringLiteral("Late"); }));
        EXPECT_TRUE(page()->ErrorPanel()->isHidden());
        EXPECT_TRUE(late.Requested().contains(QStringLiteral("/late.html")));
    }
}

TEST_F(PageFeaturesWebTest, RightClickOnLinkShowsLinkMenuAndOpensNewTab)
{
    ASSERT_TRUE(Open(QStringLiteral("/links.html"), QStringLiteral("Links")));
    QSignalSpy newPages(container, &mWB::NewPage);
    const QPoint onLink(100, 60);
    // The real cursor and the mouse events are put on the same point, so code that asks either one
    // finds the link.
    QCursor::setPos(surface()->mapToGlobal(onLink));
    QTest::mouseMove(surface(), onLink);
    QTest::mousePress(surface(), Qt::RightButton, {}, onLink);
    QTest::qWait(50);
    QTest::mouseRelease(surface(), Qt::RightButton, {}, onLink);
    ASSERT_TRUE(WaitFor([this] { return page()->OpenMenu() != nullptr; }));
    QMenu* menu = page()->OpenMenu();
    EXPECT_EQ(menu->title(), QStringLiteral("链接"));
    EXPECT_EQ(page()->LastContext().linkUrl, server.Url(QStringLiteral("/one.html")));
    QTest::qWait(100);
    Shot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "link-menu");

    // The command is triggered directly instead of clicking in the popup. Checking that the open
    // menu contains it proves that the user could reach it there.
    QAction* newTab = page()->Menus().Item(QStringLiteral("MnNewTab"));
    ASSERT_TRUE(menu->actions().contains(newTab));
    newTab->trigger();
    menu->close();
    // The link command emits NewPage during trigger(), so no wait is needed. Argument 1 is the
    // address and argument 2 tells where to open it.
    ASSERT_EQ(newPages.count(), 1);
    EXPECT_EQ(newPages.at(0).at(1).toString(), server.Url(QStringLiteral("/one.html")));
    EXPECT_EQ(newPages.at(0).at(2).toString(), QStringLiteral("tab"));

    // The page menu on plain page, and its source command opens the served source.
    const QPoint plain(600, 400);
    QCursor::setPos(surface()->mapToGlobal(plain));
    QTest::mousePress(surface(), Qt::RightButton, {}, plain);
    QTest::mouseRelease(surface(), Qt::RightButton, {}, plain);
    // The title is part of the condition, so the link menu from the first half cannot satisfy it.
    ASSERT_TRUE(WaitFor([this] { return page()->OpenMenu() && page()->OpenMenu()->title() == QStringLiteral("右键菜单"); }));
    page()->OpenMenu()->close();
    page()->Menus().Item(QStringLiteral("MnViewCode"))->trigger();
    // The source has to be fetched and written to a file first, so unlike the link command this
    // signal comes later. Its address argument is the path of that file.
    ASSERT_TRUE(WaitFor([&newPages] { return newPages.count() == 2; }));
    const QString file = newPages.at(1).at(1).toString();
    EXPECT_TRUE(file.endsWith(QStringLiteral("ViewCode.txt")));
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_TRUE(source.readAll().contains("Go to one"));
}

TEST_F(PageFeaturesWebTest, MenuFollowsWhatIsUnderThePointerAndSavesPictures)
{
    QImage png(120, 80, QImage::Format_RGB32);
    png.fill(QColor(30, 120, 200));
    QByteArray pngBytes;
    {
        // The inner scope closes the buffer before `pngBytes` is served.
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    server.AddPage(QStringLiteral("/pic.png"), pngBytes, "image/png");
    // Absolute positions give each element a known place: the picture fills (0, 0) to (120, 80),
    // the text box starts at y 120 and the password box at y 180. The points in the table below
    // are chosen from these numbers.
    server.AddPage(QStringLiteral("/form.html"),
                   "<html><head><title>Form</title><style>body{margin:0}*{position:absolute}</style></head><body>"
                   "<img src='/pic.png' style='left:0;top:0;width:120px;height:80px'>"
                   "<input id='t' type='text' style='left:0;top:120px;width:200px;height:30px'>"
                   "<input id='p' type='password' style='left:0;top:180px;width:200px;height:30px'>"
                   "<p style='left:0;top:240px;margin:0'>plain words</p></body></html>");
    ASSERT_TRUE(Open(QStringLiteral("/form.html"), QStringLiteral("Form")));
    // The picture is checked separately because the save at the end of its row needs the decoded
    // image, not just the loaded document.
    ASSERT_TRUE(WaitFor([this] { return Evaluate(QStringLiteral("document.images[0].complete")).toBool(); }));

    auto rightClick = [this](const QPoint& at) {
        QCursor::setPos(surface()->mapToGlobal(at));
        QTest::mouseClick(surface(), Qt::LeftButton, {}, at); // focus what lies there
        QTest::mousePress(surface(), Qt::RightButton, {}, at);
        QTest::mouseRelease(surface(), Qt::RightButton, {}, at);
    };
    struct Row {
        const char* name;
        QPoint at;
        const char* menu; // "" for none
    };
    const Row rows[] = {
        {"picture", QPoint(60, 40), "图片右键"},
        {"text box", QPoint(100, 135), "文本框"},
        {"page", QPoint(600, 400), "右键菜单"},
        {"password box", QPoint(100, 195), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Created anew for each row, so presses from earlier rows are not counted.
        QSignalSpy mouseDowns(page(), &mWN::PageMouseDown);
        rightClick(row.at);
        if (*row.menu) {
            ASSERT_TRUE(WaitFor([this] { return page()->OpenMenu() != nullptr; }, 5000));
            EXPECT_EQ(page()->OpenMenu()->title(), QString::fromUtf8(row.menu));
            // The picture menu stays open because its save command is triggered further down; the
            // other menus close at once so that the next row starts without one.
            if (QLatin1String(row.name) != QLatin1String("picture"))
                page()->OpenMenu()->close();
        } else {
            // No menu at all: the context request is answered with nothing.
            ASSERT_TRUE(WaitFor([&mouseDowns] {
                // An absent menu gives no signal to wait for, so the reported right press marks
                // the point at which to look. rightClick() also makes a left click, so the button
                // value has to be checked: 2 is the right button.
                for (const QList<QVariant>& args : mouseDowns)
                    if (args.at(0).toInt() == 2)
                        return true;
                return false;
            }, 5000));
            EXPECT_EQ(page()->OpenMenu(), nullptr);
        }
        if (QLatin1String(row.name) == QLatin1String("picture")) {
            QSignalSpy downloads(container, &mWB::DownloadnFiles);
            page()->Menus().Item(QStringLiteral("MnSavePicture"))->trigger();
            page()->OpenMenu()->close();
            ASSERT_TRUE(WaitFor([&downloads] { return downloads.count() == 1; }, 5000));
            EXPECT_EQ(downloads.at(0).at(0).toString(), QStringLiteral("picdownload"));
            // The size matches the served PNG, so the picture itself was handed over.
            EXPECT_EQ(kept.size(), QSize(120, 80));
        }
    }
}

TEST_F(PageFeaturesWebTest, ViewSourceOfFailingPageOpensNothing)
{
    ASSERT_TRUE(Open(QStringLiteral("/links.html"), QStringLiteral("Links")));
    QSignalSpy newPages(container, &mWB::NewPage);
    page()->mViewCode();
    ASSERT_TRUE(WaitFor([&newPages] { return newPages.count() == 1; }));
    // The name is appended without a separator, so AppPath() is relied on to end with one.
    const QString file = platform::AppPath() + QStringLiteral("ViewCode.txt");
    ASSERT_TRUE(QFile::exists(file));

    server.AddPage(QStringLiteral("/gone.html"), "<html><head><title>Gone</title></head><body>x</body></html>");
    ASSERT_TRUE(Open(QStringLiteral("/gone.html"), QStringLiteral("Gone")));
    server.close(); // the source fetch is refused
    page()->mViewCode();
    // Nothing signals that a fetch has failed, so a fixed second is allowed for a wrong NewPage to
    // turn up.
    QTest::qWait(1000);
    EXPECT_EQ(newPages.count(), 1);
    EXPECT_FALSE(QFile::exists(file)); // the earlier page's source is not passed off as this one's
}

// Print and save write the files chosen; in the program folder (the test's `dir`) they write
// nothing.
TEST_F(PageFeaturesWebTest, PrintAndSaveWriteTheirFiles)
{
    ASSERT_TRUE(Open(QStringLiteral("/links.html"), QStringLiteral("Links")));
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QStringList asked;
    // Records each question as "title|suggested name" and accepts the suggestion, moved into
    // `out`. It captures locals by reference, so it must be replaced before the test ends.
    chooseSave = [&out, &asked](const QString& title, const QString& suggested) {
        asked << title + QLatin1Char('|') + suggested;
        return out.filePath(suggested);
    };
    container->zPrint();
    const QString pdf = out.filePath(QStringLiteral("Links.pdf"));
    // The file is written in the background. A file that cannot be opened yet or has no PDF header
    // yet counts as not ready, and the wait tries again.
    ASSERT_TRUE(WaitFor([&pdf] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) && file.read(4) == "%PDF";
    }));
    container->zSaveAs();
    const QString html = out.filePath(QStringLiteral("Links.html"));
    ASSERT_TRUE(WaitFor([&html] {
        QFile file(html);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Go to one");
    }));
    // The suggested names come from the page title: "Links" gives Links.pdf and Links.html. The
    // exact list also shows that each command asked once.
    EXPECT_EQ(asked, QStringList({QStringLiteral("打印|Links.pdf"), QStringLiteral("保存网页|Links.html")}));

    // The program folder: neither is written, and the next save elsewhere is written whole (the
    // refused ones left nothing behind to come later).
    chooseSave = [this](const QString&, const QString& suggested) { return dir.filePath(suggested); };
    container->zPrint();
    container->zSaveAs();
    chooseSave = [&out](const QString&, const QString&) { return out.filePath(QStringLiteral("after.html")); };
    // This accepted save also acts as a marker: once after.html is complete, the refused requests
    // made before it have had their turn, and the checks below can look for files they should not
    // have left.
    container->zSaveAs();
    ASSERT_TRUE(WaitFor([&out] {
        QFile file(out.filePath(QStringLiteral("after.html")));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Go to one");
    }));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Links.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Links.html"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Links_files"))));

    // Cancelled: nothing is written.
    chooseSave = nullptr;
    // The earlier PDF is removed first, so that its presence after the cancelled print would mean
    // a new write.
    QFile::remove(pdf);
    container->zPrint();
    QTest::qWait(500);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PageFeaturesWebTest, RightDragGestureGoesBack)
{
    settings.MouseSign = shell::Settings::On;
    ASSERT_TRUE(Open(QStringLiteral("/one.html"), QStringLiteral("Page One")));
    // The second page gives the history something to go back to; the gesture must end on "Page
    // One".
    ASSERT_TRUE(Open(QStringLiteral("/links.html"), QStringLiteral("Links")));
    // The host's quick menu: a gesture that ends goes back.
    bool gesture = false;
    QObject::connect(container, &mWB::ShowQMMenu, container, [this, &gesture](bool on) {
        if (on)
            gesture = true;
        else if (gesture)
            container->zGoBack();
    });
    // Right of the 400 pixel wide link, so the drag starts on plain page.
    const QPoint start(600, 300);
    QCursor::setPos(surface()->mapToGlobal(start));
    QTest::mousePress(surface(), Qt::RightButton, {}, start);
    QCursor::setPos(surface()->mapToGlobal(start + QPoint(-80, 0)));
    QTest::mouseMove(surface(), start + QPoint(-80, 0));
    // The release must wait until the gesture is recognised. Released sooner, the press could
    // still pass for an ordinary right click and open the context menu.
    ASSERT_TRUE(WaitFor([&gesture] { return gesture; }, 2000));
    QTest::mouseRelease(surface(), Qt::RightButton, {}, start + QPoint(-80, 0));
    ASSERT_TRUE(WaitFor([this] { return page()->PageTitle() == QStringLiteral("Page One"); }));
    // Leaves time for a late context menu to appear before its absence is checked.
    QTest::qWait(300);
    EXPECT_EQ(page()->OpenMenu(), nullptr); // no context menu after a gesture
}

TEST_F(PageFeaturesWebTest, WheelNotchScrollsSmoothlyAndPageWheelIsCancelled)
{
    settings.ComicPage = shell::Settings::On;
    ASSERT_TRUE(Open(QStringLiteral("/tall.html"), QStringLiteral("Tall")));
    // The page's own wheel does nothing while smooth scrolling is on.
    const QPoint mid(400, 300);
    // An angle delta of -120 is one notch towards the user, which would normally scroll the page
    // down.
    QWheelEvent wheel(QPointF(mid), QPointF(surface()->mapToGlobal(mid)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface(), &wheel);
    QTest::qWait(300);
    EXPECT_EQ(Evaluate(QStringLiteral("window.scrollY")).toInt(), 0);

    container->zScrollDownMini();
    // The timer drives the scroll steps, so its stop means the last step was issued. The page
    // applies it a little later, hence the second wait on scrollY.
    ASSERT_TRUE(WaitFor([this] { return !page()->MoveTimer()->isActive(); }));
    ASSERT_TRUE(WaitFor([this] { return Evaluate(QStringLiteral("window.scrollY")).toInt() == 101; }, 3000))
        << Evaluate(QStringLiteral("window.scrollY")).toInt();
    container->zScrollDownPage();
    // The page step adds 442 to the 101 already scrolled, so the position must be 543. A lost or
    // doubled step would show up as another total.
    ASSERT_TRUE(WaitFor([this] { return Evaluate(QStringLiteral("window.scrollY")).toInt() == 101 + 442; }, 3000))
        << Evaluate(QStringLiteral("window.scrollY")).toInt();
}

TEST_F(PageFeaturesWebTest, NightAndEyeCareTintTheWindow)
{
    ASSERT_TRUE(Open(QStringLiteral("/one.html"), QStringLiteral("Page One")));
    settings.NightOnciont = QStringLiteral("66");
    settings.CurrentPageName = QStringLiteral("frmpage");
    FrmBrowserMode::Inputs inputs;
    // Supplied as a callback, so the tint can ask for the container's current top, here 40.
    inputs.PageContainerTop = [this] { return container->y(); };
    inputs.MainWindowActive = [] { return true; };
    // A local object on purpose: it is destroyed at the end of the test body, before TearDown
    // deletes the window it covers.
    FrmBrowserMode tint(main.get(), settings, inputs);
    const QPoint inPage(500, 400);
    // Taken before a mode is switched on, as the untinted base for the calculation below.
    const QColor before = main->grab().toImage().pixelColor(inPage);

    settings.BrowserModeState = -1;
    ASSERT_TRUE(WaitFor([&tint] { return tint.AppliedAlpha() == 66; }, 3000));
    QImage night = main->grab().toImage();
    Shot(night, "night");
    // A black layer of alpha 66 keeps (255 - 66) / 255 of each channel, so a white 255 becomes
    // 189. The tolerance of 3 allows for rounding in the blending.
    EXPECT_NEAR(night.pixelColor(inPage).red(), before.red() * (255 - 66) / 255, 3);
    EXPECT_NEAR(night.pixelColor(10, 10).red(), main->grab().toImage().pixelColor(10, 10).red(), 3);

    settings.BrowserModeState = 1;
    // The alpha alone is not enough, because the fade between the two modes may still be running
    // when the value is reached.
    ASSERT_TRUE(WaitFor([&tint] { return tint.AppliedAlpha() == 60 && !tint.Fade().Running(); }, 3000));
    QImage eye = main->grab().toImage();
    Shot(eye, "eye-care");
    // Eye care lays a coloured tint over the page that takes more from blue than from green,
    // unlike the even darkening of night mode.
    EXPECT_GT(eye.pixelColor(inPage).green(), eye.pixelColor(inPage).blue());
    EXPECT_EQ(tint.geometry().top(), container->y()); // the strip above the pages stays untinted
}

} // namespace
