// The welcome page of the running browser: a real Veltrana4 in a temporary program folder,
// driven by keys and clicks on the shared test display and by second launches, with pages and a
// search engine served here on 127.0.0.1.

#include "RunningBrowser.h"

#include "platform/process/ProcessList.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace browsertest;

namespace {

const QColor kGreen(0x3f, 0xa3, 0x4d);
const QColor kRed(0xc5, 0x30, 0x30);

class WelcomeProcessTest : public RunningBrowserTest
{
protected:
    // Starts the browser and waits until its welcome page has finished its opening.
    QRect StartOnTheWelcomePage(QProcess*& browser)
    {
        browser = Launch({});
        const QRect frame = SettledWindow(window, browser->processId());
        EXPECT_EQ(WindowPixels::Share(window.Grab(browser->processId()), kGreen), 0);
        return frame;
    }

    // The close button at the right end of the title bar (the welcome page's and the page
    // form's lie at the same place).
    static QPoint CloseButton(const QRect& frame) { return { frame.right() - 12, frame.top() + 14 }; }
    // The page form's maximise button, left of its close button.
    static QPoint MaximiseButton(const QRect& frame) { return { frame.right() - 40, frame.top() + 14 }; }

    bool Hidden(qint64 pid) { return window.Grab(pid).isEmpty(); }

