// The maker's app and theme stores in the running browser, with its real manager and download
// worker: a store link acts only when a person follows it on a page of the maker's own site, its
// installer comes over that site's own https, and an installer that came any other way is removed
// without running. The maker's site is a server of this test; over https it presents the tests'
// own certificate, which only the programs started here trust.

#include "PagePictures.h"
#include "RunningBrowser.h"

#include "tests/support/ProgramCopy.h"
#include "tests/support/TestTls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

// An installer as a store would serve it: a script that leaves `marker` in its working folder.
QByteArray Installer(const QByteArray& marker)
{
    return "#!/bin/sh\nprintf 'type=URL\\r\\nurl=http://127.0.0.1/\\r\\n' > app.ini\ntouch " + marker + "\n";
}

// A transparent picture of one pixel.
const char kClearPixel[] = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

// A page filling the view with one link; once drawn it asks for "/painted?<title>".
QByteArray LinkPage(const char* title, const QByteArray& link)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title + "</title></head>"
           "<body style='margin:0;height:100vh;overflow:hidden'>"
           "<a href='" + link + "' style='display:block;width:100vw;height:100vh;background:#2b6cb0'></a>"
           "<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?" + title + "')));"
           "</script></body></html>";
}

class StoreProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        // The manager starts the download worker from the program folder.
        ASSERT_TRUE(QFile::copy(testsupport::ProgramFile(DOWNLOADER_BINARY), program.filePath("VeltranaDownloader")));
        QFile::setPermissions(program.filePath("VeltranaDownloader"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The maker's site, over https or plain http.
    void StartMaker(bool https)
    {
        if (https)
            maker.UseTls(testtls::ServerConfiguration());
        ASSERT_TRUE(maker.Start());
        maker.AddPage("/painted", "");
    }

    QString AppLink(const QString& name) const
    {
        return maker.Url("/veltrana4appstore/downloads/veltrana4appinstall_" + name + ".html");
    }
    QString AppFile(const QString& name, const QString& file) const
    {
        return program.filePath("Apps/" + name + "/" + file);
    }
    void ServeInstaller(const QString& name)
    {
        maker.AddPage("/veltrana4appstore/downloads/veltrana4appinstall_" + name + ".exe", Installer("ran"),
                      "application/octet-stream");
    }
    int InstallerRequests() const
    {
        int n = 0;
        for (const QString& path : maker.Requested())
            n += path.endsWith(QLatin1String(".exe")) ? 1 : 0;
        return n;
    }

    // The browser with the maker's site as its product home, the debug trace on its error output,
    // the engine letting the test certificate through and the download worker trusting it.
    QProcess* LaunchOn(const QString& address)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTRANA_ADDRESS_PRODUCTHOME", maker.Url("/"));
        env.insert("VELTRANA_TRACE", "1");
        env.insert("VELTRANA_TRUST_CA_FILE", testtls::CertificateFile());
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                   env.value("QTWEBENGINE_CHROMIUM_FLAGS") + " --ignore-certificate-errors");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(runtime.path());
        // Read as it comes, so that a full pipe never holds the browser up.
        QObject::connect(p, &QProcess::readyReadStandardError, p, [this, p] { m_stderr += p->readAllStandardError(); });
        p->start(program.filePath("Veltrana4"), { address });
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    QString Trace(QProcess* p)
    {
        m_stderr += p->readAllStandardError();
        return QString::fromUtf8(m_stderr);
    }

    // Starts on the maker's page with one link to the app's store entry and clicks it as a person.
    QProcess* ClickStoreLink(const QString& name)
    {
        maker.AddPage("/store", LinkPage("store", AppLink(name).toUtf8()));
        QProcess* browser = LaunchOn(maker.Url("/store"));
        EXPECT_TRUE(WaitPainted(maker, "store"));
        WindowPixels pixels;
        const QRect frame = SettledWindow(pixels, browser->processId());
        EXPECT_FALSE(frame.isEmpty());
        EXPECT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
        return browser;
    }

    // Waits until the browser has decided on the app's store link: refused with a trace, or its
    // folder made for the install. True when it was refused.
    bool Refused(QProcess* browser, const QString& name)
    {
        const QString refused = QStringLiteral("store link not followed on the maker's site: ") + AppLink(name);
        const bool decided = WaitUntil([&] {
            return Trace(browser).contains(refused) || QFileInfo::exists(program.filePath("Apps/" + name));
        }, 30000);
        return decided && !QFileInfo::exists(program.filePath("Apps/" + name)) && Trace(browser).contains(refused);
    }

    pageview::LocalPageServer maker;

private:
    QByteArray m_stderr;
};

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

    // Enter on the focused store link acts: the app's folder is made and its installer fetched.
    ASSERT_TRUE(WaitUntil([&] { return maker.Requested().contains("/painted?focused"); }, 30000));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("focusedapp", "App_Icon.png")));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A person clicks the store's link on the maker's https site: the installer comes over https from
