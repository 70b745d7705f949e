// App extensions in the running browser: a real Veltrana4 (with its manager) in a temporary
// program folder, the sample program app installed under Apps/, and a person who opens the app
// box, starts the app from its tile, watches its badge and ends and uninstalls it in the app
// manager, all by clicks on the test display. The app talks to the browser only through the
// documented messages.

#include "RunningBrowser.h"

#include "platform/FetchTrust.h"
#include "platform/process/ProcessList.h"
#include "tests/support/TestTls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace browsertest;

namespace {

const QString kApp = QStringLiteral("sampleapp");

// One top-level window of the browser: its own pixels and where it is on the screen.
struct ShownWindow
{
    QImage picture;
    QRect place;
};

QList<ShownWindow> Windows(WindowPixels& pixels, qint64 pid)
{
    const QList<QImage> pictures = pixels.Grab(pid);
    const QList<QRect> places = pixels.Places(pid);
    QList<ShownWindow> windows;
    if (pictures.size() != places.size())
        return windows; // a window came or went between the two questions
    for (qsizetype i = 0; i < pictures.size(); ++i)
        if (pictures[i].size() == places[i].size())
            windows.append({ pictures[i], places[i] });
    return windows;
}

// The screen rectangle around the pixels that pass `test` in the window holding most of them
// (at least `least`); empty when no window holds that many.
QRect Find(WindowPixels& pixels, qint64 pid, const std::function<bool(QRgb)>& test, int least = 40)
{
    QRect best;
    int bestCount = least - 1;
    for (const ShownWindow& w : Windows(pixels, pid)) {
        const QImage rgb = w.picture.convertToFormat(QImage::Format_RGB32);
        int count = 0;
        int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                if (!test(row[x]))
                    continue;
                ++count;
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
        if (count > bestCount) {
            bestCount = count;
            best = QRect(QPoint(left, top), QPoint(right, bottom)).translated(w.place.topLeft());
        }
    }
    return best;
}

// The sample app's icon: a plain magenta square, whatever opacity its tile gives it.
bool Magenta(QRgb c)
{
    return qRed(c) - qGreen(c) > 100 && qBlue(c) - qGreen(c) > 100 && qAbs(qRed(c) - qBlue(c)) < 30;
}
// A freshly installed app's icon: cyan.
bool Cyan(QRgb c)
{
    return qGreen(c) - qRed(c) > 100 && qBlue(c) - qRed(c) > 100 && qAbs(qGreen(c) - qBlue(c)) < 30;
}
// The unread badge's red.
bool BadgeRed(QRgb c)
{
    return qRed(c) > 210 && qGreen(c) > 60 && qGreen(c) < 120 && qBlue(c) > 50 && qBlue(c) < 110;
}

bool Near(const QColor& a, const QColor& b, int step = 6)
{
    return qAbs(a.red() - b.red()) <= step && qAbs(a.green() - b.green()) <= step && qAbs(a.blue() - b.blue()) <= step;
}

// The app manager window: the one whose title bar has its blue.
ShownWindow Manager(WindowPixels& pixels, qint64 pid)
{
    for (const ShownWindow& w : Windows(pixels, pid)) {
        if (w.place.width() > 700 || w.place.height() < 200)
            continue;
        if (Near(w.picture.pixelColor(60, 36), QColor(105, 153, 211), 4))
            return w;
    }
    return {};
}

QRect ManagerWindow(WindowPixels& pixels, qint64 pid)
{
    return Manager(pixels, pid).place;
}

// The manager's place once it has stood still for a few looks (its frame carries it into place).
QRect SettledManager(WindowPixels& pixels, qint64 pid)
{
    QRect last;
    int still = 0;
    WaitUntil([&] {
        const QRect now = ManagerWindow(pixels, pid);
        still = !now.isEmpty() && now == last ? still + 1 : 0;
        last = now;
        QThread::msleep(100);
        return still >= 3;
    }, 20000);
    return still >= 3 ? last : QRect();
}

// The view highlight stands on the all-apps tab.
bool AllAppsView(WindowPixels& pixels, qint64 pid)
{
    const ShownWindow w = Manager(pixels, pid);
    return !w.picture.isNull() && Near(w.picture.pixelColor(214, 3), QColor(101, 136, 194));
}

// Where the browser's windows are, for a failure's message.
std::string Places(WindowPixels& pixels, qint64 pid)
{
    std::string text;
    for (const QRect& r : pixels.Places(pid))
        text += QStringLiteral("(%1,%2 %3x%4) ").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    return text;
}

// The top of the end and uninstall buttons: as designed, or raised to stay on view in a lower
// window, 12 px above its bottom.
int ButtonTop(const QRect& manager)
{
    return qMin(272, manager.height() - 37 - 12);
}

QImage SolidIcon(const QColor& colour)
{
    QImage icon(45, 45, QImage::Format_ARGB32);
    icon.fill(colour);
    return icon;
}

class AppsProcessTest : public RunningBrowserTest
{
protected:
    QString AppFile(const QString& name, const QString& file) const
    {
        return program.filePath(QStringLiteral("Apps/") + name + QLatin1Char('/') + file);
    }

