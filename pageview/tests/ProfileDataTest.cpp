// Clearing the shared profile's stored data through the real engine, against pages served on
// 127.0.0.1: what is cleared is gone for the very next loads, without a restart.
#include "pageview/ProfileData.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/AppPath.h"
#include "shell/messages/EngineDataServices.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

// Runs the event loop until `condition` holds, for up to half a minute by default (a cold engine).
bool WaitLong(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Counts the pages the engine finished; nothing else matters here.
class LoadCounter final : public PageEngineClient
{
public:
    int completed = 0;
    int failed = 0;

    bool EngineBeforeNavigate(const QString&, bool, bool) override { return true; }
    void EngineNavigateComplete(const QString&) override { }
    void EngineDocumentComplete(const QString&) override { ++completed; }
    void EngineNavigateError(const QString&) override { ++failed; }
    void EngineErrorPageComplete(const QString&) override { }
    void EngineProgressChange(int, int) override { }
    void EngineTitleChange(const QString&) override { }
    void EngineStatusTextChange(const QString&) override { }
    void EngineNewWindow(const QString&, bool) override { }
    void EngineDownloadRequested(const QString&) override { }
};

// The engine leaves read-only files in its folders: made writable before they go.
void RemoveFolder(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile::setPermissions(path,
            QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner
                | QFileDevice::ExeOwner);
    }
    QDir(folder).removeRecursively();
}

class ProfileDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dir.setAutoRemove(false);
        platform::SetAppPath(dir.path());
        ASSERT_TRUE(server.Start());
        server.AddPage(QStringLiteral("/echo"), "<html><body>echo</body></html>");
        server.AddPage(QStringLiteral("/login"), "<html><body>kept</body></html>");
        server.SetHeaders(QStringLiteral("/login"),
            "Cache-Control: no-store\r\nSet-Cookie: login=kept; Max-Age=86400; Path=/\r\n");
        server.AddPage(QStringLiteral("/visit"), "<html><body>session</body></html>");
        server.SetHeaders(
            QStringLiteral("/visit"), "Cache-Control: no-store\r\nSet-Cookie: visit=session; Path=/\r\n");
        server.AddPage(QStringLiteral("/page"),
            "<html><head><script src='/cached.js'></script></head><body>page</body></html>");
        server.AddPage(QStringLiteral("/cached.js"), "var cached = 1;", "text/javascript");
        server.SetHeaders(QStringLiteral("/cached.js"), "Cache-Control: max-age=3600\r\n");
        server.AddPage(QStringLiteral("/slow"),
            "<html><head><script src='/cached.js'></script></head><body>slow</body></html>",
            "text/html; charset=utf-8", 500);

        factory = std::make_unique<WebEngineFactory>();
        engine = factory->CreateEngine();
        engine->SetClient(&client);
        engine->Widget()->resize(400, 300);
        engine->Widget()->show();
    }
    void TearDown() override
    {
        engine.reset();
        factory.reset();
        platform::SetAppPath(QString());
        // The engine may still write while it shuts down: the folder goes with the process.
        static struct Sweeper
        {
            QStringList folders;
            ~Sweeper()
            {
                for (const QString& f : folders)
                    RemoveFolder(f);
            }
        } sweeper;
        sweeper.folders << dir.path();
    }

    // Loads `path` and waits until the engine has finished it.
    bool Load(const QString& path)
    {
        const int before = client.completed;
        engine->Navigate(server.Url(path));
        return WaitLong([&] { return client.completed > before; });
    }
    // The Cookie header of the last request for /echo.
    QString EchoedCookies() const
    {
        const QStringList sent = server.CookiesSent(QStringLiteral("/echo"));
        return sent.isEmpty() ? QStringLiteral("<none>") : sent.last();
    }
    // Loads /echo again and again (the engine finishes a clearing in the background) until
    // `done` holds for the cookies it sent.
    bool EchoUntil(const std::function<bool(const QString&)>& done)
    {
        for (int i = 0; i < 100; ++i) {
            if (!Load(QStringLiteral("/echo?%1").arg(++echoes)))
                return false;
            if (done(EchoedCookies()))
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    LocalPageServer server;
    std::unique_ptr<WebEngineFactory> factory;
    std::unique_ptr<PageEngine> engine;
    LoadCounter client;
    int echoes = 0;
};

TEST_F(ProfileDataTest, DeletedCookiesAreNoLongerSentAndNewOnesAreKept)
{
    ASSERT_TRUE(Load(QStringLiteral("/login")));
    ASSERT_TRUE(Load(QStringLiteral("/visit")));
    ASSERT_TRUE(Load(QStringLiteral("/echo")));
    const QString both = EchoedCookies();
    ASSERT_TRUE(both.contains(QLatin1String("login=kept")) && both.contains(QLatin1String("visit=session")))
        << both.toStdString();

    factory->StoredData().DeleteAllCookies();
    // Kept and session cookies alike are gone for the pages that follow, in the same run.
    EXPECT_TRUE(EchoUntil([](const QString& sent) { return sent.isEmpty(); }))
        << EchoedCookies().toStdString();
    EXPECT_EQ(EchoedCookies(), QString());
    // Stays gone.
    ASSERT_TRUE(Load(QStringLiteral("/echo?again")));
    EXPECT_EQ(EchoedCookies(), QString());

    // The store goes on working: a login after the clearing is sent.
    ASSERT_TRUE(Load(QStringLiteral("/login")));
    ASSERT_TRUE(Load(QStringLiteral("/echo?after")));
    EXPECT_EQ(EchoedCookies(), QStringLiteral("login=kept"));
}

TEST_F(ProfileDataTest, ClearedCacheIsFetchedAnew)
{
    const QString script = QStringLiteral("/cached.js");
    ASSERT_TRUE(Load(QStringLiteral("/page?1")));
    ASSERT_TRUE(Load(QStringLiteral("/page?2")));
    // Fresh for an hour: the second page took it from the cache.
    ASSERT_EQ(server.Requested().count(script), 1);

    factory->StoredData().ClearHttpCache();
    int page = 2;
    EXPECT_TRUE(WaitLong([&] {
        return Load(QStringLiteral("/page?%1").arg(++page)) && server.Requested().count(script) == 2;
    })) << server.Requested().join(QLatin1Char(' ')).toStdString();

    // The temporary-data step clears the cache as well.
    ASSERT_TRUE(Load(QStringLiteral("/page?%1").arg(++page)));
    ASSERT_EQ(server.Requested().count(script), 2);
    factory->StoredData().ClearTemporaryData();
    EXPECT_TRUE(WaitLong([&] {
        return Load(QStringLiteral("/page?%1").arg(++page)) && server.Requested().count(script) == 3;
    })) << server.Requested().join(QLatin1Char(' ')).toStdString();
}

// A page on its way while the cache is cleared, and one asked for before the clearing is over,
// both finish: neither is lost when the engine renews its network connection at the end.
TEST_F(ProfileDataTest, PagesLoadingDuringAClearingFinish)
{
    ASSERT_TRUE(Load(QStringLiteral("/page?1")));
    const int before = client.completed;
    engine->Navigate(server.Url(QStringLiteral("/slow?1")));
    ASSERT_TRUE(WaitLong([&] { return server.Requested().contains(QStringLiteral("/slow?1")); }));
    factory->StoredData().ClearHttpCache();
    EXPECT_TRUE(WaitLong([&] { return client.completed > before; }))
        << server.Requested().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(client.failed, 0);

    factory->StoredData().ClearHttpCache();
    EXPECT_TRUE(Load(QStringLiteral("/page?2"))) << server.Requested().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(Load(QStringLiteral("/page?3"))) << server.Requested().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(client.failed, 0);
}

} // namespace

