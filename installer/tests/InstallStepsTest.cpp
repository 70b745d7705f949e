/*
 * Runs the installation steps, the folder rules, the menu entries and the setup program's carried
 * archive against real files in temporary folders. For the steps, a small tree is packed with tar,
 * wrapped as an InstallSource and given to an InstallSteps whose link folders also lie in the
 * temporary folder. The test then ticks the machine itself, in place of the window's timer, and
 * compares signals, files and registry values with what it expects. Signal spies have to be
 * attached before the ticks they are meant to see. The tests of folders, links and the archive
 * call their functions directly, without the ticking.
 */
#include "installer/InstallSteps.h"
#include "installer/DesktopIcon.h"
#include "installer/InstallTexts.h"
#include "installer/ModReg.h"
#include "installer/SetupPayload.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace installer;

namespace {

// A file that cannot be opened gives a null array, which compares equal to an empty one. Tests
// that care whether a file is there ask QFile::exists instead.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, so tests can name deep paths directly. It has to return void
// because of ASSERT_TRUE, and a failure there leaves only this helper: the calling test runs on.
// The file is closed on return, so other processes can read it at once.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A program archive holding the named files (and a theme file), packed with tar.
QByteArray MakeArchive(const QString& work, const QStringList& programs)
{
    const QString tree = work + QStringLiteral("/tree");
    // Some tests pack two archives in the same work folder. Without this, the second would still
    // hold the programs of the first.
    QDir(tree).removeRecursively();
    for (const QString& name : programs)
        Write(tree + QLatin1Char('/') + name, "#!/bin/sh\n");
    Write(tree + QStringLiteral("/Theme/default/backpicture.jpg"), "picture");
    const QString archive = work + QStringLiteral("/payload.tar.gz");
    QProcess tar;
    // With -C and "." the names are stored relative to the tree, so unpacking puts the programs
    // directly into the chosen folder and not into a "tree" folder below it.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), tree, QStringLiteral(".")});
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(tar.waitForFinished(10000));
    return ReadAll(archive);
}

InstallSource SourceOf(const QByteArray& archive, const QByteArray& movie = "RIFF-movie")
{
    InstallSource source;
    source.movie = movie;
    // A null archive leaves writeArchive unset, which stands for a setup program that carries
    // none. The lambda holds its own copy of the bytes, so the source may outlive the caller's
    // array.
    if (!archive.isNull())
        source.writeArchive = [archive](QIODevice& out) { return out.write(archive) == archive.size(); };
    return source;
}

// Keeps each path the steps write to under one temporary folder, so a run leaves the account's own
// menu and desktop alone. The folder goes with the fixture, after the InstallSteps that a test
// body holds.
class InstallStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        documents = root + QStringLiteral("/Documents");
        QDir().mkpath(documents);
        // Ends with the separator because the tests build file names by plain joining, as in
        // target + kIntroVideo. It is not created here: making it is part of what the steps have
        // to do.
        target = documents + QStringLiteral("/Veltrana4/");
        menu = root + QStringLiteral("/menu");
        desktop = root + QStringLiteral("/Desktop");
    }

    std::unique_ptr<InstallSteps> Make(InstallSource source)
    {
        // 10 is the value for which the folder rules choose the documents folder and refuse drive
        // C outside it; see DefaultChosenAndDriveRules, where 5 does neither.
        auto steps = std::make_unique<InstallSteps>(std::move(source), 10, documents);
        // Has to come before the first tick, so that the links land where the tests look for them.
        steps->SetLinkFolders(menu, desktop);
        return steps;
    }

    // Ticks as the 300 ms step timer does until the steps stop or settle at `step`.
    static void RunUntil(InstallSteps& steps, const QString& folder, int step, int ms = 15000)
    {
        // Ends when the machine stops, when it reaches the step, or when the time is up, and does
        // not say which, so callers check Step, Progress or the error spy afterwards. If the step
        // is already reached, no tick is made. The wait between ticks lets the event loop run and
        // gives the unpacker time.
        QDeadlineTimer deadline(ms);
        while (steps.Running() && steps.Step() < step && !deadline.hasExpired()) {
            steps.Tick(folder);
            QTest::qWait(20);
        }
    }

    QTemporaryDir dir;
    QString root, documents, target, menu, desktop;
};

// The first four ticks are checked singly, as each completes one step. The fifth step depends on
// the unpacker being done, so it is left to RunUntil.
TEST_F(InstallStepsTest, InstallsInFiveStepsWithProgressLinksAndRegistry)
{
    auto steps = Make(SourceOf(MakeArchive(root, {kBrowserProgram, kManagerProgram})));
    QSignalSpy progress(steps.get(), &InstallSteps::ProgressChanged);
    QSignalSpy movie(steps.get(), &InstallSteps::PlayMovie);
    QSignalSpy errors(steps.get(), &InstallSteps::ErrorRaised);
    QSignalSpy visits(steps.get(), &InstallSteps::VisitDownloads);

    // The folder is taken without its final separator, as a label may show it.
    const QString shown = target.chopped(1);
    // Progress after each tick: the third, for example, leaves Step at 3 and Progress at 30. The
    // value stays at 90 until the last step is through.
    const int expected[] = {10, 20, 30, 90};
    for (int i = 0; i < 4; ++i) {
        steps->Tick(shown);
        EXPECT_EQ(steps->Step(), i + 1);
        EXPECT_EQ(steps->Progress(), expected[i]);
    }
    EXPECT_EQ(visits.count(), 1);
    ASSERT_EQ(movie.count(), 1);
    // The path comes out with its separator although the ticks were given the folder without one,
    // so the steps must have added it again.
    EXPECT_EQ(movie.at(0).at(0).toString(), target + kIntroVideo);
    EXPECT_EQ(ReadAll(target + kIntroVideo), QByteArray("RIFF-movie"));

    RunUntil(*steps, shown, 5);
    EXPECT_EQ(errors.count(), 0) << "no error while the unpacker works";
    EXPECT_FALSE(steps->Running());
    EXPECT_EQ(steps->Progress(), 100);
    QList<int> seen;
    for (const auto& args : progress)
        seen << args.at(0).toInt();
    // Exactly five reports: the ticks spent waiting for the unpacker at 90 must not send the same
    // value again.
    EXPECT_EQ(seen, QList<int>({10, 20, 30, 90, 100}));

    EXPECT_TRUE(QFile::exists(target + QStringLiteral("Theme/default/backpicture.jpg")));
    EXPECT_FALSE(QFile::exists(target + kArchiveFile)) << "the archive is removed after the last step";
    // Both folders must hold the same entry. If one was not written, ReadAll gives nothing and the
    // checks below fail for it.
    for (const QString& folder : {menu, desktop}) {
        const QString link = ReadAll(folder + QLatin1Char('/') + kShortcutName);
        // Started with the address the menu or an "open with" passes, offered for web addresses
        // and pages, shown with the icon the setup program put beside the browser.
        EXPECT_TRUE(link.contains(QStringLiteral("\nExec=") + target + kBrowserProgram + QStringLiteral(" %u\n")))
            << link.toStdString();
        EXPECT_TRUE(link.contains(QStringLiteral("Name=星澜浏览器4")));
        EXPECT_TRUE(link.contains(QStringLiteral("\nMimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n")))
            << link.toStdString();
        EXPECT_TRUE(link.contains(QStringLiteral("\nIcon=") + target + kIconPngFile + QLatin1Char('\n'))) << link.toStdString();
    }
    // The format is asked for before the picture is read, since a reader may have no format to
    // give once its only picture is used up. A failed read gives a null image of width 0, which
    // the second check refuses.
    QImageReader icon(target + kIconPngFile);
    EXPECT_EQ(icon.format(), QByteArray("png"));
    EXPECT_GE(icon.read().width(), 32) << "a picture a menu can show";
    const QString list = ReadAll(target + kShortcutList);
    EXPECT_TRUE(list.contains(menu + QLatin1Char('/') + kShortcutName));
    EXPECT_TRUE(list.contains(desktop + QLatin1Char('/') + kShortcutName));

    // The registry is a file in the installation folder, addressed with the Windows key names. The
    // store is opened only now, after the steps have finished writing it.
    RegistryStore store(target + kRegistryFile);
    const QString uninstall = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrana");
    EXPECT_EQ(store.Value(kHkeyCurrentUser,
                  QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION"),
                  QStringLiteral("Veltrana4.exe")).toUInt(), 32768u);
    // The nine blanks belong to the stored DisplayName and UninstallString. The comparison is
    // exact, so a trimmed value fails.
    const QString nine(9, QLatin1Char(' '));
    struct Row { const char* name; QVariant value; };
    const Row rows[] = {
        {"DisplayIcon", target + kIconFile},
        {"DisplayName", QStringLiteral("星澜浏览器") + nine},
        {"DisplayVersion", QStringLiteral("4.0.1.3")}, // the about box's version, not an older one
        {"InstallLocation", target},
        {"Language", QVariant::fromValue<quint32>(1)},
        {"NoModify", QVariant::fromValue<quint32>(1)},
        {"NoRepair", QVariant::fromValue<quint32>(1)},
        {"Publisher", QStringLiteral("Veltrana Team")},
        {"UninstallString", target + kUninstaller + nine},
    };
    for (const Row& row : rows)
        EXPECT_EQ(store.Value(kHkeyLocalMachine, uninstall, QString::fromLatin1(row.name)), row.value) << row.name;
    // The setup's caption names the same version as its uninstall entry.
    EXPECT_TRUE(kInstallCaption.endsWith(QStringLiteral("(版本4.0.1.3)"))) << kInstallCaption.toStdString();

    // Later ticks change nothing; closing removes the intro video.
    steps->Tick(shown);
    // A finished machine ignores further ticks: Step does not run past 5.
    EXPECT_EQ(steps->Step(), 5);
    steps->Cleanup();
    EXPECT_FALSE(QFile::exists(target + kIntroVideo));
}

