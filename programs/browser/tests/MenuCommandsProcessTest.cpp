// The page view's menu commands, its start panel and the download-finished notice in the running
// browser: a real Veltrana4 with its manager in a temporary program folder, pages on 127.0.0.1,
// the right button and keys of a person on the test's own display. What the browser did is read
// from outside: the requests the servers saw, the files written, the window's pixels, and what
// the browser handed to the clipboard or to the desktop's opener.

#include "RunningBrowser.h"

#include "TestHttpServer.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

using namespace browsertest;

namespace {

const QColor kGreen(0x3f, 0xa3, 0x4d);

bool Near(QRgb pixel, const QColor& colour, int steps = 4)
{
    return qAbs(qRed(pixel) - colour.red()) <= steps && qAbs(qGreen(pixel) - colour.green()) <= steps
        && qAbs(qBlue(pixel) - colour.blue()) <= steps;
}

// Share of the pixels of `area` (every other one) within a few steps of `colour`.
double ShareIn(const QImage& image, const QRect& area, const QColor& colour, int steps = 4)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect r = area.intersected(rgb.rect());
    if (r.isEmpty())
        return 0;
    int hits = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            hits += Near(rgb.pixel(x, y), colour, steps) ? 1 : 0;
    return double(hits) / all;
}

// One pixel of the screen as it is now.
QRgb ScreenPixel(const QPoint& at)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage p = screen ? screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage() : QImage();
    return p.isNull() ? 0 : p.pixel(0, 0);
}

QByteArray Png(const QSize& size, const QColor& colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The new-download dialog's card (in the middle of the layer, which covers the frame).
constexpr int kCardWidth = 449;
constexpr int kCardHeight = 265;

class MenuCommandsProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        shots = qEnvironmentVariable("VELTRANA_TEST_SHOTS");
    }
    void TearDown() override
    {
        if (HasFailure() && browser) {
            const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
            const QString file = QDir::temp().filePath("menus-failed-" + name + ".png");
            if (Picture().save(file))
                std::printf("[ info ] the window at the failure: %s\n", qPrintable(file));
        }
        RunningBrowserTest::TearDown();
        for (const char* name : { "VELTRANA_ADDRESS_TRANSLATE", "VELTRANA_ADDRESS_NAVSEARCH", "VELTRANA_ADDRESS_SEARCH" })
            qunsetenv(name);
        if (!keptPath.isNull())
            qputenv("PATH", keptPath);
    }

    // Starts the browser with `arguments`; waits for `painted` to be drawn and the frame to settle.
    bool Start(const QStringList& arguments, const char* painted)
    {
        browser = Launch(arguments);
        pid = browser->processId();
        if (!WaitPainted(server, painted))
            return false;
        frame = SettledWindow(window, pid);
        return !frame.isEmpty();
    }
    QImage Picture() { return browser ? window.GrabSized(pid, frame.size()).convertToFormat(QImage::Format_RGB32) : QImage(); }
    QPoint Screen(const QPoint& inFrame) const { return frame.topLeft() + inFrame; }
    void Shot(const QImage& picture, const char* name)
    {
        if (shots.isEmpty() || picture.isNull())
            return;
        QDir().mkpath(shots);
        picture.save(QDir(shots).filePath(QLatin1String(name) + QStringLiteral(".png")));
    }

    // A right click at `at` (frame coordinates): the menu window that comes up once the button is
    // up, or an empty rectangle (also when `refused` holds first).
    QRect RightClickMenu(const QPoint& at, const std::function<bool()>& refused = {})
    {
        const QList<QRect> known = window.Places(pid);
        if (!ClickAt(Screen(at), 3))
            return {};
        QRect menu;
        WaitUntil([&] {
            if (refused && refused())
                return true;
            for (const QRect& r : window.Places(pid))
                if (!known.contains(r) && r.width() < 400 && r.height() < 400)
                    menu = r;
            return !menu.isEmpty();
        }, 20000);
        // The menu takes the keys once it is up: drawn whole, its picture still.
        if (!menu.isEmpty())
            WaitStill(window, pid, menu.size());
        return menu;
    }
    bool MenuGone(const QRect& menu)
    {
        return WaitUntil([&] { return !window.Places(pid).contains(menu); }, 20000);
    }

    QRect DialogFace() const
    {
        const int left = int(std::nearbyint((frame.width() - kCardWidth) / 2.0));
        const int top = int(std::nearbyint((frame.height() - kCardHeight) / 2.0));
        return QRect(left + 29, top + 20, 389, 207);
    }
    // The new-download dialog: its white face with the blue disc of its title.
    bool DialogShown(const QImage& p) const
    {
        const QRect face = DialogFace();
        return ShareIn(p, face.adjusted(10, 50, -200, -80), Qt::white, 4) > 0.8
            && ShareIn(p, QRect(face.topLeft() + QPoint(26, 16), QSize(14, 14)), QColor(46, 134, 222), 12) > 0.4;
    }

    // The page's own text of the current tab as the address box offers it: a click on the address
    // bar opens the box with it, and select all and copy put it on the clipboard.
    QString AddressBarText()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        const QPoint bar = Screen(QPoint(431, 48));
        const QImage before = Picture();
        if (!ClickAt(bar))
            return QString();
        // The box has faded in (the picture changed and holds still): it takes the keys.
        WaitChangedPicture([&] { return Picture(); }, before, 0);
        Key(XK_a, { XK_Control_L });
        Key(XK_c, { XK_Control_L });
        QString text;
        WaitUntil([&] { return !(text = clipboard->text()).isEmpty(); }, 10000);
        return text;
    }

    QString shots;
    QProcess* browser = nullptr;
    qint64 pid = 0;
    WindowPixels window;
    QRect frame;
    QByteArray keptPath;
};

