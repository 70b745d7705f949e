// The person's own files in the folder chosen for the installation, through the built
// Veltrana4Setup and the uninstaller it installs: whatever the folder held before, at any depth and
// under any name, stays when the uninstaller removes the browser with its data, and so it does
// after an upgrade over an installation that did not record them.

#include "installer/tests/SetupProcess.h"

namespace {

// The browser's own folders and files as it writes them while it is used.
const QStringList& BrowsersFiles()
{
    static const QStringList names{QStringLiteral("User/Favorites/Vt4favorites.dat"), QStringLiteral("Apps/notes/app.ini"),
        QStringLiteral("Temp/pagetitle.tmp"), QStringLiteral("Theme/oceantheme/style.ini"), QStringLiteral("Customize/Logo.png")};
    return names;
}

// The names and every folder on their way.
QStringList WithFolders(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files) {
        for (qsizetype at = file.indexOf(QLatin1Char('/')); at >= 0; at = file.indexOf(QLatin1Char('/'), at + 1))
            if (!names.contains(file.left(at)))
                names << file.left(at);
        names << file;
    }
    return names;
}

class SetupPersonsFilesTest : public SetupProcessTest
{
protected:
    // Clicks through the setup into `target`, answering yes to the question about other files
    // if it comes; true when it came. Done once the shortcuts' list is there (the last step).
    bool InstallThroughTheSetup()
    {
        ReachFolderPage();
        if (HasFatalFailure())
            return false;
        Window question = 0;
        auto asked = [&] { return FindNamedWindow(display, setup.processId(), kOtherFilesCaption, &question); };
        EXPECT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
            [&] { return asked() || QFile::exists(target + kIntroVideo); }, 15000));
        const bool wasAsked = asked();
        // With VELTRANA_SHOTS_DIR set, the windows as they are while the question stands.
        const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (wasAsked && !shots.isEmpty()) {
            const QList<QImage> pictures = pixels.Grab(setup.processId());
            for (int i = 0; i < pictures.size(); ++i)
                pictures[i].save(shots + QStringLiteral("/setup-persons-folder-%1.png").arg(i));
        }
        if (wasAsked)
            TypeKey(display, question, XK_y);
        EXPECT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
        setup.kill();
        setup.waitForFinished(5000);
        return wasAsked;
    }

    void Plant(const QStringList& files)
    {
        for (const QString& name : files)
            WriteFile(target + name, "the person's " + name.toUtf8());
    }

    void ExpectKept(const QStringList& files)
    {
        for (const QString& name : files)
            EXPECT_EQ(ReadFile(target + name), "the person's " + name.toUtf8()) << name.toStdString();
    }
};

// A folder that already held files of the person's, also in folders named as the browser's and
// under names with a line break: the setup asks, and records them all; the uninstaller with the
// data removed takes what the browser made there and leaves exactly the person's.
TEST_F(SetupPersonsFilesTest, TheUninstallerLeavesWhatTheFolderHeldBeforeTheInstallation)
{
    const struct
    {
        const char* name;
        QStringList files;
    } cases[] = {
        {"the person's Temp, Apps and Theme",
            {QStringLiteral("Temp/mine/notes.txt"), QStringLiteral("Apps/myapp/data.txt"), QStringLiteral("Theme/mytheme/theme.txt")}},
        {"files in every folder of the browser's, at any depth",
            {QStringLiteral("User/mine/deep/letter.txt"), QStringLiteral("Customize/mine.ini"), QStringLiteral("Temp/a/b/c/d.txt"),
                QStringLiteral("Apps/x.txt"), QStringLiteral("docs/readme.txt"), QStringLiteral("Theme/mine.png")}},
        {"names with a line break", {QStringLiteral("Temp/two\nlines.txt"), QStringLiteral("Apps/a\nb/c.txt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(target).removeRecursively();
        Plant(c.files);
        EXPECT_TRUE(InstallThroughTheSetup()) << "the setup took the person's folder for its own";
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(target + kBrowserProgram));
        for (const QString& name : BrowsersFiles())
            WriteFile(target + name, "the browser's");

        ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << uninstallOutput.toStdString();
        EXPECT_EQ(Listed(Left(target)), Listed(WithFolders(c.files))) << uninstallOutput.toStdString();
        ExpectKept(c.files);
    }
}

// An upgrade over an installation that recorded nothing of the person's (or, as earlier versions
// did, only what Theme/ and Customize/ held): what that installation's own list names is the
// browser's, everything else the folder held the person's, which the uninstaller then leaves.
TEST_F(SetupPersonsFilesTest, AnUpgradeOverAnInstallationWithoutThePersonsListKeepsWhatTheFolderHeld)
{
    const QStringList mine{QStringLiteral("Temp/mine/notes.txt"), QStringLiteral("Theme/mine.png"), QStringLiteral("notes.txt")};
    const struct
    {
        const char* name;
        QByteArray olderList; // User/Others.lst of the earlier installation; none without it
        QStringList made; // what the browser made before the upgrade that stays with the person's
    } cases[] = {
        // Nothing tells those from the person's files: they stay too.
        {"no list", {}, {QStringLiteral("User/Favorites/Vt4favorites.dat"), QStringLiteral("Theme/oceantheme/style.ini")}},
        // The earlier list tells what of Theme/ was the person's: the store's theme was not.
        {"the list of Theme/ and Customize/", "Theme/mine.png\n", {QStringLiteral("User/Favorites/Vt4favorites.dat")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(target).removeRecursively();
        Plant(mine);
        InstallThroughTheSetup();
        if (HasFatalFailure())
            return;
        WriteFile(target + QStringLiteral("User/Favorites/Vt4favorites.dat"), "the browser's");
        WriteFile(target + QStringLiteral("Theme/oceantheme/style.ini"), "the browser's");
        // The earlier installation as one made before the person's list; its shortcuts' list,
        // which every installation writes last, tells when the upgrade is done.
        QFile::remove(target + kPersonsList);
        QFile::remove(target + kOldPersonsList);
        ASSERT_FALSE(QFileInfo::exists(target + kPersonsList));
        if (!c.olderList.isEmpty())
            WriteFile(target + kOldPersonsList, c.olderList);
        ASSERT_TRUE(QFile::remove(target + kShortcutList));

        EXPECT_FALSE(InstallThroughTheSetup()) << "asked over an installation";
        if (HasFatalFailure())
            return;
        for (const QString& name : {QStringLiteral("Temp/pagetitle.tmp"), QStringLiteral("Apps/notes/app.ini")})
            WriteFile(target + name, "the browser's");

        ASSERT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << uninstallOutput.toStdString();
        EXPECT_EQ(Listed(Left(target)), Listed(WithFolders(mine + c.made))) << uninstallOutput.toStdString();
        ExpectKept(mine);
    }
}

} // namespace
