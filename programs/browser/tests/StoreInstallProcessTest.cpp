// Installing from the store: the installer comes over the maker's https and runs in the app's
// folder; one fetched over plain http is removed without running.

#include "StoreProcess.h"

namespace storetest {
namespace {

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


} // namespace
} // namespace storetest
