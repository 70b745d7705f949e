// The uninstaller the setup program puts into the program folder, run as a user runs it after
// an installation by the install steps: it removes what the installation wrote and the
// registrations that start this installation, keeps the user's data unless told otherwise,
// and leaves everything else alone.

#include "installer/InstallSteps.h"
#include "installer/InstallTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer;

namespace {

// The install's steps, the uninstaller and the tools the tests run are waited for until they end,
// however long a busy machine makes them: each does real work (the uninstaller reads every
// process of the machine), and a hang is caught by the test's own time limit.
constexpr int kUntilItEnds = -1;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A path as the Exec line of a desktop entry quotes it (the browser's default-browser entry).
QString ExecQuoted(const QString& path)
{
    QString out = QStringLiteral("\"");
    for (QChar c : path) {
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\\\\\");
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            out += QStringLiteral("\\\\");
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

class UninstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Quotes, a dollar, a percent sign and a letter outside GBK: every escape of the
        // desktop entries' Exec lines is needed to name this folder.
        home = dir.path() + QStringLiteral("/fran$çois \"q\" 100%");
        documents = home + QStringLiteral("/Documents");
        QDir().mkpath(documents);
        target = documents + QStringLiteral("/Veltrana4/");
        menu = home + QStringLiteral("/.local/share/applications");
        engineLeftovers = home + QStringLiteral("/.local/share/Veltrana4/QtWebEngine");
        desktop = home + QStringLiteral("/Desktop");
        mimeapps = home + QStringLiteral("/.config/mimeapps.list");
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    }

    void TearDown() override
    {
        for (QProcess* p : {&running, &other})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kUntilItEnds);
            }
    }

