// The built Veltrana4Setup as a process: clicked through its agreement and installation windows
// with synthetic pointer input on the test display, it installs into a temporary home folder,
// and the installed browser starts and shows a page served on 127.0.0.1.

#include "installer/tests/SetupProcess.h"

namespace {

TEST_F(SetupProcessTest, ClickedThroughItInstallsStartsTheBrowserAndUninstalls)
{
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
        [&] { return QFile::exists(target + kIntroVideo); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    std::printf("[ info ] install: %lld ms from the folder page's button to the last step\n", qint64(clock.elapsed()));

    for (const char* name : {"Veltrana4", "VeltranaManager", "VeltranaDownloader", "VeltranaScreenshot",
             "VeltranaRepairNet", "卸载星澜浏览器", "Theme/default/wallpaper0.jpg"})
        EXPECT_TRUE(QFile::exists(target + QString::fromUtf8(name))) << name;
    EXPECT_FALSE(QFile::exists(target + kArchiveFile));
    EXPECT_GE(Count(server.Requested(), QStringLiteral("/downloads")), 1);
    const QString uninstallKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrana");
    RegistryStore store(target + kRegistryFile);
    const QString uninstall = store.Value(kHkeyLocalMachine, uninstallKey, QStringLiteral("UninstallString")).toString();
    EXPECT_EQ(uninstall, target + kUninstaller + QString(9, QLatin1Char(' ')));
    EXPECT_EQ(store.Value(kHkeyLocalMachine, uninstallKey, QStringLiteral("InstallLocation")).toString(), target);
    const QString menuLink = home.path() + QStringLiteral("/.local/share/applications/") + kShortcutName;
    const QString desktopLink = home.path() + QStringLiteral("/Desktop/") + kShortcutName;
    ASSERT_TRUE(QFile::exists(menuLink));
    ASSERT_TRUE(QFile::exists(desktopLink));

    // The finish button starts the installed browser with the what's-new page and ends the setup.
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(480, 362, 230, 30), QPoint(594, 380),
        [&] { return setup.state() == QProcess::NotRunning; }, 30000));
    EXPECT_FALSE(QFile::exists(target + kIntroVideo));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted")) >= 1; }, 90000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), QStringLiteral("/whatisnew")), 1);