namespace {

// An address asked for while a clearing holds loads back looks under way at once, and a later
// address for the same page replaces it as it would a running load: only the later one is
// fetched, once the clearing is over.
TEST_F(ProfileDataTest, AnAddressHeldDuringAClearingLooksUnderWayAndIsReplacedByTheNext)
{
    ASSERT_TRUE(Load(QStringLiteral("/page?1")));
    auto& storedData = static_cast<ProfileData&>(factory->StoredData());
    storedData.ClearHttpCache();
    ASSERT_TRUE(storedData.Clearing());
    const int before = client.completed;
    const QString held = server.Url(QStringLiteral("/echo?held"));
    engine->Navigate(held);
    EXPECT_TRUE(engine->IsBusy());
    EXPECT_EQ(engine->Location(), QUrl::fromUserInput(held).toString());

    engine->Navigate(server.Url(QStringLiteral("/echo?next")));
    EXPECT_TRUE(engine->IsBusy());
    EXPECT_TRUE(WaitLong([&] { return client.completed > before; }))
        << server.Requested().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(engine->IsBusy());
    EXPECT_TRUE(server.Requested().contains(QStringLiteral("/echo?next")));
    EXPECT_FALSE(server.Requested().contains(QStringLiteral("/echo?held")));
    EXPECT_EQ(client.failed, 0);
}

// Privacy mode: the page open moves into a profile that keeps nothing on disk and sees nothing
// of the stored one; what it sets there (cache, cookies) reaches neither the disk nor a page
// after privacy mode, and leaving it shows the page from before again, from the stored profile.
TEST_F(ProfileDataTest, PrivacyModePagesKeepNothingAndLeavingItEndsThem)
{
    server.AddPage(QStringLiteral("/kept"), "<html><body>kept</body></html>");
    server.SetHeaders(QStringLiteral("/kept"),
        "Cache-Control: max-age=600\r\nSet-Cookie: secret=p7r1v; Max-Age=86400; Path=/\r\n");
    // Files of `folder` holding `text`.
    const auto holding = [](const QString& folder, const QByteArray& text) {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
                files << file;
        }
        return files;
    };
    ASSERT_TRUE(Load(QStringLiteral("/login")));
    ASSERT_TRUE(Load(QStringLiteral("/echo?before")));
    EXPECT_FALSE(engine->IsPrivate());

    const int before = client.completed;
    factory->SetPrivacyMode(true);
    EXPECT_TRUE(engine->IsPrivate());
    EXPECT_TRUE(factory->CreateEngine()->IsPrivate());
    // The page open is loaded again, in the private profile: the stored cookie is not sent.
    ASSERT_TRUE(WaitLong([&] { return client.completed > before; }));
    EXPECT_EQ(server.CookiesSent(QStringLiteral("/echo")).size(), 2);
    EXPECT_EQ(EchoedCookies(), QString());
    ASSERT_TRUE(Load(QStringLiteral("/kept?private1")));
    ASSERT_TRUE(Load(QStringLiteral("/echo?private")));
    EXPECT_EQ(EchoedCookies(), QStringLiteral("secret=p7r1v"));
    ASSERT_TRUE(Load(QStringLiteral("/kept?private2")));

    const int inPrivacy = client.completed;
    factory->SetPrivacyMode(false);
    EXPECT_FALSE(engine->IsPrivate());
    // The page from before privacy mode shows again, with the stored cookie and no other.
    ASSERT_TRUE(WaitLong([&] { return client.completed > inPrivacy; }));
    EXPECT_EQ(engine->Location(), server.Url(QStringLiteral("/echo?before")));
    EXPECT_EQ(EchoedCookies(), QStringLiteral("login=kept"));
    ASSERT_TRUE(Load(QStringLiteral("/echo?after")));
    EXPECT_EQ(EchoedCookies(), QStringLiteral("login=kept"));
    // Nothing of privacy mode on the disk, even once the stored profile has written its cache.
    ASSERT_TRUE(Load(QStringLiteral("/page")));
    EXPECT_TRUE(WaitLong([&] { return !holding(dir.path(), "cached.js").isEmpty(); }, 15000));
    engine.reset();
    factory.reset();
    EXPECT_EQ(holding(dir.path(), "p7r1v"), QStringList());
    EXPECT_EQ(holding(dir.path(), "kept?private"), QStringList());
}

} // namespace
