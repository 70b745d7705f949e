// A network repair through the real programs: the browser's request to the real manager starts
// the real repair worker, whose reports reach an endpoint standing in for the browser.

#include "companions/common/CompanionNames.h"
#include "platform/dde/DdeEndpoint.h"

#include "BrowserStandIn.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool WriteFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

TEST(RepairRoad, WholeRepairReportsEachStepInOrderAndEnds)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString keep = outside.path() + QStringLiteral("/keep.txt");
    ASSERT_TRUE(WriteFile(keep));
    const QString cache = folder.File(QStringLiteral("User/WebData/Default/Cache/"));
    ASSERT_TRUE(WriteFile(cache + QStringLiteral("Cache_Data/data_0")));
    ASSERT_TRUE(QFile::link(outside.path(), cache + QStringLiteral("elsewhere")));
    ASSERT_TRUE(WriteFile(folder.File(QStringLiteral("User/WebData/Default/Cookies"))));

    ASSERT_TRUE(folder.AddProgram(companions::ManagerProgram()));
    ASSERT_TRUE(folder.AddProgram(companions::RepairProgram()));
    ASSERT_GT(folder.StartBrowser(), 0);
    BrowserStandIn browser;
    ASSERT_TRUE(browser.Listen());
    ASSERT_GT(folder.Start(companions::ManagerProgram()), 0);
    ASSERT_TRUE(browser.WaitForText(QStringLiteral("VeltranaManagerIsRunning")));
    browser.Clear();

    platform::dde::DdeClient client;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(client.Execute(companions::ManagerService(), companions::ManagerTopic(),
                               QStringLiteral("veltranarepairnet://TYPE=all\\\\\\")));
    // The time each report arrived.
    QList<qint64> arrived;
    while (arrived.size() < 4) {
        const int seen = static_cast<int>(arrived.size());
        if (!WaitUntil([&] { return browser.Received().size() > seen; }, 10000))
            break;
        while (arrived.size() < browser.Received().size())
            arrived.append(clock.elapsed());
    }
    const QString scheme = QStringLiteral("veltranarepairnetre://");
    EXPECT_EQ(browser.Received(),
              (QStringList{scheme + QStringLiteral("repaircachefinish"),
                           scheme + QStringLiteral("cheantempfinish"),
                           scheme + QStringLiteral("cleandnscachefinish"),
                           scheme + QStringLiteral("repairdnsfinish")}));
    ASSERT_EQ(arrived.size(), 4);
    // About 200 ms between the clean-ups (each report also passes the manager on its way).
    EXPECT_GE(arrived[1] - arrived[0], 150);
    EXPECT_GE(arrived[2] - arrived[1], 150);

    EXPECT_TRUE(WaitUntil([&] { return folder.RunningHere(companions::RepairProgram()).isEmpty(); }));
    // The browser of this folder runs: its engine's files are its own to clear, on the reports.
    EXPECT_TRUE(QFile::exists(cache + QStringLiteral("Cache_Data/data_0")));
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("User/WebData/Default/Cookies"))));
    EXPECT_TRUE(QFile::exists(keep));
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("Temp/repairdns.bat"))));
}

// Runs alone (see Sources.cmake): the worker watches the whole machine for a manager.
TEST(RepairRoad, SingleStepLeavesTheWorkerUntilTheManagerEnds)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(WriteFile(folder.File(QStringLiteral("User/WebData/Default/Cookies"))));
    ASSERT_TRUE(folder.AddProgram(companions::ManagerProgram()));
    ASSERT_TRUE(folder.AddProgram(companions::RepairProgram()));
    ASSERT_GT(folder.StartBrowser(), 0);
    BrowserStandIn browser;
    ASSERT_TRUE(browser.Listen());
    const qint64 manager = folder.Start(companions::ManagerProgram());
    ASSERT_GT(manager, 0);
    ASSERT_TRUE(browser.WaitForText(QStringLiteral("VeltranaManagerIsRunning")));

    platform::dde::DdeClient client;
    ASSERT_TRUE(client.Execute(companions::ManagerService(), companions::ManagerTopic(),
                               QStringLiteral("veltranarepairnet://TYPE=cookies\\\\\\")));
    ASSERT_TRUE(browser.WaitForText(QStringLiteral("veltranarepairnetre://cleancookies")));
    // Left to the running browser, which deletes its cookies through its engine.
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("User/WebData/Default/Cookies"))));
    // Idle after its one step, not ended.
    EXPECT_FALSE(WaitUntil([&] { return folder.RunningHere(companions::RepairProgram()).isEmpty(); }, 500));

    folder.Kill(manager);
    EXPECT_TRUE(WaitUntil([&] { return folder.RunningHere(companions::RepairProgram()).isEmpty(); }, 5000));
}

} // namespace