    WindowPixels window;
};

// Words typed on the welcome page are a search: the page form opens the search engine's address
// of the settings with the words in it.
TEST_F(WelcomeProcessTest, SearchTypedOnTheWelcomePageOpensTheEnginesAddress)
{
    server.AddPage("/search", ColourPage("search", "#3fa34d"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<SearchUrl>=" + server.Url("/search?ie=utf-8&q=[URL]").toLatin1() + "\r\n"));
    QProcess* browser = nullptr;
    const QRect frame = StartOnTheWelcomePage(browser);
    ASSERT_FALSE(frame.isEmpty());

    ASSERT_TRUE(TypeAt(frame.center(), "stars and tides"));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    QStringList searches;
    for (const QString& request : server.Requested()) {
        if (request.startsWith("/search"))
            searches << request;
    }
    ASSERT_EQ(searches.size(), 1) << searches.join(' ').toStdString();
    EXPECT_EQ(searches[0], "/search?ie=utf-8&q=stars%20and%20tides");
    double share = 0;
    EXPECT_TRUE(WaitUntil([&] { return (share = WindowPixels::Share(window.Grab(browser->processId()), kGreen)) > 0.5; },
        60000)) << share;
}

// With quick return on, a close hides the window and the program stays; the next launch brings
// the window back with the page it showed. This holds after a window was brought back, too, from
// the welcome page as from the page form.
TEST_F(WelcomeProcessTest, QuickReturnCloseStaysResidentAndTheNextLaunchBringsTheWindowBack)
{
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<QuickReView>=\xbf\xaa\r\n"));
    QProcess* browser = nullptr;
    QRect frame = StartOnTheWelcomePage(browser);
    ASSERT_FALSE(frame.isEmpty());
    const qint64 pid = browser->processId();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The welcome page's close button: the frame fades out and hides; the program runs on.
        ASSERT_TRUE(ClickAt(CloseButton(frame)));
        ASSERT_TRUE(WaitUntil([&] { return Hidden(pid); }, 20000));
        EXPECT_FALSE(WaitUntil([&] { return browser->state() == QProcess::NotRunning; }, 1500));

        // A launch with nothing to open hands over and ends; the welcome page comes back.
        QProcess* again = Launch({});
        ASSERT_TRUE(WaitUntil([&] { return again->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(again->exitCode(), 0);
        frame = SettledWindow(window, pid);
        ASSERT_FALSE(frame.isEmpty());
        EXPECT_EQ(WindowPixels::Share(window.Grab(pid), kGreen), 0);
    }

    // The page form: an address typed on the welcome page, then the form's close button.
    ASSERT_TRUE(TypeAt(frame.center(), server.Url("/green").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(pid), kGreen) > 0.5; }, 60000));
    frame = SettledWindow(window, pid);
    ASSERT_TRUE(ClickAt(CloseButton(frame)));
    ASSERT_TRUE(WaitUntil([&] { return Hidden(pid); }, 20000));
    EXPECT_FALSE(WaitUntil([&] { return browser->state() == QProcess::NotRunning; }, 1500));

    // A launch with an address brings the page form back and opens it there.
    QProcess* withAddress = Launch({ server.Url("/red") });
    ASSERT_TRUE(WaitUntil([&] { return withAddress->state() == QProcess::NotRunning; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(pid), kRed) > 0.5; }, 60000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// SIGTERM (a logout, a shutdown) ends the browser as a normal end does, whatever quick return
// says: quick return concerns the window's close button only. So with the page form on view, and
// with the window hidden by its close button.
TEST_F(WelcomeProcessTest, TerminationSignalEndsTheBrowserWhateverQuickReturnSays)
{
    const QString manager = QFileInfo(program.filePath("VeltranaManager")).canonicalFilePath();
    for (const bool hiddenFirst : { false, true }) {
        SCOPED_TRACE(hiddenFirst ? "hidden by its close" : "on view");
        ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<QuickReView>=\xbf\xaa\r\n"));
        QFile::remove(program.filePath("User/Vt4Run.dat"));
        QProcess* browser = Launch({ server.Url("/green") });
        const qint64 pid = browser->processId();
        ASSERT_TRUE(WaitPainted(server, "green", hiddenFirst ? 2 : 1));
        QRect frame = SettledWindow(window, pid);
        ASSERT_FALSE(frame.isEmpty());
        ASSERT_FALSE(platform::ProcessIdsOfProgramAt(manager).isEmpty());
        if (hiddenFirst) {
            ASSERT_TRUE(ClickAt(CloseButton(frame)));
            ASSERT_TRUE(WaitUntil([&] { return Hidden(pid); }, 20000));
        }
        ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
        ASSERT_TRUE(WaitUntil([&] { return browser->state() == QProcess::NotRunning; }, 30000))
            << "still running; its window " << (Hidden(pid) ? "hidden" : "on view");
        EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(browser->exitCode(), 0);
        // Saved on the way out, as at a normal end, and the manager went with it.
        EXPECT_TRUE(ReadFile(program.filePath("User/Vt4Setting.dat")).contains("<ShowFav>="));
        EXPECT_TRUE(ReadFile(program.filePath("User/Vt4Run.dat")).contains("<s>F</s>"));
        EXPECT_TRUE(WaitUntil([&] { return platform::ProcessIdsOfProgramAt(manager).isEmpty(); }, 20000));
    }
}

// With quick return on, the window hidden by its close comes back as it was: maximised, and after
// the restore at its normal place and size.
TEST_F(WelcomeProcessTest, QuickReturnBringsTheWindowBackMaximisedOrAtItsPlace)
{
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<QuickReView>=\xbf\xaa\r\n"));
    QProcess* browser = Launch({ server.Url("/green") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitPainted(server, "green"));
    const QRect normal = SettledWindow(window, pid);
    ASSERT_FALSE(normal.isEmpty());
    ASSERT_TRUE(ClickAt(MaximiseButton(normal)));
    QRect maximised;
    ASSERT_TRUE(WaitUntil([&] { return (maximised = SettledWindow(window, pid, 10000)).width() > normal.width(); }, 30000))
        << "not maximised";

    struct Round
    {
        const char* name;
        QRect expected;
    };
    for (const Round& round : { Round { "maximised", maximised }, Round { "normal", normal } }) {
        SCOPED_TRACE(round.name);
        ASSERT_TRUE(ClickAt(CloseButton(round.expected)));
        ASSERT_TRUE(WaitUntil([&] { return Hidden(pid); }, 20000));
        QProcess* again = Launch({});
        ASSERT_TRUE(WaitUntil([&] { return again->state() == QProcess::NotRunning; }, 20000));
        const QRect back = SettledWindow(window, pid);
        EXPECT_EQ(back, round.expected);
        ASSERT_GT(WindowPixels::Share(window.GrabSized(pid, back.size()), kGreen), 0.3);
        if (back == maximised) {
            // The restore button takes it back to its normal place.
            ASSERT_TRUE(ClickAt(MaximiseButton(back)));
            ASSERT_TRUE(WaitUntil([&] { return SettledWindow(window, pid, 10000) == normal; }, 30000));
        }
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A window ended maximised starts maximised, also after a first start that only centred it (no
// place kept yet); its restore goes back to that centred place and size.
TEST_F(WelcomeProcessTest, AWindowEndedMaximisedStartsMaximisedAndRestoresToItsPlace)
{
    QFile::remove(program.filePath("User/Vt4Run.dat"));
    QProcess* first = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitPainted(server, "green"));
    const QRect normal = SettledWindow(window, first->processId());
    ASSERT_FALSE(normal.isEmpty());
    ASSERT_TRUE(ClickAt(MaximiseButton(normal)));
    QRect maximised;
    ASSERT_TRUE(WaitUntil([&] {
        return (maximised = SettledWindow(window, first->processId(), 10000)).width() > normal.width();
    }, 30000)) << "not maximised";
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGTERM), 0);
    ASSERT_TRUE(WaitUntil([&] { return first->state() == QProcess::NotRunning; }, 30000));
    ASSERT_TRUE(ReadFile(program.filePath("User/Vt4Run.dat")).contains("<s>T</s>"));

    QProcess* second = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitPainted(server, "green", 2));
    const QRect back = SettledWindow(window, second->processId());
    EXPECT_EQ(back, maximised) << "the window came back at " << back.x() << "," << back.y() << " "
                               << back.width() << "x" << back.height();
    ASSERT_TRUE(ClickAt(MaximiseButton(back)));
    EXPECT_TRUE(WaitUntil([&] { return SettledWindow(window, second->processId(), 10000) == normal; }, 30000));
}

// Without quick return, the welcome page's close ends the program after the fade.
TEST_F(WelcomeProcessTest, CloseWithoutQuickReturnEndsTheProgram)
{
    QProcess* browser = nullptr;
    const QRect frame = StartOnTheWelcomePage(browser);
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(ClickAt(CloseButton(frame)));
    ASSERT_TRUE(WaitUntil([&] { return browser->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(browser->exitCode(), 0);
    // The settings were saved on the way out.
    EXPECT_FALSE(ReadFile(program.filePath("User/Vt4Setting.dat")).isEmpty());
}

// The page form and its web engine are made after the welcome page's opening; an address handed
// over by a launch in the first moments is held until then and shown.
TEST_F(WelcomeProcessTest, AddressHandedOverWhileTheWelcomePageOpensIsShown)
{
    QProcess* first = Launch({});
    ASSERT_TRUE(WaitUntil([&] { return !window.Grab(first->processId()).isEmpty(); }, 60000));
    QProcess* second = Launch({ server.Url("/red") });
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(first->processId()), kRed) > 0.5; }, 60000));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A launch with an address while the settings page is on view: the browser leaves the settings
// page and shows the address's page.
TEST_F(WelcomeProcessTest, AddressHandedOverWhileTheSettingsPageIsOnViewIsShown)
{
    QProcess* browser = Launch({ server.Url("/green") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(pid), kGreen) > 0.5; }, 60000));
    const QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    // The tool box at the right end of the address bar, then its settings row.
    ASSERT_TRUE(ClickAt({ frame.right() - 36, frame.top() + 47 }));
    ASSERT_TRUE(WaitUntil([&] { return !SettledWindow(window, pid, 10000).isEmpty(); }, 20000));
    ASSERT_TRUE(ClickAt({ frame.right() - 33, frame.top() + 511 }));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(pid), kGreen) < 0.02; }, 20000));

    QProcess* second = Launch({ server.Url("/red") });
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(pid), kRed) > 0.5; }, 60000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace

// The update notice: the about box made at the start checks the version page; once the Home
// sub-page has shown its date, a newer version makes the browser ask the manager for the update,
// whose download worker fetches the update program into the program folder. A version page that
// answers only after the date was shown still brings the update; the running version brings none.
struct NoticeCase
{
    const char* name;
    const char* version;
    int answerAfterMs;
    bool fetchesTheUpdate;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class WelcomeUpdateNoticeTest : public WelcomeProcessTest, public ::testing::WithParamInterface<NoticeCase>
{
protected:
    void SetUp() override
    {
        WelcomeProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::copy(DOWNLOADER_BINARY, program.filePath("VeltranaDownloader")));
        QFile::setPermissions(program.filePath("VeltranaDownloader"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("VELTRANA_ADDRESS_UPDATE", server.Url("/").toLatin1());
        qputenv("VELTRANA_ADDRESS_UPDATEPROGRAM", server.Url("/Downloads/update_v4.exe").toLatin1());
    }
    void TearDown() override
    {
        WelcomeProcessTest::TearDown();
        qunsetenv("VELTRANA_ADDRESS_UPDATE");
        qunsetenv("VELTRANA_ADDRESS_UPDATEPROGRAM");
    }
};

TEST_P(WelcomeUpdateNoticeTest, NewerVersionFetchesTheUpdateFromTheWelcomePage)
{
    const NoticeCase& c = GetParam();
    server.AddPage("/Veltrana4Update.html",
        "<html><body>[Ver]" + QByteArray(c.version) + "[End] [Url]" + server.Url("/new").toLatin1()
            + "[End]</body></html>",
        "text/html; charset=utf-8", c.answerAfterMs);
    // Run, the update program would leave a mark in the program folder (its working folder).
    const QByteArray updateProgram = "#!/bin/sh\n# the update program\necho ran > update-ran\n";
    server.AddPage("/Downloads/update_v4.exe", updateProgram, "application/octet-stream");

    QProcess* browser = nullptr;
    const QRect frame = StartOnTheWelcomePage(browser);
    ASSERT_FALSE(frame.isEmpty());
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/Veltrana4Update.html") >= 1; }, 60000));
    if (c.answerAfterMs > 0) {
        // The page has finished its opening (date shown) before the version page answered.
        EXPECT_EQ(Count(server.Requested(), "/Downloads/update_v4.exe"), 0);
    }

    const QString saved = program.filePath("veltranaupdate.exe");
    if (c.fetchesTheUpdate) {
        EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/Downloads/update_v4.exe") >= 1; },
            c.answerAfterMs + 60000)) << server.Requested().join(' ').toStdString();
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(saved) == updateProgram; }, 30000));
        // Asked once, not again.
        EXPECT_FALSE(WaitUntil([&] { return Count(server.Requested(), "/Downloads/update_v4.exe") >= 2; }, 3000));
    } else {
        EXPECT_FALSE(WaitUntil([&] { return Count(server.Requested(), "/Downloads/update_v4.exe") >= 1; },
            c.answerAfterMs + 5000));
        EXPECT_FALSE(QFileInfo::exists(saved));
    }
    // The welcome page stays on view, whole.
    EXPECT_EQ(browser->state(), QProcess::Running);
    const QList<QImage> pictures = window.Grab(pid);
    ASSERT_FALSE(pictures.isEmpty());
    const QByteArray shots = qgetenv("VELTRANA_SHOT_DIR");
    if (!shots.isEmpty() && c.fetchesTheUpdate && c.answerAfterMs == 0) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        pictures.first().save(QString::fromLocal8Bit(shots) + "/welcome-update-notice.png");
    }

    // The browser ends. The update came over plain http, so the manager removes it unrun and ends.
    const QString manager = QFileInfo(program.filePath("VeltranaManager")).canonicalFilePath();
    ASSERT_FALSE(platform::ProcessIdsOfProgramAt(manager).isEmpty());
    browser->kill();
    ASSERT_TRUE(browser->waitForFinished(10000));
    EXPECT_TRUE(WaitUntil([&] { return platform::ProcessIdsOfProgramAt(manager).isEmpty(); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("veltranaupdate.from")));
    EXPECT_FALSE(WaitUntil([&] { return QFileInfo::exists(program.filePath("update-ran")); }, 2000))
        << "the update program ran";
}

INSTANTIATE_TEST_SUITE_P(Versions, WelcomeUpdateNoticeTest,
    ::testing::Values(NoticeCase { "NewerVersion", "4.0.2.0", 0, true },
        NoticeCase { "NewerVersionAnsweringAfterTheDate", "4.0.2.0", 9000, true },
        NoticeCase { "RunningVersion", "4.0.1.3", 0, false }),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });
