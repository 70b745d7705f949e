// Commands and windows of a real Veltrana4 that only a running browser with its manager shows
// whole: the data window's "检查更新" fetching a newer version through the manager, the app
// commands that open the home page, answer the page's title and zoom the page, the notice of a
// finished update, and a "noload" start that neither reads nor writes the settings files.
//
// With VELTRANA_SHOT_DIR set, the tests keep pictures of what they saw there.

#include "RunningBrowser.h"

#include "platform/dde/DdeEndpoint.h"
#include "platform/process/ProcessList.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace browsertest;

namespace {

// A green page that reports its zoom (as the page view sets it, on the page's body) at the start
// and whenever it changes, and asks for "/painted?<title>" once drawn.
QByteArray ZoomPage(const char* title)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:0;background:#3fa34d;height:100vh;overflow:hidden'><script>"
          "var last = '';"
          "setInterval(function () {"
          "  var z = String(Math.round(parseFloat(getComputedStyle(document.body).zoom || '1') * 100));"
          "  if (z !== last) { last = z; fetch('/zoom?z=' + z).catch(function () {}); }"
          "}, 100);"
          "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?" + title
        + "').catch(() => {})));</script></body></html>";
}

class RunningCommandsProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage("/zoom", "");
    }
    void TearDown() override
    {
        RunningBrowserTest::TearDown();
        for (const char* name : { "VELTRANA_ADDRESS_UPDATE", "VELTRANA_ADDRESS_UPDATEPROGRAM" })
            qunsetenv(name);
    }

    // Starts the browser and waits for its frame to settle (and for `painted`, when given).
    bool Start(const QStringList& arguments, const char* painted = nullptr)
    {
        browser = Launch(arguments);
        pid = browser->processId();
        if (painted && !WaitPainted(server, painted))
            return false;
        frame = SettledWindow(window, pid);
        return !frame.isEmpty();
    }
    QImage Shot() { return window.GrabSized(pid, frame.size()); }
    // After at least `ms`, waits for the frame's picture to hold still; `ms` is 0 where a
    // condition already showed that what was sent has taken effect.
    void Settle(int ms) { SettlePicture([&] { return Shot(); }, ms); }

    // The address bar of the page form.
    QPoint AddressBar() const { return { frame.left() + 431, frame.top() + 48 }; }
    void TypeInAddressBar(const QByteArray& text)
    {
        const QImage before = Shot();
        ASSERT_TRUE(ClickAt(AddressBar()));
        // The address box stands (the picture changed and holds still): it takes the keys.
        WaitChangedPicture([&] { return Shot(); }, before, 0);
        ASSERT_TRUE(TypeAt(AddressBar(), text));
    }

    // The last zoom the zoom page reported, in percent (-1: none yet).
    int ReportedZoom() const
    {
        int z = -1;
        for (const QString& r : server.Requested())
            if (r.startsWith("/zoom?z="))
                z = r.mid(8).toInt();
        return z;
    }

    QProcess* browser = nullptr;
    qint64 pid = 0;
    QRect frame;
    WindowPixels window;
};