// "翻译网页为默认语言" on the page menu loads the translation service's seed script into the page:
// the service's address comes from the address table, and the script runs in the page.
TEST_F(MenuCommandsProcessTest, TranslateLoadsTheServicesSeedScriptIntoThePage)
{
    qputenv("VELTRANA_ADDRESS_TRANSLATE", server.Url("/translator/").toLatin1());
    // The stand-in service paints the page blue and says it ran.
    server.AddPage("/translator/web2/seed.js",
        "document.body.style.background='#1e88e5';fetch('/seed-ran?'+document.getElementById('outfox_seed_js').charset);",
        "text/javascript; charset=utf-8");
    server.AddPage("/seed-ran", "");
    ASSERT_TRUE(Start({ server.Url("/green") }, "green"));
    const QRect page = AreaOf(Picture(), kGreen);
    ASSERT_GT(page.width(), 300);

    const QRect menu = RightClickMenu(page.center());
    ASSERT_FALSE(menu.isEmpty());
    Shot(QGuiApplication::primaryScreen()->grabWindow(0, menu.x(), menu.y(), menu.width(), menu.height()).toImage(), "page-menu");
    ASSERT_TRUE(Key(XK_t)); // 翻译网页为默认语言(&T)
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/seed-ran") >= 1; }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(server.Requested().contains("/seed-ran?utf-8")) << server.Requested().join(' ').toStdString();
    // Asked for afresh: the time in milliseconds after the script's path.
    const QRegularExpression seed(QStringLiteral("^/translator/web2/seed\\.js\\?\\d{12,}$"));
    EXPECT_EQ(server.Requested().filter(seed).size(), 1) << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return ShareIn(Picture(), page, QColor(0x1e, 0x88, 0xe5)) > 0.9; }, 20000));
    Shot(Picture(), "translated-page");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// "查看网页源代码" fetches the page as the page itself was fetched: with the cookie the site set