    // The sample app as an author ships it: its program named after its folder, its descriptor
    // (GBK, CR LF) and its icon.
    void InstallSampleApp()
    {
        ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/" + kApp)));
        ASSERT_TRUE(QFile::copy(SAMPLE_APP_BINARY, AppFile(kApp, kApp)));
        QFile::setPermissions(AppFile(kApp, kApp), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(WriteFile(AppFile(kApp, "app.ini"),
            "type=EXE\r\nversion=1.0.2\r\ncompany=Sample Maker\r\nautorun=false\r\n"));
        ASSERT_TRUE(SolidIcon(QColor(230, 0, 230)).save(AppFile(kApp, "App_Icon.png")));
    }

    QByteArray Received() const { return ReadFile(AppFile(kApp, "received.log")); }

    QList<qint64> AppProcesses() const { return platform::ProcessIdsOfProgramAt(AppFile(kApp, kApp)); }

    // Opens the app box as an extension asks for it, and waits for the sample app's tile.
    QRect OpenAppBoxOnTile(WindowPixels& pixels, qint64 pid)
    {
        QRect tile;
        EXPECT_EQ(SendAppCommand("veltrana.open.appbox"), 0);
        EXPECT_TRUE(WaitUntil([&] {
            tile = Find(pixels, pid, Magenta);
            return tile.width() >= 40 && tile.height() >= 40;
        }, 30000)) << tile.x() << "," << tile.y() << " " << tile.width() << "x" << tile.height();
        return tile;
    }

    void TearDown() override
    {
        for (qint64 pid : AppProcesses())
            ::kill(pid_t(pid), SIGKILL);
        RunningBrowserTest::TearDown();
    }
};

// The whole life of a program app, by clicks: started from its tile, its requests answered, its
// badge on the tile, ended and uninstalled in the app manager.
TEST_F(AppsProcessTest, ProgramAppStartedFromItsTileIsEndedAndUninstalledInTheManager)
{
    InstallSampleApp();
    QProcess* browser = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());

    // The box lists the installed app; a click on its tile starts it through the manager.
    QRect tile = OpenAppBoxOnTile(pixels, pid);
    ASSERT_FALSE(tile.isEmpty());
    ASSERT_TRUE(ClickAt(tile.center()));
    ASSERT_TRUE(WaitUntil([&] { return !AppProcesses().isEmpty(); }, 30000)) << "the app was not started";

    // The app asks for the address and title of the page on view; the browser answers it
    // through the manager.
    ASSERT_TRUE(WaitUntil([&] {
        const QByteArray log = Received();
        return log.contains("url=" + server.Url("/green").toUtf8()) && log.contains("title=green");
    }, 30000)) << Received().toStdString();
    EXPECT_TRUE(Received().startsWith("started\n")) << Received().toStdString();

    // With the box open, the app's unread count shows on its tile at once.
    tile = OpenAppBoxOnTile(pixels, pid);
    ASSERT_FALSE(tile.isEmpty());
    EXPECT_TRUE(Find(pixels, pid, BadgeRed, 1).isEmpty()) << "a badge before any count";
    EXPECT_EQ(SendAppCommand("app.msgnum=5", kApp), 0);
    QRect badge;
    EXPECT_TRUE(WaitUntil([&] { return !(badge = Find(pixels, pid, BadgeRed)).isEmpty(); }, 20000));
    // It sits on the tile's upper right corner.
    EXPECT_TRUE(badge.intersects(tile.adjusted(0, -20, 20, 0)))
        << badge.x() << "," << badge.y() << " tile " << tile.x() << "," << tile.y();

    // The box's manager button closes the box and shows the app manager.
    const QPoint managerButton = tile.topLeft() + QPoint(608, -40);
    ASSERT_TRUE(ClickAt(managerButton));
    QRect manager = SettledManager(pixels, pid);
    ASSERT_FALSE(manager.isEmpty()) << Places(pixels, pid);
    EXPECT_TRUE(WaitUntil([&] { return Find(pixels, pid, Magenta).isEmpty(); }, 20000)) << "the box stayed open";

