// The tool box and the search-engine chooser over a real page container showing a page served
// on 127.0.0.1, driven by synthetic clicks, drags and keys; the host's handlers do what the page
// form does with the layer's events. With VELTRANA_SHOTS_DIR set it also saves pictures of the
// cards over the page.
#include "controls/textbox/mTextBox.h"
#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/WebPageEngine.h"
#include "pageview/find/PageFind.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/LocalPageServer.h"
#include "pageview/tests/WaitFor.h"
#include "panels/layer/nMenu.h"
#include "panels/layer/ToolBoxCard.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>

namespace panels::test {
namespace {

using pageview::test::WaitFor;

// The engine leaves read-only files behind; its folders go when the process ends.
struct FolderSweeper
{
    // Temporary folders handed over by TearDown, kept until the static sweeper is destroyed at
    // process exit.
    QStringList folders;
    ~FolderSweeper()
    {
        for (const QString& folder : folders) {
            // Hidden and system entries are listed too and subfolders are entered, so a file deep
            // in a profile folder also gets its permissions widened.
            QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // The owner's rights are added to the existing ones with OR, so nothing already
                // granted is lost. A folder needs the write and execute rights on Unix before its
                // entries can be removed.
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner
                        | QFileDevice::ExeOwner);
            }
            QDir(folder).removeRecursively();
        }
    }
};

// The page form as far as these cards go: a toolbar strip, the page container below it and the
// layer over both.
class WebHost : public QWidget
{
public:
    // Both references must outlive the host: the callbacks below read and write the settings long
    // after construction, and the page container is built on the factory.
    WebHost(shell::Settings& settings, pageview::PageEngineFactory& factory)
        : m_settings(settings)
    {
        // The tests rely on the width of 1000: the card is 67 wide, so an open tool box rests at x
        // 933, the value OpenToolBox waits for.
        resize(1000, 700);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(52, 120, 200));
        setPalette(pal);
        fWeb = new pageview::mWB(settings, pageview::PageServices {}, factory, this);
        // The strip of 56 plus the container's 644 fills the window height of 700.
        fWeb->setGeometry(0, 56, 1000, 644);
        // Created after the page container, so it stacks above it as a later sibling; the
        // ChangeVisible handler raises it again on showing.
        layer = new nMenu(this);
        // The tool box gets callbacks, not values, so it can ask for the present state. After the
        // page has been zoomed to 200, pageZoom answers 200 without the host having to push the
        // change.
        ToolBoxHost h;
        h.pageTop = [this] { return fWeb->y(); };
        h.pageZoom = [this] { return fWeb->RePageZoom(); };
        h.noAnimation = [this] { return std::optional<bool>(fWeb->rNoAnimation()); };
        h.privacyOn = [] { return false; };
        h.browserMode = [this] { return m_settings.BrowserModeState; };
        layer->ToolBox().SetToolBoxHost(h);
        connect(layer, &nMenu::ChangeSize, this, [this] { layer->setGeometry(0, 0, width(), height()); });
        connect(layer, &nMenu::ChangeVisible, this, [this](bool v) {
            layer->setVisible(v);
            if (v)
                layer->raise();
        });
        connect(layer, &nMenu::zToolPageZoom, this, [this](qint16 z) { fWeb->zWebZoom(z); });
        connect(layer, &nMenu::zToolFindText, this,
            [this](const QString& text) { pageview::FindTextInPage(fWeb->CurrentPage()->Engine(), text); });
        // The strip's choice and the stored mode use different numbers: 0 (eye care) is stored as
        // 1, 1 (night) as -1, and anything else, such as the -2 sent for leaving a mode, as 0. The
        // browserMode callback hands the stored number back, which decides whether a button offers
        // to enter or to leave.
        connect(layer, &nMenu::zToolChangeBrsMode, this, [this](qint16 type) {
            m_settings.BrowserModeState = type == 0 ? 1 : type == 1 ? -1 : 0;
        });
        connect(layer, &nMenu::ReSchMenu, this, [this](const QString& key) { engines << key; });
        connect(layer, &nMenu::zToolCmdClick, this, [this](qint16 index) { commands << index; });
    }

    QPixmap ScreenPicture() { return grab(); }

    pageview::mWB* fWeb = nullptr;
    nMenu* layer = nullptr;
    QStringList engines;
    QList<int> commands;