    // Installs an archive of the two programs, the data folders and the real uninstaller.
    void Install()
    {
        const QString tree = dir.path() + QStringLiteral("/tree");
        QDir(tree).removeRecursively();
        Write(tree + QLatin1Char('/') + kBrowserProgram, "#!/bin/sh\n", true);
        Write(tree + QLatin1Char('/') + kManagerProgram, "#!/bin/sh\n", true);
        Write(tree + QStringLiteral("/Theme/default/backpicture.jpg"), "picture");
        Write(tree + QStringLiteral("/Customize/About.ini"), "about");
        Write(tree + QLatin1Char('/') + kUninstaller,
            ReadAll(QStringLiteral(VELTRANA_SOURCE_DIR) + QStringLiteral("/installer/uninstall.sh")), true);
        Write(tree + QStringLiteral("/VeltranaUninstall"),
            ReadAll(QStringLiteral(VELTRANA_PROGRAM_DIR) + QStringLiteral("/VeltranaUninstall")), true);
        const QString archive = dir.path() + QStringLiteral("/payload.tar.gz");
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), tree, QStringLiteral(".")});
        ASSERT_TRUE(tar.waitForFinished(kUntilItEnds));
        const QByteArray bytes = ReadAll(archive);
        InstallSource source;
        source.movie = "RIFF-movie";
        source.writeArchive = [bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); };
        InstallSteps steps(source, 10, documents);
        steps.SetLinkFolders(menu, desktop);
        while (steps.Running()) {
            steps.Tick(target);
            QTest::qWait(20);
        }
        ASSERT_EQ(steps.Progress(), 100);
        steps.Cleanup();
    }

    // What the browser writes while it is used, and its default-browser registration.
    void UseTheBrowser()
    {
        Write(target + QStringLiteral("User/Favorites/Vt4favorites.dat"), "favourites");
        Write(target + QStringLiteral("User/WebData/Default/Cookies"), "cookies");
        Write(target + QStringLiteral("Apps/notes/app.ini"), "app");
        Write(target + QStringLiteral("Temp/pagetitle.tmp"), "title");
        // A theme from the store, its installer's file beside it, and a picture added to the
        // distributor's folder.
        Write(target + QStringLiteral("Theme/oceantheme/style.ini"), "style");
        Write(target + QStringLiteral("Theme/oceantheme/installtheme.exe"), "installer");
        Write(target + QStringLiteral("Customize/Logo.png"), "logo");
        Write(target + kIconFile, "icon");
        Write(target + QStringLiteral("dwnmessage.ini.lock"), "");
        // Earlier versions left the web engine's settings of their profile in the user's data folder.
        Write(engineLeftovers + QStringLiteral("/Veltrana/user_prefs.json"), "{}");
        Write(menu + QStringLiteral("/veltrana4-browser.desktop"),
            ("[Desktop Entry]\nType=Application\nName=星澜浏览器\nExec=" + ExecQuoted(target + kBrowserProgram)
                + " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
                .toUtf8());
        Write(mimeapps, "[Default Applications]\ntext/plain=editor.desktop\n"
                        "x-scheme-handler/http=veltrana4-browser.desktop;\n"
                        "x-scheme-handler/https=veltrana4-browser.desktop;\n\n"
                        "[Added Associations]\nx-scheme-handler/http=other.desktop;veltrana4-browser.desktop;\n"
                        "image/png=viewer.desktop;\n");
    }

    // Runs the installed uninstaller; on a terminal when `typed` is given (its answer).
    int Uninstall(const QStringList& args, const QByteArray* typed = nullptr)
    {
        QProcess remover;
        remover.setProcessEnvironment(environment);
        if (typed) {
            QString command = QStringLiteral("'") + target + kUninstaller + QStringLiteral("'");
            for (const QString& a : args)
                command += QLatin1Char(' ') + a;
            remover.start(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
            remover.waitForStarted(kUntilItEnds);
            remover.write(*typed);
        } else {
            remover.setStandardInputFile(QProcess::nullDevice());
            remover.start(target + kUninstaller, args);
        }
        EXPECT_TRUE(remover.waitForFinished(kUntilItEnds));
        output = QString::fromUtf8(remover.readAllStandardOutput() + remover.readAllStandardError());
        return remover.exitStatus() == QProcess::NormalExit ? remover.exitCode() : -1;
    }

    // Everything below the folder, relative to it, sorted, one name a line.
    static std::string Listed(QStringList names)
    {
        names.sort();
        return names.join(QLatin1Char('\n')).toStdString();
    }

    QStringList Left(const QString& folder) const
    {
        QStringList names;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next().mid(folder.size());
        names.sort();
        return names;
    }

    // The installed `program` made a long sleep, which anyone may read and run.
    bool SleepInPlaceOf(const QString& program)
    {
        QFile::remove(program);
        return QFile::copy(QStringLiteral("/bin/sleep"), program)
               && QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                     | QFileDevice::ExeOther | QFileDevice::ReadOther);
    }

    // Starts `command` (a long sleep) as user 12345 through setpriv, into `other`: true once its
    // process runs `program`.
    bool StartAsAnotherUser(const QString& setpriv, const QString& command, const QString& program)
    {
        other.start(setpriv, {QStringLiteral("--reuid=12345"), QStringLiteral("--regid=12345"),
                              QStringLiteral("--clear-groups"), command, QStringLiteral("600")});
        // Until it runs the program or has ended (setpriv refused).
        const QString exe = QStringLiteral("/proc/%1/exe");
        while (other.waitForStarted(kUntilItEnds) && other.state() == QProcess::Running) {
            if (QFileInfo(exe.arg(other.processId())).symLinkTarget() == program)
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    QTemporaryDir dir;
    QString home, documents, target, menu, desktop, mimeapps;
    QString engineLeftovers; // $XDG_DATA_HOME/Veltrana4/QtWebEngine
    QProcessEnvironment environment;
    QProcess running, other;
    QString output;
};

TEST_F(UninstallTest, RemovesWhatTheInstallWroteAndTheUsersDataOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        QStringList args;
        const char* typed; // on a terminal, this answer; else no terminal
        bool keep;
        bool olderInstall; // installed before the setup program listed what it wrote
    };
    const Case cases[] = {
        {"no terminal, no choice", {}, nullptr, true, false},
        {"kept by choice", {QStringLiteral("--keep-user-data")}, nullptr, true, false},
        {"removed by choice", {QStringLiteral("--remove-user-data")}, nullptr, false, false},
        {"terminal, Enter", {}, "\n", true, false},
        {"terminal, no", {}, "n\n", false, false},
        {"older installation without its list", {QStringLiteral("--remove-user-data")}, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home).removeRecursively();
        QDir().mkpath(documents);
        // The folder held files of the user's before the installation, in the browser's own
        // folders too.
        Write(target + QStringLiteral("notes.txt"), "mine");
        Write(target + QStringLiteral("Theme/mine.png"), "mine too");
        Write(target + QStringLiteral("Theme/mine/own.png"), "mine as well");
        Install();
        ASSERT_TRUE(QFile::exists(target + kInstalledList));
        if (c.olderInstall)
            QFile::remove(target + kInstalledList);
        UseTheBrowser();
        // The desktop's shortcut was since replaced by one of another installation.
        const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=\"/opt/other/Veltrana4\"\n";
        Write(desktop + QLatin1Char('/') + kShortcutName, foreign);

        QByteArray typed(c.typed ? c.typed : "");
        ASSERT_EQ(Uninstall(c.args, c.typed ? &typed : nullptr), 0) << output.toStdString();

        QStringList expected{QStringLiteral("Theme"), QStringLiteral("Theme/mine.png"), QStringLiteral("Theme/mine"),
            QStringLiteral("Theme/mine/own.png"), QStringLiteral("notes.txt")};
        if (c.keep)
            expected << QStringLiteral("Theme/oceantheme") << QStringLiteral("Theme/oceantheme/style.ini")
                     << QStringLiteral("Theme/oceantheme/installtheme.exe") << QStringLiteral("Customize")
                     << QStringLiteral("Customize/Logo.png")
                     << QStringLiteral("Apps") << QStringLiteral("Apps/notes") << QStringLiteral("Apps/notes/app.ini")
                     << QStringLiteral("Temp") << QStringLiteral("Temp/pagetitle.tmp") << QStringLiteral("User")
                     << QStringLiteral("User/Favorites") << QStringLiteral("User/Favorites/Vt4favorites.dat")
                     << QStringLiteral("User/PersonsFiles.lst")
                     << QStringLiteral("User/Registry.dat") << QStringLiteral("User/WebData")
                     << QStringLiteral("User/WebData/Default") << QStringLiteral("User/WebData/Default/Cookies");
        expected.sort();
        EXPECT_EQ(Listed(Left(target)), Listed(expected)) << output.toStdString();

        EXPECT_FALSE(QFile::exists(menu + QLatin1Char('/') + kShortcutName));
        EXPECT_EQ(ReadAll(desktop + QLatin1Char('/') + kShortcutName), foreign) << "another installation's";
        // Those leftovers count as the user's data, and their folders go when emptied.
        EXPECT_EQ(QFileInfo::exists(engineLeftovers + QStringLiteral("/Veltrana/user_prefs.json")), c.keep);
        EXPECT_EQ(QFileInfo::exists(home + QStringLiteral("/.local/share/Veltrana4")), c.keep);
        EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.local/share")));
        EXPECT_FALSE(QFile::exists(menu + QStringLiteral("/veltrana4-browser.desktop")));
        EXPECT_EQ(QString::fromUtf8(ReadAll(mimeapps)),
            QStringLiteral("[Default Applications]\ntext/plain=editor.desktop\n\n"
                           "[Added Associations]\nx-scheme-handler/http=other.desktop;\nimage/png=viewer.desktop;\n"));
    }
}

// What the browser made in its own folders (a theme from the store, a picture beside the
// distributor's files, the user's data) goes with the user's data, and the folder with it: a later
// installation into it has nothing to ask about. Also after an installation over the data an
// earlier uninstallation kept, where the themes' folder held the person's files before the first
// installation: those stay, a theme from the store does not. A file the person put beside the
// programs stays, and the folder with it.
TEST_F(UninstallTest, WhatTheBrowserMadeInItsFoldersGoesWithTheUsersData)
{
    const struct
    {
        const char* name;
        QStringList before; // the person's files in the folder before the first installation
        bool keptFirst; // uninstalled once keeping the data, and installed again
        QString mine; // a file the person put into the folder after installing, or none
        QStringList left; // what stays; nothing: the folder goes
    } cases[] = {
        {"installed into a new folder", {}, false, {}, {}},
        {"installed again over the data kept", {}, true, {}, {}},
        {"a file of the person's beside the programs", {}, false, QStringLiteral("mine.txt"), {QStringLiteral("mine.txt")}},
        {"a file of the person's in the themes' folder", {}, false, QStringLiteral("Theme/mine.png"), {}},
        {"installed again over the data kept, into the person's folder",
            {QStringLiteral("notes.txt"), QStringLiteral("Theme/mine.png")}, true, {},
            {QStringLiteral("notes.txt"), QStringLiteral("Theme"), QStringLiteral("Theme/mine.png")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home).removeRecursively();
        QDir().mkpath(documents);
        for (const QString& name : c.before)
            Write(target + name, "mine");
        Install();
        UseTheBrowser();
        if (c.keptFirst) {
            ASSERT_EQ(Uninstall({QStringLiteral("--keep-user-data")}), 0) << output.toStdString();
            ASSERT_TRUE(QFile::exists(target + QStringLiteral("Theme/oceantheme/style.ini")));
            ASSERT_EQ(InstallSteps::IsInstallFolder(target), c.before.isEmpty()) << Listed(Left(target));
            Install();
        }
        if (!c.mine.isEmpty())
            Write(target + c.mine, "mine");

        ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
        if (c.left.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(target)) << Listed(Left(target));
        } else {
            EXPECT_EQ(Listed(Left(target)), Listed(c.left));
        }
    }
}

TEST_F(UninstallTest, AnEmptiedFolderGoesAndAnotherInstallationsRegistrationStays)
{
    Install();
    const QString elsewhere = QStringLiteral("[Desktop Entry]\nExec=\"/opt/other/Veltrana4\" %u\n");
    Write(menu + QStringLiteral("/veltrana4-browser.desktop"), elsewhere.toUtf8());
    const QByteArray mime = "[Default Applications]\nx-scheme-handler/http=veltrana4-browser.desktop;\n";
    Write(mimeapps, mime);
    ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(documents));
    EXPECT_EQ(ReadAll(menu + QStringLiteral("/veltrana4-browser.desktop")), elsewhere.toUtf8());
    EXPECT_EQ(ReadAll(mimeapps), mime);
}

