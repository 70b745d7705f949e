// Only a person's 安装 installs, in the running browser with its real manager and download worker:
// an install request another program sends the manager fetches nothing, an installer report no
// 安装 asked for runs nothing, and a real 安装 runs its installer once. A store link whose name is
// no install name says that it is no valid install link. A page or its print is never written
// into the program folder. The maker's site is a server of this test over https, with the tests'
// own certificate, which only the programs started here trust.

#include "StoreProcess.h"

#include "platform/FetchTrust.h"
#include "platform/dde/DdeEndpoint.h"

#include "platform/process/ProcessList.h"

#include <QDir>
#include <QTemporaryDir>

#include <signal.h>
#include <stdio.h>

namespace {

using namespace storetest;

const QString T = QStringLiteral("\\\\\\"); // the field terminator

// An installer as a store would serve it: a script that adds a line to "ran" in its working folder
// each time it runs.
const QByteArray kInstaller = "#!/bin/sh\necho ran >> ran\n";

class InstallTicketProcessTest : public StoreProcessTest
{
protected:
    void SetUp() override
    {
        StoreProcessTest::SetUp();
        if (!HasFatalFailure())
            StartMaker(true);
    }

    // The store's path of an app's (or a theme's) link and of its installer, "<...>.html"/".exe".
    static QString StorePath(bool theme, const QString& name, const char* end)
    {
        return (theme ? QStringLiteral("/veltrana4theme/downloads/veltrana4theme_")
                      : QStringLiteral("/veltrana4appstore/downloads/veltrana4appinstall_"))
               + name + QLatin1String(end);
    }
    QString InstallerAddress(bool theme, const QString& name) const { return maker.Url(StorePath(theme, name, ".exe")); }
    void ServeCountingInstaller(bool theme, const QString& name)
    {
        maker.AddPage(StorePath(theme, name, ".exe"), kInstaller, "application/octet-stream");
    }
    QString Folder(bool theme, const QString& name) const
    {
        return program.filePath((theme ? QStringLiteral("Theme/") : QStringLiteral("Apps/")) + name);
    }
    QString InstallerFile(bool theme, const QString& name) const
    {
        return Folder(theme, name) + (theme ? QStringLiteral("/installtheme.exe") : QStringLiteral("/installapp.exe"));
    }
    // What the download worker leaves once it has fetched the installer from the maker's site.
    bool PlaceFetchedInstaller(bool theme, const QString& name)
    {
        return WriteFile(InstallerFile(theme, name), kInstaller)
            && platform::WriteFetchRecord(InstallerFile(theme, name), { InstallerAddress(theme, name) });
    }
    // The request the browser sends the manager on 安装, and the worker's report of its success.
    QString Request(bool theme, const QString& name) const
    {
        return (theme ? QStringLiteral("veltranadownloadtheme://ID=theme") : QStringLiteral("veltranainstallapp://ID=app"))
               + T + "URL=" + InstallerAddress(theme, name) + T + "TYPE=start" + T + "PATH=" + Folder(theme, name) + T
               + "NAME=" + QFileInfo(InstallerFile(theme, name)).fileName() + T;
    }
    QString Report(bool theme, const QString& name) const
    {
        return (theme ? QStringLiteral("veltranadownloadthemeback://ID=theme") : QStringLiteral("veltranainstallappback://ID=app"))
               + T + "PGS=100" + T + "SPD=0" + T + "SIZE=24" + T + "TP=success" + T + "PATH=" + InstallerFile(theme, name) + T;
    }

    // Waits until the trace (with the manager's error output, which it shares) holds `line`
    // `times` times.
    bool Traced(QProcess* browser, const QString& line, int times = 1)
    {
        return WaitUntil([&] { return TraceCount(browser, line) >= times; }, 30000);
    }

    // Once the browser's manager listens: one text to it from the message tool, another program.
    bool ManagerListens()
    {
        const QString endpoint = platform::dde::EndpointPath("VeltranaManager", "Veltrana4Manager");
        return WaitUntil([&] { return QFileInfo::exists(endpoint); }, 60000);
    }
    int SendToManager(const QString& text)
    {
        QProcess send;
        send.start(testsupport::ProgramFile(SEND_BINARY), { "--timeout", "20000", "VeltranaManager", "Veltrana4Manager", "-" });
        send.write(text.toUtf8());
        send.closeWriteChannel();
        return send.waitForFinished(30000) ? send.exitCode() : -1;
    }

