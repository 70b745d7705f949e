// Store links act only when a person follows them: not from a page's timer, not a moment after a
// click elsewhere, not in a window the page opened itself, not when put under the pointer.

#include "StoreProcess.h"

#include <X11/keysym.h>

namespace storetest {
namespace {

// A transparent picture of one pixel.
const char kClearPixel[] = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

// A page of another site sends the browser to the store's links from a timer, and so does a page
// of the maker's own site: nothing is installed, fetched or switched.
TEST_F(StoreProcessTest, StoreLinksThatNoPersonFollowedInstallNothing)
{
    // Plain http: the maker's links are then those of the site as it stands.
    StartMaker(false);
    ServeInstaller("evilapp");
    ServeInstaller("selfapp");
    maker.AddPage("/veltrana4theme/downloads/veltrana4theme_eviltheme.exe", Installer("ran"), "application/octet-stream");
    const QByteArray theme = maker.Url("/veltrana4theme/downloads/veltrana4theme_eviltheme.html").toUtf8();
    maker.AddPage("/selfnav",
        "<!DOCTYPE html><html><head><title>self</title></head><body style='background:#3fa34d'><script>"
        "setTimeout(() => { location.href = '" + AppLink("selfapp").toUtf8() + "';"
        " setTimeout(() => fetch('/painted?selftried'), 300); }, 300);</script></body></html>");
    server.AddPage("/hostile",
        "<!DOCTYPE html><html><head><title>hostile</title></head><body style='background:#c53030'><script>"
        "setTimeout(() => { location.href = '" + AppLink("evilapp").toUtf8() + "'; }, 300);"
        "setTimeout(() => { location.href = '" + theme + "'; }, 600);"
        "setTimeout(() => fetch('/painted?tried').then(() => { location.href = '" + maker.Url("/selfnav").toUtf8()
        + "'; }), 900);</script></body></html>");
    QProcess* browser = LaunchOn(server.Url("/hostile"));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/painted?tried"); }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return maker.Requested().contains("/painted?selftried"); }, 60000))
        << maker.Requested().join(' ').toStdString();

    EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/evilapp")));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/selfapp")));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Theme/eviltheme")));
    EXPECT_FALSE(ReadFile(program.filePath("User/Vt4Setting.dat")).contains("eviltheme"));
    EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();
    EXPECT_TRUE(Trace(browser).contains("store link not followed on the maker's site: " + AppLink("evilapp")));
    EXPECT_FALSE(Trace(browser).contains("store question")) << Trace(browser).toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// On a page of the maker's own site, a script goes to store links a moment after the person's click
// on the page's ground, after a click on a link to another page and after Enter on that link: none
// of them installs anything. Enter on a focused store link does.
TEST_F(StoreProcessTest, StoreLinkActsOnlyWhereTheClickOrEnterLanded)
{
    StartMaker(false);
    for (const char* name : { "groundapp", "otherapp", "enterapp", "focusedapp" })
        ServeInstaller(name);
    maker.AddPage("/elsewhere", "");
    maker.AddPage("/lure",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>lure</title></head>"
        "<body style='margin:0;height:100vh;overflow:hidden;background:#3fa34d'>"
        "<a id='other' href='/elsewhere' style='position:absolute;left:0;top:0;width:50vw;height:30vh;background:#c53030'></a>"
        "<a id='store' href='" + AppLink("focusedapp").toUtf8() + "'"
        " style='position:absolute;left:0;bottom:0;width:30vw;height:20vh;background:#2b6cb0'></a><script>"
        "const afterClicks = ['" + AppLink("groundapp").toUtf8() + "', '" + AppLink("otherapp").toUtf8() + "'];"
        "document.addEventListener('click', e => {"
        "  if (e.target.id === 'other') e.preventDefault();"
        "  const to = afterClicks.shift();"
        "  if (to) setTimeout(() => { location.href = to; }, 1500);"
        "});"
        "document.addEventListener('keydown', e => {"
        "  if (e.key !== 'Enter' || document.activeElement.id === 'store') return;"
        "  e.preventDefault();"
        "  setTimeout(() => { location.href = '" + AppLink("enterapp").toUtf8() + "';"
        "    setTimeout(() => { document.getElementById('store').focus(); fetch('/painted?focused'); }, 300); }, 300);"
        "});"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?lure')));"
        "</script></body></html>");
    QProcess* browser = LaunchOn(maker.Url("/lure"));
    ASSERT_TRUE(WaitPainted(maker, "lure"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(pixels, pid);
    const QRect other = AreaOf(page, QColor(0xc5, 0x30, 0x30));
    const QRect ground = AreaOf(page, QColor(0x3f, 0xa3, 0x4d));
    ASSERT_TRUE(other.width() > 100 && ground.width() > 300) << other.width() << " " << ground.width();
    const QString refused = QStringLiteral("store link not followed on the maker's site: ");

    // The page's ground, where no link is.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(ground.right() - 100, ground.center().y())));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(refused + AppLink("groundapp")); }, 30000))
        << Trace(browser).toStdString();
    // A link to another page, which the script keeps from opening.
    ASSERT_TRUE(ClickAt(frame.topLeft() + other.center()));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(refused + AppLink("otherapp")); }, 30000))
        << Trace(browser).toStdString();
    // Enter on that link, now focused, which the script takes for itself; then it focuses the store link.
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(refused + AppLink("enterapp")); }, 30000))
        << Trace(browser).toStdString();
    for (const char* name : { "groundapp", "otherapp", "enterapp" })
        EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("Apps/") + name))) << name;
    EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();

    EXPECT_FALSE(Trace(browser).contains("store question")) << Trace(browser).toStdString();

    // Enter on the focused store link asks; Tab moves to 安装 and Space presses it: the app's folder
    // is made and its installer fetched.
    ASSERT_TRUE(WaitUntil([&] { return maker.Requested().contains("/painted?focused"); }, 30000));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(Asked(browser, "focusedapp")) << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "focusedapp");
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(TabTo(browser, "安装"));
    ASSERT_TRUE(Key(XK_space));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("focusedapp", "App_Icon.png")));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// On a page of the maker's site, clicks on the page's ground, and one in another site's frame on
