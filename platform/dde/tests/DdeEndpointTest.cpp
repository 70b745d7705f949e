#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/tests/DdeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <optional>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <vector>

using namespace platform::dde;
using dde_test::RuntimeFixture;
using dde_test::Send;
using dde_test::ThreadedReceiver;
using dde_test::WaitUntil;

namespace {

QByteArray Header(quint32 length)
{
    QByteArray h(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, h.data());
    return h;
}

// A raw client that speaks the wire format by hand, as an outside extension would.
std::unique_ptr<QLocalSocket> RawConnect(const QString& service, const QString& topic)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(EndpointPath(service, topic));
    EXPECT_TRUE(socket->waitForConnected(1000));
    return socket;
}

class Receiver : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        server = std::make_unique<DdeServer>("bravikVeltrana", "VeltranaConfig");
        ASSERT_TRUE(server->Listen());
        QObject::connect(server.get(), &DdeServer::Execute, server.get(),
                         [this](const QString& text) { received.append(text); });
    }

    std::unique_ptr<DdeServer> server;
    QStringList received;
};

// --- runtime folder --------------------------------------------------------------------------

TEST_F(RuntimeFixture, RuntimeFolderIsCreatedPrivate)
{
    const QString dir = m_runtime.path() + "/sub";
    qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(dir));
    EXPECT_EQ(RuntimeDir(), dir);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

struct UnsafeFolder
{
    const char* name;
    std::function<QString(const QString& base)> make; // returns the folder to point at
};

void PrintTo(const UnsafeFolder& c, std::ostream* os)
{
    *os << c.name;
}

class UnsafeFolderTest : public RuntimeFixture, public ::testing::WithParamInterface<UnsafeFolder>
{
};

TEST_P(UnsafeFolderTest, IsRefusedAndNothingListens)
{
    const QString dir = GetParam().make(m_runtime.path());
    qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(dir));
    EXPECT_EQ(RuntimeDir(), QString());
    DdeServer server("bravikVeltrana", "VeltranaConfig");
    EXPECT_FALSE(server.Listen());
    DdeClient client;
    EXPECT_FALSE(client.Execute("bravikVeltrana", "VeltranaConfig", "x", 200));
}

QString MakeWithMode(const QString& base, mode_t mode)
{
    const QString dir = base + "/shared";
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), mode);
    return dir;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnsafeFolderTest,
    ::testing::Values(
        UnsafeFolder{"GroupWritable", [](const QString& b) { return MakeWithMode(b, 0770); }},
        UnsafeFolder{"OtherWritable", [](const QString& b) { return MakeWithMode(b, 0703); }},
        UnsafeFolder{"SymbolicLink",
                     [](const QString& b) {
                         QDir().mkpath(b + "/real");
                         QFile::link(b + "/real", b + "/link");
                         return b + "/link";
                     }},
        UnsafeFolder{"RegularFile", [](const QString& b) {
                         QFile f(b + "/file");
                         f.open(QIODevice::WriteOnly);
                         return b + "/file";
                     }}));