    // The all-apps view, the app's row, and its end: the manager passes "end" to the app.
    const QPoint allApps = manager.topLeft() + QPoint(242, 20);
    const QPoint appRow = manager.topLeft() + QPoint(80, 41 + 30 + 15);
    const QPoint endRun = manager.topLeft() + QPoint(308 + 56, ButtonTop(manager) + 18);
    ASSERT_TRUE(ClickAt(allApps));
    EXPECT_TRUE(WaitUntil([&] { return AllAppsView(pixels, pid); }, 20000)) << Places(pixels, pid);
    // The end button is there for an app marked as running when its row is chosen: the row is
    // chosen again (and the button pressed) only after an end has had its time to arrive.
    EXPECT_TRUE(WaitUntil([&] {
        ClickAt(appRow);
        ClickAt(endRun);
        return WaitUntil([&] { return Received().contains("\nend\n"); }, 10000);
    }, 60000)) << Received().toStdString() << Places(pixels, pid);
    EXPECT_TRUE(WaitUntil([&] { return AppProcesses().isEmpty(); }, 20000)) << "the app did not end";

    // The app runs again, and a program of the same name runs outside Apps/.
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::copy("/bin/sleep", outside.filePath(kApp)));
    QFile::setPermissions(outside.filePath(kApp), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess namesake;
    namesake.start(outside.filePath(kApp), { "600" });
    ASSERT_TRUE(namesake.waitForStarted(5000));
    QProcess app;
    app.setWorkingDirectory(program.filePath("Apps/" + kApp));
    app.start(AppFile(kApp, kApp), {});
    ASSERT_TRUE(app.waitForStarted(5000));

    // The manager is hidden by its own button, shown again by the app command, and uninstalls.
    ASSERT_TRUE(ClickAt(manager.topLeft() + QPoint(manager.width() - 18, 21)));
    EXPECT_TRUE(WaitUntil([&] { return ManagerWindow(pixels, pid).isEmpty(); }, 20000)) << "still shown " << Places(pixels, pid);
    EXPECT_EQ(SendAppCommand("veltrana.open.appmanager"), 0);
    manager = SettledManager(pixels, pid);
    ASSERT_FALSE(manager.isEmpty()) << Places(pixels, pid);
    // Shown again as it was hidden: in the all-apps view.
    EXPECT_TRUE(AllAppsView(pixels, pid));
    ASSERT_TRUE(ClickAt(manager.topLeft() + QPoint(80, 41 + 30 + 15)));
    ASSERT_TRUE(ClickAt(manager.topLeft() + QPoint(428 + 56, ButtonTop(manager) + 18)));
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(program.filePath("Apps/" + kApp)); }, 30000))
        << "the folder is still there";
    EXPECT_TRUE(WaitUntil([&] { return app.state() == QProcess::NotRunning; }, 10000))
        << "the app's own process was not ended";
    EXPECT_EQ(namesake.state(), QProcess::Running) << "a program outside Apps/ was ended";
    EXPECT_TRUE(QFileInfo(program.filePath("Apps")).isDir());
    namesake.kill();
    namesake.waitForFinished(5000);

    // The box no longer shows the tile: only the add tile is left.
    EXPECT_EQ(SendAppCommand("veltrana.open.appbox"), 0);
    EXPECT_TRUE(WaitUntil([&] {
        return WindowPixels::Share(pixels.Grab(pid), Qt::white) > 0.3 && Find(pixels, pid, Magenta).isEmpty();
    }, 20000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// An app whose program is a link to a program outside its folder is never started by its
// automatic start when the box is built. The sample app's start from its tile, asked for after
// it, shows the manager has passed it by.
TEST_F(AppsProcessTest, AppProgramLinkedOutOfItsFolderIsNeverStarted)
{
    InstallSampleApp();
    QTemporaryDir outside;
    const QString ran = outside.filePath("ran.txt");
    ASSERT_TRUE(WriteFile(outside.filePath("tool"), "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(ran) + "'\n"));
    QFile::setPermissions(outside.filePath("tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString name = QStringLiteral("linked");
    ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/" + name)));
    ASSERT_TRUE(QFile::link(outside.filePath("tool"), AppFile(name, name)));
    ASSERT_TRUE(WriteFile(AppFile(name, "app.ini"), "type=EXE\r\nversion=1.0\r\ncompany=Sample Maker\r\nautorun=true\r\n"));
    ASSERT_TRUE(SolidIcon(QColor(0, 200, 200)).save(AppFile(name, "App_Icon.png")));

    QProcess* browser = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());

    // The box is built (the linked app's automatic start goes out), then the sample's tile is clicked.
    const QRect tile = OpenAppBoxOnTile(pixels, pid);
    ASSERT_FALSE(tile.isEmpty());
    ASSERT_TRUE(ClickAt(tile.center()));
    ASSERT_TRUE(WaitUntil([&] { return !AppProcesses().isEmpty(); }, 30000)) << "the sample app was not started";
    EXPECT_FALSE(QFileInfo::exists(ran)) << ReadFile(ran).toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A program app written in Python, started through "#!/usr/bin/env python3" with the interpreter
// found by a launcher on the path (as a version manager's shim finds it: the process runs an
// interpreter of another name than the one on the path): the manager lists it as running, and
// its uninstall ends its process before the folder goes.
TEST_F(AppsProcessTest, ScriptAppRunThroughEnvIsSeenRunningAndEndedByItsUninstall)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        GTEST_SKIP() << "no " << python.toStdString();
    // The launcher, first on the path of the browser, its manager and the app.
    QTemporaryDir launchers;
    ASSERT_TRUE(WriteFile(launchers.filePath("python3"), "#!/bin/sh\nexec " + python.toUtf8() + " \"$@\"\n"));
    QFile::setPermissions(launchers.filePath("python3"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString name = QStringLiteral("pyapp");
    ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/" + name)));
    // It says where it runs, then waits.
    ASSERT_TRUE(WriteFile(AppFile(name, name),
        "#!/usr/bin/env python3\nimport os, time\n"
        "with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pid.tmp'), 'w') as f:\n"
        "    f.write(str(os.getpid()))\n"
        "while True:\n    time.sleep(1)\n"));
    QFile::setPermissions(AppFile(name, name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(WriteFile(AppFile(name, "app.ini"), "type=EXE\r\nversion=1.0\r\ncompany=Sample Maker\r\nautorun=false\r\n"));
    ASSERT_TRUE(SolidIcon(QColor(230, 0, 230)).save(AppFile(name, "App_Icon.png")));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(launchers.path()) + ':' + path);
    QProcess* browser = Launch({ server.Url("/green") });
    qputenv("PATH", path);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());

    // Started from its tile, through the manager.
    const QRect tile = OpenAppBoxOnTile(pixels, pid);
    ASSERT_FALSE(tile.isEmpty());
    ASSERT_TRUE(ClickAt(tile.center()));
    qint64 app = 0;
    ASSERT_TRUE(WaitUntil([&] {
        app = ReadFile(AppFile(name, "pid.tmp")).toLongLong();
        return app > 0;
    }, 30000)) << "the app was not started";
    const auto runs = [app] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(app));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
    };
    ASSERT_TRUE(runs());
    ASSERT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(app)).symLinkTarget(), QFileInfo(python).canonicalFilePath());

    // The manager, on its running view: the app's row, once chosen, shows the app's picture.
    EXPECT_TRUE(WaitUntil([&] { return Find(pixels, pid, Magenta).isEmpty(); }, 20000)) << "the box stayed open";
    EXPECT_EQ(SendAppCommand("veltrana.open.appmanager"), 0);
    const QRect manager = SettledManager(pixels, pid);
    ASSERT_FALSE(manager.isEmpty()) << Places(pixels, pid);
    const QPoint runningView = manager.topLeft() + QPoint(179, 20);
    const QPoint appRow = manager.topLeft() + QPoint(80, 41 + 30 + 15);
    // The running view follows the running list on its timer, which may not hold the app yet:
    // the view and the row are chosen again only after the row has had its time to show the
    // app's picture.
    EXPECT_TRUE(WaitUntil([&] {
        ClickAt(runningView);
        ClickAt(appRow);
        return WaitUntil([&] { return !Find(pixels, pid, Magenta).isEmpty(); }, 10000);
    }, 60000)) << "the app is not listed as running";

    // Its uninstall ends it, then removes its folder.
    ASSERT_TRUE(ClickAt(appRow));
    ASSERT_TRUE(ClickAt(manager.topLeft() + QPoint(428 + 56, ButtonTop(manager) + 18)));
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(program.filePath("Apps/" + name)); }, 30000))
        << "the folder is still there";
    EXPECT_TRUE(WaitUntil([&] { return !runs(); }, 10000)) << "the app's process was not ended";
    if (runs())
        ::kill(pid_t(app), SIGKILL);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A view tab takes the press it is given: the title bar under it, which drags the manager, never
// sees it. A hand that presses the running-view tab and slides off before it lets go leaves the
// window where it stands (and the view as it was).
TEST_F(AppsProcessTest, PressOnAViewTabNeverDragsTheManager)
{
    QProcess* browser = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());
    EXPECT_EQ(SendAppCommand("veltrana.open.appmanager"), 0);
    const QRect manager = SettledManager(pixels, pid);
    ASSERT_FALSE(manager.isEmpty()) << Places(pixels, pid);

    // The tab's press lights it (a white flash over its blue), wherever the window is by then.
    const auto flashed = [&] {
        const ShownWindow w = Manager(pixels, pid);
        return !w.picture.isNull() && w.picture.pixelColor(150, 3).red() > 140;
    };
    ASSERT_FALSE(flashed());
    const QPoint tab = manager.topLeft() + QPoint(179, 20);
    {
        HeldButton hand(tab);
        ASSERT_TRUE(WaitUntil(flashed, 20000)) << "the press on the tab was not taken";
        hand.MoveTo(tab + QPoint(-120, 90));
        hand.Release();
    }
    // The flash fades once the button is up.
    EXPECT_TRUE(WaitUntil([&] { return !flashed(); }, 20000));
    const QRect now = ManagerWindow(pixels, pid);
    EXPECT_TRUE(now == manager) << "the window moved to " << now.x() << "," << now.y() << " from "
                                << manager.x() << "," << manager.y();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A running app's row in the running view takes a click whose button is down while the view
// follows the running list (its timer looks every 400 ms, and here another app starts meanwhile).
TEST_F(AppsProcessTest, RunningAppRowHeldWhileTheListChangesIsChosen)
{
    InstallSampleApp();
    // A second program app, its name after the first's.
    const QString second = QStringLiteral("zapp");
    ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/" + second)));
    ASSERT_TRUE(QFile::copy(SAMPLE_APP_BINARY, AppFile(second, second)));
    QFile::setPermissions(AppFile(second, second), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(WriteFile(AppFile(second, "app.ini"), "type=EXE\r\nversion=1.0\r\ncompany=Sample Maker\r\n"));
    ASSERT_TRUE(SolidIcon(QColor(0, 220, 220)).save(AppFile(second, "App_Icon.png")));

    QProcess* browser = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());
    const auto start = [&](QProcess& app, const QString& name) {
        app.setWorkingDirectory(program.filePath("Apps/" + name));
        app.start(AppFile(name, name), {});
        return app.waitForStarted(5000);
    };
    QProcess first;
    ASSERT_TRUE(start(first, kApp));

    EXPECT_EQ(SendAppCommand("veltrana.open.appmanager"), 0);
    const QRect manager = SettledManager(pixels, pid);
    ASSERT_FALSE(manager.isEmpty()) << Places(pixels, pid);
    // Row i of the list, as the window shows it now; a row that holds a caption has dark text.
    const auto row = [&](int i) {
        const ShownWindow w = Manager(pixels, pid);
        return w.picture.isNull() ? QImage() : w.picture.copy(0, 41 + 30 * i, 185, 30);
    };
    const auto captioned = [&](int i) {
        const QImage r = row(i).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                if (qGray(r.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return captioned(1) && !captioned(2); }, 30000)) << "the app is not listed as running";

    // A pressed row is shaded darker (a fifth of its shade; under the pointer alone, a tenth).
    const auto pressed = [&] {
        const QImage r = row(1);
        return !r.isNull() && qGray(r.pixel(150, 15)) < 246;
    };
    ASSERT_FALSE(pressed());
    const QPoint appRow = manager.topLeft() + QPoint(80, 41 + 30 + 15);
    {
        HeldButton hand(appRow);
        ASSERT_TRUE(WaitUntil(pressed, 20000)) << "the press on the row was not taken";
        QProcess other;
        ASSERT_TRUE(start(other, second));
        EXPECT_TRUE(WaitUntil([&] { return captioned(2); }, 30000)) << "the second app is not listed";
        hand.Release();
        EXPECT_TRUE(WaitUntil([&] { return !Find(pixels, pid, Magenta).isEmpty(); }, 20000))
            << "the held row's click was lost";
        KeepWindows(pixels, pid, manager, "VELTRANA_SHOT_DIR", "running-row-chosen");
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A web app's tile opens its address filled with the page on view; the add tile opens the app
// store on the maker's site.
TEST_F(AppsProcessTest, WebAppAndAddTileOpenTheirPages)
{
    const QString name = QStringLiteral("webapp");
    ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/" + name)));
    ASSERT_TRUE(WriteFile(AppFile(name, "app.ini"),
        "type=URL\r\nurl=" + server.Url("/red").toUtf8() + "?t=[TITLE]&from=[URL]\r\n"));
    ASSERT_TRUE(SolidIcon(QColor(0, 220, 220)).save(AppFile(name, "App_Icon.png")));
    // The maker's site is an https server of this test, which the engine lets through.
    pageview::LocalPageServer maker;
    maker.UseTls(testtls::ServerConfiguration());
    ASSERT_TRUE(maker.Start());
    maker.AddPage("/veltrana4appstore/", ColourPage("store", "#2b6cb0"));
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", maker.Url("/").toUtf8());
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --ignore-certificate-errors");
    QProcess* browser = Launch({ server.Url("/green") });
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());

    const auto openBox = [&] {
        QRect tile;
        EXPECT_EQ(SendAppCommand("veltrana.open.appbox"), 0);
        EXPECT_TRUE(WaitUntil([&] {
            tile = Find(pixels, pid, Cyan);
            return tile.width() >= 40 && tile.height() >= 40;
        }, 30000));
        return tile;
    };
    QRect tile = openBox();
    ASSERT_FALSE(tile.isEmpty());
    ASSERT_TRUE(ClickAt(tile.center()));
    const QString filled = "/red?t=green&from=" + server.Url("/green");
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().contains(filled); }, 30000))
        << server.Requested().join(' ').toStdString();

    // The add tile follows the app's tile in its row.
    tile = openBox();
    ASSERT_FALSE(tile.isEmpty());
    ASSERT_TRUE(ClickAt(tile.center() + QPoint(90, 0)));
    // Over the site's own https.
    EXPECT_TRUE(WaitUntil([&] { return maker.Requested().contains("/veltrana4appstore/"); }, 30000))
        << maker.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// An app installed from the app store while the box is open gets its tile at once, and the