TEST_F(UninstallTest, RefusesWhileAProgramOfTheFolderRuns)
{
    Install();
    UseTheBrowser();
    const QStringList before = Left(target);
    // The folder's manager running (a long sleep under its name).
    QFile::remove(target + kManagerProgram);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), target + kManagerProgram));
    running.start(target + kManagerProgram, {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted(kUntilItEnds));

    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 3);
    EXPECT_TRUE(output.contains(QStringLiteral("正在运行"))) << output.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(before));
    EXPECT_TRUE(QFile::exists(menu + QLatin1Char('/') + kShortcutName));
    EXPECT_TRUE(QFile::exists(menu + QStringLiteral("/veltrana4-browser.desktop")));

    running.kill();
    running.waitForFinished(kUntilItEnds);
    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A link put in place of a listed folder or file leads the removal nowhere: what it points to
// stays whole, the link itself goes.
TEST_F(UninstallTest, ALinkInPlaceOfAListedFolderOrFileLeadsNothingOutsideAway)
{
    struct Case
    {
        const char* name;
        QString replaced; // a listed folder or file, relative to the folder
        bool folder;
    };
    const Case cases[] = {
        {"Theme", QStringLiteral("Theme"), true},
        {"Theme/default", QStringLiteral("Theme/default"), true},
        {"a listed file", QStringLiteral("Customize/About.ini"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home).removeRecursively();
        QDir().mkpath(documents);
        Install();
        UseTheBrowser();
        // The user's own folder elsewhere, holding files under the listed names.
        const QString mine = home + QStringLiteral("/mine");
        Write(mine + QStringLiteral("/style.ini"), "my style");
        Write(mine + QStringLiteral("/default/backpicture.jpg"), "my picture");
        Write(mine + QStringLiteral("/backpicture.jpg"), "my picture too");
        Write(mine + QStringLiteral("/About.ini"), "my about");
        const QStringList before = Left(mine);
        const QString place = target + c.replaced;
        if (c.folder)
            ASSERT_TRUE(QDir(place).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(place));
        ASSERT_TRUE(QFile::link(c.folder ? mine : mine + QStringLiteral("/About.ini"), place));

        ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
        EXPECT_EQ(Listed(Left(mine)), Listed(before)) << output.toStdString();
        EXPECT_EQ(ReadAll(mine + QStringLiteral("/About.ini")), "my about");
        EXPECT_EQ(ReadAll(mine + QStringLiteral("/default/backpicture.jpg")), "my picture");
        EXPECT_FALSE(QFileInfo(place).isSymLink()) << "the link stayed";
        EXPECT_FALSE(QFileInfo::exists(target)) << Listed(Left(target));
    }
}

// A list that is there but cannot be read removes nothing, says so, fails, and stays: a second
// run does not fall back to the names known without a list (which would take a theme the user
// downloaded).
// The web engine's settings that earlier versions left in the user's data folder go with the
// user's data, and nothing else there: not a file of the user's beside them, nor, through a link
// in place of one of their folders, anything the link leads to.
TEST_F(UninstallTest, EngineSettingsLeftInTheUsersDataFolderGoAloneAndNeverThroughALink)
{
    const QString share = home + QStringLiteral("/.local/share");
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    struct Case
    {
        const char* name;
        QString link; // made a link to `elsewhere` (which holds what the folder held); "" for none
        QStringList staying; // relative to the data folder
    };
    const Case cases[] = {
        {"a file of the user's beside them", {}, {QStringLiteral("Veltrana4/notes.txt")}},
        {"the program's folder a link", QStringLiteral("Veltrana4"), {QStringLiteral("Veltrana4")}},
        {"the engine's folder a link", QStringLiteral("Veltrana4/QtWebEngine"),
            {QStringLiteral("Veltrana4/QtWebEngine")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home).removeRecursively();
        QDir(elsewhere).removeRecursively();
        QDir().mkpath(documents);
        Install();
        UseTheBrowser();
        Write(share + QStringLiteral("/Veltrana4/notes.txt"), "mine");
        if (!c.link.isEmpty()) {
            // What the folder holds now lies elsewhere, and the folder is a link to it.
            ASSERT_TRUE(QDir().rename(share + QLatin1Char('/') + c.link, elsewhere));
            ASSERT_TRUE(QFile::link(elsewhere, share + QLatin1Char('/') + c.link));
        }
        const QStringList elsewhereBefore = Left(elsewhere);

        ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
        for (const QString& name : c.staying)
            EXPECT_TRUE(QFileInfo::exists(share + QLatin1Char('/') + name)) << name.toStdString();
        if (c.link.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(engineLeftovers)) << Listed(Left(share));
        }
        EXPECT_EQ(Listed(Left(elsewhere)), Listed(elsewhereBefore));
    }
}

TEST_F(UninstallTest, AListThatCannotBeReadRemovesNothingAndStays)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool folder;
    };
    QByteArray garbage;
    for (int i = 0; i < 600; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    const Case cases[] = {
        {"empty", "", false},
        {"CR LF only", "\r\n\r\n\r\n", false},
        {"garbage", garbage, false},
        {"a folder", "", true},
        // Every list the setup writes names each program it put there; one that names fewer is
        // cut short, and going by it would leave a browser without its manager.
        {"naming only the browser", "Veltrana4\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home).removeRecursively();
        QDir().mkpath(documents);
        Install();
        UseTheBrowser();
        Write(target + QStringLiteral("Theme/downloaded/style.ini"), "a theme of the user's");
        QFile::remove(target + kInstalledList);
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(target + kInstalledList + QStringLiteral("/inside")));
        else
            Write(target + kInstalledList, c.bytes);
        const QStringList before = Left(target);
        const QByteArray mime = ReadAll(mimeapps);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 4) << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("无法读取安装清单"))) << output.toStdString();
            EXPECT_FALSE(output.contains(QStringLiteral("已卸载"))) << output.toStdString();
            EXPECT_EQ(Listed(Left(target)), Listed(before));
            EXPECT_TRUE(QFile::exists(menu + QLatin1Char('/') + kShortcutName));
            EXPECT_TRUE(QFile::exists(menu + QStringLiteral("/veltrana4-browser.desktop")));
            EXPECT_EQ(ReadAll(mimeapps), mime);
        }
    }
}