    // Replaces the program file as a package update does: a new file written beside it and
    // renamed over it, while the browser started from the old one runs on.
    bool ReplaceBrowserProgram()
    {
        const QString file = program.filePath("Veltrana4");
        const QString next = program.filePath("Veltrana4.new");
        return QFile::copy(file, next) && QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && ::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) == 0;
    }

    // The title row of the card or message box, and the message box's one button, 确定.
    static QRect BoxTitle(const QRect& frame) { return QRect(QuestionCard(frame).topLeft() + QPoint(29 + 60, 20 + 6), QSize(280, 36)); }
    static QPoint BoxOk(const QRect& frame)
    {
        return frame.topLeft() + QuestionCard(frame).topLeft() + QPoint(29 + 88 + 90, 20 + 126 + 18);
    }
};

// Another program on the machine sends the manager the very requests the browser sends on 安装, for
// an app and a theme whose installers the maker's https site serves, into folders made ready for
// them: the manager drops both and says so on its error output; nothing is fetched or run.
TEST_F(InstallTicketProcessTest, InstallRequestsFromAnotherProgramFetchAndRunNothing)
{
    for (const bool theme : { false, true }) {
        ServeCountingInstaller(theme, "forged");
        ASSERT_TRUE(QDir().mkpath(Folder(theme, "forged")));
    }
    QProcess* browser = LaunchOn(server.Url("/green"));
    ASSERT_TRUE(WaitPainted(server, "green"));
    ASSERT_TRUE(ManagerListens());
    for (const bool theme : { false, true })
        EXPECT_EQ(SendToManager(Request(theme, "forged")), 0);
    // Texts are handled in the order they came: once both are dropped, nothing else can follow.
    EXPECT_TRUE(Traced(browser, "not this folder's browser, was dropped", 2)) << Trace(browser).toStdString();
    EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();
    for (const bool theme : { false, true }) {
        EXPECT_FALSE(QFileInfo::exists(InstallerFile(theme, "forged"))) << theme;
        EXPECT_FALSE(QFileInfo::exists(Folder(theme, "forged") + "/ran")) << theme;
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Another program sends the browser the download worker's report of a finished installer, with
// the installer and its record in place just as the worker leaves them (fetched over https from
// the maker's site), for an app and for a theme no 安装 asked for: nothing runs, and the files stay
// as they are.
TEST_F(InstallTicketProcessTest, InstallerReportNoInstallAskedForRunsNothing)
{
    for (const bool theme : { false, true })
        ASSERT_TRUE(PlaceFetchedInstaller(theme, "unasked"));
    QProcess* browser = LaunchOn(server.Url("/green"));
    ASSERT_TRUE(WaitPainted(server, "green"));
    for (const bool theme : { false, true }) {
        EXPECT_EQ(Send(Report(theme, "unasked")), 0);
        EXPECT_TRUE(Traced(browser, "installer not asked for: " + QDir::cleanPath(InstallerFile(theme, "unasked"))))
            << Trace(browser).toStdString();
        EXPECT_FALSE(QFileInfo::exists(Folder(theme, "unasked") + "/ran")) << theme;
        EXPECT_EQ(ReadFile(InstallerFile(theme, "unasked")), kInstaller) << theme;
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A person clicks an app's store link on the maker's https site and says 安装: the installer is
// fetched and runs, once. The worker's report of it sent again afterwards, with the installer in
// place anew just as the worker leaves one, runs nothing: that 安装 has been answered.
TEST_F(InstallTicketProcessTest, APersonsInstallRunsItsInstallerOnce)
{
    ServeCountingInstaller(false, "onceapp");
    WindowPixels pixels;
    QRect frame;
    QProcess* browser = ClickStoreLink("onceapp", pixels, frame);
    ASSERT_FALSE(frame.isEmpty());
    const qint64 pid = browser->processId();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    const QString ran = Folder(false, "onceapp") + "/ran";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(ran) == "ran\n"; }, 60000))
        << maker.Requested().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !QFileInfo::exists(InstallerFile(false, "onceapp")); }, 20000));
    EXPECT_EQ(InstallerRequests(), 1);

    ASSERT_TRUE(PlaceFetchedInstaller(false, "onceapp"));
    EXPECT_EQ(Send(Report(false, "onceapp")), 0);
    EXPECT_TRUE(Traced(browser, "installer not asked for: " + QDir::cleanPath(InstallerFile(false, "onceapp"))))
        << Trace(browser).toStdString();
    EXPECT_EQ(ReadFile(ran), "ran\n");
    EXPECT_TRUE(QFileInfo::exists(InstallerFile(false, "onceapp")));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The program file is replaced on disk while the browser runs (a package update): the browser
