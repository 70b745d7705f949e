// The whole road of a program app through the real programs: the sample app installed in a
// program folder, started from its tile over the real manager, asking the browser for the
// address, setting its badge through the real message hub, then ended and uninstalled from the
// app manager window.

#include "BrowserStandIn.h"
#include "ProgramFolder.h"
#include "apps/FrmAppManager.h"
#include "apps/ModAppLoader.h"
#include "apps/mAppBox.h"
#include "controls/button/mButton.h"
#include "lists/rows/kHisList.h"
#include "panels/layer/tests/LayerFixture.h"
#include "panels/layer/AppBoxPanel.h"
#include "platform/AppPath.h"
#include "platform/Trace.h"
#include "platform/process/ProcessList.h"
#include "resources/Resources.h"
#include "shell/Settings.h"
#include "shell/data/RunningApps.h"
#include "shell/messages/AppCommands.h"
#include "shell/messages/BrowserEndpoint.h"
#include "shell/messages/InstallerRunner.h"
#include "shell/messages/MessageDispatcher.h"
#include "shell/messages/MessageSender.h"
#include "shell/messages/tests/RecordingServices.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace panels::test {
namespace {

class AppRoadTest : public LayerTest
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        LayerTest::SetUp();
        ASSERT_TRUE(folder.IsValid());
        platform::SetAppPath(folder.Path());
        ASSERT_TRUE(folder.AddProgram("VeltranaManager"));
        ASSERT_TRUE(folder.AddStub("VeltranaDownloader"));
        ASSERT_GT(folder.StartBrowser(), 0); // the manager stays while a browser runs