// The programs' own folder in the session's runtime folder goes with the last process that used
// it, and only once it is empty: never while another process holds it (a child here, which
// holds it from its first use until it ends), never with something in it, and never the folder
// VELTRANA_RUNTIME_DIR names.
TEST_F(RuntimeFixture, TheProgramsOwnFolderGoesWithTheLastOfThemOnlyWhenEmpty)
{
    qunsetenv("VELTRANA_RUNTIME_DIR");
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    struct Restore {
        QByteArray value;
        ~Restore() { value.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", value); }
    } restore{session};
    const QString own = m_runtime.path() + "/veltrana";

    // Used and left: gone. Used again: made anew.
    ASSERT_EQ(RuntimeDir(), own);
    EXPECT_TRUE(QFileInfo(own).isDir());
    LeaveRuntimeDir();
    EXPECT_FALSE(QFileInfo::exists(own));
    ASSERT_EQ(RuntimeDir(), own);
    EXPECT_TRUE(QFileInfo(own).isDir());

    // Something in it: it stays.
    {
        DdeServer server("bravikVeltrana", "VeltranaConfig");
        ASSERT_TRUE(server.Listen());
        LeaveRuntimeDir();
        EXPECT_TRUE(QFileInfo(own).isDir());
        ASSERT_EQ(RuntimeDir(), own);
    }
    EXPECT_TRUE(QDir(own).isEmpty());

    // Another process holds it: it stays until that one has ended, and the last one to leave
    // takes it. (This process lets go of it before the child is made, so that the child's hold is
    // its own.)
    LeaveRuntimeDir();
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool held = RuntimeDir() == own;
        char byte = held ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(go[0], &byte, 1);
        ::_exit(0); // ends holding it, as a killed program would
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    ASSERT_EQ(RuntimeDir(), own);
    LeaveRuntimeDir();
    EXPECT_TRUE(QFileInfo(own).isDir()) << "taken away while another process held it";
    (void)!::write(go[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(RuntimeDir(), own);
    LeaveRuntimeDir();
    EXPECT_FALSE(QFileInfo::exists(own));
    for (int fd : { ready[0], ready[1], go[0], go[1] })
        ::close(fd);

    // The folder the caller names is the caller's.
    const QString named = m_runtime.path() + "/named";
    qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(named));
    ASSERT_EQ(RuntimeDir(), named);
    LeaveRuntimeDir();
    EXPECT_TRUE(QFileInfo(named).isDir());
}

TEST_F(RuntimeFixture, HostileNamesStayInsideTheFolder)
{
    const QStringList names = {"../../etc/passwd", "a/b", "", QString(300, 'x'),
                               QString::fromUtf8("星澜\n\0", 8), "."};
    for (const QString& name : names) {
        const QString path = EndpointPath(name, "veltranaapp");
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
        EXPECT_LT(QFile::encodeName(path).size(), 108); // the socket path limit
    }
    EXPECT_NE(EndpointFileName("A", "t"), EndpointFileName("a", "t"));
}

// --- sending and receiving -------------------------------------------------------------------

struct TextCase
{
    const char* name;
    QString text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTripTest : public Receiver, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(RoundTripTest, ArrivesUnchangedAfterAcceptance)
{
    DdeClient client;
    ASSERT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", GetParam().text));
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    EXPECT_TRUE(received.first() == GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RoundTripTest,
    ::testing::Values(
        TextCase{"Empty", ""},
        TextCase{"HandOver", "openveltrana://\"http://127.0.0.1/a b\""},
        TextCase{"Chinese", QStringLiteral("veltranaapp://APPNAME=天气\\\\\\MSG=title=星澜\\\\\\")},
        TextCase{"ControlBytes", QString::fromLatin1("a\0b\x01\x1f\r\n\tz", 9)},
        TextCase{"LargestFrame", QString(MaxFrameBytes, 'm')}));

TEST_F(Receiver, TooLargeTextIsNotSent)
{
    DdeClient client;
    EXPECT_FALSE(client.Post("bravikVeltrana", "VeltranaConfig", QString(MaxFrameBytes + 1, 'm')));
    EXPECT_EQ(client.Pending(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(Receiver, OversizedHeaderIsRefusedWithoutReply)
{
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    raw->write(Header(MaxFrameBytes + 1) + "abc");
    raw->flush();
    ASSERT_TRUE(WaitUntil([&] { return raw->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(raw->readAll(), QByteArray());
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(Receiver, InvalidUtf8IsReplacedNotDropped)
{
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    const QByteArray bad("ok\xff\xfe\xc3", 5);
    raw->write(Header(bad.size()) + bad);
    raw->flush();
    ASSERT_TRUE(WaitUntil([&] { return raw->bytesAvailable() > 0 || raw->waitForReadyRead(1); }));
    EXPECT_EQ(raw->readAll(), QByteArray(1, AcceptedByte));
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    EXPECT_TRUE(received.first().startsWith("ok"));
    EXPECT_TRUE(received.first().contains(QChar::ReplacementCharacter));
}

TEST_F(Receiver, PipelinedFramesOnOneLinkAreEachAccepted)
{
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    QByteArray burst;
    for (const char* t : {"one", "", "three"})
        burst += Header(quint32(qstrlen(t))) + QByteArray(t);
    // Written a byte at a time: frames may arrive in any pieces.
    for (char c : burst) {
        raw->write(&c, 1);
        raw->flush();
    }
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, QStringList({"one", "", "three"}));
    WaitUntil([&] { return raw->bytesAvailable() >= 3 || (raw->waitForReadyRead(1), false); }, 500);
    EXPECT_EQ(raw->readAll(), QByteArray(3, AcceptedByte));
}

// A client that sends and does not read its replies is answered in full once it reads them:
// the receiver takes no more texts than it can answer, and loses none.
TEST_F(Receiver, ClientThatReadsItsRepliesLateGetsEachOneAndLosesNoText)
{
    const QByteArray path = QFile::encodeName(EndpointPath("bravikVeltrana", "VeltranaConfig"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    constexpr int kTexts = 5000;
    QByteArray burst;
    for (int i = 0; i < kTexts; ++i)
        burst += Header(0);
    ASSERT_EQ(::write(fd, burst.constData(), size_t(burst.size())), burst.size());

    // The one-byte replies fill the link long before the last text: the receiver waits.
    EXPECT_FALSE(WaitUntil([&] { return received.size() == kTexts; }, 300));
    EXPECT_LT(received.size(), kTexts);

    qint64 replies = 0;
    bool onlyAccepted = true;
    const auto drain = [&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            replies += n;
            onlyAccepted = onlyAccepted && QByteArray(buffer, int(n)).count(AcceptedByte) == n;
        }
        return received.size() == kTexts && replies == kTexts;
    };
    ASSERT_TRUE(WaitUntil(drain, 10000)) << received.size() << " texts, " << replies << " replies";
    EXPECT_TRUE(onlyAccepted);
    ::close(fd);
}

TEST_F(Receiver, AcceptedIsWrittenBeforeTheHandlerRuns)
{
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    qint64 replyBytesSeenByHandler = -1;
    QObject::connect(server.get(), &DdeServer::Execute, server.get(), [&](const QString&) {
        raw->waitForReadyRead(1000);
        replyBytesSeenByHandler = raw->bytesAvailable();
    });
    raw->write(Header(1) + "x");
    raw->flush();
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(replyBytesSeenByHandler, 1);
}

TEST_F(RuntimeFixture, MissingReceiverFailsQuietlyAndFast)
{
    DdeClient client;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(client.Execute("VeltranaManager", "Veltrana4Manager", "veltranaupdate", 3000));
    EXPECT_LT(t.elapsed(), 1000); // nothing to wait for: the time-out is not used up
    EXPECT_EQ(client.LinkTarget(), QString());
}

TEST_F(RuntimeFixture, SilentReceiverTimesOut)
{
    QLocalServer silent; // accepts and reads, never answers
    ASSERT_TRUE(silent.listen(EndpointPath("VeltranaManager", "Veltrana4Manager")));
    DdeClient client;
    EXPECT_FALSE(client.Execute("VeltranaManager", "Veltrana4Manager", "x", 150));
    // The next send gets a fresh link instead of reading a late answer as its own.
    EXPECT_FALSE(client.Execute("VeltranaManager", "Veltrana4Manager", "y", 50));
}

TEST_F(Receiver, SecondEndpointOfTheSameNameIsRefusedUntilTheFirstCloses)
{
    DdeServer twin("bravikVeltrana", "VeltranaConfig");
    EXPECT_FALSE(twin.Listen());
    server->Close();
    EXPECT_FALSE(server->IsListening());
    EXPECT_TRUE(twin.Listen());
}

TEST_F(RuntimeFixture, LeftoverFileOfADeadEndpointIsReplaced)
{
    const QString path = EndpointPath("bravikVeltrana", "VeltranaConfig");
    {
        QFile leftover(path);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    DdeServer server("bravikVeltrana", "VeltranaConfig");
    EXPECT_TRUE(server.Listen());
    DdeClient client;
    EXPECT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "x"));
}

TEST_F(Receiver, EachDestinationKeepsItsOwnLinkOpen)
{
    DdeServer manager("VeltranaManager", "Veltrana4Manager");
    ASSERT_TRUE(manager.Listen());
    DdeClient client;
    ASSERT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "a"));
    ASSERT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "b"));
    EXPECT_EQ(client.LinkTarget(), "bravikVeltrana|VeltranaConfig");
    EXPECT_EQ(server->ConnectionCount(), 1);

    ASSERT_TRUE(Send(client, "VeltranaManager", "Veltrana4Manager", "c"));
    EXPECT_EQ(client.LinkTarget(), "VeltranaManager|Veltrana4Manager");
    EXPECT_EQ(manager.ConnectionCount(), 1);
    ASSERT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "d"));
    EXPECT_EQ(server->ConnectionCount(), 1); // the first link was used again
    EXPECT_EQ(received, QStringList({"a", "b", "d"}));
}

TEST_F(Receiver, OpenLinkSurvivesAReceiverRestart)
{
    DdeClient client;
    ASSERT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "before"));
    server->Close();
    ASSERT_TRUE(server->Listen());
    EXPECT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "after"));
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.last(), "after");
}