    // The menu entry's command starts the installed browser too (here it hands its page over).
    QFile link(menuLink);
    ASSERT_TRUE(link.open(QIODevice::ReadOnly));
    QString exec, icon;
    for (const QString& line : QString::fromUtf8(link.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
        if (line.startsWith(QStringLiteral("Icon=")))
            icon = line.mid(5);
    }
    EXPECT_TRUE(QImageReader(icon).canRead()) << icon.toStdString();
    // The address takes the place of the %u field code, as the menu passes it.
    ASSERT_TRUE(exec.endsWith(QStringLiteral(" %u"))) << exec.toStdString();
    exec.chop(3);
    // The path as it stands, or quoted after "env" where it holds a reserved character.
    if (exec.startsWith(QStringLiteral("env \"")) && exec.endsWith(QLatin1Char('"')))
        exec = exec.mid(5, exec.size() - 6);
    ASSERT_EQ(exec, target + kBrowserProgram);
    QProcess fromLink;
    fromLink.setProcessEnvironment(environment);
    fromLink.start(exec, {server.Url(QStringLiteral("/second"))});
    ASSERT_TRUE(fromLink.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted?second")) >= 1; }, 90000))
        << server.Requested().join(' ').toStdString();
    fromLink.waitForFinished(10000);

    // The browser registered as the desktop's web browser, as its settings page does it.
    const QString handler = home.path() + QStringLiteral("/.local/share/applications/veltrana4-browser.desktop");
    const QString mimeapps = home.path() + QStringLiteral("/.config/mimeapps.list");
    WriteFile(handler, "[Desktop Entry]\nType=Application\nExec=\"" + (target + kBrowserProgram).toUtf8() + "\" %u\n");
    WriteFile(mimeapps, "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/http=veltrana4-browser.desktop;\n"
                        "x-scheme-handler/https=veltrana4-browser.desktop;\n");

    // While the browser runs, the uninstaller refuses and says so; nothing is removed. The list of
    // open pages is written shortly after the second page came: it is there before the files
    // are counted.
    ASSERT_FALSE(ProcessesOf(target + kBrowserProgram).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(target + QStringLiteral("User/Vt4LastPages.dat")); }, 20000));
    const QStringList installed = Left(target);
    EXPECT_EQ(Uninstall(), 3);
    EXPECT_TRUE(uninstallOutput.contains(QStringLiteral("正在运行"))) << uninstallOutput.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(installed));
    EXPECT_TRUE(QFile::exists(menuLink) && QFile::exists(handler));

    for (const QString& name : {kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaDownloader")})
        for (qint64 pid : ProcessesOf(target + name))
            ::kill(pid_t(pid), SIGKILL);
    // The engine's helper processes end with the browser; they must be gone before the files go.
    // A killed process stays listed until the kernel has taken it down, and the uninstaller
    // rightly refuses while any program of the folder still runs: wait until none does. A killed
    // program's threads may still be letting its memory go after it left the process list, and
    // until then the kernel keeps its file from being written, which the uninstaller reads as
    // running: that file opens for writing once the program is truly gone.
    const auto goneAll = [&] {
        for (const QString& name : {kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaDownloader")}) {
            if (!ProcessesOf(target + name).isEmpty())
                return false;
            QFile program(target + name);
            if (program.exists() && !program.open(QIODevice::WriteOnly | QIODevice::Append))
                return false;
        }
        return ProcessesMentioning(target).isEmpty();
    };
    if (!WaitUntil(goneAll, 10000))
        for (qint64 pid : ProcessesMentioning(target))
            ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(WaitUntil(goneAll, 10000));

    // The uninstaller named in the registry, run without a terminal, removes the program, the
    // shortcuts and the registration, and keeps what the browser stored for the user.
    QStringList userData;
    for (const QString& name : Left(target + QStringLiteral("User/")))
        if (name != QStringLiteral("Shortcuts.lst") && name != QStringLiteral("Installed.lst"))
            userData << QStringLiteral("User/") + name;
    ASSERT_FALSE(userData.filter(QStringLiteral("User/WebData")).isEmpty()) << userData.join(' ').toStdString();
    ASSERT_EQ(uninstall.trimmed(), target + kUninstaller);
    EXPECT_EQ(Uninstall(), 0) << uninstallOutput.toStdString();
    EXPECT_FALSE(QFile::exists(menuLink));
    EXPECT_FALSE(QFile::exists(desktopLink));
    EXPECT_FALSE(QFile::exists(handler));
    EXPECT_EQ(ReadFile(mimeapps), QByteArray("[Default Applications]\ntext/plain=editor.desktop\n"));
    QStringList left = Left(target);
    left.removeIf([](const QString& name) {
        return name == QStringLiteral("Temp") || name.startsWith(QStringLiteral("Temp/")) || name == QStringLiteral("Apps")
            || name.startsWith(QStringLiteral("Apps/"));
    });
    QStringList expected = userData;
    expected << QStringLiteral("User");
    expected.sort();
    EXPECT_EQ(Listed(left), Listed(expected));
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/Documents")));
}

// The setup keeps nothing of its own outside the folder it installs into: with a home, cache,
// config, data and runtime folder of its own, its folder picker opened and cancelled, and the
// intro video drawn after 立即安装 until it has played, those folders hold only the installation
// and its two desktop entries once the setup has been closed.
TEST_F(SetupProcessTest, TheSetupLeavesNothingOutsideTheFolderItInstalls)
{
    const QString cache = home.path() + QStringLiteral("/.cache");
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    QTemporaryDir session;
    ASSERT_TRUE(session.isValid());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
    ReachFolderPage();
    if (HasFatalFailure())
        return;

    // The folder picker, cancelled.
    Window window = 0, picker = 0;
    QPoint origin;
    ASSERT_TRUE(FindWindow(display, setup.processId(), installSize, &window, &origin));
    const auto pickerShown = [&] { return FindFolderPicker(display, setup.processId(), &picker); };
    Click(display, window, origin, QPoint(400, 190));
    ASSERT_TRUE(WaitUntil(pickerShown, 10000));
    TypeKey(display, picker, XK_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !pickerShown(); }, 10000));

    // 立即安装 (once the picker's going has had its time to give the window back); the video,
    // drawn through GL, leaves the folder once it has played to its end.
    ASSERT_TRUE(WaitUntil([&] {
        return QFile::exists(target + kIntroVideo)
            || ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
                [&] { return QFile::exists(target + kIntroVideo); }, 5000);
    }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return !QFile::exists(target + kIntroVideo); }, 60000));
    const QRect mark(installSize.width() - 8 - 24, 8, 24, 24);
    ASSERT_TRUE(ClickWhenReady(installSize, mark.adjusted(4, 4, -4, -4), mark.center(),
        [&] { return setup.state() == QProcess::NotRunning; }, 30000));

    QStringList left = testsupport::Everything(home.path(), QStringLiteral("$HOME")) + testsupport::Everything(session.path(), QStringLiteral("$XDG_RUNTIME_DIR"));
    // The installation, and the sound system's folder of the session (which its server makes at
    // the login; here the client of the video's sound makes it, finding none).
    const QString installed = QStringLiteral("$HOME/Documents/Veltrana4");
    left.removeIf([&](const QString& name) {
        return name == installed || name.startsWith(installed + QLatin1Char('/')) || name == QStringLiteral("$XDG_RUNTIME_DIR/pulse");
    });
    const QStringList expected{QStringLiteral("$HOME/.local"), QStringLiteral("$HOME/.local/share"),
        QStringLiteral("$HOME/.local/share/applications"), QStringLiteral("$HOME/.local/share/applications/") + kShortcutName,
        QStringLiteral("$HOME/Desktop"), QStringLiteral("$HOME/Desktop/") + kShortcutName, QStringLiteral("$HOME/Documents")};
    EXPECT_EQ(Listed(left), Listed(expected));
}

