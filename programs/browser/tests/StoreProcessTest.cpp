// The maker's app and theme stores in the running browser, with its real manager and download
// worker: a store link acts only when a person follows it on a page of the maker's own site, and
// then only asks, in the browser's own question, whose 安装 alone makes, fetches and runs anything;
// its installer comes over that site's own https, and an installer that came any other way is
// removed without running. The maker's site is a server of this test; over https it presents the
// tests' own certificate, which only the programs started here trust.

#include "PagePictures.h"
#include "RunningBrowser.h"

#include "tests/support/ProgramCopy.h"
#include "tests/support/TestTls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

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
        p->start(program.filePath("Veltrana4"), address.isEmpty() ? QStringList() : QStringList { address });
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    QString Trace(QProcess* p)
    {
        m_stderr += p->readAllStandardError();
        return QString::fromUtf8(m_stderr);
    }

    // Starts on the maker's page with one link to the app's store entry, clicks it as a person and
    // waits for the question; `frame` takes the window's place.
    QProcess* ClickStoreLink(const QString& name, WindowPixels& pixels, QRect& frame)
    {
        maker.AddPage("/store", LinkPage("store", AppLink(name).toUtf8()));
        QProcess* browser = LaunchOn(maker.Url("/store"));
        EXPECT_TRUE(WaitPainted(maker, "store"));
        frame = SettledWindow(pixels, browser->processId());
        EXPECT_FALSE(frame.isEmpty());
        EXPECT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
        EXPECT_TRUE(Asked(browser, name)) << Trace(browser).toStdString();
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

    // The question's card, centred in the window like the message box, and its parts on the screen.
    static QRect QuestionCard(const QRect& frame)
    {
        return { qRound(frame.width() / 2.0 - 206), qRound(frame.height() / 2.0 - 115.5), 412, 231 };
    }
    static QPoint CancelButton(const QRect& frame)
    {
        return frame.topLeft() + QuestionCard(frame).topLeft() + QPoint(29 + 6 + 84, 20 + 131 + 18);
    }
    static QRect InstallButtonArea(const QRect& frame)
    {
        return QRect(QuestionCard(frame).topLeft() + QPoint(29 + 179, 20 + 131), QSize(169, 37));
    }
    static QPoint InstallButton(const QRect& frame) { return frame.topLeft() + InstallButtonArea(frame).center(); }
    static QPoint CloseGlyph(const QRect& frame)
    {
        return frame.topLeft() + QuestionCard(frame).topLeft() + QPoint(29 + 332, 20 + 22);
    }

    // Where the pages of these tests draw a red "play" button of their own, as a style.
    static QByteArray OnPlay() { return "position:absolute;left:40vw;top:40vh;width:20vw;height:20vh;"; }
    // That button's place in the window, the page's own red.
    static QRect PlayButton(WindowPixels& pixels, qint64 pid)
    {
        return AreaOf(FramePicture(pixels, pid), QColor(0xc5, 0x30, 0x30));
    }
    // The page stands bare: its button in its own colour, no card and no veil over it.
    static bool PageBare(WindowPixels& pixels, qint64 pid, const QRect& play)
    {
        return PixelsNear(FramePicture(pixels, pid), play, QColor(0xc5, 0x30, 0x30)) > play.width() * play.height() * 3 / 4;
    }
    // The question's card, or a box in its place, stands: its face is white.
    static bool CardStands(WindowPixels& pixels, qint64 pid, const QRect& frame)
    {
        const QRect face(QuestionCard(frame).topLeft() + QPoint(29, 20), QSize(354, 174));
        return PixelsNear(FramePicture(pixels, pid), face, Qt::white) > 40000;
    }

    // How often the trace holds `line`.
    int TraceCount(QProcess* browser, const QString& line) { return Trace(browser).count(line); }
    static QString Asking(const QString& name, const char* kind = "app")
    {
        return QStringLiteral("store question: %1 %2 from ").arg(QLatin1String(kind), name);
    }
    static QString Cancelled(const QString& name) { return QStringLiteral("store question answered: cancel ") + name; }
    // Waits until the browser has put its `n`th question about `name` to the person.
    bool Asked(QProcess* browser, const QString& name, int n = 1, const char* kind = "app")
    {
        return WaitUntil([&] { return TraceCount(browser, Asking(name, kind)) >= n; }, 30000);
    }
    // Waits until 安装 counts: its button turns blue once the card has stood its moment.
    bool Armed(WindowPixels& pixels, qint64 pid, const QRect& frame)
    {
        return WaitUntil([&] {
            return PixelsNear(FramePicture(pixels, pid), InstallButtonArea(frame), QColor(0x89, 0xb3, 0xd1)) > 2000;
        }, 20000);
    }
    // Nothing of an install: no folder, no request to the manager, no installer fetched.
    void ExpectNothingInstalled(QProcess* browser, const QString& name)
    {
        EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/" + name))) << name.toStdString();
        EXPECT_FALSE(Trace(browser).contains("ToManager>>>veltranainstallapp://")) << name.toStdString();
        EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();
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
    ASSERT_TRUE(Key(XK_Tab));
    ASSERT_TRUE(Key(XK_space));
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
    WindowPixels pixels;
    QRect frame;
    QProcess* browser = ClickStoreLink("storeapp", pixels, frame);
    ASSERT_FALSE(frame.isEmpty());
    // Asked, and nothing made yet: no folder, no placeholder icon, no request, no fetch.
    ExpectNothingInstalled(browser, "storeapp");
    ASSERT_TRUE(WaitUntil([&] { return CardStands(pixels, browser->processId(), frame); }, 20000)) << "no card";
    KeepWindows(pixels, browser->processId(), frame, "VELTRANA_SHOT_DIR", "store-question");
    ASSERT_TRUE(Armed(pixels, browser->processId(), frame));
    KeepWindows(pixels, browser->processId(), frame, "VELTRANA_SHOT_DIR", "store-question-armed");
    ExpectNothingInstalled(browser, "storeapp");
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(AppFile("storeapp", "ran")); }, 60000))
        << maker.Requested().join(' ').toStdString() << "\n" << Trace(browser).toStdString();
    EXPECT_TRUE(ReadFile(AppFile("storeapp", "app.ini")).startsWith("type=URL\r\n"));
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
    WindowPixels pixels;
    QRect frame;
    QProcess* browser = ClickStoreLink("plainapp", pixels, frame);
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(Armed(pixels, browser->processId(), frame));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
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
    ASSERT_TRUE(Key(XK_Tab));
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

