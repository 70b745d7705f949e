// The browser as a process: real Veltrana4 processes in a temporary program folder with a private
// runtime folder (run under Xvfb).

#include "platform/dde/DdeEndpoint.h"
#include "platform/process/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <memory>

using platform::dde::DdeClient;
using platform::dde::DdeServer;

namespace {

const QString kService = QStringLiteral("bravikVeltrana");
const QString kTopic = QStringLiteral("VeltranaConfig");

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // Asked once a round: a condition may act (send, type) as it asks.
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return held;
}

QByteArray Frame(const QByteArray& payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

// Resident memory of a process, for the record.
long long ResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

class BrowserProcessTest : public ::testing::Test
{
protected:
    // One program folder for the suite: a copy of the browser (the program folder is the folder
    // of the executable itself, so a link would lead back to the build) and a stand-in manager
    // that notes where it was started.
    static void SetUpTestSuite()
    {
        s_program = new QTemporaryDir;
        const QString dir = s_program->path();
        QFile::copy(BROWSER_BINARY, dir + "/Veltrana4");
        QFile::setPermissions(dir + "/Veltrana4", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile manager(dir + "/VeltranaManager");
        manager.open(QIODevice::WriteOnly);
        manager.write("#!/bin/sh\npwd >> manager-started.txt\n");
        manager.close();
        QFile::setPermissions(dir + "/VeltranaManager", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static void TearDownTestSuite()
    {
        delete s_program;
        s_program = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(Program() + "/Veltrana4").isExecutable());
        ASSERT_TRUE(runtime.isValid());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QFile::remove(Program() + "/manager-started.txt");
        QFile::remove(Program() + "/VeltranaIcon.ico");
    }
    void TearDown() override
    {
        for (auto& p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
        qunsetenv("VELTRANA_RUNTIME_DIR");
    }

    static QString Program() { return s_program->path(); }

    QProcess* Launch(const QStringList& arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setWorkingDirectory(runtime.path()); // never the program folder: it must not matter
        p->start(Program() + "/Veltrana4", arguments);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Starts a browser and waits until it serves its endpoint. The endpoint listens from the
    // start but answers only once the windows and the web engine are up, which on a busy machine
    // takes many seconds: the probe waits for its answer rather than asking again and again.
    QProcess* LaunchFirst(const QStringList& arguments = {})
    {
        QProcess* first = Launch(arguments);
        const QString endpoint = platform::dde::EndpointPath(kService, kTopic);
        EXPECT_TRUE(WaitUntil([&] {
            DdeClient probe;
            return QFileInfo::exists(endpoint)
                   && probe.Execute(kService, kTopic, "VeltranaManagerIsRunning", 20000);
        }, 60000));
        return first;
    }

    // Plays the running browser: holds its lock and serves its endpoint.
    struct FakeBrowser
    {
        platform::SingleInstance lock{"Veltrana4"};
        DdeServer server{kService, kTopic};
        QStringList received;
    };
    std::unique_ptr<FakeBrowser> PlayRunningBrowser()
    {
        auto fake = std::make_unique<FakeBrowser>();
        EXPECT_TRUE(fake->lock.TryLock());
        EXPECT_TRUE(fake->server.Listen());
        QObject::connect(&fake->server, &DdeServer::Execute, &fake->server,
                         [f = fake.get()](const QString& text) { f->received << text; });
        return fake;
    }

    // Through the command-line tool; the text goes on standard input (a 1 MB argument would not
    // fit a command line).
    int Send(const QString& text)
    {
        QProcess send;
        // A busy machine can hold the browser's answer back for seconds.
        send.start(SEND_BINARY, {"--timeout", "20000", kService, kTopic, "-"});
        send.write(text.toUtf8());
        send.closeWriteChannel();
        if (!send.waitForFinished(30000))
            return -1;
        return send.exitCode();
    }

    // Whose the things a test plants are: this user's own, or another user's.
    enum class Owners { ThisUser, AnotherUser };
    void FollowsNamedEndpointFolder(Owners owners);

    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> processes;
    static QTemporaryDir* s_program;
};

QTemporaryDir* BrowserProcessTest::s_program = nullptr;

TEST_F(BrowserProcessTest, SecondLaunchHandsItsCommandLineOverAndEnds)
{
    struct Row
    {
        const char* name;
        QStringList arguments;
        QString expected;
    } rows[] = {
        {"Address", {"http://127.0.0.1/a"}, "openveltrana://http://127.0.0.1/a"},
        {"QuotesTravelInside", {"\"http://127.0.0.1/a b\""}, "openveltrana://\"http://127.0.0.1/a b\""},
        {"WordsJoinedByOneBlank", {"星澜", "search", "x"}, QStringLiteral("openveltrana://星澜 search x")},
        {"NoArguments", {}, "openveltrana://"},
    };
    auto fake = PlayRunningBrowser();
    for (const Row& row : rows) {
        fake->received.clear();
        QElapsedTimer took;
        took.start();
        QProcess* second = Launch(row.arguments);
        ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000)) << row.name;
        std::printf("[ info ] %s: the second launch ended after %lld ms\n", row.name, took.elapsed());
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit) << row.name;
        EXPECT_EQ(second->exitCode(), 0) << row.name;
        WaitUntil([&] { return !fake->received.isEmpty(); }, 10000);
        EXPECT_EQ(fake->received, QStringList{row.expected}) << row.name;
    }
    // A hand-over process writes no icon (it never reached its window) and starts no manager.
    EXPECT_FALSE(QFile::exists(Program() + "/VeltranaIcon.ico"));
    EXPECT_FALSE(QFile::exists(Program() + "/manager-started.txt"));
}

// A browser that holds its lock but never opens its endpoint: the second launch waits some
// seconds for it, then gives up and says so (here without a screen: on stderr, no box to answer).
TEST_F(BrowserProcessTest, SecondLaunchWithNobodyListeningSaysSoAfterItsWait)
{
    platform::SingleInstance lock("Veltrana4");
    ASSERT_TRUE(lock.TryLock());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(runtime.path());
    second.start(Program() + "/Veltrana4", { "http://127.0.0.1/" });
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains(
        QStringLiteral("星澜浏览器已经在运行，但无法把网址交给它。").toLocal8Bit()));
}

// The running copy names its endpoint folder beside the data, and a second launch under another
// runtime folder follows that name only to a folder and socket of this user's own that nobody else
// may write: a name that leads through a symbolic link, to a folder others may write, or to another
// user's folder or socket takes its address nowhere (it waits, then says so). The test holds the
// lock beside the data and names the folder in it, as a running browser does. The rows of
// `owners`: this user's own things, or another user's (which only root can make).
void BrowserProcessTest::FollowsNamedEndpointFolder(Owners owners)
{
    QTemporaryDir places;
    ASSERT_TRUE(places.isValid());
    const QString real = places.path() + "/real";
    ASSERT_TRUE(QDir().mkdir(real));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray socket
        = QFile::encodeName(real + "/" + platform::dde::EndpointFileName(kService, kTopic));
    ASSERT_TRUE(QFile::link(real, places.path() + "/link"));
    enum class Change { None, OthersWrite, OtherUsersFolder, OtherUsersSocket };
    const struct
    {
        const char* name;
        QString named;
        Change change;
        bool handsOver;
    } rows[] = {
        {"the folder itself", real, Change::None, true},
        {"a symbolic link to it", places.path() + "/link", Change::None, false},
        {"a folder others may write", real, Change::OthersWrite, false},
        {"a folder of another user", real, Change::OtherUsersFolder, false},
        {"a socket of another user", real, Change::OtherUsersSocket, false},
    };
    platform::SingleInstance data("Veltrana4", Program() + "/User");
    ASSERT_TRUE(data.TryLock());
    for (const auto& row : rows) {
        const bool otherUser
            = row.change == Change::OtherUsersFolder || row.change == Change::OtherUsersSocket;
        if (otherUser != (owners == Owners::AnotherUser))
            continue;
        SCOPED_TRACE(row.name);
        // The endpoint listens there; then the place is changed under it.
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(real));
        DdeServer server(kService, kTopic);
        QStringList received;
        QObject::connect(&server, &DdeServer::Execute, &server,
                         [&](const QString& text) { received << text; });
        ASSERT_TRUE(server.Listen());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        if (row.change == Change::OthersWrite) {
            ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::WriteOther | QFile::ExeOther));
        } else if (row.change == Change::OtherUsersFolder) {
            ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
        } else if (row.change == Change::OtherUsersSocket) {
            ASSERT_EQ(::lchown(socket.constData(), 65534, 65534), 0);
        }
        // The line a running browser writes after its lock's five.
        QFile lock(data.LockFilePath());
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        const QList<QByteArray> lines = lock.readAll().split('\n');
        ASSERT_GE(lines.size(), 6);
        lock.resize(0);
        const QByteArray note = "endpoint=" + QFile::encodeName(row.named).toPercentEncoding("/");
        lock.write(lines.mid(0, 5).join('\n') + '\n' + note + '\n');
        lock.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(runtime.path());
        second.start(Program() + "/Veltrana4", {"http://127.0.0.1/named"});
        ASSERT_TRUE(second.waitForStarted(5000));
        // The test's own loop serves the endpoint while it waits.
        EXPECT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(second.exitCode(), row.handsOver ? 0 : 1) << second.readAllStandardError().toStdString();
        if (row.handsOver)
            WaitUntil([&] { return !received.isEmpty(); }, 10000);
        const QStringList expected
            = row.handsOver ? QStringList{"openveltrana://http://127.0.0.1/named"} : QStringList();
        EXPECT_EQ(received.join('|').toStdString(), expected.join('|').toStdString());

        ::lchown(socket.constData(), ::geteuid(), ::getegid());
        ::chown(QFile::encodeName(real).constData(), ::geteuid(), ::getegid());
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(BrowserProcessTest, SecondLaunchFollowsTheNamedEndpointFolderOnlyWhereItIsTheUsersOwn)
{
    FollowsNamedEndpointFolder(Owners::ThisUser);
}