        // The sample app, installed as Apps/sample/ with its descriptor.
        const QString app = folder.File("Apps/sample/");
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRANA_SAMPLE_APP), app + "sample"));
        QFile::setPermissions(app + "sample", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(app + "app.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("type=EXE\r\nversion=1.0\r\ncompany=Sample\r\nautorun=false\r\n");
        ini.close();
        // Broken descriptors are skipped quietly: plain tiles.
        QDir().mkpath(folder.File("Apps/broken"));
        QFile bad(folder.File("Apps/broken/app.ini"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray("\xff\xfe\x00type=\x80\x81\n\n", 12));
        bad.close();

        // The browser's side: the real endpoint, hub and app commands, with the real layer as
        // the panel service.
        services.address = QStringLiteral("http://127.0.0.1:9/sample-page");
        shell::BrowserServices bundle = services.Bundle();
        bundle.panels = layer;
        sender = std::make_unique<shell::MessageSender>(trace);
        commands = std::make_unique<shell::AppCommands>(bundle, settings, *sender, trace);
        installers = std::make_unique<shell::InstallerRunner>(trace);
        dispatcher = std::make_unique<shell::MessageDispatcher>(bundle, settings, *commands, *installers);
        endpoint = std::make_unique<shell::BrowserEndpoint>(*dispatcher);
        QObject::connect(endpoint.get(), &shell::BrowserEndpoint::Received, host.get(),
            [this](const QString& text) { browserGot << text; });
        ASSERT_TRUE(endpoint->Listen());
        QObject::connect(
            layer, &nMenu::AppSendToManager, sender.get(), &shell::MessageSender::SendMessageToManager);
        QObject::connect(layer, &nMenu::AppBoxClick, host.get(), [this](const QString& name) {
            // The page form's handler for a program app.
            if (apps::GetAppType(name) == QLatin1String("EXE"))
                sender->SendMessageToManager(apps::AppMessage(name, QStringLiteral("run")));
        });
        QObject::connect(layer, &nMenu::aReAppAllMsgNum, host.get(), [this](qint16 n) { badgeTotal = n; });

        ASSERT_GT(folder.Start("VeltranaManager"), 0);
        ASSERT_TRUE(WaitUntil([this] { return browserGot.contains("VeltranaManagerIsRunning"); }))
            << "the manager sent no start notice";
        program = QFileInfo(folder.File("Apps/sample/sample")).canonicalFilePath();
    }
    void TearDown() override
    {
        endpoint.reset();
        LayerTest::TearDown();
        platform::SetAppPath(QString());
    }
    bool StepUntil(const std::function<bool()>& done, int ms = 10000)
    {
        return WaitUntil(
            [&] {
                Advance(15);
                return done();
            },
            ms);
    }
    QStringList Received() const
    {
        QFile f(folder.File("Apps/sample/received.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    ProgramFolder folder;
    platform::Trace trace;
    shell::Settings settings;
    messages_test::RecordingServices services;
    std::unique_ptr<shell::MessageSender> sender;
    std::unique_ptr<shell::AppCommands> commands;
    std::unique_ptr<shell::InstallerRunner> installers;
    std::unique_ptr<shell::MessageDispatcher> dispatcher;
    std::unique_ptr<shell::BrowserEndpoint> endpoint;
    int badgeTotal = -1;
    QStringList browserGot;
    QString program; // the sample app's program, as the system names a running executable
    int AppProcesses() const { return int(platform::ProcessIdsOfProgramAt(program).size()); }
};

TEST_F(AppRoadTest, StartFromTheTileBadgeEndAndUninstall)
{
    layer->aShowAppBox(Picture());
    ASSERT_TRUE(StepUntil([this] { return Shown("App_Box"); }));
    apps::mAppBox* box = layer->AppPanel().AppBox();
    ASSERT_EQ(box->TileCount(), 3);
    ASSERT_EQ(box->TileCaption(0)->text(), "broken");
    ASSERT_EQ(box->TileCaption(1)->text(), "sample");

    // Started from its tile: the manager relays "run" and starts the program, which asks for the
    // address (answered by the hub through the manager) and sets its badge.
    QTest::mouseClick(box->TileIcon(1), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(StepUntil([this] { return !layer->isVisible(); }));
    ASSERT_TRUE(
        WaitUntil([this] { return Received().contains("url=http://127.0.0.1:9/sample-page"); }, 15000))
        << Received().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([this] { return badgeTotal == 3; }));
    EXPECT_TRUE(WaitUntil([this] { return Received().contains(QStringLiteral("title=页面")); }));
    EXPECT_EQ(AppProcesses(), 1);
    EXPECT_TRUE(apps::IsProcessRunning("sample.exe"));

    // The badge on the open panel's tile: counts set while closed go with the next build, so the
    // app is asked to set it again by a second "run".
    layer->aShowAppBox(Picture());
    sender->SendMessageToManager(apps::AppMessage("sample", "run"));
    ASSERT_TRUE(StepUntil([box] { return box->TileCount(1) && box->TileCount(1)->text() == "3"; }));
    ASSERT_TRUE(StepUntil([box] { return box->TileBadge(1)->isVisible(); }));
    // A "run" also starts the program a moment later: that second copy finds the app running and
    // leaves at once. It is waited for, or it would be the app's only copy once the first ends.
    ASSERT_TRUE(WaitUntil([this] { return Received().contains("already running"); }, 15000))
        << Received().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([this] { return AppProcesses() == 1; }, 15000));
    PressLayer();
    ASSERT_TRUE(StepUntil([this] { return !layer->isVisible(); }));

    // A same-named program outside Apps/ that uninstalling must leave alone.
    QDir().mkpath(folder.File("elsewhere"));
    ASSERT_TRUE(QFile::copy("/bin/sleep", folder.File("elsewhere/sample")));
    QFile::setPermissions(
        folder.File("elsewhere/sample"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess stranger;
    stranger.start(folder.File("elsewhere/sample"), { "120" });
    ASSERT_TRUE(stranger.waitForStarted());

    // The app manager: running view lists it (from the running-apps timer), end sends "end".
    shell::RunningApps running;
    running.Refresh();
    apps::FrmAppManager manager;
    manager.SetRunningSource([&running] { return running.LstAppRun(); });
    QObject::connect(&manager, &apps::FrmAppManager::SendToManager, sender.get(),
        &shell::MessageSender::SendMessageToManager);
    QObject::connect(&manager, &apps::FrmAppManager::AppsChanged, layer, &nMenu::LoadAppData);
    manager.TimerTick();
    ASSERT_EQ(manager.RowCount(), 2);
    EXPECT_EQ(manager.Row(1)->Caption(), "sample");
    emit manager.Row(1)->Click();
    ASSERT_TRUE(manager.EndButton()->isEnabled());
    emit manager.EndButton()->Click();
    ASSERT_TRUE(WaitUntil([this] { return AppProcesses() == 0; }, 15000));
    EXPECT_TRUE(Received().contains("end"));
    EXPECT_EQ(stranger.state(), QProcess::Running); // only its name is shared

    // Started again, then uninstalled from the all-apps view: it ends, its folder goes, the
    // stranger stays and the app box drops the tile.
    sender->SendMessageToManager(apps::AppMessage("sample", "run"));
    ASSERT_TRUE(WaitUntil([this] { return AppProcesses() == 1; }, 15000));
    manager.ShowManagerType(1);
    emit manager.Row(2)->Click();
    ASSERT_EQ(manager.SelectedApp(), "sample");
    emit manager.UninstallButton()->Click();
    EXPECT_FALSE(QFileInfo::exists(folder.File("Apps/sample")));
    EXPECT_TRUE(WaitUntil([this] { return AppProcesses() == 0; }));
    EXPECT_EQ(stranger.state(), QProcess::Running);
    EXPECT_EQ(box->TileCount(), 2); // "broken" and the add tile
    EXPECT_EQ(manager.RowCount(), 2);
    stranger.kill();
    stranger.waitForFinished();
}

} // namespace
} // namespace panels::test