private:
    shell::Settings& m_settings;
};

// Runs one served page per test, with real timers, so the tests wait for conditions and do not
// step a clock.
class ToolBoxWebTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        imaging::RegisterCodecs();
        InitVeltranaResources();
        ASSERT_TRUE(dir.isValid());
        // Removal is left to the sweeper, which first widens the permissions.
        dir.setAutoRemove(false);
        // Set before the factory and the host are built, so that what they resolve from the
        // application path lies in this test's own folder.
        platform::SetAppPath(dir.path());
        ASSERT_TRUE(server.Start());
        // The wording is counted on below: "apple" occurs three times when case is ignored (Apple,
        // apple, APPLE), and the last paragraph holds a quote, a double quote and a backslash in a
        // row.
        server.AddPage(QStringLiteral("/fruit.html"),
            "<html><head><title>Fruit</title></head><body style='font:22px sans-serif;margin:40px'>"
            "<h1>Apple market</h1><p>An apple a day; APPLE pie and banana bread.</p>"
            "<p>Pears, plums and grapes.</p><p>q'\"\\z</p></body></html>");
        factory = std::make_unique<pageview::WebEngineFactory>();
        host = std::make_unique<WebHost>(settings, *factory);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->fWeb->OpenUrl(server.Url(QStringLiteral("/fruit.html")));
        // The order matters: the script is evaluated only once the title has arrived and
        // rNoAnimation is false. The latter lets the tool box open in push mode, without which a
        // zoom drag does nothing.
        ASSERT_TRUE(WaitFor([this] {
            return host->fWeb->RePageTitle() == QStringLiteral("Fruit") && !host->fWeb->rNoAnimation()
                && Eval(QStringLiteral("document.readyState")).toString() == QStringLiteral("complete");
        }));
        QTest::qWait(300); // the first frame on screen
    }
    void TearDown() override
    {
        // The host goes first because its page container was built on a reference to the factory.
        host.reset();
        factory.reset();
        platform::SetAppPath(QString());
        // Being static, it is created by the first TearDown, gathers the folder of each later test
        // and does its work at process exit.
        static FolderSweeper sweeper;
        sweeper.folders << dir.path();
    }

    // Turns the engine's asynchronous script call into a plain return value by waiting for the
    // callback. Without a web engine or an answer the result is an invalid QVariant, which reads
    // as 0 or an empty string.
    QVariant Eval(const QString& script)
    {
        auto* engine = dynamic_cast<pageview::WebPageEngine*>(&host->fWeb->CurrentPage()->Engine());
        if (!engine)
            return {};
        QVariant result;
        bool done = false;
        engine->View()->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        WaitFor([&] { return done; }, 5000);
        return result;
    }
    // Counts the spans that the find wraps around matches, so three matches give 3 and a cleared
    // page gives 0.
    int Marks() { return Eval(QStringLiteral("document.querySelectorAll('span[data-veltrana-find]').length")).toInt(); }
    QWidget* Ctl(const QString& name) { return host->layer->Control(name); }
    imaging::PngImage* Cmd(int i) { return host->layer->Image(QStringLiteral("Tol_Cmd(%1)").arg(i)); }
    // Waits until the card has reached its resting place, since clicks are aimed at commands that
    // move along with it.
    bool OpenToolBox()
    {
        host->layer->aShowToolBox(host->ScreenPicture(), 1);
        return WaitFor([this] { return Ctl(QStringLiteral("Tol_Pic"))->x() == 1000 - 67; });
    }
    // The layer is hidden by the ChangeVisible handler once the card has finished closing. Effects
    // inside the page may come later, so callers wait for those separately.
    bool LayerClosed()
    {
        return WaitFor([this] { return host->layer->isHidden(); });
    }
    void Shot(const char* name)
    {
        const QString folder = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QTest::qWait(50);
        host->grab().save(QDir(folder).filePath(QLatin1String(name)));
    }
    // A press on `w` at `local`, moves of the pointer by each of `deltas` (screen pixels from
    // the press), then the release at the last place.
    void Drag(QWidget* w, QPoint local, std::initializer_list<QPoint> deltas, const char* shot = nullptr)
    {
        // Positions are kept in screen coordinates and mapped to the widget anew for each event,
        // because the dragged widget may move. With the zoom thumb, a move to -30 arrives as local
        // y -10 and lifts it by 30; the move to -60 then arrives as -10 again, not -40.
        const QPoint start = w->mapToGlobal(local);
        auto send = [w](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
            const QPoint at = w->mapFromGlobal(global);
            QMouseEvent e(type, QPointF(at), QPointF(global), button, buttons, Qt::NoModifier);
            // Sent straight to the widget, so it keeps getting the moves and the release even when
            // the pointer is outside it, as a pressed widget does under Qt's mouse grab.
            QCoreApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (QPoint d : deltas) {
            send(QEvent::MouseMove, start + d, Qt::NoButton, Qt::LeftButton);
            QTest::qWait(120); // the preview grows on its own timer
        }
        if (shot)
            Shot(shot); // before the release
        // The release reuses the last delta, so the list must hold at least one.
        send(QEvent::MouseButtonRelease, start + *(deltas.end() - 1), Qt::LeftButton, Qt::NoButton);
    }

    QTemporaryDir dir;
    shell::Settings settings;
    pageview::LocalPageServer server;
    std::unique_ptr<pageview::WebEngineFactory> factory;
    // Declared last and so destroyed first, before the factory, server and settings it uses.
    std::unique_ptr<WebHost> host;
};

