// The whole road of a download in the browser's layer: the dialog confirmed by a real click, the
// start request to the real manager, the real download worker fetching from a server of this test
// on 127.0.0.1, its reports relayed back into the panel's items, pause, continue and delete by
// clicks on the items, and the finished file on disk.

#include "BrowserStandIn.h"
#include "ProgramFolder.h"
#include "TestHttpServer.h"
#include "companions/common/CompanionNames.h"
#include "panels/layer/tests/DownloadsFixture.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/MessageFields.h"

#include <QDir>
#include <QFileInfo>

namespace panels::test {
namespace {

class DownloadRoadTest : public DownloadsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programs.IsValid());
        DownloadsTest::SetUp();
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(programs.AddProgram(companions::ManagerProgram()));
        ASSERT_TRUE(programs.AddProgram(companions::DownloaderProgram()));
        ASSERT_GT(programs.StartBrowser(), 0);

        // This process is the browser's endpoint: reports go to the layer as the configuration
        // form hands them on.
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
    }

    // A left click where a real user would click: through the window, at the middle of `w`.
    void Click(QWidget* w)
    {
        ASSERT_TRUE(w && w->isVisible());
        const QPoint at = w->mapTo(host.get(), QPoint(w->width() / 2, w->height() / 2));
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, at);
    }

    // Steps the fades while the real programs run.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return WaitUntil(
            [&] {
                Advance(30);
                return condition();
            },
            timeoutMs);
    }

    void ConfirmDialog(const QString& url)
    {
        layer->aShowNewDw(Picture(), url, target);
        Settle();
        Click(layer->Button("Ndw_Start"));
        Settle();
    }

    int ItemOf(const QString& id)
    {
        for (int i = 0; i < layer->Downloads().DwnCount(); ++i)
            if (Item(i)->DwnId() == id)
                return i;
        return -1;
    }

    ProgramFolder programs; // first: its private runtime folder holds every endpoint below
    TestHttpServer server;
    std::unique_ptr<platform::dde::DdeServer> browser;
    platform::dde::DdeClient client;
    QStringList received;
};

TEST_F(DownloadRoadTest, ClickedDownloadRunsPausesContinuesAndFinishes)
{
    const qint64 size = 2097152;
    const QString url = server.Url("/slow/2097152/16384/road.bin"); // about 1.3 s
    ConfirmDialog(url);
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(Shown("Dwn_Bj"));
    lists::jDwnList* item = Item(0);
    EXPECT_EQ(item->Caption(), "road.bin");

    // Progress reaches the item.
    ASSERT_TRUE(WaitFor([&] { return item->GetPixNum() > 0 && item->GetDwnType() == "d"; }));
    EXPECT_TRUE(item->StopButton()->isVisible());
    EXPECT_EQ(layer->DwnBasy(), "d");

    // Malformed reports on the way are dropped without a trace.
    const int before = item->GetPixNum();
    for (const QString& junk : { QStringLiteral("veltranadownloaderback://"),
             QStringLiteral("veltranadownloaderback://ID=0\\\\\\PGS=\\\\\\TP="),
             QStringLiteral("veltranadownloaderback://ID=9999\\\\\\PGS=100\\\\\\TP=success\\\\\\"),
             QStringLiteral("garbage") })
        client.Post(companions::BrowserService(), QStringLiteral("VeltranaConfig"), junk);
    ASSERT_TRUE(WaitUntil([&] { return received.contains("garbage"); }));
    EXPECT_GE(item->GetPixNum(), before);
    EXPECT_NE(item->GetDwnType(), "success");

    // Pause by a click on the item's pause button: the worker stops, the item waits.
    Click(item->StopButton());
    ASSERT_TRUE(WaitFor([&] { return item->GetDwnType() == "paused"; }));
    EXPECT_TRUE(item->StartButton()->isVisible());
    EXPECT_EQ(layer->DwnBasy(), "s");
    EXPECT_TRUE(sent.last().contains("TYPE=stop"));
    ASSERT_TRUE(WaitFor([&] { return received.last().contains("TP=failed"); }));

    // Continue by a click on its start button: it runs to the end.
    Click(item->StartButton());
    EXPECT_TRUE(sent.last().contains("TYPE=continue\\\\\\NAME=road.bin"));
    ASSERT_TRUE(WaitFor([&] { return item->GetDwnType() == "success"; }, 30000));
    EXPECT_TRUE(item->FinishedMark()->isVisible());
    EXPECT_EQ(item->SavedFilePath(), target + "road.bin");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(target + "road.bin", size));
    EXPECT_TRUE(host->log.contains("DwnFinish(road.bin," + target + ")"));
    EXPECT_EQ(layer->DwnBasy(), "s");
}

TEST_F(DownloadRoadTest, TwoDownloadsRunAtOnceAndADeletedOneStopsWhileANewOneStarts)
{
    const QString slow = server.Url("/slow/4194304/16384/slow.bin"); // about 2.6 s
    const QString other = server.Url("/slow/4194304/16384/other.bin");
    ConfirmDialog(slow);
    ConfirmDialog(other);
    ASSERT_EQ(layer->Downloads().DwnCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return Item(0)->GetPixNum() > 0 && Item(1)->GetPixNum() > 0; }));

    // Delete the first by a click on its delete button; the worker ends without a file.
    Click(Item(0)->CloseButton());
    EXPECT_TRUE(sent.last().startsWith("veltranadownload://ID=0\\\\\\"));
    EXPECT_TRUE(sent.last().contains("TYPE=cancel"));
    ASSERT_EQ(layer->Downloads().DwnCount(), 1);
    EXPECT_EQ(Item(0)->DwnId(), "1");

    // A new download after the deletion starts: its ID is new to the manager.
    const QString small = server.Url("/file/65536/small.bin");
    ConfirmDialog(small);
    const int index = ItemOf("2");
    ASSERT_GE(index, 0);
    ASSERT_TRUE(WaitFor([&] { return Item(ItemOf("2"))->GetDwnType() == "success"; }));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(target + "small.bin", 65536));
    ASSERT_TRUE(WaitFor([&] { return Item(ItemOf("1"))->GetDwnType() == "success"; }, 30000));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(target + "other.bin", 4194304));
    EXPECT_FALSE(QFileInfo::exists(target + "slow.bin"));
}

} // namespace
} // namespace panels::test
