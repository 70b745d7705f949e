// The maker's app and theme stores in the running browser, with its real manager and download
// worker: a store link acts only when a person follows it on a page of the maker's own site, its
// installer comes over that site's own https, and an installer that came any other way is removed
// without running. The maker's site is a server of this test; over https it presents the tests'
// own certificate, which only the programs started here trust.

#include "PagePictures.h"
#include "RunningBrowser.h"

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
        ASSERT_TRUE(QFile::copy(DOWNLOADER_BINARY, program.filePath("VeltranaDownloader")));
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

} // namespace