// The sections share one page and build on each other: the page stays at 200 % after the first,
// and the clear step needs the preceding find. Each section ends with the layer closed so that the
// next can open the box afresh.
TEST_F(ToolBoxWebTest, ZoomFindAndBrowseModeReachTheServedPage)
{
    ASSERT_TRUE(OpenToolBox());
    EXPECT_TRUE(host->layer->ToolBox().TolPushMode());
    QTest::mouseMove(Cmd(3), QPoint(20, 20)); // the tip names the command under the pointer
    EXPECT_TRUE(WaitFor([this] { return host->layer->Image(QStringLiteral("Tol_TipBj"))->Opacity() == 100; }));
    EXPECT_EQ(host->layer->Label(QStringLiteral("Tol_LbTip"))->text(), QStringLiteral("下载管理"));
    Shot("toolbox-open.png");

    // Drag the zoom thumb 82 px up: 200 %, previewed, then applied to the page.
    Drag(Cmd(5), QPoint(20, 20), { QPoint(0, -30), QPoint(0, -60), QPoint(0, -82) }, "zoom-preview.png");
    ASSERT_TRUE(LayerClosed());
    // The container knows its new zoom at once, while the style in the page is set by a script and
    // has to be waited for.
    EXPECT_EQ(host->fWeb->RePageZoom(), 200);
    EXPECT_TRUE(WaitFor([this] { return Eval(QStringLiteral("document.body.style.zoom")).toString() == "200%"; }));
    // -1 is what the box reports when it closes without a command of its own.
    EXPECT_EQ(host->commands, QList<int> { -1 });

    // Find "apple": every match in the page is highlighted, letter case ignored.
    ASSERT_TRUE(OpenToolBox());
    QTest::mouseClick(Cmd(2), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return !Ctl(QStringLiteral("Tol_SearchTextIpb"))->isHidden(); }));
    auto* box = static_cast<controls::mTextBox*>(Ctl(QStringLiteral("Tol_SearchTextIpb")));
    QTest::keyClicks(box->Edit(), QStringLiteral("apple"));
    QTest::mouseClick(Ctl(QStringLiteral("Tol_SearchTextCmd")), Qt::LeftButton, {}, QPoint(26, 25));
    ASSERT_TRUE(LayerClosed());
    EXPECT_TRUE(WaitFor([this] { return Marks() == 3; })) << Marks();
    EXPECT_EQ(Eval(QStringLiteral("document.querySelector('span[data-veltrana-find]').style.backgroundColor"))
                  .toString(),
        QStringLiteral("yellow"));

    // The next opening offers to clear; the button removes the highlight.
    ASSERT_TRUE(OpenToolBox());
    QTest::mouseClick(Cmd(2), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return !Ctl(QStringLiteral("Tol_SearchTextCmd"))->isHidden(); }));
    EXPECT_EQ(Ctl(QStringLiteral("Tol_SearchTextCmd"))->toolTip(), QStringLiteral("清除上次查找"));
    QTest::qWait(300);
    Shot("find-bar.png");
    QTest::mouseClick(Ctl(QStringLiteral("Tol_SearchTextCmd")), Qt::LeftButton, {}, QPoint(26, 25));
    ASSERT_TRUE(LayerClosed());
    EXPECT_TRUE(WaitFor([this] { return Marks() == 0; }));
    // indexOf gives -1 if the phrase is gone, so this shows that removing the spans left their
    // text in place.
    EXPECT_GE(Eval(QStringLiteral("document.body.innerText.indexOf('An apple a day')")).toInt(), 0);

    // Quotes and backslashes in the text stay text: they are found like any other.
    auto& engine = host->fWeb->CurrentPage()->Engine();
    pageview::FindTextInPage(engine, QStringLiteral("'\"\\"));
    EXPECT_TRUE(WaitFor([this] { return Marks() == 1; })) << Marks();
    // An empty text finds nothing and takes the earlier highlight away.
    pageview::FindTextInPage(engine, QString());
    EXPECT_TRUE(WaitFor([this] { return Marks() == 0; }));

    // Browse mode: open the strip and click the eye-care button.
    ASSERT_TRUE(OpenToolBox());
    QTest::mouseClick(Cmd(6), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return host->layer->Image(QStringLiteral("Tol_BsMd(0)"))->Opacity() == 50; }));
    QTest::mouseMove(Ctl(QStringLiteral("Tol_BsMd(0)")), QPoint(70, 60));
    QTest::qWait(300);
    Shot("browse-mode.png");
    QTest::mouseClick(Ctl(QStringLiteral("Tol_BsMd(0)")), Qt::LeftButton, {}, QPoint(70, 60));
    ASSERT_TRUE(LayerClosed());
    EXPECT_EQ(settings.BrowserModeState, 1);

    // And out of it again, by a drag from the command onto the button that now offers to leave.
    ASSERT_TRUE(OpenToolBox());
    QWidget* eye = Ctl(QStringLiteral("Tol_BsMd(0)"));
    const QPoint from = Cmd(6)->mapToGlobal(QPoint(20, 20));
    QTest::mousePress(Cmd(6), Qt::LeftButton, {}, QPoint(20, 20)); // opens the strip
    ASSERT_TRUE(WaitFor([this] { return host->layer->Image(QStringLiteral("Tol_BsMd(0)"))->Opacity() == 50; }));
    // The strip stays open after this release, which lets the tooltip be read and the drag below
    // start from the same command.
    QTest::mouseRelease(Cmd(6), Qt::LeftButton, {}, QPoint(20, 20)); // on the command: no choice
    EXPECT_EQ(eye->toolTip(), QStringLiteral("退出护眼模式"));
    // The distance from the press point to the button, both in screen coordinates. Drag adds it to
    // the same press point and so ends at (60, 60) inside the button.
    const QPoint onEye = eye->mapToGlobal(QPoint(60, 60)) - from;
    Drag(Cmd(6), QPoint(20, 20), { QPoint(-20, 0), onEye }, "browse-mode-drag.png");
    ASSERT_TRUE(LayerClosed());
    // The button offered to leave, so the choice is -2, which the host stores as 0.
    EXPECT_EQ(settings.BrowserModeState, 0);
}

TEST_F(ToolBoxWebTest, ChooserNamesTheClickedEngine)
{
    host->layer->aShowSearchMenu(host->ScreenPicture(), QStringLiteral("baidu"));
    ASSERT_TRUE(WaitFor([this] { return host->layer->Image(QStringLiteral("Sch_Bj"))->Opacity() == 100; }));
    // Rows count from 0 in the order baidu, google, bing, so row 2 is bing, two rows below the
    // highlighted start.
    QTest::mouseMove(Ctl(QStringLiteral("Sch_LbOn(2)")), QPoint(40, 16));
    QTest::qWait(400);
    Shot("chooser.png");
    QTest::mouseClick(Ctl(QStringLiteral("Sch_LbOn(2)")), Qt::LeftButton, {}, QPoint(40, 16));
    ASSERT_TRUE(LayerClosed());
    EXPECT_EQ(host->engines, QStringList { QStringLiteral("bing") });
}

} // namespace
} // namespace panels::test