// The about box's check found a newer version; the page form is on view, so the welcome page
// gives no notice. The data window ("veltrana://monitor/") has the update fetched by its
// "检查更新": the manager asks the update program's address.
TEST_F(RunningCommandsProcessTest, DataWindowsCheckForUpdatesHasTheManagerFetchTheNewerVersion)
{
    ASSERT_TRUE(QFile::copy(DOWNLOADER_BINARY, program.filePath("VeltranaDownloader")));
    QFile::setPermissions(program.filePath("VeltranaDownloader"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VELTRANA_ADDRESS_UPDATE", server.Url("/").toLatin1());
    qputenv("VELTRANA_ADDRESS_UPDATEPROGRAM", server.Url("/Downloads/update_v4.exe").toLatin1());
    server.AddPage("/Veltrana4Update.html",
        "<html><body>[Ver]4.0.2.0[End] [Url]" + server.Url("/new").toLatin1() + "[End]</body></html>",
        "text/html; charset=utf-8");
    server.AddPage("/Downloads/update_v4.exe", "#!/bin/sh\necho ran > update-ran\n", "application/octet-stream");
    server.AddPage("/page", ZoomPage("page"));

    ASSERT_TRUE(Start({ server.Url("/page") }, "page"));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/Veltrana4Update.html") >= 1; }, 60000));
    Settle(0);
    // Nothing has asked for the update yet.
    EXPECT_EQ(Count(server.Requested(), "/Downloads/update_v4.exe"), 0);

    TypeInAddressBar("veltrana://monitor/");
    // The data window stands in the top left corner of the screen, 900 × 700.
    QRect data;
    ASSERT_TRUE(WaitUntil([&] {
        for (const QRect& r : window.Places(pid))
            if (r.size() == QSize(900, 700))
                data = r;
        return !data.isEmpty();
    }, 20000)) << "no data window";
    EXPECT_EQ(data.topLeft(), QPoint(0, 0));
    WaitStill(window, pid, data.size()); // drawn whole: it takes the clicks
    Keep(window.GrabSized(pid, data.size()), "data-window");

    // "检查更新", left of "关闭(&C)" in the window's lower right corner. The check's answer may
    // still be on its way to the about box: the button is pressed again until the fetch comes.
    const QPoint button = data.topLeft() + QPoint(data.width() - 150, data.height() - 24);
    EXPECT_TRUE(WaitUntil([&] {
        ClickAt(button);
        return WaitUntil([&] { return Count(server.Requested(), "/Downloads/update_v4.exe") >= 1; }, 10000);
    }, 60000)) << server.Requested().join(' ').toStdString();
    SettlePicture([&] { return window.GrabSized(pid, data.size()); }, 0);
    Keep(window.GrabSized(pid, data.size()), "data-window-checked");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Three app commands of an extension, through the running manager: "veltrana.go.home" opens the
// home page of the settings, "veltrana.re.title" answers the page's title to the extension, and
// "veltrana.do.pagezoom=" zooms the page on view. A finished update's notice (a message any
// program may send) shows the message box "有新版本发布" over the page.
TEST_F(RunningCommandsProcessTest, HomeTitleAndZoomCommandsAndTheUpdateNoticeReachTheRunningBrowser)
{
    server.AddPage("/start", ZoomPage("start"));
    server.AddPage("/home", ZoomPage("home"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<HomePage>=" + server.Url("/home").toLatin1() + "\r\n"));
    // The extension "test": answers to its commands come to this endpoint through the manager.
    platform::dde::DdeServer app("test", "veltranaapp");
    ASSERT_TRUE(app.Listen());
    QStringList answers;
    QObject::connect(&app, &platform::dde::DdeServer::Execute, &app, [&](const QString& text) { answers << text; });

    ASSERT_TRUE(Start({ server.Url("/start") }, "start"));
    EXPECT_EQ(Count(server.Requested(), "/home"), 0);

    // The title: the manager is started by the browser and may not listen yet at first.
    QString title;
    EXPECT_TRUE(WaitUntil([&] {
        answers.clear();
        SendAppCommand("veltrana.re.title");
        WaitUntil([&] { return !answers.isEmpty(); }, 10000);
        if (!answers.isEmpty())
            title = answers.last();
        return title == "title=start";
    }, 40000)) << title.toStdString();

    // The home page of the settings.
    ASSERT_EQ(SendAppCommand("veltrana.go.home"), 0);
    ASSERT_TRUE(WaitPainted(server, "home"));
    answers.clear();
    EXPECT_TRUE(WaitUntil([&] {
        answers.clear();
        SendAppCommand("veltrana.re.title");
        // Asked again only once answered (or after an answer has had its time).
        WaitUntil([&] { return !answers.isEmpty(); }, 10000);
        return answers.contains("title=home");
    }, 60000)) << answers.join(' ').toStdString();

    // 150 %, and back.
    ASSERT_TRUE(WaitUntil([&] { return ReportedZoom() == 100; }, 20000)) << ReportedZoom();
    ASSERT_EQ(SendAppCommand("veltrana.do.pagezoom=150"), 0);
    EXPECT_TRUE(WaitUntil([&] { return ReportedZoom() == 150; }, 30000)) << ReportedZoom();
    ASSERT_EQ(SendAppCommand("veltrana.do.pagezoom=100"), 0);
    EXPECT_TRUE(WaitUntil([&] { return ReportedZoom() == 100; }, 30000)) << ReportedZoom();

    // The finished update's notice: the message box comes over the middle of the page.
    Settle(0);
    const QImage before = Shot();
    const QRect box(qRound(frame.width() / 2.0 - 206), qRound(frame.height() / 2.0 - 115.5), 412, 231);
    ASSERT_EQ(Send("veltranaupdatedownloadfinish"), 0);
    const QImage notice = WaitChangedPicture([&] { return Shot(); }, before, 0.3, box);
    ASSERT_FALSE(notice.isNull()) << "no notice";
    Keep(notice, "update-finished-notice");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// What inotify saw happen to the files it watches.
class FileWatch
{
public:
    FileWatch() { m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }
    ~FileWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Valid() const { return m_fd >= 0; }
    // Every open, read, write, change of its attributes, removal or move of `path`, by name.
    bool Watch(const QString& path, const char* name)
    {
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(),
            IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
        if (wd < 0)
            return false;
        m_names.insert(wd, QString::fromLatin1(name));
        return true;
    }
    // Files made, removed or moved in or out of `folder` (a save writes a new file and moves it
    // over the old one), by folder and file name.
    bool WatchFolder(const QString& folder)
    {
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
        if (wd < 0)
            return false;
        m_names.insert(wd, QStringLiteral("folder"));
        return true;
    }
    // The events read so far, "<watch> <what>[ <file>]".
    QStringList Events()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                static const struct
                {
                    uint32_t bit;
                    const char* word;
                } kinds[] = { { IN_OPEN, "open" }, { IN_ACCESS, "read" }, { IN_MODIFY, "write" },
                    { IN_ATTRIB, "attributes" }, { IN_CLOSE_WRITE, "closed-written" }, { IN_DELETE_SELF, "removed" },
                    { IN_MOVE_SELF, "moved" }, { IN_CREATE, "made" }, { IN_DELETE, "removed" },
                    { IN_MOVED_FROM, "moved-away" }, { IN_MOVED_TO, "moved-in" } };
                QString what;
                for (const auto& kind : kinds)
                    if (e->mask & kind.bit)
                        what += (what.isEmpty() ? "" : "+") + QString::fromLatin1(kind.word);
                if (!what.isEmpty()) {
                    QString line = m_names.value(e->wd) + QLatin1Char(' ') + what;
                    if (e->len > 0)
                        line += QLatin1Char(' ') + QString::fromLocal8Bit(e->name);
                    m_events << line;
                }
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        }
        return m_events;
    }

private:
    int m_fd = -1;
    QHash<int, QString> m_names;
    QStringList m_events;
};

// The settings files are watched from before the start to after the end, while a setting is
// changed the way an extension changes it and the browser ends as on a close (SIGTERM). A normal
// start reads both and writes them at the end; a "noload" start neither opens nor replaces them,
// and they keep their bytes.
TEST_F(RunningCommandsProcessTest, NoLoadStartNeitherReadsNorWritesTheSettingsFiles)
{
    const QString settingsFile = program.filePath("User/Vt4Setting.dat");
    const QString stateFile = program.filePath("User/Vt4Run.dat");
    const QByteArray settingsText = "<NightOnciont>=70\r\n";
    const QByteArray stateText = "<x>40</x>\r\n<y>30</y>\r\n<w>1000</w>\r\n<h>640</h>\r\n<s>F</s>\r\n";
    server.AddPage("/page", ZoomPage("page"));

    const struct
    {
        const char* name;
        bool noLoad;
    } cases[] = { { "normal", false }, { "noload", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(settingsFile, settingsText));
        ASSERT_TRUE(WriteFile(stateFile, stateText));
        FileWatch watch;
        ASSERT_TRUE(watch.Valid());
        ASSERT_TRUE(watch.Watch(settingsFile, "Vt4Setting.dat"));
        ASSERT_TRUE(watch.Watch(stateFile, "Vt4Run.dat"));
        ASSERT_TRUE(watch.WatchFolder(program.filePath("User")));

        // "noload" is the whole command line: with it the welcome page comes.
        ASSERT_TRUE(Start(c.noLoad ? QStringList { "noload" } : QStringList { server.Url("/page") }));
        // A setting changed, as an extension changes it; it reaches the browser once the
        // manager answers.
        EXPECT_TRUE(WaitUntil([&] { return SendAppCommand("veltrana.do.nightconcentration=40") == 0; }, 20000));
        // (No key or click follows: the setting is given half a second to be taken, which
        // nothing shows, before the signal.)
        Settle(500);
        ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
        ASSERT_TRUE(WaitUntil([&] { return browser->state() == QProcess::NotRunning; }, 30000));
        const QString manager = QFileInfo(program.filePath("VeltranaManager")).canonicalFilePath();
        EXPECT_TRUE(WaitUntil([&] { return platform::ProcessIdsOfProgramAt(manager).isEmpty(); }, 20000));

        const QStringList events = watch.Events();
        QStringList touched;
        for (const QString& e : events)
            if (e.contains("Vt4Setting.dat") || e.contains("Vt4Run.dat"))
                touched << e;
        if (c.noLoad) {
            EXPECT_TRUE(touched.isEmpty()) << touched.join(", ").toStdString();
            EXPECT_EQ(ReadFile(settingsFile), settingsText);
            EXPECT_EQ(ReadFile(stateFile), stateText);
        } else {
            // The watch sees what a normal start does: both read, the setting written at the end.
            EXPECT_TRUE(touched.contains("Vt4Setting.dat open")) << touched.join(", ").toStdString();
            EXPECT_TRUE(touched.contains("Vt4Run.dat open")) << touched.join(", ").toStdString();
            EXPECT_TRUE(ReadFile(settingsFile).contains("<NightOnciont>=40\r\n"));
        }
        processes.clear();
    }
}

} // namespace