// Without its removal program (taken away, or a link in its place) the uninstaller removes
// nothing, not even the registrations, and says so.
TEST_F(UninstallTest, WithoutItsRemovalProgramNothingIsRemoved)
{
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link in its place" : "taken away");
        QDir(home).removeRecursively();
        QDir().mkpath(documents);
        Install();
        UseTheBrowser();
        const QString remover = target + QStringLiteral("VeltranaUninstall");
        ASSERT_TRUE(QFile::remove(remover));
        if (link)
            ASSERT_TRUE(QFile::link(QStringLiteral("/bin/true"), remover));
        const QStringList before = Left(target);
        EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 6) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("没有删除任何文件"))) << output.toStdString();
        EXPECT_EQ(Listed(Left(target)), Listed(before));
        EXPECT_TRUE(QFile::exists(menu + QLatin1Char('/') + kShortcutName));
        EXPECT_TRUE(QFile::exists(menu + QStringLiteral("/veltrana4-browser.desktop")));
    }
}

// The same list with CR LF line ends is read as the setup wrote it.
TEST_F(UninstallTest, AListWithCrLfLineEndsIsRead)
{
    Install();
    QByteArray list = ReadAll(target + kInstalledList);
    list.replace("\n", "\r\n");
    Write(target + kInstalledList, list);
    ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target)) << Listed(Left(target));
}