// Each case starts from a source and folder that would install properly and spoils one thing. The
// error number and the step at which the machine stands still are separate: the drive rule raises
// error 1 with Step still at 0, while a folder that cannot be made raises error 2 with Step
// already at 2.
TEST_F(InstallStepsTest, EachFailingStepRaisesItsErrorAndStops)
{
    struct Case
    {
        const char* name;
        int error;
        int step; // the step that fails
        // May change the source and the folder, and runs before the machine is made from them.
        std::function<void(InstallSource&, QString&)> prepare;
        // Empty leaves the machine's own unpacker in place.
        QString unpacker;
    };
    const QByteArray good = MakeArchive(root, {kBrowserProgram, kManagerProgram});
    // A file stands where a folder of the path should be.
    const QString blocker = root + QStringLiteral("/blocker");
    Write(blocker, "a file");
    // Creating a folder below a plain file fails with ENOTDIR for any user, root included, which a
    // folder without write permission would not do.
    const QString blocked = blocker + QStringLiteral("/sub/Veltrana4/");
    const QString stale = target + kArchiveFile;
    const std::vector<Case> cases = {
        {"drive C outside the documents", 1, 0,
            [](InstallSource&, QString& folder) { folder = QStringLiteral("c:/Program Files/Veltrana4/"); }, {}},
        {"a file in the folder's path", 2, 2, [blocked](InstallSource&, QString& folder) { folder = blocked; }, {}},
        {"no archive carried", 3, 3,
            [stale](InstallSource& s, QString&) {
                s.writeArchive = nullptr;
                // An archive from an earlier run must not be unpacked in its place.
                Write(stale, "stale");
            },
            {}},
        {"unpacker does not start", 3, 3, [](InstallSource&, QString&) {}, QStringLiteral("/nonexistent/unpacker")},
        {"unpacker fails", 4, 4,
            [](InstallSource& s, QString&) {
                // Writes 14 bytes and reports success, so step 3 passes, and the fault shows only
                // when the unpacker reads the file in step 4.
                s.writeArchive = [](QIODevice& out) { return out.write("not an archive") > 0; };
            },
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before prepare, because the case without an archive puts its stale file into
        // this folder.
        QDir(target).removeRecursively();
        InstallSource source = SourceOf(good);
        QString folder = target;
        c.prepare(source, folder);
        auto steps = Make(source);
        if (!c.unpacker.isEmpty())
            steps->SetUnpacker(c.unpacker, {});
        QSignalSpy errors(steps.get(), &InstallSteps::ErrorRaised);
        RunUntil(*steps, folder, 5);
        // ASSERT, since the lines below take the first entry of the spy, which has to exist.
        // RunUntil aims for step 5, so a machine that went on after its error would show here or
        // in the Step check.
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).toInt(), c.error);
        EXPECT_EQ(errors.at(0).at(1).toString(), ErrorTitle(c.error));
        EXPECT_EQ(steps->Step(), c.step);
        EXPECT_FALSE(steps->Running());
        EXPECT_NE(steps->Progress(), 100);
        // For the folder .../blocker/sub/Veltrana4/ the message quotes the whole folder first and
        // then .../blocker, the part that stood in the way, not the "sub" below it.
        if (c.error == 2) {
            // It names the folder that could not be made and the system's reason, not permissions.
            EXPECT_EQ(errors.at(0).at(2).toString(),
                QStringLiteral("在目录\"") + folder + QStringLiteral("\"中写入安装文件时错误，\r\n无法创建文件夹\"") + blocker
                    + QStringLiteral("\"：") + QString::fromLocal8Bit(std::strerror(ENOTDIR)) + QStringLiteral("。"));
        }
    }
}