// (an HttpOnly one, which no script sees), and the source opens in a tab of its own.
TEST_F(MenuCommandsProcessTest, ViewSourceFetchesThePageWithItsCookies)
{
    server.AddPage("/login",
        "<!DOCTYPE html><html><head><title>login</title></head><body><script>location.replace('/private')</script></body></html>");
    server.SetHeaders("/login", "Set-Cookie: vsid=k93q; Path=/; HttpOnly\r\nCache-Control: no-store\r\n");
    const QByteArray privatePage = ColourPage("private", "#3fa34d").replace("<body", "<body data-mark='m4x'");
    server.AddPage("/private", privatePage);
    ASSERT_TRUE(Start({ server.Url("/login") }, "private"));
    ASSERT_EQ(server.CookiesSent("/private").size(), 1);
    ASSERT_TRUE(server.CookiesSent("/private").at(0).contains("vsid=k93q"));
    const QRect page = AreaOf(Picture(), kGreen);
    ASSERT_GT(page.width(), 300);

    const QRect menu = RightClickMenu(page.center());
    ASSERT_FALSE(menu.isEmpty());
    ASSERT_TRUE(Key(XK_v)); // 查看网页源代码(&V)
    const QString code = program.filePath("ViewCode.txt");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(code) == privatePage; }, 30000)) << ReadFile(code).toStdString();
    ASSERT_EQ(server.CookiesSent("/private").size(), 2) << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(server.CookiesSent("/private").at(1).contains("vsid=k93q")) << server.CookiesSent("/private").at(1).toStdString();

    // The source opens in a second tab.
    const QByteArray listed = TabTitlesOnce([](const QByteArray& titles) { return titles.count("<name>") == 2; });
    EXPECT_EQ(listed.count("<name>"), 2) << listed.toStdString();
    SettledWindow(window, pid);
    Shot(Picture(), "view-source-tab");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// "下载图片..." on a picture that never reaches the clipboard (it could not be loaded) waits a few