TEST_F(Receiver, PingPongBetweenEndpointsNeverNestsAHandler)
{
    // Two programs that answer each other through one client each, as the browser and the
    // manager do: every handler sends while texts keep arriving. A send that waited for its
    // "accepted" while serving the endpoints ran the next handler inside the running one.
    DdeServer manager("VeltranaManager", "Veltrana4Manager");
    ASSERT_TRUE(manager.Listen());
    DdeClient browserSide, managerSide;
    constexpr int kRounds = 2000;
    int depth = 0, deepest = 0, atManager = 0;
    QStringList order;
    QObject::connect(&manager, &DdeServer::Execute, &manager, [&](const QString& text) {
        deepest = qMax(deepest, ++depth);
        ++atManager;
        managerSide.Post("bravikVeltrana", "VeltranaConfig", "re:" + text);
        --depth;
    });
    QObject::connect(server.get(), &DdeServer::Execute, server.get(), [&](const QString& text) {
        deepest = qMax(deepest, ++depth);
        order << text;
        if (!text.startsWith("re:"))
            browserSide.Post("VeltranaManager", "Veltrana4Manager", text);
        --depth;
    });
    DdeClient outside;
    for (int i = 0; i < kRounds; ++i)
        ASSERT_TRUE(outside.Post("bravikVeltrana", "VeltranaConfig", QString::number(i)));
    ASSERT_TRUE(WaitUntil([&] { return atManager == kRounds && received.size() == 2 * kRounds; }, 60000))
        << atManager << " " << received.size();
    EXPECT_EQ(deepest, 1);
    // Per destination the order holds: the outside texts in order, the answers in order.
    QStringList outsideTexts, answers;
    for (const QString& t : order)
        (t.startsWith("re:") ? answers : outsideTexts) << t;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(outsideTexts.value(i), QString::number(i));
        ASSERT_EQ(answers.value(i), "re:" + QString::number(i));
    }
}

