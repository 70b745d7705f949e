// The browser as a process showing web pages: a real Veltrana4 in a temporary program folder
// loads pages served here on 127.0.0.1, and its window (on the test program's own Xvfb display)
// must show them.

#include "RunningBrowser.h"
#include "platform/FetchTrust.h"

#include <QApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>


using namespace browsertest;

namespace {

class BrowserPageProcessTest : public RunningBrowserTest
{
};

TEST_F(BrowserPageProcessTest, StartAddressAndHandedOverAddressShowOnScreen)
{
    const QColor green(0x3f, 0xa3, 0x4d);
    const QColor red(0xc5, 0x30, 0x30);

    QProcess* browser = Launch({server.Url("/green")});
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/red"), 0);
    // The page fills the container below the title bar: most of the browser's window.
    WindowPixels window;
    const qint64 pid = browser->processId();
    double share = 0;
    EXPECT_TRUE(WaitUntil([&] { return (share = WindowPixels::Share(window.Grab(pid), green)) > 0.5; }, 60000))
        << share;
    std::printf("[ info ] the start page covers %.0f%% of the browser's window\n", share * 100);
    // The engine keeps its data in the program folder.
    EXPECT_TRUE(QFileInfo(program.filePath("User/WebData")).isDir());

    // A second launch hands its address over; the running browser opens it in a new page, which
    // slides into view in place of the first.
    QProcess* second = Launch({server.Url("/red")});
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/red") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    double redShare = 0;
    double greenShare = 1;
    EXPECT_TRUE(WaitUntil([&] {
        const QList<QImage> pictures = window.Grab(pid);
        redShare = WindowPixels::Share(pictures, red);
        greenShare = WindowPixels::Share(pictures, green);
        return redShare > 0.5 && greenShare < 0.02;
    }, 60000)) << redShare << " " << greenShare;
    EXPECT_EQ(browser->state(), QProcess::Running);
}

TEST_F(BrowserPageProcessTest, SecondLaunchInTheFirstMomentsOpensItsAddress)
{
    // The second launch comes while the first is still building its windows and web engine.
    QProcess* first = Launch({server.Url("/green")});
    QThread::msleep(50); // the second launch a moment after the first: the case under test
    QProcess* second = Launch({server.Url("/red")});

    // Whichever took the lock first runs on; the other hands its address over and ends.
    ASSERT_TRUE(WaitUntil([&] {
        return first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning;
    }, 120000));
    QProcess* handedOver = first->state() == QProcess::NotRunning ? first : second;
    QProcess* running = handedOver == first ? second : first;
    EXPECT_EQ(handedOver->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(handedOver->exitCode(), 0);
    const QString handedPath = handedOver == first ? "/green" : "/red";
    const QString startPath = handedOver == first ? "/red" : "/green";

    // Both addresses are opened; the handed-over one, the newest page, is drawn.
    ASSERT_TRUE(WaitUntil([&] {
        return Count(server.Requested(), startPath) >= 1 && Count(server.Requested(), handedPath) >= 1
               && Count(server.Requested(), "/painted" + QString(handedPath).replace('/', '?')) >= 1;
    }, 120000)) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(running->state(), QProcess::Running);
}

TEST_F(BrowserPageProcessTest, TabsAreListedAndAnInstalledThemeIsApplied)
{
    // A theme of the user's with its picture, and a new one the person installs from the store:
    // its installer (run once the manager reports the download) brings its colours and picture.
    const QColor before(0x20, 0x60, 0xa0);
    const QColor after(0xd0, 0x40, 0x90);
    auto style = [](const QColor& c) {
        return QByteArray("[style]\r\nwebpagebackcolor=") + QByteArray::number(c.red() | c.green() << 8 | c.blue() << 16)
            + "\r\nwebpagelinecolor=0\r\nwebpagefontcolor=16777215\r\n";
    };
    ASSERT_TRUE(WriteFile(program.filePath("Theme/t1/style.ini"), style(before)));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QDir().mkpath(program.filePath("Theme/t1"));
    ASSERT_TRUE(picture.save(program.filePath("Theme/t1/backpicture.jpg"), "JPG"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<Theme>=t1\r\n"));

    const QByteArray site = "https://127.0.0.1:9/";
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", site);
    QProcess* browser = LaunchWithDebugTrace({ server.Url("/green") });
    qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    // The form's background around the tab strip has the theme's colour.
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(pid), before) > 0.01; }, 30000));

    // An address from a second launch: the first tab is not empty, so a second tab opens.
    QProcess* second = Launch({ server.Url("/red") });
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?red") >= 1; }, 60000));