// seconds at most: a picture copied afterwards elsewhere opens no new-download dialog, while the
// same command on a loaded picture opens it.
TEST_F(MenuCommandsProcessTest, SavePictureWaitsOnceForItsOwnPicture)
{
    const QColor broken(0x8e, 0x24, 0xaa);
    const QColor loaded(0xfb, 0x8c, 0x00);
    server.AddPage("/pic.png", Png(QSize(300, 200), loaded), "image/png");
    server.AddPage("/pictures",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>pictures</title></head>"
        "<body style='margin:0;background:#fff'>"
        "<img src='/missing.png' style='position:absolute;left:40px;top:40px;width:300px;height:200px;background:#8e24aa'>"
        "<img id='good' src='/pic.png' style='position:absolute;left:400px;top:40px;width:300px;height:200px'>"
        "<script>const good=document.getElementById('good');const painted=()=>requestAnimationFrame(()=>"
        "requestAnimationFrame(()=>fetch('/painted?pictures')));"
        "if(good.complete)painted();else good.onload=painted;</script></body></html>");
    ASSERT_TRUE(Start({ server.Url("/pictures") }, "pictures"));
    const QRect brokenArea = AreaOf(Picture(), broken);
    const QRect loadedArea = AreaOf(Picture(), loaded);
    ASSERT_GT(brokenArea.width(), 100);
    ASSERT_GT(loadedArea.width(), 100);

    // The broken picture: its menu's second row, "下载图片...".
    QRect menu = RightClickMenu(brokenArea.center());
    ASSERT_FALSE(menu.isEmpty());
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(MenuGone(menu));
    // Nothing reached the clipboard; the wait for it is over after five seconds. (A wait that checks
    // that no dialog comes in that time, not one for the program to be ready.)
    Pause(5000 + 1500);
    EXPECT_FALSE(DialogShown(Picture()));

    // A picture copied now, as by another program, opens nothing: the next right click finds the
    // page and its picture menu, not a dialog over it.
    QImage other(40, 30, QImage::Format_RGB32);
    other.fill(QColor(0, 200, 200));
    QGuiApplication::clipboard()->setImage(other);
    menu = RightClickMenu(loadedArea.center(), [&] { return DialogShown(Picture()); });
    EXPECT_FALSE(DialogShown(Picture()));
    ASSERT_FALSE(menu.isEmpty());

    // The loaded picture's "下载图片..." opens the dialog.
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    Shot(Picture(), "picture-download-dialog");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The start panel's three buttons fade to their stronger look under the pointer and back when it
// leaves (in steps, not at once), and the search button opens the navigation search page. The
// fade's steps are read from the browser's trace of what it painted, the looks that stand from the
// screen.
TEST_F(MenuCommandsProcessTest, StartPanelButtonsFadeAndTheSearchButtonOpensTheSearchPage)
{
    qputenv("VELTRANA_ADDRESS_NAVSEARCH", server.Url("/navsearch").toLatin1());
    server.AddPage("/navsearch", ColourPage("navsearch", "#3949ab"));
    traced = true;
    ASSERT_TRUE(Start({ server.Url("/green") }, "green"));

    // A new tab (Ctrl+T in the page, which a click gave the keys) shows the start panel.
    // (The display delivers the click before the key, and the press gives the page the focus.)
    ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() / 2, frame.height() / 2))));
    ASSERT_TRUE(Key(XK_t, { XK_Control_L }));
    // The three buttons at rest: a blue disc at a fifth of its strength over white, in the bottom
    // band of the panel; the middle one is the search button.
    const QColor rest(212, 222, 236);
    const QRect band(0, frame.height() - 140, frame.width(), 140);
    QRect buttons;
    ASSERT_TRUE(WaitUntil([&] {
        buttons = AreaOf(Picture(), rest, 3, band);
        return buttons.width() > 250 && buttons.width() < 340;
    }, 30000)) << buttons.width();
    ASSERT_FALSE(SettledWindow(window, pid).isEmpty());
    Shot(Picture(), "start-panel");
    // A point of the search button's disc clear of its glyph.
    const QPoint search = Screen(buttons.center() + QPoint(-16, 10));
    const int restRed = qRed(ScreenPixel(search));
    ASSERT_NEAR(restRed, 212, 6);

    // Hovered, the disc goes from a fifth to half of its strength (red 148), and back when the
    // pointer leaves: the opacities the search button was painted at from then on, in order, pass
    // a step between on their way and end at the new look, which then stands on the screen.
    const struct
    {
        const char* name;
        QPoint to;
        int from, target, red;
    } moves[] = {
        { "hovered", search, 20, 50, 148 },
        { "left", Screen(QPoint(frame.width() / 2, frame.height() / 2)), 50, 20, 212 },
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        const int first = int(DebugTraceLines().size());
        ASSERT_TRUE(MoveTo(m.to));
        QStringList painted;
        EXPECT_TRUE(WaitUntil([&] {
            painted = After(DebugTraceLines().mid(first), QStringLiteral("painted start button search opacity "));
            return !painted.isEmpty() && painted.last().toInt() == m.target;
        }, 20000)) << painted.join(' ').toStdString();
        const int way = m.target > m.from ? 1 : -1;
        int at = m.from;
        int between = 0;
        for (const QString& value : painted) {
            const int opacity = value.toInt();
            EXPECT_GE((opacity - at) * way, 0) << "painted out of order: " << painted.join(' ').toStdString();
            EXPECT_GE((opacity - m.from) * way, 0) << painted.join(' ').toStdString();
            EXPECT_LE((opacity - m.target) * way, 0) << painted.join(' ').toStdString();
            between += opacity != m.from && opacity != m.target ? 1 : 0;
            at = opacity;
        }
        EXPECT_GE(between, 1) << "no step between: " << painted.join(' ').toStdString();
        int red = 0;
        EXPECT_TRUE(WaitUntil([&] { return qAbs((red = qRed(ScreenPixel(search))) - m.red) <= 6; }, 20000)) << red;
    }

    // The search button opens the navigation search page in this empty tab.
    ASSERT_TRUE(ClickAt(search));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?navsearch") >= 1; }, 30000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/navsearch"), 1) << server.Requested().join(' ').toStdString();
    EXPECT_TRUE(server.Requested().contains("/navsearch")) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Words searched with an engine whose template asks for GB2312 go out in GB2312, and the address
