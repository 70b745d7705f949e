// From a click on a download link in a real page to the file on disk: the page container reports
// the link, the dialog proposes its name, a click on "开始下载" sends the start request to the real
// manager, the real download worker fetches the file from a server of this test and the panel
// shows it finished. The test connects the container to the layer as the page form does.

#include "BrowserStandIn.h"
#include "ProgramFolder.h"
#include "TestHttpServer.h"
#include "companions/common/CompanionNames.h"
#include "pageview/PageEngine.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/LocalPageServer.h"
#include "panels/layer/tests/DownloadsFixture.h"
#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"
#include "shell/Settings.h"

#include <QFileInfo>

namespace panels::test {
namespace {

class PageDownloadTest : public DownloadsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programs.IsValid());
        ASSERT_TRUE(data.isValid());
        data.setAutoRemove(false); // the engine may still write there while it shuts down
        platform::SetAppPath(data.path());
        DownloadsTest::SetUp();
        ASSERT_TRUE(files.Start());
        ASSERT_TRUE(pages.Start());
        ASSERT_TRUE(programs.AddProgram(companions::ManagerProgram()));
        ASSERT_TRUE(programs.AddProgram(companions::DownloaderProgram()));
        ASSERT_GT(programs.StartBrowser(), 0);
        browser = std::make_unique<platform::dde::DdeServer>(
            companions::BrowserService(), QStringLiteral("VeltranaConfig"));
        QObject::connect(
            browser.get(), &platform::dde::DdeServer::Execute, host.get(), [this](const QString& text) {
                received << text;
                if (text.startsWith(QLatin1String("veltranadownloaderback://"), Qt::CaseInsensitive))
                    layer->GetDwnMessage(text);
            });
        ASSERT_TRUE(browser->Listen());
        QObject::connect(layer, &nMenu::DwnSendToManager, host.get(), [this](const QString& text) {
            client.Post(companions::ManagerService(), companions::ManagerTopic(), text);
        });
        ASSERT_GT(programs.Start(companions::ManagerProgram()), 0);
        ASSERT_TRUE(WaitUntil([this] { return received.contains("VeltranaManagerIsRunning"); }));

        // The page container under the layer, as in the page form.
        factory = std::make_unique<pageview::WebEngineFactory>();
        container = new pageview::mWB(settings, pageview::PageServices {}, *factory, host.get());
        container->setGeometry(0, 56, host->width(), host->height() - 56);
        container->show();
        container->lower();
        QObject::connect(container, &pageview::mWB::DownloadnFiles, host.get(),
            [this](const QString& url) { layer->aShowNewDw(host->grab(), url, target); });
    }
    void TearDown() override
    {
        delete container;
        factory.reset();
        DownloadsTest::TearDown();
        platform::SetAppPath(QString());
    }

    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return WaitUntil(
            [&] {
                Advance(30);
                return condition();
            },
            timeoutMs);
    }
    void Click(QWidget* w, QPoint at = QPoint(-1, -1))
    {
        ASSERT_TRUE(w && w->isVisible());
        if (at.x() < 0)
            at = QPoint(w->width() / 2, w->height() / 2);
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }

    ProgramFolder programs; // first: its private runtime folder holds every endpoint below
    QTemporaryDir data;
    TestHttpServer files;
    pageview::LocalPageServer pages;
    shell::Settings settings;
    std::unique_ptr<pageview::WebEngineFactory> factory;
    pageview::mWB* container = nullptr;
    std::unique_ptr<platform::dde::DdeServer> browser;
    platform::dde::DdeClient client;
    QStringList received;
};

TEST_F(PageDownloadTest, ClickedLinkIsConfirmedDownloadedAndShownFinished)
{
    const QString file = files.Url("/file/65536/report.zip");
    pages.AddPage("/links.html",
        ("<html><head><title>Links</title></head><body style='margin:0'><a href='" + file
            + "' style='display:block;width:400px;height:300px;background:#0a0'>report.zip</a></body></html>")
            .toUtf8());
    container->OpenUrl(pages.Url("/links.html"));
    const auto green = [](QRgb c) { return qRed(c) < 60 && qGreen(c) > 130 && qBlue(c) < 60; };
    ASSERT_TRUE(WaitFor([&] {
        const QImage shot = container->zGetPageScreenshot().toImage();
        return !shot.isNull() && green(shot.pixel(100, 100));
    }));
    QWidget* view = container->Page(0)->Engine().Widget();
    Click(view->focusProxy() ? view->focusProxy() : view, QPoint(100, 100));

    // The dialog opens with the link's name proposed.
    ASSERT_TRUE(WaitFor([&] { return Shown("Ndw_Pic"); }));
    EXPECT_EQ(layer->Label("Ndw_Label(0)")->text(), "report.zip");
    EXPECT_EQ(layer->Label("Ndw_Label(5)")->toolTip(), file);
    Click(layer->Button("Ndw_Start"));
    ASSERT_TRUE(WaitFor([&] { return Shown("Dwn_Bj") && layer->Downloads().DwnHasItems(); }));
    ASSERT_TRUE(WaitFor([&] { return Item(0)->GetDwnType() == "success"; }));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(target + "report.zip", 65536));
    EXPECT_TRUE(host->log.contains("DwnFinish(report.zip," + target + ")"));
}

} // namespace
} // namespace panels::test