    // The app command lists the tabs' titles, one line each, in tab order.
    const QString titles = program.filePath("Temp/pagetitle.tmp");
    ASSERT_TRUE(WaitUntil([&] {
        QFile::remove(titles);
        Send("veltranaapp://APPNAME=test\\\\\\MSG=veltrana.re.allpagetitle\\\\\\");
        // Asked again only once the list has been written (the command is taken before it runs).
        WaitUntil([&] { return QFileInfo::exists(titles); }, 10000);
        return ReadFile(titles) == "<name>green</name>\r\n<name>red</name>\r\n";
    }, 60000)) << ReadFile(titles).toStdString() << " state " << browser->state() << " exit " << browser->exitCode();

    // The person says 安装 to the store's link of the theme "new": its folder is made for it.
    const QRect frame = SettledWindow(window, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QString store = site + "veltrana4theme/downloads/veltrana4theme_new";
    // The person has been using the window: it has the keys when the question comes.
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + store + ".html"), 0);
    ASSERT_TRUE(ClickInstallOnceItCounts(frame));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(program.filePath("Theme/new")).isDir(); }, 20000));
    // The test plays the download worker: the installer with its record of having come over https
    // from the product's site.
    const QString installer = program.filePath("Theme/new/installtheme.exe");
    ASSERT_TRUE(WriteFile(installer,
        "#!/bin/sh\nprintf '" + style(after).replace("\r\n", "\\r\\n") + "' > style.ini\ncp ../t1/backpicture.jpg .\n"));
    ASSERT_TRUE(platform::WriteFetchRecord(installer, { store + ".exe" }));

    // The installer's report: it runs and brings the theme's files.
    EXPECT_EQ(Send("veltranadownloadthemeback://ID=theme\\\\\\TP=success\\\\\\PATH=" + installer + "\\\\\\"), 0);
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(installer); }, 30000));
    EXPECT_EQ(ReadFile(program.filePath("Theme/new/style.ini")), style(after));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A theme whose style.ini is 50 MB (its colours in its first lines, then filler): the browser
// takes its colours and reads only the head of the file, once, not the whole file for every
// colour it asks for. What the process has read in all (its "rchar" count) stays below one
// whole reading of the file.
TEST_F(BrowserPageProcessTest, AHugeStyleIniIsReadOnlyAsFarAsItsHead)
{
    const QColor colour(0x20, 0x60, 0xa0);
    QByteArray style = "[style]\r\nwebpagebackcolor=" + QByteArray::number(colour.red() | colour.green() << 8 | colour.blue() << 16)
        + "\r\nwebpagelinecolor=0\r\nwebpagefontcolor=16777215\r\n";
    const qint64 size = 50LL * 1024 * 1024;
    const QByteArray filler = QByteArray(78, 'x') + "\r\n";
    style.reserve(size);
    while (style.size() < size)
        style += filler;
    ASSERT_TRUE(WriteFile(program.filePath("Theme/t1/style.ini"), style));
    style = QByteArray();
    // A theme's colours come with its picture.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(program.filePath("Theme/t1/backpicture.jpg"), "JPG"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<Theme>=t1\r\n"));

    QProcess* browser = Launch({ server.Url("/green") });
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000));
    WindowPixels window;
    const qint64 pid = browser->processId();
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(window.Grab(pid), colour) > 0.01; }, 30000));
    ASSERT_FALSE(SettledWindow(window, pid).isEmpty());
    qint64 read = -1;
    for (const QByteArray& line : ReadFile(QStringLiteral("/proc/%1/io").arg(pid)).split('\n'))
        if (line.startsWith("rchar: "))
            read = line.mid(7).toLongLong();
    ASSERT_GE(read, 0);
    EXPECT_LT(read, size) << "read " << read / (1024 * 1024) << " MB";
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace

// Without an address the browser starts on its welcome page; an address typed there opens in
// the page form's tab.
TEST_F(BrowserPageProcessTest, AddressTypedOnTheWelcomePageOpensInATab)
{
    const QColor green(0x3f, 0xa3, 0x4d);
    QProcess* browser = Launch({});
    WindowPixels window;
    const qint64 pid = browser->processId();
    // The welcome page is on view: its window is there and not yet green.
    ASSERT_TRUE(WaitUntil([&] { return !window.Grab(pid).isEmpty(); }, 60000));
    EXPECT_EQ(WindowPixels::Share(window.Grab(pid), green), 0);

    ASSERT_FALSE(SettledWindow(window, pid).isEmpty());
    // The frame sits in the middle of the screen; a key there starts the Home box's entry.
    const QPoint middle(800, 500);
    ASSERT_TRUE(TypeAt(middle, server.Url("/green").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    double share = 0;
    EXPECT_TRUE(WaitUntil([&] { return (share = WindowPixels::Share(window.Grab(pid), green)) > 0.5; }, 60000))
        << share;
}