// bar shows the address as it went out: escapes throughout, not some of its bytes read as
// unrelated letters.
TEST_F(MenuCommandsProcessTest, AddressOfAGb2312SearchShowsAsItWasSent)
{
    const QString host = server.Url("/").mid(QStringLiteral("http://").size()).chopped(1);
    qputenv("VELTRANA_ADDRESS_SEARCH", host.toLatin1());
    server.AddPage("/baidu", ColourPage("results", "#3fa34d"));
    ASSERT_TRUE(Start({ QStringLiteral("强度测试") }, "results"));
    const QString sent = QStringLiteral("/baidu?ie=GB2312&wd=%C7%BF%B6%C8%B2%E2%CA%D4");
    ASSERT_TRUE(server.Requested().contains(sent)) << server.Requested().join(' ').toStdString();
    SettlePicture([&] { return Picture(); }, 0);
    Shot(Picture().copy(0, 0, frame.width(), 100), "gb2312-address-bar");

    const QString shown = AddressBarText();
    Shot(Picture().copy(0, 0, frame.width(), 140), "gb2312-address-box");
    EXPECT_TRUE(shown.endsWith(host + sent)) << shown.toStdString();
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        << shown.toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// "打开" on the notice of a finished download opens the downloaded file with the desktop's opener
// (here a script standing in for xdg-open that notes what it was given).
TEST_F(MenuCommandsProcessTest, OpenOnTheFinishedDownloadNoticeOpensTheFile)
{
    ASSERT_TRUE(QFile::copy(DOWNLOADER_BINARY, program.filePath("VeltranaDownloader")));
    QFile::setPermissions(program.filePath("VeltranaDownloader"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir saved;
    QTemporaryDir opener;
    ASSERT_TRUE(saved.isValid() && opener.isValid());
    const QString folder = saved.path() + QLatin1Char('/');
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<DownloadPath>=" + QFile::encodeName(folder) + "\r\n"));
    const QString record = opener.filePath("opened.txt");
    ASSERT_TRUE(WriteFile(opener.filePath("xdg-open"),
        "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(record) + "'\n"));
    QFile::setPermissions(opener.filePath("xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    keptPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(opener.path()) + ':' + keptPath);

    TestHttpServer files;
    ASSERT_TRUE(files.Start());
    QByteArray report(64 * 1024, 'r');
    files.Serve("report.zip", report);
    const QColor link(0x1f, 0x6f, 0xb2);
    server.AddPage("/links",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>下载</title></head>"
        "<body style='margin:0;display:flex;height:100vh;overflow:hidden'><a href='" + files.Url("/served/report.zip").toUtf8()
            + "' style='flex:1;background:#1f6fb2'></a><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
              " fetch('/painted?links')));</script></body></html>");
    ASSERT_TRUE(Start({ server.Url("/links") }, "links"));

    // The link opens the new-download dialog; its start button starts the download.
    QRect area;
    ASSERT_TRUE(WaitUntil([&] { return !(area = AreaOf(Picture(), link, 2)).isEmpty(); }, 30000));
    ASSERT_TRUE(ClickAt(Screen(QPoint(area.center().x(), area.bottom() - 60))));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 30000));
    ASSERT_TRUE(ClickAt(Screen(DialogFace().topLeft() + QPoint(308, 178))));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "report.zip") == report; }, 60000))
        << QDir(folder).entryList().join(' ').toStdString();

    // The finished notice: a bar across the page below the toolbar, lighter than the page.
    ASSERT_TRUE(WaitUntil([&] {
        const QImage p = Picture();
        return ShareIn(p, QRect(400, 96, 300, 8), link, 4) < 0.05 && ShareIn(p, QRect(400, 200, 300, 8), link, 4) > 0.95;
    }, 30000));
    // Its buttons come with the bar's fade, however slowly it is drawn.
    SettlePicture([&] { return Picture(); }, 0);
    Shot(Picture(), "finished-notice");
    // "打开": the notice's first button, at the right end of the bar.
    ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() - 173 + 38, 64 + 22))));
    QByteArray opened;
    EXPECT_TRUE(WaitUntil([&] { return !(opened = ReadFile(record)).isEmpty(); }, 20000));
    EXPECT_EQ(QUrl::fromEncoded(opened.trimmed()).toLocalFile().toStdString(),
        QFileInfo(folder + "report.zip").absoluteFilePath().toStdString());
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