// A mimeapps.list kept elsewhere through a link (a dotfiles folder) is edited where it lies;
// the link stays.
TEST_F(UninstallTest, AMimeappsListThatIsALinkIsEditedThroughIt)
{
    Install();
    UseTheBrowser();
    const QString kept = home + QStringLiteral("/dotfiles/mimeapps.list");
    Write(kept, ReadAll(mimeapps));
    QFile::remove(mimeapps);
    ASSERT_TRUE(QFile::link(kept, mimeapps));
    ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_TRUE(QFileInfo(mimeapps).isSymLink());
    EXPECT_EQ(QFileInfo(mimeapps).symLinkTarget(), kept);
    EXPECT_EQ(QString::fromUtf8(ReadAll(kept)),
        QStringLiteral("[Default Applications]\ntext/plain=editor.desktop\n\n"
                       "[Added Associations]\nx-scheme-handler/http=other.desktop;\nimage/png=viewer.desktop;\n"));
}

// A mimeapps.list of the user's own making is edited where it lies: its mode stays (a private
// file stays private) and so do its other names (a hard link from a dotfiles folder).
TEST_F(UninstallTest, AMimeappsListIsEditedInPlaceKeepingItsModeAndItsOtherNames)
{
    struct Case
    {
        const char* name;
        QFileDevice::Permissions mode;
        bool hardLink;
    };
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const Case cases[] = {
        {"private", owner, false},
        {"hard-linked", owner | QFileDevice::ReadGroup | QFileDevice::ReadOther, true},
    };
    const QString edited = QStringLiteral("[Default Applications]\ntext/plain=editor.desktop\n\n"
                                          "[Added Associations]\nx-scheme-handler/http=other.desktop;\nimage/png=viewer.desktop;\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home).removeRecursively();
        QDir().mkpath(documents);
        Install();
        UseTheBrowser();
        ASSERT_TRUE(QFile::setPermissions(mimeapps, c.mode));
        const QString other = home + QStringLiteral("/dotfiles/mimeapps.list");
        if (c.hardLink) {
            QDir().mkpath(QFileInfo(other).absolutePath());
            ASSERT_EQ(::link(QFile::encodeName(mimeapps).constData(), QFile::encodeName(other).constData()), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(mimeapps).constData(), &before), 0);

        ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
        EXPECT_EQ(QString::fromUtf8(ReadAll(mimeapps)), edited);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(mimeapps).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by another file";
        if (c.hardLink) {
            EXPECT_EQ(QString::fromUtf8(ReadAll(other)), edited);
        }
        EXPECT_TRUE(QDir(QFileInfo(mimeapps).absolutePath()).entryList(QDir::Files | QDir::Hidden).contains(
            QStringLiteral("mimeapps.list")));
        EXPECT_EQ(QDir(QFileInfo(mimeapps).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "a work file was left beside it";
    }
}

// A process under a program's name that has ended (a zombie its parent has not waited for, whose
// executable nobody can look at) runs nothing and stops nothing.
TEST_F(UninstallTest, AnEndedProcessUnderAProgramsNameDoesNotStopIt)
{
    Install();
    const QString ended = dir.path() + QStringLiteral("/elsewhere/") + kManagerProgram;
    QDir().mkpath(QFileInfo(ended).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), ended));
    // The test starts it and waits for it only at its end. (A shell between them would collect
    // it at its next step whenever it had ended by then, as on a busy machine.)
    const QByteArray file = QFile::encodeName(ended);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(file.constData(), file.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    const auto collect = qScopeGuard([child] { ::waitpid(child, nullptr, 0); });
    const QString zombie = QStringLiteral("/proc/%1/stat").arg(child);
    const QByteArray endedUnderItsName = "(" + kManagerProgram.toUtf8() + ") Z ";
    while (!ReadAll(zombie).contains(") Z "))
        QTest::qWait(20);
    ASSERT_TRUE(ReadAll(zombie).contains(endedUnderItsName)) << ReadAll(zombie).toStdString();
    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A program of the folder is seen by what file it runs, not by the path it was started by: from a
// bind mount of the folder, made in a mount namespace of its own (nothing to undo afterwards). Needs
// root for the mount.
TEST_F(UninstallTest, RefusesWhileTheFolderRunsFromABindMount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a bind mount";
    Install();
    UseTheBrowser();
    ASSERT_TRUE(SleepInPlaceOf(target + kManagerProgram));
    const QStringList before = Left(target);

    const QString mount = dir.path() + QStringLiteral("/mounted");
    QDir().mkpath(mount);
    running.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                 QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$2/%1\" 600").arg(kManagerProgram),
                                                 QStringLiteral("sh"), target, mount});
    const QString mounted = mount + QLatin1Char('/') + kManagerProgram;
    const QString exe = QStringLiteral("/proc/%1/exe");
    // Until it runs the mounted program or has ended (no mount here).
    bool mountedRuns = false;
    while (running.waitForStarted(kUntilItEnds) && running.state() == QProcess::Running) {
        if ((mountedRuns = QFileInfo(exe.arg(running.processId())).symLinkTarget() == mounted))
            break;
        QTest::qWait(20);
    }
    if (!mountedRuns)
        GTEST_SKIP() << "no bind mount in a mount namespace of its own here: "
                     << QString::fromLocal8Bit(running.readAllStandardError()).toStdString();
    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 3) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("正在运行"))) << output.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(before));
    running.kill();
    running.waitForFinished(kUntilItEnds);

    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A program of the folder that another user runs, while the uninstaller runs as a third who may