TEST_F(BrowserProcessTest, SecondLaunchNeverFollowsTheNamedEndpointFolderToAnotherUsersFolderOrSocket)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder or a socket to another user";
    FollowsNamedEndpointFolder(Owners::AnotherUser);
}

TEST_F(BrowserProcessTest, SecondLaunchWaitsForTheEndpointOfABrowserStillStarting)
{
    // A browser that holds its lock but is still on its way to its endpoint.
    platform::SingleInstance lock("Veltrana4");
    ASSERT_TRUE(lock.TryLock());
    QProcess* second = Launch({"http://127.0.0.1/late"});
    WaitUntil([] { return false; }, 300); // the endpoint comes late: the case under test
    DdeServer server(kService, kTopic);
    QStringList received;
    QObject::connect(&server, &DdeServer::Execute, &server, [&](const QString& text) { received << text; });
    ASSERT_TRUE(server.Listen());
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second->exitCode(), 0);
    WaitUntil([&] { return !received.isEmpty(); }, 10000);
    EXPECT_EQ(received, QStringList{"openveltrana://http://127.0.0.1/late"});
}

TEST_F(BrowserProcessTest, FirstLaunchServesAndSurvivesHostileClients)
{
    QProcess* first = LaunchFirst({"http://127.0.0.1/start"});
    ASSERT_EQ(first->state(), QProcess::Running);
    // It wrote its icon file and started the manager in the program folder.
    QImageReader icon(Program() + "/VeltranaIcon.ico", "ico");
    EXPECT_FALSE(icon.read().isNull()) << icon.errorString().toStdString();
    // The stand-in manager's shell makes the file before it writes its line.
    QByteArray startedIn;
    ASSERT_TRUE(WaitUntil([&] {
        QFile started(Program() + "/manager-started.txt");
        startedIn = started.open(QIODevice::ReadOnly) ? started.readAll() : QByteArray();
        return startedIn.endsWith('\n');
    }, 20000));
    // The stand-in ends at once, so the page form's check may start it again: always here.
    for (const QByteArray& line : startedIn.trimmed().split('\n'))
        EXPECT_EQ(QDir(QString::fromUtf8(line)).canonicalPath(), QDir(Program()).canonicalPath());

    // A real second launch hands over and ends; the first keeps running.
    QProcess* second = Launch({"http://127.0.0.1/second"});
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    std::printf("[ info ] browser memory before the bad input: %lld kB\n", ResidentKb(first->processId()));
    // Bad input of every kind.
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    auto raw = [&](const QByteArray& bytes) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(platform::dde::EndpointPath(kService, kTopic));
        EXPECT_TRUE(clients.back()->waitForConnected(2000));
        clients.back()->write(bytes);
        clients.back()->flush();
    };
    raw({});                                             // connects, never sends
    raw(Frame("half").left(6));                          // half a frame, then stalls
    raw(QByteArray::fromHex("7fffffff") + "x");          // a length far past the limit
    raw(Frame(QByteArray("\xff\xfe\xc3 invalid", 11)));  // not UTF-8
    raw(Frame(QByteArray("\0\x01\x1f\r\n", 5)));         // control bytes
    EXPECT_EQ(Send(""), 0);
    EXPECT_EQ(Send(QString(1000 * 1000, 'a')), 0);
    EXPECT_EQ(Send("veltranafoo://ID=1"), 0);
    EXPECT_EQ(Send("veltranaapp://APPNAME=x\\\\\\MSG=veltrana.re.url\r\n\\\\\\"), 0);

    // A burst from several clients, while the stalled ones hang on.
    constexpr int kClients = 4;
    constexpr int kEach = 500;
    std::atomic<int> accepted{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back(QThread::create([&accepted] {
            DdeClient client;
            for (int i = 0; i < kEach; ++i)
                if (client.Execute(kService, kTopic, "veltrana.page.scroll:down", 5000))
                    ++accepted;
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(accepted, kClients * kEach);
    std::printf("[ info ] browser memory after the burst: %lld kB\n", ResidentKb(first->processId()));

    // Every well-formed message after all that is still handled, and the browser is alive.
    EXPECT_EQ(Send("VeltranaManagerIsRunning"), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(BrowserProcessTest, AppCommandsAreAnsweredThroughTheManager)
{
    // The test plays the manager; the answer comes back from the real browser process.
    DdeServer manager("VeltranaManager", "Veltrana4Manager");
    ASSERT_TRUE(manager.Listen());
    QStringList toManager;
    QObject::connect(&manager, &DdeServer::Execute, &manager,
                     [&](const QString& text) { toManager << text; });
    LaunchFirst();
    EXPECT_EQ(Send("veltranaapp://APPNAME=天气\\\\\\MSG=veltrana.re.version\\\\\\"), 0);
    ASSERT_TRUE(WaitUntil([&] { return !toManager.isEmpty(); }, 20000));
    EXPECT_TRUE(toManager.first().startsWith(
        QStringLiteral("veltranasendtoapp://NAME=天气\\\\\\MSG=version=")));
    EXPECT_TRUE(toManager.first().endsWith("\\\\\\"));

    // A command without an answer sends nothing.
    toManager.clear();
    EXPECT_EQ(Send("veltranaapp://APPNAME=天气\\\\\\MSG=veltrana.do.eyemode\\\\\\"), 0);
    WaitUntil([] { return false; }, 300); // a while for an answer that must not come
    EXPECT_TRUE(toManager.isEmpty());
}

TEST_F(BrowserProcessTest, TerminationSignalsSaveAsACloseDoes)
{
    const QString settingsFile = Program() + "/User/Vt4Setting.dat";
    const QString stateFile = Program() + "/User/Vt4Run.dat";
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        QFile::remove(settingsFile);
        QFile::remove(stateFile);
        QProcess* browser = LaunchFirst();
        // A setting changed the way an app extension changes it.
        EXPECT_EQ(Send("veltranaapp://APPNAME=天气\\\\\\MSG=veltrana.do.nightconcentration=40\\\\\\"), 0);
        ASSERT_EQ(::kill(pid_t(browser->processId()), signalNumber), 0);
        ASSERT_TRUE(WaitUntil([&] { return browser->state() == QProcess::NotRunning; }, 30000)) << signalNumber;
        EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit) << signalNumber;
        EXPECT_EQ(browser->exitCode(), 0) << signalNumber;

        QFile settings(settingsFile);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << signalNumber;
        const QByteArray text = settings.readAll();
        EXPECT_EQ(text.count("\r\n"), 29) << signalNumber;
        EXPECT_TRUE(text.contains("<NightOnciont>=40\r\n")) << text.toStdString();
        QFile state(stateFile);
        ASSERT_TRUE(state.open(QIODevice::ReadOnly)) << signalNumber;
        const QByteArray stateText = state.readAll();
        EXPECT_EQ(stateText.count("\r\n"), 5) << signalNumber;
        EXPECT_TRUE(stateText.contains("<s>F</s>")) << stateText.toStdString();
    }
}

TEST_F(BrowserProcessTest, NoLoadStartRuns)
{
    QProcess* first = LaunchFirst({"noload"});
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(Send("openveltrana://"), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
}

} // namespace