// installer that brought it has run and is gone. The person says 安装 to the store's link, which
// makes the app's folder with its placeholder icon; the test plays the download worker: the
// installer with its record of having come over https from the product's site, and the icon it
// brings.
TEST_F(AppsProcessTest, AppInstalledFromTheStoreAppearsInTheOpenBox)
{
    InstallSampleApp();
    const QByteArray site = "https://127.0.0.1:9/";
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", site);
    QProcess* browser = LaunchWithDebugTrace({ server.Url("/green") });
    qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());

    const QString name = QStringLiteral("storeapp");
    const QString store = site + "veltrana4appstore/downloads/veltrana4appinstall_" + name;
    // The person has been using the window: it has the keys when the question comes.
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + store + ".html"), 0);
    ASSERT_TRUE(ClickInstallOnceItCounts(frame));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(AppFile(name, "App_Icon.png")); }, 20000));
    ASSERT_FALSE(OpenAppBoxOnTile(pixels, pid).isEmpty());
    EXPECT_TRUE(Find(pixels, pid, Cyan).isEmpty());

    // What the store's download left: the installer, and the icon the installer brings.
    ASSERT_TRUE(SolidIcon(QColor(0, 220, 220)).save(AppFile(name, "App_Icon.png")));
    ASSERT_TRUE(WriteFile(AppFile(name, "installapp.exe"), "#!/bin/sh\nprintf 'type=URL\\r\\nurl=http://127.0.0.1/\\r\\n' > app.ini\n"));
    ASSERT_TRUE(platform::WriteFetchRecord(AppFile(name, "installapp.exe"), { store + ".exe" }));
    EXPECT_EQ(Send("veltranainstallappback://ID=app\\\\\\TP=success\\\\\\PATH=" + AppFile(name, "installapp.exe") + "\\\\\\"), 0);

    EXPECT_TRUE(WaitUntil([&] { return !Find(pixels, pid, Cyan).isEmpty(); }, 20000)) << "no tile for the new app";
    EXPECT_FALSE(Find(pixels, pid, Magenta).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(AppFile(name, "installapp.exe")); }, 20000));
    EXPECT_TRUE(ReadFile(AppFile(name, "app.ini")).startsWith("type=URL\r\n"));
    EXPECT_FALSE(QFileInfo::exists(AppFile(name, "installapp.from")));
}

} // namespace