// not look at that process: the uninstaller cannot tell what it runs and refuses. Needs root for
// the other users.
TEST_F(UninstallTest, RefusesWhileAnotherUserRunsTheFolderItCannotLookInto)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv for other users";
    Install();
    UseTheBrowser();
    ASSERT_TRUE(SleepInPlaceOf(target + kManagerProgram));
    const QStringList before = Left(target);

    for (const QString& folder : {dir.path(), home, documents, target})
        QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(target + kUninstaller, QFile::permissions(target + kUninstaller) | QFileDevice::ReadOther);
    if (!StartAsAnotherUser(setpriv, target + kManagerProgram, target + kManagerProgram))
        GTEST_SKIP() << "no program could be started as another user here: "
                     << QString::fromLocal8Bit(other.readAllStandardError()).toStdString();
    QProcess remover;
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    remover.setProcessEnvironment(env);
    remover.setStandardInputFile(QProcess::nullDevice());
    remover.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                               QStringLiteral("sh"), target + kUninstaller, QStringLiteral("--remove-user-data")});
    ASSERT_TRUE(remover.waitForFinished(kUntilItEnds));
    const QString said = QString::fromUtf8(remover.readAllStandardOutput() + remover.readAllStandardError());
    EXPECT_EQ(remover.exitCode(), 3) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("无法确认进程"))) << said.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(before));
    other.kill();
    other.waitForFinished(kUntilItEnds);

    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// Another user runs the folder's browser through a link of another name, which the processes