// The last page once the installation is done: the finish button (立即体验星澜浏览器) stands on
// the finish page, never beside the intro video still telling of the installing (its sky fills
// the window's upper part), nor on the white block the video's own window shows through the
// button's round corners. Looked at in the first picture that shows the button.
TEST_F(SetupProcessTest, FinishButtonComesOnTheFinishPageNotOverTheVideo)
{
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
        [&] { return QFile::exists(target + kIntroVideo); }, 15000));
    const QRect finish(480, 362, 230, 30);
    QImage first;
    ASSERT_TRUE(WaitUntil([&] {
        for (const QImage& picture : pixels.Grab(setup.processId()))
            if (picture.size() == installSize && Inked({ picture }, installSize, finish) > 0.2)
                first = picture.convertToFormat(QImage::Format_RGB32);
        return !first.isNull();
    }, 60000));
    if (const QString shots = qEnvironmentVariable("VELTRANA_SHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        first.save(shots + QStringLiteral("/setup-finish-button.png"));
    }
    // The video's night sky: dark blue over the window's upper part.
    int sky = 0, all = 0;
    for (int y = 10; y < 150; y += 4)
        for (int x = 10; x < installSize.width() - 10; x += 4, ++all)
            sky += QColor(first.pixel(x, y)).lightness() < 110 ? 1 : 0;
    EXPECT_LT(double(sky) / all, 0.05) << "the video still plays beside the finish button";
    // Each round corner of the button shows what lies beside the button, a few pixels out.
    const QRect button(468, 356, 253, 49);
    const struct
    {
        QPoint corner, beside;
    } corners[] = { { button.topLeft() + QPoint(1, 1), button.topLeft() + QPoint(-4, 1) },
        { button.topRight() + QPoint(-1, 1), button.topRight() + QPoint(4, 1) },
        { button.bottomLeft() + QPoint(1, -1), button.bottomLeft() + QPoint(-4, -1) },
        { button.bottomRight() + QPoint(-1, -1), button.bottomRight() + QPoint(4, -1) } };
    for (const auto& c : corners) {
        const QColor in(first.pixel(c.corner)), out(first.pixel(c.beside));
        EXPECT_LE(std::abs(in.red() - out.red()) + std::abs(in.green() - out.green()) + std::abs(in.blue() - out.blue()), 40)
            << "corner " << c.corner.x() << "," << c.corner.y() << " " << in.name().toStdString() << " beside "
            << out.name().toStdString();
    }
}