// A fresh account may have no documents folder yet: every missing folder of the path is made.
TEST_F(InstallStepsTest, MissingFoldersOfThePathAreMade)
{
    ASSERT_TRUE(QDir(documents).removeRecursively());
    // Three levels are missing here, and the first has a blank in its name.
    const QString deep = root + QStringLiteral("/new home/Documents/Veltrana4/");
    auto steps = Make(SourceOf(MakeArchive(root, {kBrowserProgram, kManagerProgram})));
    QSignalSpy errors(steps.get(), &InstallSteps::ErrorRaised);
    RunUntil(*steps, deep, 5);
    EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? std::string() : errors.at(0).at(2).toString().toStdString());
    EXPECT_EQ(steps->Progress(), 100);
    EXPECT_TRUE(InstallSteps::ProgramFilesPresent(deep));
}

// Two machines work on the same folder. The first unpacks an archive without the manager program
// and stays in step 4 with its error shown. The second then installs there once the file has been
// put in by hand, and after that the first is ticked on to its end.
TEST_F(InstallStepsTest, MissingProgramFileShowsSecurityErrorUntilItArrives)
{
    auto steps = Make(SourceOf(MakeArchive(root, {kBrowserProgram})));
    QSignalSpy errors(steps.get(), &InstallSteps::ErrorRaised);
    QSignalSpy cleared(steps.get(), &InstallSteps::ErrorCleared);
    RunUntil(*steps, target, 4);
    // The comma expression ticks before every look at the spy, because the missing file is noticed
    // only in a tick. The extra parentheses keep the macro from taking the comma as one between
    // its arguments.
    QTRY_VERIFY_WITH_TIMEOUT((steps->Tick(target), errors.count() == 1), 10000);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 4);
    EXPECT_TRUE(steps->Running()) << "the last step keeps checking";
    steps->Tick(target);
    EXPECT_EQ(errors.count(), 1) << "shown once";

    Write(target + kManagerProgram, "#!/bin/sh\n");
    auto again = Make(SourceOf(MakeArchive(root, {kBrowserProgram})));
    RunUntil(*again, target, 4);
    // Attached only after step 4 is reached, so this spy speaks for the last step alone.
    QSignalSpy againErrors(again.get(), &InstallSteps::ErrorRaised);
    QSignalSpy againCleared(again.get(), &InstallSteps::ErrorCleared);
    RunUntil(*again, target, 5);
    EXPECT_EQ(againErrors.count(), 0) << "a file already there from before counts";
    EXPECT_EQ(again->Progress(), 100);

    // The first machine, still checking, now finds both files and clears its error.
    QFile::remove(target + kShortcutList);
    // The same machine goes from error to success: it takes back the error once and completes,
    // with no new start needed.
    RunUntil(*steps, target, 5);
    EXPECT_EQ(steps->Progress(), 100);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_FALSE(steps->ErrorShown());
    Q_UNUSED(againCleared)

    // The finish button with a program file gone starts nothing and shows the error again.
    QFile::remove(target + kManagerProgram);
    EXPECT_FALSE(steps->Finish(QStringLiteral("http://127.0.0.1:9/whatisnew")));
    // The spy still holds the first error, so the one raised by Finish is the second entry. It can
    // be raised again because the earlier one had been cleared.
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(1).at(0).toInt(), 4);
}