TEST_F(Receiver, AHandlerRunningItsOwnEventLoopIsNotEnteredAgain)
{
    // A handler that shows a dialog runs an event loop; texts that arrive meanwhile are accepted
    // at once but handled after it, in order.
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    auto other = RawConnect("bravikVeltrana", "VeltranaConfig");
    int depth = 0, deepest = 0;
    qint64 acceptedDuringDialog = 0;
    QObject::connect(server.get(), &DdeServer::Execute, server.get(), [&](const QString& text) {
        deepest = qMax(deepest, ++depth);
        if (text == "dialog") {
            other->write(Header(1) + "b" + Header(1) + "c");
            other->flush();
            WaitUntil([&] { return other->bytesAvailable() >= 2 || (other->waitForReadyRead(1), false); });
            acceptedDuringDialog = other->bytesAvailable();
        }
        --depth;
    });
    raw->write(Header(6) + "dialog");
    raw->flush();
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, QStringList({"dialog", "b", "c"}));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(acceptedDuringDialog, 2); // accepted at once, handled afterwards
}

// The same, with the texts that arrive meanwhile coming over the very link whose text is being
// handled: each is taken once, the running one is not taken again, and none is cut short.
TEST_F(Receiver, TextsOnTheLinkOfAHandlerRunningAnEventLoopAreEachHandledOnceInOrder)
{
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    qint64 replies = 0;
    const auto repliesReach = [&](qint64 count) {
        return WaitUntil([&] {
            replies += raw->readAll().count(AcceptedByte);
            return replies >= count;
        });
    };
    int depth = 0, deepest = 0;
    QObject::connect(server.get(), &DdeServer::Execute, server.get(), [&](const QString& text) {
        deepest = qMax(deepest, ++depth);
        if (text == "dialog") {
            // Each text waits for the one before it to be accepted, so each comes in a read of
            // its own while this handler's loop runs.
            repliesReach(1);
            raw->write(Header(6) + "second");
            raw->flush();
            repliesReach(2);
            raw->write(Header(5) + "third");
            raw->flush();
            repliesReach(3);
        }
        --depth;
    });
    raw->write(Header(6) + "dialog");
    raw->flush();
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= 3; }));
    // Anything handled twice would show up by now.
    raw->write(Header(4) + "last");
    raw->flush();
    ASSERT_TRUE(WaitUntil([&] { return received.contains("last"); }));
    EXPECT_EQ(received.join(QLatin1Char(',')).toStdString(), "dialog,second,third,last");
    EXPECT_EQ(deepest, 1);
    // Every reply is written before its text's handler runs: all of them are there by now.
    while (raw->bytesAvailable() > 0 || raw->waitForReadyRead(100))
        replies += raw->readAll().count(AcceptedByte);
    EXPECT_EQ(replies, 4);
}