// list shows under that name, while the folder's owner uninstalls and may not look at that
// process: the program file itself shows that it runs. Needs root for the other users.
TEST_F(UninstallTest, RefusesWhileAnotherUserRunsTheBrowserThroughALinkOfAnotherName)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv for other users";
    Install();
    UseTheBrowser();
    ASSERT_TRUE(SleepInPlaceOf(target + kBrowserProgram));
    const QString link = dir.path() + QStringLiteral("/bin/browser");
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(target + kBrowserProgram, link));
    // The folder, the home and everything in them belong to the user who uninstalls; the one
    // who browses may pass through to the program.
    QProcess chown;
    chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), dir.path()});
    ASSERT_TRUE(chown.waitForFinished(kUntilItEnds));
    ASSERT_EQ(chown.exitCode(), 0);
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther);
    const QStringList before = Left(target);

    ASSERT_TRUE(StartAsAnotherUser(setpriv, link, target + kBrowserProgram)) << "the other user's browser did not start";
    ASSERT_EQ(QString::fromLatin1(ReadAll(QStringLiteral("/proc/%1/comm").arg(other.processId()))).trimmed(),
              QStringLiteral("browser"));

    const auto uninstallAsOwner = [&] {
        QProcess remover;
        remover.setProcessEnvironment(environment);
        remover.setStandardInputFile(QProcess::nullDevice());
        remover.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                QStringLiteral("sh"), target + kUninstaller, QStringLiteral("--remove-user-data")});
        EXPECT_TRUE(remover.waitForFinished(kUntilItEnds));
        output = QString::fromUtf8(remover.readAllStandardOutput() + remover.readAllStandardError());
        return remover.exitStatus() == QProcess::NormalExit ? remover.exitCode() : -1;
    };
    EXPECT_EQ(uninstallAsOwner(), 3) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("正在运行"))) << output.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(before));
    EXPECT_TRUE(QFile::exists(menu + QLatin1Char('/') + kShortcutName));

    // Once it has ended the folder goes (as root, who may look at every process: another
    // user's browser of another folder on this machine would stop the owner's uninstaller).
    other.kill();
    other.waitForFinished(kUntilItEnds);
    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target)) << Listed(Left(target));
}

} // namespace