TEST_F(InstallStepsTest, SlowUnpackerIsWaitedForWithoutError)
{
    auto steps = Make(SourceOf(MakeArchive(root, {kBrowserProgram, kManagerProgram})));
    // After -c and the script, sh takes "unpack" as $0, so the archive's path, which the machine
    // adds behind these arguments, becomes $1. tar gets no target folder here, so the machine has
    // to start the unpacker inside the installation folder. The one second of sleep spans up to
    // about 50 ticks of RunUntil, none of which may take the absent programs for an error.
    steps->SetUnpacker(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 1; exec tar -xzf \"$1\""), QStringLiteral("unpack")});
    QSignalSpy errors(steps.get(), &InstallSteps::ErrorRaised);
    RunUntil(*steps, target, 5);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(steps->Progress(), 100);
}

TEST_F(InstallStepsTest, TheInstalledListNamesWhatTheInstallationsWroteAndNothingElse)
{
    // The folder held a file of the user's and one named like the downloader's hand-over file,
    // and a picture of the user's in the browser's themes' folder.
    Write(target + QStringLiteral("notes.txt"), "mine");
    Write(target + QStringLiteral("dwnmessage.ini"), "mine too");
    Write(target + QStringLiteral("Theme/mine/sky.png"), "mine as well");
    // Runs a whole installation into the same target folder each time, so the second call finds
    // what the first one left. Returns the lines of the installed list in the file's own order.
    auto Installed = [&](const QStringList& programs) {
        auto steps = Make(SourceOf(MakeArchive(root, programs)));
        RunUntil(*steps, target, 5);
        EXPECT_EQ(steps->Progress(), 100);
        return QString::fromUtf8(ReadAll(target + kInstalledList)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // What the setup itself accounts for, apart from the archive's contents. Folders end with a
    // slash. The archive file is listed although the last step deletes it.
    const QStringList own{kInstalledList, kPersonsList, kRegistryFile, kShortcutList, QStringLiteral("User/"), kIntroVideo,
        kArchiveFile, kIconFile, kIconPngFile, QStringLiteral("dwnmessage.ini.lock")};
    QStringList first = Installed({kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaRepairNet")});
    QStringList expected = own;
    expected << kBrowserProgram << kManagerProgram << QStringLiteral("VeltranaRepairNet") << QStringLiteral("Theme/")
             << QStringLiteral("Theme/default/") << QStringLiteral("Theme/default/backpicture.jpg");
    // The joined texts are compared, so the order counts too: the file must be sorted as
    // QStringList sorts, with capitals before small letters.
    expected.sort();
    EXPECT_EQ(first.join(' ').toStdString(), expected.join(' ').toStdString());
    // Everything the folder held is listed as the user's (the question was asked), each name
    // followed by a NUL byte.
    const QByteArray others = QByteArray("Theme/\0Theme/mine/\0Theme/mine/sky.png\0dwnmessage.ini\0notes.txt\0", 63);
    // The array is given its length, 63, because a plain literal would end at the first NUL: 7 +
    // 12 + 19 + 15 + 10 bytes for the five names. "Theme/" stands in both lists, as it was there
    // before and the archive also fills it.
    EXPECT_EQ(ReadAll(target + kPersonsList), others);

    // A later version without one program: what the earlier one wrote and left stays listed,
    // and the user's files stay unlisted; a theme the browser added meanwhile is not the user's.
    Write(target + kIconFile, "icon");
    // Like the user's own theme, this one is there before an installation begins, yet the second
    // run must leave the list of the user's files byte for byte as the first wrote it.
    Write(target + QStringLiteral("Theme/ocean/style.ini"), "from the store");
    QStringList second = Installed({kBrowserProgram, kManagerProgram});
    EXPECT_EQ(second.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(ReadAll(target + kPersonsList), others);
}

TEST_F(InstallStepsTest, OlderLongerFilesAreReplacedWhole)
{
    const QByteArray archive = MakeArchive(root, {kBrowserProgram, kManagerProgram});
    // Written over without cutting, this file would come out as "short" followed by 99995 old
    // bytes.
    Write(target + kIntroVideo, QByteArray(100000, 'x'));
    Write(target + kArchiveFile, QByteArray(archive.size() * 4, 'y'));
    auto steps = Make(SourceOf(archive, "short"));
    // Three ticks reach the step that writes the archive. Going on to the end would delete the
    // file that is compared below.
    steps->Tick(target);
    steps->Tick(target);
    steps->Tick(target);
    EXPECT_EQ(ReadAll(target + kIntroVideo), QByteArray("short"));
    EXPECT_EQ(ReadAll(target + kArchiveFile), archive);
}

// These functions only work on the text of the paths: the folders named here need not exist.
TEST(InstallFolders, DefaultChosenAndDriveRules)
{
    const QString docs = QStringLiteral("/home/u/Documents");
    EXPECT_EQ(DefaultFolder(10, docs), QStringLiteral("/home/u/Documents/Veltrana4/"));
    // A documents path that already ends in a slash must not lead to a double one.
    EXPECT_EQ(DefaultFolder(10, docs + QLatin1Char('/')), QStringLiteral("/home/u/Documents/Veltrana4/"));
    EXPECT_EQ(DefaultFolder(5, docs), QStringLiteral("/opt/Veltrana4/"));

    struct { const char* picked; const char* result; } chosen[] = {
        {"", "/home/u/Documents/Veltrana4/"}, // cancelled
        {"/srv/apps", "/srv/apps/Veltrana4/"},
        {"/srv/apps/", "/srv/apps/Veltrana4/"},
        {"/", "/Veltrana4/"},
    };
    for (const auto& c : chosen)
        EXPECT_EQ(ChosenFolder(QString::fromUtf8(c.picked), 10, docs), QString::fromUtf8(c.result)) << c.picked;

    // The rule breaks only when three things meet: the first argument is 10, the folder is on
    // drive C, and it lies outside the documents. The next lines take away one each: a folder
    // inside the documents, drive D, the value 5, and a path with no drive at all.
    EXPECT_TRUE(BreaksDriveRule(10, QStringLiteral("C:\\Program Files\\Veltrana4\\"), QStringLiteral("C:\\Users\\u\\Documents")));
    EXPECT_FALSE(BreaksDriveRule(10, QStringLiteral("C:\\Users\\u\\Documents\\Veltrana4\\"), QStringLiteral("C:\\Users\\u\\Documents")));
    EXPECT_FALSE(BreaksDriveRule(10, QStringLiteral("D:\\Veltrana4\\"), QStringLiteral("C:\\Users\\u\\Documents")));
    EXPECT_FALSE(BreaksDriveRule(5, QStringLiteral("C:\\Program Files\\Veltrana4\\"), QStringLiteral("C:\\x")));
    EXPECT_FALSE(BreaksDriveRule(10, QStringLiteral("/home/u/Veltrana4/"), docs));

    EXPECT_EQ(FolderPrompt(5), QStringLiteral("请选择安装星澜浏览器第四代的目录"));
    // The picker's title speaks of this system: a folder the user can write, under the home folder.
    const QString prompt = FolderPrompt(10);
    // The longer prompt is the short one, a full-width comma and then the advice, so the two must
    // keep the same beginning.
    EXPECT_TRUE(prompt.startsWith(FolderPrompt(5) + QStringLiteral("，"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("写入权限"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("主文件夹"))) << prompt.toStdString();
    for (const char* foreign : {"win7", "C盘"})
        EXPECT_FALSE(prompt.contains(QString::fromUtf8(foreign), Qt::CaseInsensitive)) << foreign;
}

TEST(InstallFolders, OnlyANewEmptyOrVeltranaFolderIsTakenWithoutAsking)
{
    struct Case
    {
        const char* name;
        // An empty list creates nothing, so the folder itself is missing, while a single empty
        // name creates an empty folder.
        QStringList files; // "" makes the folder itself
        bool taken;
    };
    // Every file gets the content "x", so the answer rests on names alone. Both programs together
    // mark an installation even beside notes.txt, but one of them beside README does not. The .git
    // case needs hidden entries to be seen; otherwise the folder would pass as empty.
    const Case cases[] = {
        {"missing", {}, true},
        {"empty", {QString()}, true},
        {"an earlier installation, with a file of the user's", {kBrowserProgram, kManagerProgram, QStringLiteral("notes.txt")}, true},
        {"the data an uninstallation kept", {QStringLiteral("User/Vt4Setting.dat"), kRegistryFile, QStringLiteral("Temp/x.tmp"), kIconFile}, true},
        {"the data an uninstallation kept, with the person's list", {kPersonsList, QStringLiteral("Apps/a/app.ini")}, true},
        // The browser's folders' names, but no installation ever marked them: the person's own.
        {"the person's Temp, Apps and Theme", {QStringLiteral("Temp/mine/notes.txt"), QStringLiteral("Apps/myapp/data.txt"),
            QStringLiteral("Theme/mytheme/theme.txt")}, false},
        {"an installation that stopped half way", {kIntroVideo, kArchiveFile}, true},
        {"other files", {QStringLiteral("notes.txt")}, false},
        {"a hidden file", {QStringLiteral(".git/config")}, false},
        {"only one of the programs and other files", {kBrowserProgram, QStringLiteral("README")}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The closing slash stays in the path, so file names can be joined to it directly.
        const QString folder = dir.filePath(QStringLiteral("Veltrana4/"));
        for (const QString& file : c.files) {
            if (file.isEmpty())
                QDir().mkpath(folder);
            else
                Write(folder + file, "x");
        }
        EXPECT_EQ(InstallSteps::IsInstallFolder(folder), c.taken) << c.name;
    }
}

TEST(InstallLinks, ExecLineQuotesOnlyAwkwardPaths)
{
    QTemporaryDir dir;
    // A path without reserved characters stands as it is (a percent sign is still doubled).
    ASSERT_TRUE(InstallSteps::AddLink(dir.path(), QStringLiteral("/opt/veltrana-4.0_1%/星澜/Veltrana4")));
    // Each AddLink below writes the same file again, so its text has to be read before the next
    // call.
    const QString plain = ReadAll(dir.path() + QLatin1Char('/') + kShortcutName);
    EXPECT_TRUE(plain.contains(QStringLiteral("\nExec=/opt/veltrana-4.0_1%%/星澜/Veltrana4 %u\n"))) << plain.toStdString();

    const QString program = QStringLiteral("/opt/my \"apps\" $x 100%/Veltrana4");
    ASSERT_TRUE(InstallSteps::AddLink(dir.path(), program));
    const QString text = ReadAll(dir.path() + QLatin1Char('/') + kShortcutName);
    // A quote or dollar sign in the path gets a backslash from the quoting of Exec arguments, and
    // that backslash is then doubled by the escaping of values, so the file holds two before each.
    // The percent sign is doubled because a single one starts a field code, and %u stays outside
    // the quotes so that it is still replaced.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=env \"/opt/my \\\\\"apps\\\\\" \\\\$x 100%%/Veltrana4\" %u\n"))) << text.toStdString();
    // Other values are plain strings: only a backslash is escaped there.
    EXPECT_TRUE(text.contains(QStringLiteral("Icon=/opt/my \"apps\" $x 100%/") + kIconPngFile + QLatin1Char('\n'))) << text.toStdString();
    const QString backslashed = InstallSteps::AddLink(dir.path(), QStringLiteral("/opt/a\\b/Veltrana4"))
        ? ReadAll(dir.path() + QLatin1Char('/') + kShortcutName) : QString();
    // The one backslash in /opt/a\b becomes two by the Exec quoting and four by the value
    // escaping. The Icon line goes through the second rule only and holds two.
    EXPECT_TRUE(backslashed.contains(QStringLiteral("\nExec=env \"/opt/a\\\\\\\\b/Veltrana4\" %u\n"))) << backslashed.toStdString();
    EXPECT_TRUE(backslashed.contains(QStringLiteral("Icon=/opt/a\\\\b/") + kIconPngFile)) << backslashed.toStdString();
    // Some desktops do not start an entry lying on the desktop unless it has the execute bit.
    EXPECT_TRUE(QFileInfo(dir.path() + QLatin1Char('/') + kShortcutName).isExecutable());
}

// The desktop's own tool names the setup's entry as the handler of web addresses once the user's
// mimeapps.list names it, for a plain folder and for one with a blank in its name.
TEST(InstallLinks, XdgMimeNamesTheEntryForPlainAndBlankFolders)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed (scripts/setup.sh installs xdg-utils)";
    // The first name gives a bare path in the Exec line, the second, with its blank, the quoted
    // form behind env.
    for (const char* name : {"Veltrana4", "星澜 浏览器"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/') + QString::fromUtf8(name);
        const QString home = dir.path() + QStringLiteral("/home");
        const QString applications = home + QStringLiteral("/.local/share/applications");
        QDir().mkpath(folder);
        QDir().mkpath(home + QStringLiteral("/.config"));
        // A real executable stands at the path, so that the Exec line leads to a program that can
        // be found.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), folder + QLatin1Char('/') + kBrowserProgram));
        // The applications folder is not made by the test: AddLink has to create it, or opening
        // the second entry below fails.
        ASSERT_TRUE(InstallSteps::AddLink(applications, folder + QLatin1Char('/') + kBrowserProgram));
        // Another browser's entry for the same addresses, which the tool names when it does not
        // take the setup's entry's Exec line for a program.
        QFile other(applications + QStringLiteral("/other.desktop"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
        other.close();
        QFile mime(home + QStringLiteral("/.config/mimeapps.list"));
        ASSERT_TRUE(mime.open(QIODevice::WriteOnly));
        mime.write(("[Default Applications]\nx-scheme-handler/http=" + kShortcutName + ";\n").toUtf8());
        // Both files are closed before the query starts, since another process reads them and
        // buffered text would not have reached the disk.
        mime.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // xdg-mime tells the running desktop by these variables and would then ask that desktop's
        // own tools. Without them it reads mimeapps.list itself.
        for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        // A folder that does not exist keeps the machine's own defaults and entries out of the
        // answer, so only the two entries written above can be named.
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.path() + QStringLiteral("/none"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), dir.path() + QStringLiteral("/none"));
        QProcess query;
        query.setProcessEnvironment(environment);
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/http")});
        ASSERT_TRUE(query.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), kShortcutName)
            << ReadAll(applications + QLatin1Char('/') + kShortcutName).toStdString();
    }
}

TEST(SetupPayloadTest, AppendedArchiveIsFoundAndForeignTrailersAreNot)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString archive = dir.filePath(QStringLiteral("archive"));
    const QString output = dir.filePath(QStringLiteral("setup"));
    Write(program, QByteArray(5000, 'p'));
    // The different ending shows that the copy runs to the archive's very last byte and stops
    // there, before the trailer.
    const QByteArray pack = QByteArray(3000, 'a') + "tail";
    Write(archive, pack);
    ASSERT_TRUE(SetupPayload::Append(program, archive, output));
    // The program was written as a plain file without the execute bit, so Append has to set it on
    // the output.
    EXPECT_TRUE(QFileInfo(output).isExecutable());

    SetupPayload payload(output);
    ASSERT_TRUE(payload.Present());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(payload.CopyTo(buffer));
    // Equal to the archive alone: none of the 5000 program bytes before it and nothing of the
    // trailer behind it.
    EXPECT_EQ(buffer.data(), pack);

    EXPECT_FALSE(SetupPayload(program).Present());
    // A trailer claiming more bytes than the file holds.
    QByteArray forged = QByteArray(100, 'p');
    // The trailer is eight bytes of length followed by the mark. The mark is genuine here, so only
    // the length can give the file away: read low byte first it says 16777215, with just 100 bytes
    // in front of the trailer.
    forged += QByteArray::fromHex("ffffff0000000000") + SetupPayload::Mark();
    Write(output, forged);
    EXPECT_FALSE(SetupPayload(output).Present());
    // Five bytes are fewer than the length field alone, so the check must also cope with a file
    // too small to hold a trailer.
    Write(output, "short");
    EXPECT_FALSE(SetupPayload(output).Present());
}

} // namespace