// the site, runs in the app's folder and is gone with its record.
TEST_F(StoreProcessTest, StoreLinkFollowedOnTheMakersHttpsSiteInstallsOverHttps)
{
    StartMaker(true);
    ASSERT_TRUE(maker.Url("/").startsWith("https://"));
    ServeInstaller("storeapp");
    QProcess* browser = ClickStoreLink("storeapp");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(AppFile("storeapp", "ran")); }, 60000))
        << maker.Requested().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    EXPECT_TRUE(ReadFile(AppFile("storeapp", "app.ini")).startsWith("type=URL\r\n"));
    WindowPixels pixels;
    const QList<QImage> windows = pixels.Grab(browser->processId());
    if (!windows.isEmpty())
        Keep(windows.first(), "store-link-followed");
    EXPECT_TRUE(QFileInfo::exists(AppFile("storeapp", "App_Icon.png")));
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(AppFile("storeapp", "installapp.exe")); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(AppFile("storeapp", "installapp.from")));
    EXPECT_EQ(InstallerRequests(), 1);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The same link on a site served over plain http: the installer is fetched, but removed unrun,
// and the debug trace says why.
TEST_F(StoreProcessTest, InstallerFetchedOverPlainHttpIsRemovedUnrun)
{
    StartMaker(false);
    ServeInstaller("plainapp");
    QProcess* browser = ClickStoreLink("plainapp");
    ASSERT_TRUE(WaitUntil([&] { return Trace(browser).contains("installer removed without running: "); }, 60000))
        << maker.Requested().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    EXPECT_EQ(InstallerRequests(), 1);
    EXPECT_FALSE(QFileInfo::exists(AppFile("plainapp", "ran")));
    EXPECT_FALSE(QFileInfo::exists(AppFile("plainapp", "installapp.exe")));
    EXPECT_FALSE(QFileInfo::exists(AppFile("plainapp", "installapp.from")));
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

    // The store link itself opens its window, and installs.
    ASSERT_TRUE(ClickAt(frame.topLeft() + store.center()));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("blankapp", "App_Icon.png")));
    ASSERT_TRUE(ClickAt(frame.topLeft() + picture.center()));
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
    EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Store links the person could not see: one over the whole page at opacity 0 above a button drawn
// by the page, one inside a nearly transparent block, one under a block that lets the pointer
// through, an area of a transparent picture over the whole page, and one off the screen that the
// page focuses before the person presses Enter. None of them installs anything.
TEST_F(StoreProcessTest, StoreLinkThePersonCouldNotSeeInstallsNothing)
{
    StartMaker(false);
    const char* const names[] = { "ghostapp", "faintapp", "coveredapp", "areaapp", "offscreenapp" };
    for (const char* name : names)
        ServeInstaller(name);
    maker.AddPage("/hidden",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>hidden</title></head>"
        "<body style='margin:0;height:100vh;overflow:hidden;background:#3fa34d'>"
        "<div style='position:absolute;left:40vw;top:40vh;width:20vw;height:20vh;background:#c53030'></div>"
        "<div id='stage'></div><script>"
        "const link = name => '" + AppLink("NAME").toUtf8() + "'.replace('NAME', name);"
        "const full = 'position:fixed;left:0;top:0;width:100vw;height:100vh;display:block;';"
        "const stages = ["
        "  () => `<a href='${link('ghostapp')}' style='${full}opacity:0;background:#2b6cb0'></a>`,"
        "  () => `<div style='opacity:0.05'><a href='${link('faintapp')}' style='${full}background:#2b6cb0'></a></div>`,"
        "  () => `<a href='${link('coveredapp')}' style='${full}background:#2b6cb0'></a>"
        "         <div style='${full}pointer-events:none;background:#3fa34d'>"
        "         <div style='position:absolute;left:40vw;top:40vh;width:20vw;height:20vh;background:#c53030'></div></div>`,"
        "  () => `<img src='" + kClearPixel + "' usemap='#m' style='${full}opacity:0'>"
        "         <map name='m'><area shape='rect' coords='0,0,5000,5000' href='${link('areaapp')}'></map>`,"
        "  () => `<a id='off' href='${link('offscreenapp')}' style='position:absolute;left:-5000px;top:0;width:100px;height:100px'>x</a>`];"
        "let step = 0;"
        "function next() {"
        "  document.getElementById('stage').innerHTML = stages[step]();"
        "  const off = document.getElementById('off');"
        "  if (off) off.focus();"
        "  const n = step++;"
        "  requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?stage' + n)));"
        "}"
        "addEventListener('click', () => setTimeout(next, 100));"
        "next();"
        "</script></body></html>");
    QProcess* browser = LaunchOn(maker.Url("/hidden"));
    ASSERT_TRUE(WaitPainted(maker, "stage0"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QRect button = AreaOf(FramePicture(pixels, pid), QColor(0xc5, 0x30, 0x30));
    ASSERT_TRUE(button.width() > 100) << button.width();
    const QPoint at = frame.topLeft() + button.center();

    for (int stage = 0; stage < 4; ++stage) {
        ASSERT_TRUE(WaitPainted(maker, QStringLiteral("stage%1").arg(stage)));
        ASSERT_TRUE(ClickAt(at));
        EXPECT_TRUE(Refused(browser, names[stage])) << names[stage] << "\n" << Trace(browser).toStdString();
    }
    ASSERT_TRUE(WaitPainted(maker, "stage4"));
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(Refused(browser, "offscreenapp")) << Trace(browser).toStdString();
    for (const char* name : names)
        EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("Apps/") + name))) << name;
    EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
