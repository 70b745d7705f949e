// A theme from the store in an installed browser, and its uninstallation: what the browser made in
// its own folders goes with the user's data, and the folder with it.

#include "StoreProcess.h"

#include "installer/InstallSteps.h"
#include "installer/InstallTexts.h"
#include "installer/SetupPayload.h"
#include "platform/process/ProcessList.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace storetest {
namespace {

// Everything below `folder`, relative to it, sorted.
QStringList Left(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size() + 1);
    names.sort();
    return names;
}

// The program folder is an installation as the setup program makes it (its own archive, unpacked
// by its install steps, with the uninstaller and the list of what it wrote). A person installs a
// theme from the maker's https store, the browser applies it and ends, and the uninstaller, told
// to remove the user's data, leaves nothing: the folder goes.
TEST_F(StoreProcessTest, AThemeFromTheStoreGoesWithTheUsersDataAtUninstall)
{
    const installer::SetupPayload payload(testsupport::ProgramFile(SETUP_BINARY));
    ASSERT_TRUE(payload.Present());
    installer::InstallSource source;
    source.writeArchive = [&payload](QIODevice& out) { return payload.CopyTo(out); };
    {
        installer::InstallSteps steps(source, 10, QDir::homePath());
        steps.SetLinkFolders(QString(), QString()); // no desktop entries
        ASSERT_TRUE(WaitUntil([&] {
            steps.Tick(program.path());
            return !steps.Running();
        }, 120000));
        ASSERT_EQ(steps.Progress(), 100) << steps.Error();
        steps.Cleanup();
    }
    ASSERT_TRUE(QFileInfo::exists(program.filePath(installer::kUninstaller)));

    StartMaker(true);
    maker.AddPage("/veltrana4theme/downloads/veltrana4theme_oceantheme.exe", Installer("ran"), "application/octet-stream");
    maker.AddPage("/store", LinkPage("store", maker.Url("/veltrana4theme/downloads/veltrana4theme_oceantheme.html").toUtf8()));
    QProcess* browser = LaunchOn(maker.Url("/store"));
    ASSERT_TRUE(WaitPainted(maker, "store"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
    ASSERT_TRUE(Asked(browser, "oceantheme", 1, "theme")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    // Run, and its installer's file gone.
    const QString theme = program.filePath("Theme/oceantheme");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(theme + "/ran"); }, 60000))
        << maker.Requested().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !QFileInfo::exists(theme + "/installtheme.exe"); }, 30000));

    // The box that says the theme is applied, answered by its 确定 (in the row of the question's
    // buttons, in the middle), then the browser's close button, given again once the one before
    // has had its time.
    ASSERT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 30000)) << "no box said the theme is applied";
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "store-theme-applied");
    const QPoint confirm = frame.topLeft() + QuestionCard(frame).topLeft() + QPoint(206, 20 + 131 + 18);
    ASSERT_TRUE(WaitUntil([&] {
        return !CardStands(pixels, pid, frame)
            || (ClickAt(confirm) && WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 10000));
    }, 40000));
    const auto ended = [&] { return browser->state() == QProcess::NotRunning; };
    ASSERT_TRUE(WaitUntil([&] {
        return ended() || (ClickAt(QPoint(frame.right() - 12, frame.top() + 14)) && WaitUntil(ended, 10000));
    }, 60000));
    for (const char* name : { "VeltranaManager", "VeltranaDownloader" }) {
        const QString path = QFileInfo(program.filePath(name)).canonicalFilePath();
        ASSERT_TRUE(WaitUntil([&] { return platform::ProcessIdsOfProgramAt(path).isEmpty(); }, 30000)) << name;
    }

    // Uninstalled without a terminal, in a home of its own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    QProcess remover;
    remover.setProcessEnvironment(environment);
    remover.setStandardInputFile(QProcess::nullDevice());
    remover.start(program.filePath(installer::kUninstaller), { QStringLiteral("--remove-user-data") });
    ASSERT_TRUE(remover.waitForFinished(120000));
    EXPECT_EQ(remover.exitCode(), 0) << (remover.readAllStandardOutput() + remover.readAllStandardError()).toStdString();
    EXPECT_FALSE(QFileInfo::exists(program.path())) << Left(program.path()).join('\n').toStdString();
}

} // namespace
} // namespace storetest