// A page of the maker's site that puts one trick at a time around a button it draws itself ("play
// the video"), each when the test asks for it by "/stage": it polls that address and reports
// "/painted?stage<n>" once the trick stands.
QByteArray TrickPage(const QList<QByteArray>& stages, const QByteArray& ground = "#3fa34d")
{
    QByteArray list;
    for (const QByteArray& stage : stages)
        list += "  () => `" + stage + "`,\n";
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>tricks</title>"
           "<style>#after::after{content:'';position:fixed;left:0;top:0;width:100vw;height:100vh}</style></head>"
           "<body style='margin:0;height:100vh;overflow:hidden;background:" + ground + "'>"
           "<div id='play' style='position:absolute;left:40vw;top:40vh;width:20vw;height:20vh;background:#c53030;"
           "color:white;font:20px sans-serif'>▶ 播放视频</div><div id='stage'></div><script>"
           "const full = 'position:fixed;left:0;top:0;width:100vw;height:100vh;display:block;';\n"
           "const stages = [\n" + list + "];\n"
           "let shown = -1;"
           "function show(n) {"
           "  shown = n;"
           "  document.getElementById('stage').innerHTML = stages[n]();"
           "  const host = document.getElementById('host');"
           "  if (host) host.attachShadow({ mode: 'open' }).innerHTML = host.dataset.inner;"
           "  const focus = document.getElementById('focus');"
           "  if (focus) focus.focus();"
           "  const swap = document.getElementById('swap');"
           "  if (swap) swap.addEventListener('mouseover', () => { swap.outerHTML = swap.dataset.other;"
           "    fetch('/painted?hovered' + n); }, { once: true });"
           "  const help = document.getElementById('help');"
           "  if (help) help.addEventListener('mouseover', () => { help.href = help.dataset.other;"
           "    fetch('/painted?hovered' + n); }, { once: true });"
           "  requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?stage' + n)));"
           "}"
           // A click on the page gives the keys back to its focused link, as a page's own
           // keyboard handling might.
           "addEventListener('click', () => { const focus = document.getElementById('focus'); if (focus) focus.focus(); });"
           "addEventListener('mousemove', e => {"
           "  const tiny = document.getElementById('tiny');"
           "  if (tiny) { tiny.style.left = (e.clientX - 1) + 'px'; tiny.style.top = (e.clientY - 1) + 'px'; }"
           "}, true);"
           "setInterval(() => fetch('/stage').then(r => r.text()).then(t => {"
           "  const n = parseInt(t, 10);"
           "  if (n >= 0 && n !== shown && n < stages.length) show(n);"
           "}).catch(() => {}), 100);"
           "</script></body></html>";
}

// The ways a person says no to the question.
enum class No { Escape, CancelButton, Enter, CloseGlyph, TabTabSpace };

// Store links drawn out of the person's sight or swapped under the pointer, clicked where the page
// draws a button of its own: an empty link over the page (also opening a new window), one hidden
// by a filter, a mask, a blend mode or transparent text, a 3 px link of the ground's colour that
// follows the pointer, covers drawn by ::after, inside a shadow root or by a huge box-shadow, a
// look-alike link swapped in on hover and a "Help" link whose address turns into the store's on
// hover. Each click asks, naming the app; each no installs nothing, and the card goes.
TEST_F(StoreProcessTest, StoreLinksOutOfSightAskAndInstallNothingWithoutInstall)
{
    StartMaker(false);
    struct Trick
    {
        const char* name;
        QByteArray html; // NAME stands for the store link
        No no;
        bool hover = false; // the trick is played as the pointer comes over the button
    };
    const QByteArray onPlay = OnPlay();
    const Trick tricks[] = {
        { "plainapp", "<a href='NAME' style='${full}'></a>", No::Escape },
        { "blankapp", "<a href='NAME' target='_blank' style='${full}'></a>", No::CancelButton },
        { "filterapp", "<a href='NAME' style='${full}filter:opacity(0);background:#2b6cb0'></a>", No::Enter },
        { "maskapp", "<a href='NAME' style='${full}background:#2b6cb0;-webkit-mask-image:linear-gradient(transparent,transparent)'></a>",
          No::CloseGlyph },
        { "blendapp", "<a href='NAME' style='${full}background:#000;mix-blend-mode:lighten'></a>", No::TabTabSpace },
        { "textapp", "<a href='NAME' style='${full}color:transparent;font-size:200px;text-decoration:none'>PLAY PLAY PLAY</a>",
          No::Escape },
        { "tinyapp", "<a id='tiny' href='NAME' style='position:fixed;width:3px;height:3px;background:#3fa34d'></a>",
          No::CancelButton },
        { "afterapp", "<a id='after' href='NAME'></a>", No::Enter },
        { "shadowapp", "<div id='host' data-inner=\"<a href='NAME' style='${full}'></a>\"></div>", No::CloseGlyph },
        { "boxshadowapp", "<a href='NAME' style='${full}background:#2b6cb0'></a>"
                          "<div style='position:fixed;left:0;top:0;width:1px;height:1px;box-shadow:0 0 0 5000px #3fa34d'></div>"
                          "<div style='" + onPlay + "background:#c53030;pointer-events:none'></div>",
          No::TabTabSpace },
        { "swapapp", "<a id='swap' href='/elsewhere' style='" + onPlay + "background:#c53030'"
                     " data-other=\"<a href='NAME' style='" + onPlay + "background:#c53030'></a>\"></a>",
          No::Escape, true },
        { "helpapp", "<a id='help' href='/help' style='" + onPlay + "background:#c53030;color:white'"
                     " data-other='NAME'>帮助</a>",
          No::CancelButton, true },
    };
    QList<QByteArray> stages;
    for (const Trick& t : tricks) {
        ServeInstaller(t.name);
        stages << QByteArray(t.html).replace("NAME", AppLink(t.name).toUtf8());
    }
    maker.AddPage("/elsewhere", "");
    maker.AddPage("/help", "");
    maker.AddPage("/stage", "0");
    maker.AddPage("/tricks", TrickPage(stages));
    QProcess* browser = LaunchOn(maker.Url("/tricks"));
    ASSERT_TRUE(WaitPainted(maker, "stage0"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QRect play = PlayButton(pixels, pid);
    ASSERT_TRUE(play.width() > 100) << play.width();
    const auto pageShown = [&] { return PageBare(pixels, pid, play); };
    const auto cardStands = [&] { return CardStands(pixels, pid, frame); };

    for (int i = 0; i < int(std::size(tricks)); ++i) {
        const Trick& t = tricks[i];
        SCOPED_TRACE(t.name);
        maker.AddPage("/stage", QByteArray::number(i));
        ASSERT_TRUE(WaitPainted(maker, QStringLiteral("stage%1").arg(i)));
        ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
        // A hand never clicks twice on the very same pixel: the pointer moves onto the button, and
        // rests there a moment before it clicks.
        const QPoint at = frame.topLeft() + play.center() + QPoint((i % 2) * 6 - 3, 0);
        if (t.hover) {
            ASSERT_TRUE(MoveTo(at));
            ASSERT_TRUE(WaitPainted(maker, QStringLiteral("hovered%1").arg(i)));
        }
        ASSERT_TRUE(ClickAt(at));
        ASSERT_TRUE(Asked(browser, t.name)) << Trace(browser).toStdString();
        ASSERT_TRUE(WaitUntil(cardStands, 20000)) << "no card";
        if (i == 0)
            KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "store-question-over-a-trick");
        switch (t.no) {
        case No::Escape:
            ASSERT_TRUE(Key(XK_Escape));
            break;
        case No::CancelButton:
            ASSERT_TRUE(ClickAt(CancelButton(frame)));
            break;
        case No::Enter:
            ASSERT_TRUE(Key(XK_Return));
            break;
        case No::CloseGlyph:
            ASSERT_TRUE(ClickAt(CloseGlyph(frame)));
            break;
        case No::TabTabSpace:
            ASSERT_TRUE(Key(XK_Tab));
            ASSERT_TRUE(Key(XK_Tab));
            ASSERT_TRUE(Key(XK_space));
            break;
        }
        EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled(t.name)); }, 20000))
            << Trace(browser).toStdString();
        ExpectNothingInstalled(browser, t.name);
    }
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    EXPECT_FALSE(Trace(browser).contains("store question answered: install"));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The question takes no answer from input already on its way: Enter on a focused 2 px link, then
// Enter again as the card comes, is 取消 (the focus is on it); a click on the link and at once on
// the place of 安装 answers nothing. Enter on a focused link drawn in transparent text asks too. Only Tab and
// Space on 安装, once the card has stood its moment, installs. A theme the person is asked about
// comes only after 安装 too; the default theme is applied at once.
TEST_F(StoreProcessTest, QuestionTakesNoAnswerFromInputAlreadyOnItsWay)
{
    StartMaker(false);
    for (const char* name : { "smallapp", "clickedapp", "clearapp" })
        ServeInstaller(name);
    maker.AddPage("/veltrana4theme/downloads/veltrana4theme_oceantheme.exe", Installer("ran"), "application/octet-stream");
    const QByteArray theme = maker.Url("/veltrana4theme/downloads/veltrana4theme_oceantheme.html").toUtf8();
    const QByteArray defaultTheme =
        maker.Url("/veltrana4theme/downloads/veltrana4theme_%E9%BB%98%E8%AE%A4%E8%93%9D%E9%9B%85.html").toUtf8();
    const QByteArray onPlay = OnPlay() + "background:#c53030";
    const QList<QByteArray> stages = {
        "<a id='focus' href='" + AppLink("smallapp").toUtf8() + "' style='position:absolute;left:10px;top:10px;"
        "width:2px;height:2px;overflow:hidden'></a>",
        "<a href='" + AppLink("clickedapp").toUtf8() + "' style='" + onPlay + "'></a>",
        "<a id='focus' href='" + AppLink("clearapp").toUtf8() + "' style='color:transparent'>安装</a>",
        "<a href='" + theme + "' style='" + onPlay + "'></a>",
        "<a href='" + defaultTheme + "' style='" + onPlay + "'></a>",
    };
    maker.AddPage("/stage", "0");
    maker.AddPage("/tricks", TrickPage(stages));
    QProcess* browser = LaunchOn(maker.Url("/tricks"));
    ASSERT_TRUE(WaitPainted(maker, "stage0"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QRect play = PlayButton(pixels, pid);
    ASSERT_TRUE(play.width() > 100) << play.width();
    const auto pageShown = [&] { return PageBare(pixels, pid, play); };

    // A click on the page's ground gives it the keys, and the page its focused link; then Enter,
    // and Enter again as the card comes: 取消 has the keys from the start.
    const QPoint ground = frame.topLeft() + QPoint(play.left() - 60, play.center().y());
    ASSERT_TRUE(ClickAt(ground));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(Asked(browser, "smallapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("smallapp")); }, 20000))
        << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "smallapp");

    // A click on the link and one at once where 安装 comes: the question stands unanswered.
    maker.AddPage("/stage", "1");
    ASSERT_TRUE(WaitPainted(maker, "stage1"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    ASSERT_TRUE(Asked(browser, "clickedapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    EXPECT_FALSE(Trace(browser).contains(QRegularExpression("store question answered: [a-z]+ clickedapp")))
        << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "clickedapp");
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("clickedapp")); }, 20000));

    // Enter on a link in transparent text asks; Tab and Space on 安装, once it counts, install.
    maker.AddPage("/stage", "2");
    ASSERT_TRUE(WaitPainted(maker, "stage2"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    ASSERT_TRUE(ClickAt(ground));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(Asked(browser, "clearapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "clearapp");
    ASSERT_TRUE(Key(XK_Tab));
    ASSERT_TRUE(Key(XK_space));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("clearapp", "App_Icon.png")));

    // A theme: asked as 安装主题; nothing changes before 安装.
    maker.AddPage("/stage", "3");
    ASSERT_TRUE(WaitPainted(maker, "stage3"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    ASSERT_TRUE(Asked(browser, "oceantheme", 1, "theme")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "store-question-theme");
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Theme/oceantheme")));
    EXPECT_FALSE(Trace(browser).contains("ToManager>>>veltranadownloadtheme://"));
    ASSERT_TRUE(ClickAt(InstallButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return maker.Requested().contains("/veltrana4theme/downloads/veltrana4theme_oceantheme.exe"); }, 30000))
        << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo(program.filePath("Theme/oceantheme")).isDir());

    // The default theme: nothing to fetch or run, applied at once without a question; the box that
    // says so stands where the question would.
    maker.AddPage("/stage", "4");
    ASSERT_TRUE(WaitPainted(maker, "stage4"));
    ASSERT_TRUE(WaitUntil(pageShown, 20000)) << "the card stayed";
    const int questions = Trace(browser).count("store question: ");
    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    EXPECT_TRUE(WaitUntil([&] { return CardStands(pixels, pid, frame); }, 20000)) << "no box";
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "store-default-theme-applied");
    EXPECT_EQ(Trace(browser).count("store question: "), questions);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The question goes with the page that asked: the page going elsewhere by itself, or its tab
// closed with Ctrl+W, is a no; the card goes and nothing is installed.
TEST_F(StoreProcessTest, QuestionGoesWithItsPage)
{
    StartMaker(false);
    for (const char* name : { "leftapp", "closedapp" })
        ServeInstaller(name);
    const QByteArray onPlay = OnPlay() + "background:#c53030";
    maker.AddPage("/moved", LinkPage("moved", AppLink("closedapp").toUtf8()));
    maker.AddPage("/leaving",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>leaving</title></head>"
        "<body style='margin:0;height:100vh;overflow:hidden;background:#3fa34d'>"
        "<a href='" + AppLink("leftapp").toUtf8() + "' style='" + onPlay + "'></a><script>"
        "addEventListener('click', () => { const poll = setInterval(() => fetch('/go').then(r => r.text()).then(t => {"
        "  if (t === 'go') { clearInterval(poll); location.href = '/moved'; } }).catch(() => {}), 100); }, true);"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?leaving')));"
        "</script></body></html>");
    // The page goes once the test lets it: it asks "/go" until told so.
    maker.AddPage("/go", "wait", "text/plain");
    QProcess* browser = LaunchOn(maker.Url("/leaving"));
    ASSERT_TRUE(WaitPainted(maker, "leaving"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QRect play = PlayButton(pixels, pid);
    ASSERT_TRUE(play.width() > 100) << play.width();

    ASSERT_TRUE(ClickAt(frame.topLeft() + play.center()));
    ASSERT_TRUE(Asked(browser, "leftapp")) << Trace(browser).toStdString();
    maker.AddPage("/go", "go", "text/plain");
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains("store question withdrawn"); }, 30000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitPainted(maker, "moved"));
    ExpectNothingInstalled(browser, "leftapp");
    // The card went with the question: the new page is on view and takes the click.
    ASSERT_TRUE(WaitUntil([&] {
        return PixelsNear(FramePicture(pixels, pid), QuestionCard(frame), QColor(0x2b, 0x6c, 0xb0)) > 300 * 180;
    }, 20000)) << "the card stayed";
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
    ASSERT_TRUE(Asked(browser, "closedapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).count("store question withdrawn") == 2; }, 30000))
        << Trace(browser).toStdString();
    ExpectNothingInstalled(browser, "closedapp");
    EXPECT_FALSE(Trace(browser).contains("store question answered: install"));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A kept tab, an app's message and a typed address are the browser's own ways to a store link, not
// the page's: each asks the same question, and nothing is loaded, made or fetched before 安装.
// Esc and 取消 answer no; Tab and Space on 安装, once it counts, install.
TEST_F(StoreProcessTest, StoreLinksTheBrowserIsAskedToOpenAskTheSameQuestion)
{
    StartMaker(false);
    for (const char* name : { "keptapp", "messageapp", "typedapp" })
        ServeInstaller(name);
    // "打开未关闭的网页" with the store link kept as the tab on view (GBK).
    ASSERT_TRUE(QDir().mkpath(program.filePath("User")));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        QByteArray::fromHex("3c5374617274506167653e3d") + QByteArray::fromHex("b4f2bfaaceb4b9d8b1d5b5c4cdf8d2b3") + "\r\n"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4LastPages.dat"),
        "<current>0</current>\r\n<name>kept</name><url>" + AppLink("keptapp").toUtf8() + "</url>\r\n"));
    QProcess* browser = LaunchOn(QString());
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty()) << Trace(browser).toStdString();
    ASSERT_TRUE(Asked(browser, "keptapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "keptapp");
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("keptapp")); }, 20000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the card stayed";

    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + AppLink("messageapp")), 0);
    ASSERT_TRUE(Asked(browser, "messageapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "messageapp");
    ASSERT_TRUE(ClickAt(CancelButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("messageapp")); }, 20000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the card stayed";
    ExpectNothingInstalled(browser, "messageapp");

    // Typed into the address bar and entered: the address box opens over the bar, and takes the
    // keys once it stands.
    const QImage bar = FramePicture(pixels, pid);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(420, 49)));
    ASSERT_TRUE(WaitUntil([&] { return Changed(bar, FramePicture(pixels, pid), QRect(130, 30, 600, 40)) > 0.05; }, 10000));
    WaitStill(pixels, pid, frame.size());
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(frame.topLeft() + QPoint(420, 49), AppLink("typedapp").toLatin1()));
    ASSERT_TRUE(Asked(browser, "typedapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ExpectNothingInstalled(browser, "typedapp");
    ASSERT_TRUE(Key(XK_Tab));
    ASSERT_TRUE(Key(XK_space));
    EXPECT_TRUE(WaitUntil([&] { return InstallerRequests() == 1; }, 30000)) << Trace(browser).toStdString();
    EXPECT_TRUE(QFileInfo::exists(AppFile("typedapp", "App_Icon.png")));

    EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/keptapp")));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/messageapp")));
    EXPECT_FALSE(Trace(browser).contains("store link not followed")) << Trace(browser).toStdString();
    for (const QString& asked : maker.Requested()) // no store link loaded as a page
        EXPECT_FALSE(asked.endsWith(QLatin1String(".html")) && asked.contains(QLatin1String("appinstall_"))) << asked.toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}
// A start on a store link (the address a desktop's link or a second start hands over) asks the
// same question; the store link is never fetched as a page, and after 取消 the tab shows its
// start page.
TEST_F(StoreProcessTest, AStartOnAStoreLinkAsksAndNeverLoadsIt)
{
    StartMaker(false);
    ServeInstaller("startapp");
    QProcess* browser = LaunchOn(AppLink("startapp"));
    WindowPixels pixels;
    const qint64 pid = browser->processId();
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty()) << Trace(browser).toStdString();
    ASSERT_TRUE(Asked(browser, "startapp")) << Trace(browser).toStdString();
    ASSERT_TRUE(Armed(pixels, pid, frame));
    ASSERT_TRUE(ClickAt(CancelButton(frame)));
    EXPECT_TRUE(WaitUntil([&] { return Trace(browser).contains(Cancelled("startapp")); }, 20000))
        << Trace(browser).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !CardStands(pixels, pid, frame); }, 20000)) << "the card stayed";
    ExpectNothingInstalled(browser, "startapp");
    EXPECT_TRUE(maker.Requested().isEmpty()) << maker.Requested().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