// A child process that sends `text` to the endpoint at `path` by hand and ends once it is accepted.
// Everything it needs is made before the fork: the child only makes system calls.
pid_t SendFromAChild(const QString& path, const QByteArray& text)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    const QByteArray frame = Header(quint32(text.size())) + text;
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    char reply = 0;
    const bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::write(fd, frame.constData(), size_t(frame.size())) == frame.size() && ::read(fd, &reply, 1) == 1;
    ::_exit(sent && reply == AcceptedByte ? 0 : 1);
}

// A handler learns which process sent its text and the program it ran, a text that waited behind
// a handler running an event loop included; outside a handler there is none.
TEST_F(Receiver, HandlerKnowsWhichProcessSentItsText)
{
    QList<std::pair<QString, DdeServer::Sender>> senders;
    pid_t child = -1;
    int status = -1;
    QObject::connect(server.get(), &DdeServer::Execute, server.get(), [&](const QString& text) {
        senders.append({text, server->TextSender()});
        if (text == "mine") {
            // The child's text is accepted while this handler runs, and handled after it.
            child = SendFromAChild(EndpointPath("bravikVeltrana", "VeltranaConfig"), "child");
            WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
        }
    });
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    raw->write(Header(4) + "mine");
    raw->flush();
    ASSERT_TRUE(WaitUntil([&] { return senders.size() == 2; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Both ran this test's program: the child, a copy of this process, was looked at while it
    // waited for its answer, though it had ended by the time its text was handled.
    const platform::FileIdentity program = platform::FileAt(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(program.IsKnown());
    EXPECT_EQ(senders.at(0).first, "mine");
    EXPECT_EQ(senders.at(0).second.process, QCoreApplication::applicationPid());
    EXPECT_EQ(senders.at(0).second.program, program);
    EXPECT_EQ(senders.at(1).first, "child");
    EXPECT_EQ(senders.at(1).second.process, qint64(child));
    EXPECT_EQ(senders.at(1).second.program, program);
    EXPECT_EQ(server->TextSender().process, 0);
    EXPECT_FALSE(server->TextSender().program.IsKnown());
}

TEST_F(Receiver, ASilentDestinationCostsOnlyItsOwnTexts)
{
    QLocalServer silent; // accepts connections, never answers
    ASSERT_TRUE(silent.listen(EndpointPath("mute", "veltranaapp")));
    DdeClient client;
    constexpr int kMuted = 500;
    int failed = 0;
    QStringList settledFor;
    QObject::connect(&client, &DdeClient::Settled, &client, [&](const QString& target, bool ok) {
        settledFor << target;
        if (!ok)
            ++failed;
    });
    for (int i = 0; i < kMuted; ++i)
        ASSERT_TRUE(client.Post("mute", "veltranaapp", QString::number(i), 2000));
    ASSERT_TRUE(client.Post("bravikVeltrana", "VeltranaConfig", "not held up", 2000));
    // The browser's text arrives, and is settled, while the silent app's first text is still
    // waiting. (Its handler runs before the sender has read the "accepted": wait for that too.)
    ASSERT_TRUE(WaitUntil([&] {
        return received.size() == 1 && settledFor.contains("bravikVeltrana|VeltranaConfig");
    }));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(client.Pending(), kMuted);
    // One time-out fails every text queued for the silent app, not one time-out each.
    ASSERT_TRUE(WaitUntil([&] { return client.Pending() == 0; }, 10000));
    EXPECT_EQ(failed, kMuted);
    EXPECT_EQ(settledFor.count("bravikVeltrana|VeltranaConfig"), 1);
    // A later text for it starts afresh; the browser is still reached.
    EXPECT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "later"));
}

TEST_F(RuntimeFixture, FlushDeliversWithoutRunningTheEventLoop)
{
    ThreadedReceiver receiver("bravikVeltrana", "VeltranaConfig");
    ASSERT_TRUE(receiver.IsListening());
    bool eventLoopRan = false;
    QObject probeOwner; // the probe goes with the test, never fires into a later one
    QTimer::singleShot(0, &probeOwner, [&] { eventLoopRan = true; });
    QStringList sent;
    {
        DdeClient client;
        for (int i = 0; i < 200; ++i) {
            sent << QStringLiteral("t%1").arg(i);
            ASSERT_TRUE(client.Post("bravikVeltrana", "VeltranaConfig", sent.last()));
        }
        EXPECT_TRUE(client.Flush(10000));
        EXPECT_EQ(client.Pending(), 0);
        // Accepted means taken; the receiver's handler runs just after.
        EXPECT_TRUE(receiver.WaitForCount(sent.size()));
        EXPECT_EQ(receiver.Texts(), sent);
        // What is left when a client ends goes out first: a program may send its last text
        // and end.
        ASSERT_TRUE(client.Post("bravikVeltrana", "VeltranaConfig", "last words"));
    }
    EXPECT_TRUE(receiver.WaitForCount(201));
    EXPECT_EQ(receiver.Texts().value(200), "last words");
    EXPECT_FALSE(eventLoopRan);
    DdeClient direct;
    EXPECT_TRUE(direct.Execute("bravikVeltrana", "VeltranaConfig", "direct"));
    EXPECT_FALSE(eventLoopRan);
}

TEST_F(RuntimeFixture, AnAnswerThatCameInTimeCountsWhenTheLoopWasBusy)
{
    // The receiver answers at once, but this thread is busy past the time-out before its events
    // run again (a loaded machine, a long handler): the answer is there and counts.
    ThreadedReceiver receiver("bravikVeltrana", "VeltranaConfig");
    DdeClient client;
    std::optional<bool> result;
    QObject::connect(&client, &DdeClient::Settled, &client, [&](const QString&, bool ok) { result = ok; });
    ASSERT_TRUE(client.Post("bravikVeltrana", "VeltranaConfig", "x", 100));
    ASSERT_TRUE(receiver.WaitForCount(1));
    QThread::msleep(300);
    ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
}

TEST_F(RuntimeFixture, AMissingReceiverFailsWithoutHoldingUpOthers)
{
    ThreadedReceiver receiver("bravikVeltrana", "VeltranaConfig");
    DdeClient client;
    int failed = 0;
    QObject::connect(&client, &DdeClient::Settled, &client, [&](const QString&, bool ok) { failed += !ok; });
    // Many distinct missing app endpoints (hostile names included): each fails at once and none
    // is kept.
    for (int i = 0; i < 3000; ++i)
        client.Post(QStringLiteral("../app%1").arg(i), "veltranaapp", "x");
    EXPECT_TRUE(client.Post("bravikVeltrana", "VeltranaConfig", "still here"));
    EXPECT_TRUE(client.Flush(5000));
    EXPECT_EQ(failed, 3000);
    EXPECT_TRUE(receiver.WaitForCount(1));
    EXPECT_EQ(receiver.Texts(), QStringList({"still here"}));
}

TEST_F(Receiver, HandlerMayCloseItsOwnEndpoint)
{
    QObject::connect(server.get(), &DdeServer::Execute, server.get(), [&] { server.reset(); });
    auto raw = RawConnect("bravikVeltrana", "VeltranaConfig");
    raw->write(Header(1) + "a" + Header(1) + "b");
    raw->flush();
    EXPECT_TRUE(WaitUntil([&] { return !server; }));
    EXPECT_EQ(received, QStringList({"a"}));
}

// --- slow, stalled and many clients ----------------------------------------------------------

TEST_F(Receiver, StalledClientsNeitherBlockOthersNorStay)
{
    server->SetStallTimeout(150);
    auto silent = RawConnect("bravikVeltrana", "VeltranaConfig"); // connects, never sends
    auto half = RawConnect("bravikVeltrana", "VeltranaConfig");   // half a frame, then stalls
    half->write(Header(100) + "only part");
    half->flush();
    QCoreApplication::processEvents();

    DdeClient client;
    EXPECT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "still served"));
    EXPECT_EQ(half->state(), QLocalSocket::ConnectedState); // served before the stall ran out
    // The half frame is dropped after the stall time-out; the quiet link may stay.
    EXPECT_TRUE(WaitUntil([&] { return half->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(silent->state(), QLocalSocket::ConnectedState);
    EXPECT_TRUE(WaitUntil([&] { return received == QStringList({"still served"}); }));
}

// A large text on a busy machine comes in many reads, over more than the stall time: as long as
// it keeps coming it is taken.
TEST_F(Receiver, FrameStillComingAfterTheStallTimeIsTaken)
{
    server->SetStallTimeout(1000);
    const QByteArray text(4000, 'w');
    auto slow = RawConnect("bravikVeltrana", "VeltranaConfig");
    const QByteArray frame = Header(text.size()) + text;
    constexpr int kPieces = 8;
    for (int i = 0; i < kPieces; ++i) {
        slow->write(frame.mid(i * frame.size() / kPieces, (i + 1) * frame.size() / kPieces - i * frame.size() / kPieces));
        slow->flush();
        WaitUntil([] { return false; }, 250);
    }
    EXPECT_TRUE(WaitUntil([&] { return received == QStringList({QString::fromLatin1(text)}); }));
    EXPECT_EQ(slow->state(), QLocalSocket::ConnectedState);
}

TEST_F(Receiver, ConnectionsAreCappedAndNewcomersServed)
{
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < DdeServer::MaxConnections + 20; ++i) {
        idle.push_back(RawConnect("bravikVeltrana", "VeltranaConfig"));
        QCoreApplication::processEvents();
    }
    WaitUntil([&] { return false; }, 100);
    EXPECT_LE(server->ConnectionCount(), DdeServer::MaxConnections);
    DdeClient client;
    EXPECT_TRUE(Send(client, "bravikVeltrana", "VeltranaConfig", "newcomer"));
}

TEST_F(Receiver, BurstFromSeveralClientsArrivesCompleteAndInOrder)
{
    constexpr int kClients = 4;
    constexpr int kEach = 2500;
    std::atomic<int> failures{0};
    std::atomic<int> finished{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back(QThread::create([c, &failures, &finished] {
            DdeClient client;
            for (int i = 0; i < kEach; ++i)
                if (!client.Execute("bravikVeltrana", "VeltranaConfig",
                                    QStringLiteral("c%1:%2").arg(c).arg(i), 5000))
                    ++failures;
            ++finished;
        }));
        threads.back()->start();
    }
    EXPECT_TRUE(WaitUntil([&] { return finished == kClients; }, 30000));
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(received.size(), kClients * kEach);
    std::vector<int> next(kClients, 0);
    for (const QString& text : received) {
        const int c = text.mid(1, 1).toInt();
        ASSERT_EQ(text, QStringLiteral("c%1:%2").arg(c).arg(next[c]));
        ++next[c];
    }
    // And a well-formed message after the burst is still handled.
    DdeClient late;
    EXPECT_TRUE(Send(late, "bravikVeltrana", "VeltranaConfig", "after the burst"));
}

} // namespace
