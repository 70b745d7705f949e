#include "shell/data/FrmLoadConfig.h"

#include "shell/data/tests/DataTestSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include "tests/support/Utf8.h"

using testsupport::U;

using datatest::DataFolder;
using shell::FrmLoadConfig;
using shell::RunningApps;

namespace {

QStringList Shown(FrmLoadConfig& form, const char* list)
{
    auto* view = form.findChild<QListView*>(QLatin1String(list));
    if (!view)
        return { QStringLiteral("<no list>") };
    return static_cast<QStringListModel*>(view->model())->stringList();
}

TEST_F(DataFolder, FormLoadsTheFilesAtCreationAndShowsThemAsTheDataWindow)
{
    WriteBytes(
        QStringLiteral("User/Favorites/Vt4favorites.dat"), "<name>[W]fav</name><url>f.example</url>\r\n");
    WriteBytes(QStringLiteral("User/QuickLink/Vt4QuickLink.dat"), "<name>q</name><url>q.example</url>\r\n");
    trace.AddDebugLine(QStringLiteral("before the form"));
    FrmLoadConfig form(trace);
    EXPECT_EQ(form.objectName(), QStringLiteral("FrmLoadConfig"));
    EXPECT_EQ(form.windowTitle(), U("加载数据"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Data().Fav().Names(), QStringList { U("[W]fav") });
    EXPECT_EQ(form.Data().QuickLink().QLUrl(0), U("q.example"));

    EXPECT_TRUE(form.findChildren<QGroupBox*>().isEmpty()); // made when first shown

    form.ShowMonitor();
    EXPECT_TRUE(form.isVisible());
    QStringList captions;
    for (auto* box : form.findChildren<QGroupBox*>())
        captions.append(box->title());
    EXPECT_EQ(captions,
        (QStringList {
            U("历史记录"), U("最近关闭"), U("快速链接"), U("搜索扩展"), U("书签"), U("正在运行") }));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("mButton1"))->text(), U("关闭(&C)"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("mButton2"))->text(), U("检查更新"));
    EXPECT_EQ(form.pos(), QPoint(0, 0));
    EXPECT_EQ(Shown(form, "FavName"), QStringList { U("[W]fav") });
    EXPECT_EQ(Shown(form, "FavPathName"), QStringList { U("W") });
    EXPECT_EQ(Shown(form, "QLUrl").value(0), U("q.example"));

    // Changes while the window is open reach it.
    form.AddHistory(U("页"), U("http://p.example/"));
    form.AddDebugLine(QStringLiteral("after"));
    QTRY_COMPARE(Shown(form, "HisToday_URL"), QStringList { U("p.example/") });
    EXPECT_EQ(form.findChild<QPlainTextEdit*>(QStringLiteral("TxBug"))->toPlainText(),
        QStringLiteral("before the form\nafter"));

    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("mButton1")), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Data().HisToday().Count(), 1); // hiding does not touch the tables
}

struct UpdateCase
{
    const char* name;
    const char* label;
    bool sends;
};

class UpdateButtonTest : public DataFolder, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(UpdateButtonTest, SendsTheUpdateOnlyWhenANewVersionWasFound)
{
    FrmLoadConfig form(trace, nullptr, false);
    QStringList sent;
    form.SetUpdateLabel([] { return U(GetParam().label); });
    form.SetSendToManager([&sent](const QString& text) { sent.append(text); });
    form.mButton2_Click();
    EXPECT_EQ(sent, GetParam().sends ? QStringList { QStringLiteral("veltranaupdate") } : QStringList {});
    EXPECT_EQ(trace.Lines().contains(U(">>>检查到新版本")), GetParam().sends);
}

INSTANTIATE_TEST_SUITE_P(Labels, UpdateButtonTest,
    ::testing::Values(UpdateCase { "NewVersion", "发现最新版本：4.2.0", true },
        UpdateCase { "NewVersionNoNumber", "发现最新版本：", true },
        UpdateCase { "UpToDate", "目前已是最新版本", false }, UpdateCase { "Empty", "", false },
        UpdateCase { "WithoutColon", "发现最新版本", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolder, ClosedPageMenuReopensTheChosenPage)
{
    FrmLoadConfig form(trace, nullptr, false);
    form.Data().LstClose().Assign(
        { U("一"), U("二"), U("三") }, { U("1.example"), U("2.example"), U("3.example") });
    form.LoadCloseMenu();
    EXPECT_EQ(form.MnClose().title(), U("最近关闭"));
    const QList<QAction*> items = form.MnClose().actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(2)->text(), U("三"));
    QSignalSpy opened(&form, &FrmLoadConfig::OpenUrlRequested);
    items.at(2)->trigger();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), U("3.example"));
    EXPECT_EQ(form.Data().LstClose().Urls(), (QStringList { U("1.example"), U("2.example") }));
}