// A fresh account may have no documents folder: the setup makes every missing folder of the
// default path and installs there.
TEST_F(SetupProcessTest, InstallsIntoTheDefaultFolderOfAnAccountWithoutDocuments)
{
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/Documents")).removeRecursively());
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380),
        [&] { return QFile::exists(target + kIntroVideo); }, 15000));
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    EXPECT_TRUE(QFile::exists(target + kBrowserProgram));
    EXPECT_TRUE(QFile::exists(target + kManagerProgram));
}

// Without a window manager (as here) nothing frames the white window: it draws an edge of its
// own on every side. The folder page's picture runs the whole width beneath its band, and one
// click in the middle of the folder box (where the welcome page's logo stood) opens the picker.
TEST_F(SetupProcessTest, WithoutAWindowManagerTheFolderPageIsWholeAndItsBoxOpensThePicker)
{
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    const QList<QImage> pictures = pixels.Grab(setup.processId());
    const int w = installSize.width(), h = installSize.height();
    for (const QRect& edge : {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        EXPECT_GT(Inked(pictures, installSize, edge), 0.9) << edge.x() << "," << edge.y() << " " << edge.width() << "x" << edge.height();
    // The waves below the band, from two thirds of the way across to the right edge.
    EXPECT_GT(Inked(pictures, installSize, QRect(500, 240, 220, 50)), 0.5);

    Window window = 0, picker = 0;
    QPoint origin;
    ASSERT_TRUE(FindWindow(display, setup.processId(), installSize, &window, &origin));
    const auto pickerShown = [&] { return FindFolderPicker(display, setup.processId(), &picker); };
    ASSERT_FALSE(pickerShown());
    Click(display, window, origin, QPoint(400, 190));
    EXPECT_TRUE(WaitUntil(pickerShown, 10000));
    if (picker)
        TypeKey(display, picker, XK_Escape);
}

// A documents folder that cannot be made (a file of that name): the error names it, under the
// folder page's heading standing whole, not half slid out of the window.
TEST_F(SetupProcessTest, AFolderThatCannotBeMadeIsNamedUnderAWholeHeading)
{
    ASSERT_TRUE(QDir(home.path() + QStringLiteral("/Documents")).removeRecursively());
    WriteFile(home.path() + QStringLiteral("/Documents"), "a file");
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    // The install button fades out at its click; the error panel then slides in from the left
    // and covers the band.
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), [&] {
        return Inked(pixels.Grab(setup.processId()), installSize, QRect(600, 362, 110, 30)) < 0.2;
    }, 15000));
    ASSERT_TRUE(WaitUntil([&] {
        const QList<QImage> now = pixels.Grab(setup.processId());
        return Inked(now, installSize, QRect(4, 90, 30, 24)) > 0.95 && Inked(now, installSize, QRect(300, 90, 400, 24)) > 0.95;
    }, 20000));
    const QList<QImage> pictures = pixels.Grab(setup.processId());
    // The heading "选择安装位置" begins well inside the window: nothing of it at the left edge.
    EXPECT_EQ(Inked(pictures, installSize, QRect(2, 20, 16, 40)), 0);
    EXPECT_GT(Inked(pictures, installSize, QRect(30, 20, 160, 40)), 0.05);
    EXPECT_FALSE(QFile::exists(target));
    const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (!shots.isEmpty())
        for (const QImage& picture : pictures)
            if (picture.size() == installSize)
                picture.save(shots + QStringLiteral("/setup-error-documents.png"));
}