// started from the folder stays the folder's browser, and a person's 安装 installs. Another
// program's request is still dropped, also now.
TEST_F(InstallTicketProcessTest, AReplacedProgramFileStillInstalls)
{
    ServeCountingInstaller(false, "updatedapp");
    ServeCountingInstaller(false, "forged");
    ASSERT_TRUE(QDir().mkpath(Folder(false, "forged")));
    WindowPixels pixels;
    QRect frame;
    QProcess* browser = ClickStoreLink("updatedapp", pixels, frame);
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(ManagerListens());
    ASSERT_TRUE(ReplaceBrowserProgram());
    EXPECT_EQ(SendToManager(Request(false, "forged")), 0);
    EXPECT_TRUE(Traced(browser, "not this folder's browser, was dropped")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, browser->processId(), frame));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    const QString ran = Folder(false, "updatedapp") + "/ran";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(ran) == "ran\n"; }, 60000))
        << maker.Requested().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    EXPECT_EQ(TraceCount(browser, "not this folder's browser, was dropped"), 1) << Trace(browser).toStdString();
    EXPECT_EQ(InstallerRequests(), 1) << maker.Requested().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder(false, "forged") + "/installapp.exe"));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A manager that does not know the browser (started anew after the program file was replaced)
// refuses its 安装: the browser says so in a box, and nothing of the install is left in Apps/.
TEST_F(InstallTicketProcessTest, AnInstallTheManagerRefusesIsToldAndLeavesNothing)
{
    ServeCountingInstaller(false, "refusedapp");
    WindowPixels pixels;
    QRect frame;
    QProcess* browser = ClickStoreLink("refusedapp", pixels, frame);
    ASSERT_FALSE(frame.isEmpty());
    const qint64 pid = browser->processId();
    ASSERT_TRUE(ManagerListens());
    const QString endpoint = platform::dde::EndpointPath("VeltranaManager", "Veltrana4Manager");
    for (const qint64 manager : platform::ProcessIdsOfProgramAt(program.filePath("VeltranaManager")))
        ::kill(pid_t(manager), SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return platform::ProcessIdsOfProgramAt(program.filePath("VeltranaManager")).isEmpty(); }, 20000));
    // What the killed manager left is cleared away: the endpoint that comes is the new one's.
    ASSERT_TRUE(QFile::remove(endpoint));
    ASSERT_TRUE(ReplaceBrowserProgram());
    processes.push_back(std::make_unique<QProcess>());
    QProcess* manager = processes.back().get();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    TraceInto(manager, env);
    manager->setProcessEnvironment(env);
    manager->setWorkingDirectory(program.path());
    manager->start(program.filePath("VeltranaManager"), {});
    ASSERT_TRUE(manager->waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(endpoint); }, 30000));

    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    EXPECT_TRUE(Traced(browser, "not this folder's browser, was dropped")) << Trace(browser).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(Folder(false, "refusedapp")); }, 30000))
        << QDir(Folder(false, "refusedapp")).entryList().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 20000)) << "no box";
    WaitStill(pixels, pid, frame.size());
    Keep(FramePicture(pixels, pid), "install-refused-box");
    ASSERT_TRUE(ClickAt(BoxOk(frame)));
    EXPECT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the box stayed";
    EXPECT_EQ(QDir(program.filePath("Apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(InstallerRequests(), 0);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// One name is one app, however it is spelt: "café" installed from the store, then its link
// with the accent as a mark of its own, in capitals, and "ａｐｐ" in full-width letters beside an
// installed "app", each says the app is installed; no question, no second folder.
TEST_F(InstallTicketProcessTest, LookAlikeSpellingsOfANameAreOneApp)
{
    const QString cafe = QString::fromUtf8("caf\u00e9");
    ServeCountingInstaller(false, "caf%C3%A9");
    maker.AddPage("/store", LinkPage("store", AppLink("caf%C3%A9").toUtf8()));
    QProcess* browser = LaunchOn(maker.Url("/store"));
    ASSERT_TRUE(WaitPainted(maker, "store"));
    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, browser->processId());
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
    ASSERT_TRUE(Asked(browser, cafe)) << Trace(browser).toStdString();
    const qint64 pid = browser->processId();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Folder(false, cafe) + "/ran") == "ran\n"; }, 60000))
        << maker.Requested().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    ASSERT_TRUE(QDir().mkpath(Folder(false, "app")));
    const int asked = TraceCount(browser, "store question: ");
    const char* spellings[] = { "cafe%CC%81", "CAF%C3%89", "CAFE%CC%81", "%EF%BD%81%EF%BD%90%EF%BD%90" };
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(SendAppCommand("veltrana.do.openurl=" + AppLink(spelling)), 0);
        EXPECT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 20000)) << Trace(browser).toStdString();
        WaitStill(pixels, pid, frame.size());
        if (spelling == spellings[0])
            Keep(FramePicture(pixels, pid), "look-alike-installed-box");
        EXPECT_TRUE(ClickAt(BoxOk(frame)));
        EXPECT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the box stayed";
    }
    EXPECT_EQ(TraceCount(browser, "store question: "), asked) << Trace(browser).toStdString();
    QStringList folders = QDir(program.filePath("Apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(folders, (QStringList { "app", cafe })) << folders.join(' ').toStdString();
    EXPECT_EQ(InstallerRequests(), 1);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Store links whose names are no install names (a line separator, a right-to-left override, 64
// characters, a way out of the app folder) say in a box that the link is no valid install link,
// not that the app is installed already, which the box of an app that is there says; nothing is
// made, asked or fetched.
TEST_F(InstallTicketProcessTest, NamesThatAreNoInstallNamesAreNoValidInstallLinks)
{
    ASSERT_TRUE(QDir().mkpath(Folder(false, "there")));
    QProcess* browser = LaunchOn(server.Url("/green"));
    ASSERT_TRUE(WaitPainted(server, "green"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    // The box for `name`'s link, opened as an app's message opens it; its title row, once it stands.
    int shown = 0;
    const auto boxTitle = [&](const QString& name) {
        EXPECT_EQ(SendAppCommand("veltrana.do.openurl=" + AppLink(name)), 0);
        EXPECT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 20000)) << name.toStdString();
        WaitStill(pixels, pid, frame.size());
        const QImage picture = FramePicture(pixels, pid);
        Keep(picture, qPrintable(QStringLiteral("install-link-box-%1").arg(++shown)));
        const QImage title = picture.copy(BoxTitle(frame));
        EXPECT_TRUE(ClickAt(BoxOk(frame)));
        EXPECT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the box stayed";
        return title;
    };
    const QImage installed = boxTitle("there");
    ASSERT_EQ(TraceCount(browser, "refused app name"), 0) << Trace(browser).toStdString();
    const struct {
        QString encoded;
        QString traced;
    } names[] = {
        { "line%E2%80%A8app", "line<U+2028>app" },
        { "rlo%E2%80%AEexe.app", "rlo<U+202E>exe.app" },
        { QString(64, 'a'), QString(64, 'a') },
        { "../../pwn", "../../pwn" },
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.traced.toStdString());
        const QImage title = boxTitle(name.encoded);
        EXPECT_TRUE(Trace(browser).contains("refused app name: " + name.traced)) << Trace(browser).toStdString();
        EXPECT_GT(Changed(installed, title), 0.01) << "the box says the app is installed";
    }
    EXPECT_FALSE(Trace(browser).contains("store question")) << Trace(browser).toStdString();
    EXPECT_EQ(QDir(program.filePath("Apps")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "there" });
    EXPECT_FALSE(QFileInfo::exists(program.filePath("pwn")));
    EXPECT_EQ(InstallerRequests(), 0);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Gives the file dialog under `dialog` the file `path` and accepts it, as a person would.
void AnswerFileDialog(const QRect& dialog, const QString& path)
{
    // The file name box has the focus and holds the suggested name: it is replaced.
    ASSERT_TRUE(TypeAt(dialog.center(), QByteArray(), false));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(dialog.center(), QFile::encodeName(path)));
}

// Save page and print (no printer here: a PDF file) asked by an extension, with the file chosen
// in the program folder and in a folder below it: nothing is written, and a box says why; after
// its 确定 the file dialog comes back for another folder, where the page is written (or the
// person cancels it). Chosen elsewhere from the start, the page is written.
TEST_F(InstallTicketProcessTest, PageAndItsPrintAreNeverWrittenIntoTheProgramFolder)
{
    server.AddPage("/source", ColourPage("sourcepage", "#3fa34d").replace("<body", "<body data-mark='v7k2q'"));
    QProcess* browser = LaunchOn(server.Url("/source"));
    ASSERT_TRUE(WaitPainted(server, "sourcepage"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(QDir().mkpath(program.filePath("Apps/notes")));
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const struct {
        const char* command;
        QString file;
        const char* shot;
        QString another; // chosen in the dialog that comes back; none: cancelled
    } refused[] = {
        { "veltrana.do.savepage", program.filePath("saved.html"), "save-refused-in-program-folder",
            out.filePath("saved-again.html") },
        { "veltrana.do.printpage", program.filePath("Apps/notes/printed.pdf"), "print-refused-in-program-folder", {} },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.command);
        const QList<QRect> known = pixels.Places(pid);
        EXPECT_EQ(SendAppCommand(c.command), 0);
        const QRect dialog = WaitNewWindow(pixels, pid, known, frame.size());
        ASSERT_FALSE(dialog.isEmpty());
        AnswerFileDialog(dialog, c.file);
        EXPECT_TRUE(Traced(browser, "refused in the program folder: " + c.file)) << Trace(browser).toStdString();
        EXPECT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 20000)) << "no box";
        WaitStill(pixels, pid, frame.size());
        Keep(FramePicture(pixels, pid), c.shot);
        const QList<QRect> beforeOk = pixels.Places(pid);
        ASSERT_TRUE(ClickAt(BoxOk(frame)));
        ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the box stayed";
        // The dialog comes back for another folder.
        const QRect again = WaitNewWindow(pixels, pid, beforeOk, frame.size());
        ASSERT_FALSE(again.isEmpty()) << "no dialog came back";
        WaitStill(pixels, pid, frame.size());
        KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", (c.shot + QByteArray("-dialog-back")).constData());
        if (c.another.isEmpty()) {
            ASSERT_TRUE(Key(XK_Escape));
            ASSERT_TRUE(WaitUntil([&] { return pixels.Places(pid).size() == beforeOk.size(); }, 20000)) << "the dialog stayed";
            continue;
        }
        AnswerFileDialog(again, c.another);
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(c.another).contains("v7k2q"); }, 30000));
    }
    // Elsewhere the page is written, and by then nothing of the refused ones has come.
    const QList<QRect> known = pixels.Places(pid);
    EXPECT_EQ(SendAppCommand("veltrana.do.savepage"), 0);
    const QRect dialog = WaitNewWindow(pixels, pid, known, frame.size());
    ASSERT_FALSE(dialog.isEmpty());
    AnswerFileDialog(dialog, out.filePath("saved.html"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(out.filePath("saved.html")).contains("v7k2q"); }, 30000));
    for (const auto& c : refused)
        EXPECT_FALSE(QFileInfo::exists(c.file)) << c.file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(program.filePath("saved_files")));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