TEST_F(DataFolder, FormOwnsWhatItIsGiven)
{
    QPointer<QObject> hosted;
    {
        FrmLoadConfig form(trace, nullptr, false);
        hosted = form.Host(std::make_unique<QObject>());
        EXPECT_EQ(hosted->parent(), &form);
        EXPECT_TRUE(form.Apps().TimAppLst().isActive());
        EXPECT_EQ(form.Apps().TimAppLst().interval(), 250);
    }
    EXPECT_TRUE(hosted.isNull());
}

// ---- running apps

TEST_F(DataFolder, RunningAppsListsOnlyRunningProgramApps)
{
    RunningApps apps;
    QStringList asked;
    apps.SetProcessQuery([&asked](const QString& exe) {
        asked.append(exe);
        return exe == QLatin1String("clock") || exe == QLatin1String("finder")
            || exe == QLatin1String("notes");
    });
    apps.Refresh();
    EXPECT_TRUE(apps.LstAppRun().isEmpty()); // no Apps folder

    WriteBytes(QStringLiteral("Apps/clock/app.ini"), "name=clock\r\ntype=EXE\r\n");
    WriteBytes(QStringLiteral("Apps/finder/app.ini"), "type=SEARCH\r\n"); // not a program app
    WriteBytes(QStringLiteral("Apps/idle/app.ini"), "type=EXE\r\n"); // not running
    WriteBytes(QStringLiteral("Apps/notes/app.ini"), "type=exe\r\n"); // type compared exactly
    WriteBytes(QStringLiteral("Apps/readme.txt"), "a file, not an app");
    QSignalSpy changed(&apps, &RunningApps::Changed);
    apps.Refresh();
    EXPECT_EQ(apps.LstAppRun(), QStringList { QStringLiteral("clock") });
    EXPECT_EQ(changed.count(), 1);
    apps.Refresh();
    EXPECT_EQ(changed.count(), 1); // an unchanged list is not announced again
    EXPECT_TRUE(asked.contains(QStringLiteral("clock")));
}