TEST_F(SetupProcessTest, AFolderHoldingOtherFilesIsUsedOnlyWhenTheUserSaysSoAndKeepsThem)
{
    WriteFile(target + QStringLiteral("notes.txt"), "mine");
    WriteFile(target + QStringLiteral("Theme/mine.png"), "mine too");
    ReachFolderPage();
    if (HasFatalFailure())
        return;
    Window question = 0;
    auto asked = [&] { return FindNamedWindow(display, setup.processId(), kOtherFilesCaption, &question); };

    // Declined: nothing is written and the folder page stays, its button asking again.
    ASSERT_TRUE(ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), asked, 15000));
    TypeKey(display, question, XK_n);
    ASSERT_TRUE(WaitUntil([&] { return !asked(); }, 10000));
    // The question's window may still hold the pointer for a moment after it went: a click then
    // does nothing, and the button is clicked again only once the first has had its time to ask.
    ASSERT_TRUE(WaitUntil([&] {
        return asked() || ClickWhenReady(installSize, QRect(600, 362, 110, 30), QPoint(657, 380), asked, 5000);
    }, 30000));
    EXPECT_EQ(Listed(Left(target)), Listed(QStringList({QStringLiteral("Theme"), QStringLiteral("Theme/mine.png"), QStringLiteral("notes.txt")})));
    // With VELTRANA_SHOTS_DIR set, the windows as they are while the question stands.
    const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (!shots.isEmpty()) {
        const QList<QImage> pictures = pixels.Grab(setup.processId());
        for (int i = 0; i < pictures.size(); ++i)
            pictures[i].save(shots + QStringLiteral("/setup-other-files-%1.png").arg(i));
    }

    // Accepted: the installation goes on into the folder.
    TypeKey(display, question, XK_y);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(target + kShortcutList); }, 60000));
    EXPECT_TRUE(QFile::exists(target + kBrowserProgram));
    setup.kill();
    setup.waitForFinished(5000);

    // The uninstaller takes what the installation wrote and the user's data, and only that.
    EXPECT_EQ(Uninstall({QStringLiteral("--remove-user-data")}), 0) << uninstallOutput.toStdString();
    EXPECT_EQ(Listed(Left(target)), Listed(QStringList({QStringLiteral("Theme"), QStringLiteral("Theme/mine.png"), QStringLiteral("notes.txt")})));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/.local/share/applications/") + kShortcutName));
}

} // namespace

namespace {

// Without a window manager nobody draws a title bar: the close mark in each setup window's top
// right corner is the way out. It closes the window as its ordinary close does: the agreement
// window ends the setup with nothing written, and so does the installation window.
TEST_F(SetupProcessTest, CloseMarkInTheCornerLeavesEitherSetupWindowWithoutAWindowManager)
{
    const QSize agreement(670, 516);
    // The mark: 24 pixels square, 8 in from the top and the right edge; blue with a white cross.
    const auto mark = [](QSize size) { return QRect(size.width() - 8 - 24, 8, 24, 24); };
    {
        SCOPED_TRACE("the agreement window");
        const QString program = QStringLiteral(VELTRANA_PROGRAM_DIR) + QStringLiteral("/Veltrana4Setup");
        setup.setProcessEnvironment(environment);
        setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setup.setStandardOutputFile(QProcess::nullDevice());
        setup.start(program, {});
        ASSERT_TRUE(setup.waitForStarted(5000));
        ASSERT_TRUE(ClickWhenReady(agreement, mark(agreement).adjusted(4, 4, -4, -4), mark(agreement).center(),
            [&] { return setup.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    {
        SCOPED_TRACE("the installation window");
        ReachFolderPage();
        if (HasFatalFailure())
            return;
        const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (!shots.isEmpty()) {
            const QList<QImage> pictures = pixels.Grab(setup.processId());
            for (int i = 0; i < pictures.size(); ++i)
                pictures[i].save(shots + QStringLiteral("/setup-folder-page-%1.png").arg(i));
        }
        ASSERT_TRUE(ClickWhenReady(installSize, mark(installSize).adjusted(4, 4, -4, -4), mark(installSize).center(),
            [&] { return setup.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup.exitCode(), 0);
        EXPECT_TRUE(Left(target).isEmpty()) << Listed(Left(target));
    }
}

} // namespace