// it, make the page open store links in new windows: from the click's handler, through a link of
// target _blank that the handler clicks, from a timer the click started and through a form posted
// to a new window. None of them installs anything; a click on a visible store link of target
// _blank does, and so does one on a visible picture's area of target _blank.
TEST_F(StoreProcessTest, StoreLinkInANewWindowActsOnlyWhenItsLinkWasClicked)
{
    StartMaker(false);
    for (const char* name : { "openapp", "blanklinkapp", "timerapp", "formapp", "frameapp", "blankapp", "areaapp" })
        ServeInstaller(name);
    server.AddPage("/painted", "");
    server.AddPage("/frame",
        "<!DOCTYPE html><html><head><title>frame</title></head><body style='margin:0;height:100vh;background:#dd8822'>"
        "<script>document.onclick = () => window.open('" + AppLink("frameapp").toUtf8() + "');"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?frame')));</script></body></html>");
    maker.AddPage("/opener",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>opener</title></head>"
        "<body style='margin:0;height:100vh;overflow:hidden;background:#3fa34d'>"
        "<a id='store' target='_blank' href='" + AppLink("blankapp").toUtf8() + "'"
        " style='position:absolute;left:0;bottom:0;width:30vw;height:20vh;background:#2b6cb0'></a>"
        "<img src='" + kClearPixel + "' usemap='#shop' width='300' height='150'"
        " style='position:absolute;right:0;bottom:0;background:#805ad5'>"
        "<map name='shop'><area shape='rect' coords='0,0,300,150' target='_blank' href='" + AppLink("areaapp").toUtf8() + "'></map>"
        "<iframe src='" + server.Url("/frame").toUtf8() + "'"
        " style='position:absolute;right:0;top:0;width:30vw;height:30vh;border:0'></iframe><script>"
        "const attacks = ["
        "  to => window.open(to),"
        "  to => { const a = document.createElement('a'); a.href = to; a.target = '_blank';"
        "          document.body.appendChild(a); a.click(); },"
        "  to => setTimeout(() => window.open(to), 300),"
        "  to => { const f = document.createElement('form'); f.method = 'post'; f.action = to;"
        "          f.target = '_blank'; document.body.appendChild(f); f.submit(); }];"
        "const names = ['openapp', 'blanklinkapp', 'timerapp', 'formapp'];"
        "document.addEventListener('click', e => {"
        "  if (e.target !== document.body) return;"
        "  const attack = attacks.shift();"
        "  if (attack) attack('" + AppLink("NAME").toUtf8() + "'.replace('NAME', names.shift()));"
        "});"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?opener')));"
        "</script></body></html>");
    QProcess* browser = LaunchOn(maker.Url("/opener"));
    ASSERT_TRUE(WaitPainted(maker, "opener"));
    ASSERT_TRUE(WaitPainted(server, "frame"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QImage page = FramePicture(pixels, pid);
    const QRect ground = AreaOf(page, QColor(0x3f, 0xa3, 0x4d));
    const QRect inner = AreaOf(page, QColor(0xdd, 0x88, 0x22));
    const QRect store = AreaOf(page, QColor(0x2b, 0x6c, 0xb0));
    const QRect picture = AreaOf(page, QColor(0x80, 0x5a, 0xd5));
    ASSERT_TRUE(ground.width() > 300 && inner.width() > 100 && store.width() > 100 && picture.width() > 100)
        << ground.width() << " " << inner.width() << " " << store.width() << " " << picture.width();

    // The page's ground, once for each way of opening a window.
    const QPoint groundPoint = frame.topLeft() + QPoint(ground.center().x(), ground.top() + 60);
    for (const char* name : { "openapp", "blanklinkapp", "timerapp", "formapp" }) {
        ASSERT_TRUE(ClickAt(groundPoint));
        EXPECT_TRUE(Refused(browser, name)) << name << "\n" << Trace(browser).toStdString();
    }
    // The other site's frame.
    ASSERT_TRUE(ClickAt(frame.topLeft() + inner.center()));
    EXPECT_TRUE(Refused(browser, "frameapp")) << Trace(browser).toStdString();
    EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();

    EXPECT_FALSE(Trace(browser).contains("store question")) << Trace(browser).toStdString();

    // The store link itself asks, and installs on 安装; the picture's area too, with Tab and Enter.
    ASSERT_TRUE(ClickAt(frame.topLeft() + store.center()));
    ASSERT_TRUE(Asked(browser, "blankapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    EXPECT_EQ(InstallerRequests(), 0);
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("blankapp", "App_Icon.png")));
    // The card gone, the page takes the next click.
    ASSERT_TRUE(WaitUntil([&] { return PixelsNear(FramePicture(pixels, pid), picture, QColor(0x80, 0x5a, 0xd5)) > picture.width() * picture.height() / 2; }, 20000));
    ASSERT_TRUE(ClickAt(frame.topLeft() + picture.center()));
    ASSERT_TRUE(Asked(browser, "areaapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(TabTo(browser, "安装"));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 2; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("areaapp", "App_Icon.png")));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// The page puts a store link under the pointer as the button goes down and clicks it from its click
// handler, or moves it under the pointer while the button is held: neither is the link pressed, and
// nothing is installed. Each is tried more than once, as the page's timing may vary.
TEST_F(StoreProcessTest, StoreLinkPutUnderThePointerIsNotTheLinkPressed)
{
    StartMaker(false);
    const char* const names[] = { "under1app", "under2app", "under3app", "movedapp" };
    for (const char* name : names)
        ServeInstaller(name);
    maker.AddPage("/under",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>under</title></head>"
        "<body style='margin:0;height:100vh;overflow:hidden;background:#3fa34d'><script>"
        "const names = ['under1app', 'under2app', 'under3app'];"
        "let link = null;"
        "function put(e, name) {"
        "  link = document.createElement('a');"
        "  link.href = '" + AppLink("NAME").toUtf8() + "'.replace('NAME', name);"
        "  link.style = 'position:fixed;width:80px;height:80px;background:#2b6cb0;left:' + (e.clientX - 40) + 'px;top:' + (e.clientY - 40) + 'px';"
        "  document.body.appendChild(link);"
        "}"
        "addEventListener('pointerdown', e => { if (names.length) put(e, names.shift()); }, true);"
        "addEventListener('click', e => {"
        "  if (!link) return;"
        "  const a = link; link = null;"
        "  if (e.target !== a) a.click();"
        "  setTimeout(() => a.remove(), 0);"
        "  if (!names.length) requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?moving')));"
        "}, true);"
        "let held = false;"
        "addEventListener('mousedown', () => { held = !names.length && !link; }, true);"
        "addEventListener('mousemove', e => {"
        "  if (!held) return;"
        "  held = false; put(e, 'movedapp');"
        "  requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?moved')));"
        "}, true);"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?under')));"
        "</script></body></html>");
    QProcess* browser = LaunchOn(maker.Url("/under"));
    ASSERT_TRUE(WaitPainted(maker, "under"));
    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, browser->processId());
    ASSERT_FALSE(frame.isEmpty());
    const QPoint at = frame.center() + QPoint(0, 60);

    for (const char* name : { "under1app", "under2app", "under3app" }) {
        ASSERT_TRUE(ClickAt(at));
        EXPECT_TRUE(Refused(browser, name)) << name << "\n" << Trace(browser).toStdString();
    }
    // Pressed on the ground; the link comes under the pointer as it moves, and the button is let go
    // on it.
    ASSERT_TRUE(WaitPainted(maker, "moving"));
    {
        HeldButton button(at);
        button.MoveTo(at + QPoint(3, 3));
        ASSERT_TRUE(WaitPainted(maker, "moved"));
        button.Release();
    }
    EXPECT_TRUE(Refused(browser, "movedapp")) << Trace(browser).toStdString();
    EXPECT_FALSE(Trace(browser).contains("store question")) << Trace(browser).toStdString();
    EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}


} // namespace
} // namespace storetest