namespace {

// A mount below the folder with the data removed: `mount` (a shell command mounting on "$1")
// runs in a mount namespace of its own (nothing to undo afterwards), an app there writes a file
// into the mount, then the uninstaller runs, and the mount's listing is taken in the namespace
// afterwards. Needs root.
class UninstallMountTest : public UninstallTest
{
protected:
    // The uninstaller's exit status (-1 when the mount could not be made); what the mount held
    // afterwards in `inside`.
    int UninstallWithMount(const QString& mountPoint, const QString& mount)
    {
        QDir().mkpath(mountPoint);
        QProcess remover;
        remover.setProcessEnvironment(environment);
        remover.setStandardInputFile(QProcess::nullDevice());
        remover.start(QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                mount + QStringLiteral(" || exit 90\n"
                                       "printf app > \"$1/app.txt\" || exit 91\n"
                                       "\"$2\" --remove-user-data; status=$?\n"
                                       "echo '--- inside'; ls -A \"$1\"; exit $status"),
                QStringLiteral("sh"), mountPoint, target + kUninstaller});
        EXPECT_TRUE(remover.waitForFinished(kUntilItEnds));
        const QString out = QString::fromUtf8(remover.readAllStandardOutput());
        const QString err = QString::fromUtf8(remover.readAllStandardError());
        output = out.section(QStringLiteral("--- inside\n"), 0, 0) + err;
        inside = out.section(QStringLiteral("--- inside\n"), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        inside.sort();
        const int code = remover.exitStatus() == QProcess::NormalExit ? remover.exitCode() : -1;
        return code == 90 || code == 91 ? -1 : code;
    }

    // The rest of the data went; the mount point and the folders on its way stayed, named.
    void ExpectOnlyTheMountLeft(const QString& name)
    {
        EXPECT_EQ(Listed(Left(target)), Listed({QStringLiteral("Temp"), name})) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("挂载"))) << output.toStdString();
        EXPECT_TRUE(output.contains(target + name)) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("已卸载"))) << output.toStdString();
    }

    QStringList inside;
};

// A folder of the person's bound below Temp/ (the same file system: only the mount tells it).
TEST_F(UninstallMountTest, ABindMountBelowTempIsLeftWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a bind mount";
    Install();
    UseTheBrowser();
    const QString outside = dir.path() + QStringLiteral("/outside");
    Write(outside + QStringLiteral("/keep.txt"), "mine");
    Write(outside + QStringLiteral("/deep/er/keep.txt"), "mine too");
    const int status = UninstallWithMount(target + QStringLiteral("Temp/bindm"),
        QStringLiteral("mount --bind '%1' \"$1\"").arg(outside));
    if (status == -1)
        GTEST_SKIP() << "no bind mount in a mount namespace of its own here: " << output.toStdString();
    ASSERT_EQ(status, 0) << output.toStdString();
    EXPECT_EQ(Listed(Left(outside + QLatin1Char('/'))), Listed({QStringLiteral("app.txt"), QStringLiteral("deep"), QStringLiteral("deep/er"),
                                         QStringLiteral("deep/er/keep.txt"), QStringLiteral("keep.txt")}));
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/deep/er/keep.txt")), "mine too");
    ExpectOnlyTheMountLeft(QStringLiteral("Temp/bindm"));
}

// A file system of its own below Temp/ (an app's), seen in the namespace after the removal.
TEST_F(UninstallMountTest, AnotherFileSystemBelowTempIsLeftWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount";
    Install();
    UseTheBrowser();
    const int status = UninstallWithMount(target + QStringLiteral("Temp/appfs"), QStringLiteral("mount -t tmpfs none \"$1\""));
    if (status == -1)
        GTEST_SKIP() << "no mount in a mount namespace of its own here: " << output.toStdString();
    ASSERT_EQ(status, 0) << output.toStdString();
    EXPECT_EQ(inside, QStringList{QStringLiteral("app.txt")}) << output.toStdString();
    ExpectOnlyTheMountLeft(QStringLiteral("Temp/appfs"));
}

} // namespace