// The real process list: an app runs when one of this user's processes runs a program from its
// folder (a script app through its interpreter too); a program elsewhere that only shares the
// app's name, or a program reading the app's files, does not make it run.
TEST_F(DataFolder, RunningAppsFindTheProgramsOfTheAppFolders)
{
    const auto program = [this](const QString& relative, const QByteArray& bytes) {
        WriteBytes(relative, bytes);
        QFile::setPermissions(Path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return Path(relative);
    };
    QFile sleep(QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(sleep.open(QIODevice::ReadOnly));
    const QByteArray sleepBytes = sleep.readAll();
    WriteBytes(QStringLiteral("Apps/binary/app.ini"), "type=EXE\r\n");
    WriteBytes(QStringLiteral("Apps/scripted/app.ini"), "type=EXE\r\n");
    WriteBytes(QStringLiteral("Apps/namesake/app.ini"), "type=EXE\r\n");
    WriteBytes(QStringLiteral("Apps/read/app.ini"), "type=EXE\r\n");
    const QString binary = program(QStringLiteral("Apps/binary/binary"), sleepBytes);
    const QString script = program(QStringLiteral("Apps/scripted/scripted"), "#!/bin/sh\nsleep 60\n");
    const QString elsewhere = program(QStringLiteral("elsewhere/namesake"), sleepBytes);
    WriteBytes(QStringLiteral("Apps/read/notes.txt"), "notes\n");

    QProcess a, b, c, d;
    a.start(binary, { "60" });
    b.start(script, {});
    c.start(elsewhere, { "60" });
    d.start(QStringLiteral("/usr/bin/tail"), { "-f", Path(QStringLiteral("Apps/read/notes.txt")) });
    for (QProcess* p : { &a, &b, &c, &d })
        ASSERT_TRUE(p->waitForStarted());

    RunningApps apps;
    apps.Refresh();
    EXPECT_EQ(apps.LstAppRun(), (QStringList { QStringLiteral("binary"), QStringLiteral("scripted") }));

    // The timer's passes, off this thread, see the script app end.
    b.kill();
    b.waitForFinished();
    QSignalSpy changed(&apps, &RunningApps::Changed);
    apps.TimAppLst().start();
    EXPECT_TRUE(changed.wait(5000));
    EXPECT_EQ(apps.LstAppRun(), QStringList { QStringLiteral("binary") });
    for (QProcess* p : { &a, &c, &d }) {
        p->kill();
        p->waitForFinished();
    }
}

// A script app started through "#!/usr/bin/env python3" whose interpreter a launcher on the path
// starts (a version manager's shim): the process runs an interpreter of another name and place
// than the one the path names, and is still the app's.
TEST_F(DataFolder, RunningAppsFindAScriptAppWhoseInterpreterALauncherStarted)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        GTEST_SKIP() << "no " << python.toStdString();
    WriteBytes(QStringLiteral("Apps/launched/app.ini"), "type=EXE\r\n");
    WriteBytes(QStringLiteral("Apps/launched/launched"), "#!/usr/bin/env python3\nimport time\ntime.sleep(60)\n");
    WriteBytes(QStringLiteral("launchers/python3"), "#!/bin/sh\nexec " + python.toUtf8() + " \"$@\"\n");
    for (const char* file : {"Apps/launched/launched", "launchers/python3"})
        QFile::setPermissions(Path(QString::fromLatin1(file)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Path(QStringLiteral("launchers"))) + ':' + path);
    QProcess app;
    app.start(Path(QStringLiteral("Apps/launched/launched")), {});
    const bool started = app.waitForStarted();
    // Until the launcher has handed over to the interpreter.
    const QString interpreter = QFileInfo(python).canonicalFilePath();
    QDeadlineTimer deadline(10000);
    while (started && QFileInfo(QStringLiteral("/proc/%1/exe").arg(app.processId())).symLinkTarget() != interpreter
        && !deadline.hasExpired())
        QTest::qWait(10);
    // The interpreter's command line comes a moment after its program at the exec: a look in
    // between sees a process without arguments, and the next look finds the app.
    RunningApps apps;
    apps.Refresh();
    while (started && apps.LstAppRun().isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(10);
        apps.Refresh();
    }
    qputenv("PATH", path);
    EXPECT_TRUE(started);
    EXPECT_EQ(apps.LstAppRun(), QStringList { QStringLiteral("launched") });
    app.kill();
    app.waitForFinished();
}

// A process looked at during its exec: the look reads the arguments before they are there, and
// they come a moment later, before the look is over (a busy machine makes that moment long). The
// process is not remembered as no app's: the next pass finds the app its interpreter runs.
TEST_F(DataFolder, RunningAppsLookAgainAtAProcessWhoseCommandLineCameDuringTheLook)
{
    WriteBytes(QStringLiteral("Apps/late/app.ini"), "type=EXE\r\n");
    WriteBytes(QStringLiteral("Apps/late/late"), "#!/usr/bin/env python3\n");
    const QString script = QFileInfo(Path(QStringLiteral("Apps/late/late"))).canonicalFilePath();
    ASSERT_FALSE(script.isEmpty());
    bool arrived = false;
    RunningApps::ProcessLook look;
    look.ids = [] { return QList<qint64> { 4242 }; };
    look.executable = [](qint64) { return QStringLiteral("/usr/bin/python3.11"); };
    look.hasCommandLine = [&arrived](qint64) { return arrived; };
    look.programInside = [&](qint64, const QString& folder) {
        const QString program = arrived && script.startsWith(folder) ? script : QString();
        arrived = true;
        return program;
    };
    RunningApps apps;
    apps.SetProcessLook(look);
    apps.Refresh();
    EXPECT_TRUE(apps.LstAppRun().isEmpty());
    apps.Refresh();
    EXPECT_EQ(apps.LstAppRun(), QStringList { QStringLiteral("late") });
}

// Only the first 64 KiB of a descriptor are read, however large the file.
TEST_F(DataFolder, RunningAppsReadOnlyTheHeadOfALargeDescriptor)
{
    WriteBytes(QStringLiteral("Apps/large/app.ini"), "version=1\r\n" + QByteArray(80 * 1024, 'x') + "\r\ntype=EXE\r\n");
    WriteBytes(QStringLiteral("Apps/small/app.ini"), "version=1\r\ntype=EXE\r\n");
    EXPECT_EQ(RunningApps::AppTypeFromDescriptor(QStringLiteral("large")), QString());
    EXPECT_EQ(RunningApps::AppTypeFromDescriptor(QStringLiteral("small")), QStringLiteral("EXE"));
    // A changed descriptor is read again.
    WriteBytes(QStringLiteral("Apps/small/app.ini"), "version=1\r\ntype=URL\r\n");
    EXPECT_EQ(RunningApps::AppTypeFromDescriptor(QStringLiteral("small")), QStringLiteral("URL"));
}

TEST_F(DataFolder, TimerTickEmptiesTodayAfterMidnight)
{
    FrmLoadConfig form(trace, nullptr, false);
    QDateTime clock(QDate(2020, 3, 1), QTime(23, 59, 59));
    form.Data().SetClock([&clock] { return clock; });
    // The wait for midnight reads the same clock: aimed a second ahead.
    form.NewDay().SetClock([&clock] { return clock; });
    form.Data().HLoadHisFile();
    form.Apps().SetProcessQuery([](const QString&) { return false; });
    EXPECT_EQ(form.AddHistory(U("a"), U("a.example")), 0);
    clock = QDateTime(QDate(2020, 3, 2), QTime(0, 0, 1));
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.Data().HisToday().Count() == 0; }, 20000));
}

} // namespace
