// Floods of messages against the real browser and the real manager, as a local program would
// send them: several senders, a new connection for every text, texts that make the receiver
// send in turn. Each receiver must survive and handle or relay every text it accepted exactly
// once, in the order each sender sent them. The figures (texts per second, resident memory
// before and after) are printed for the record; nothing here depends on timing.
//
// VELTRANA_FLOOD_TEXTS sets the number of texts per flood (20000 by default).

#include "companions/common/CompanionNames.h"
#include "platform/dde/DdeEndpoint.h"

#include "BrowserStandIn.h"
#include "ProgramFolder.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString T = QStringLiteral("\\\\\\");
constexpr int kSenders = 8;
constexpr int kFloodDeadlineMs = 240000; // a bound for a stuck flood, never reached when it works

int FloodTexts()
{
    const int n = qEnvironmentVariableIntValue("VELTRANA_FLOOD_TEXTS");
    return n > 0 ? n : 20000;
}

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

// One text on a connection of its own, as an outside program sends it: true when "accepted".
bool SendOnce(const QByteArray& path, const QByteArray& payload, const QDeadlineTimer& deadline)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval limit {10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            break;
        const int error = errno;
        ::close(fd);
        if ((error != EAGAIN && error != EINTR) || deadline.hasExpired())
            return false;
        ::usleep(500); // the receiver's backlog is full
    }
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    bool accepted = ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) == frame.size();
    if (accepted) {
        pollfd p {fd, POLLIN, 0};
        char reply = 0;
        accepted = ::poll(&p, 1, 10000) == 1 && ::recv(fd, &reply, 1, 0) == 1
                   && reply == platform::dde::AcceptedByte;
    }
    ::close(fd);
    return accepted;
}

struct Flood
{
    std::vector<std::vector<int>> accepted = std::vector<std::vector<int>>(kSenders);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    QElapsedTimer clock;
    qint64 sendMs = 0;

    // kSenders threads share `total` texts; text(s, i) is sender s's i-th text.
    void Start(const QString& service, const QString& topic, int total,
               std::function<QString(int, int)> text)
    {
        const QByteArray path = QFile::encodeName(platform::dde::EndpointPath(service, topic));
        clock.start();
        for (int s = 0; s < kSenders; ++s) {
            const int count = total / kSenders + (s < total % kSenders ? 1 : 0);
            std::vector<QByteArray> payloads;
            for (int i = 0; i < count; ++i)
                payloads.push_back(text(s, i).toUtf8());
            threads.emplace_back([this, s, path, payloads = std::move(payloads)] {
                const QDeadlineTimer deadline(kFloodDeadlineMs);
                for (int i = 0; i < int(payloads.size()) && !deadline.hasExpired(); ++i)
                    if (SendOnce(path, payloads[size_t(i)], deadline))
                        accepted[size_t(s)].push_back(i);
                ++done;
            });
        }
    }
    // Runs the caller's events until every sender is through.
    bool Finish()
    {
        const bool ok = WaitUntil([&] { return done == kSenders; }, kFloodDeadlineMs + 10000);
        for (auto& t : threads)
            t.join();
        threads.clear();
        sendMs = clock.elapsed();
        return ok;
    }
    int Accepted() const
    {
        int n = 0;
        for (const auto& a : accepted)
            n += int(a.size());
        return n;
    }
};

// What reached a stand-in endpoint, by sender, from the "f<sender>n<index>" mark in each text.
struct Arrivals
{
    std::vector<std::vector<int>> bySender = std::vector<std::vector<int>>(kSenders);
    int total = 0;
    int unmarked = 0;

    void Note(const QString& text)
    {
        static const QRegularExpression mark(QStringLiteral("f(\\d+)n(\\d+)"));
        const QRegularExpressionMatch m = mark.match(text);
        const int s = m.hasMatch() ? m.captured(1).toInt() : -1;
        if (s < 0 || s >= kSenders) {
            ++unmarked;
            return;
        }
        bySender[size_t(s)].push_back(m.captured(2).toInt());
        ++total;
    }
};

// A stand-in endpoint in this process that hands every text to `onText`.
struct StandIn
{
    StandIn(const QString& service, const QString& topic, std::function<void(const QString&)> onText)
        : server(service, topic)
    {
        QObject::connect(&server, &platform::dde::DdeServer::Execute, &server,
                         [this, onText = std::move(onText)](const QString& text) {
                             if (text == QLatin1String("VeltranaManagerIsRunning"))
                                 notice = true;
                             else
                                 onText(text);
                         });
    }
    platform::dde::DdeServer server;
    bool notice = false;
};

QString Mark(int s, int i)
{
    return QStringLiteral("f%1n%2").arg(s).arg(i);
}

void Report(const char* what, const Flood& flood, qint64 allHandledMs, qint64 pid,
            long long rssBefore, long long rssAfter)
{
    const double seconds = double(qMax<qint64>(1, allHandledMs)) / 1000.0;
    std::printf("[flood] %s: %d texts accepted of %d, %.0f texts/s (senders done %.2f s, all handled "
                "%.2f s), resident memory %lld kB before, %lld kB after (pid %lld)\n",
                what, flood.Accepted(), FloodTexts(), flood.Accepted() / seconds,
                double(flood.sendMs) / 1000.0, seconds, rssBefore, rssAfter, pid);
    std::fflush(stdout);
}

class MessageFlood : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    // Starts the real browser from the program folder and waits until its endpoint answers.
    qint64 StartBrowser()
    {
        if (!m_folder.AddProgram(QStringLiteral("Veltrana4")))
            return 0;
        const qint64 pid = m_folder.Start(QStringLiteral("Veltrana4"));
        platform::dde::DdeClient probe;
        if (!WaitUntil([&] {
                return probe.Execute(QStringLiteral("bravikVeltrana"), QStringLiteral("VeltranaConfig"),
                                     QStringLiteral("VeltranaManagerIsRunning"), 500)
                       || !ProgramFolder::IsAlive(pid);
            }, 60000))
            return 0;
        return ProgramFolder::IsAlive(pid) ? pid : 0;
    }

    // Starts the real manager; `browser` serves the browser's endpoint and gets its notice.
    qint64 StartManager(StandIn& browser)
    {
        if (!m_folder.AddProgram(companions::ManagerProgram()))
            return 0;
        const qint64 pid = m_folder.Start(companions::ManagerProgram());
        if (!WaitUntil([&] { return browser.notice; }, 30000))
            return 0;
        return pid;
    }

    ProgramFolder m_folder;
};

TEST_F(MessageFlood, BrowserAnswersEveryAcceptedTextOnceAndInOrder)
{
    // The browser answers each extension command through the manager: a stand-in manager here.
    ASSERT_TRUE(m_folder.AddStub(companions::ManagerProgram()));
    Arrivals replies;
    platform::dde::DdeServer manager(companions::ManagerService(), companions::ManagerTopic());
    QObject::connect(&manager, &platform::dde::DdeServer::Execute, &manager, [&](const QString& text) {
        if (text.startsWith(QLatin1String("veltranasendtoapp://")))
            replies.Note(text);
    });
    ASSERT_TRUE(manager.Listen());
    const qint64 browser = StartBrowser();
    ASSERT_GT(browser, 0) << "the browser did not start";
    const long long before = ResidentKb(browser);

    Flood flood;
    flood.Start(QStringLiteral("bravikVeltrana"), QStringLiteral("VeltranaConfig"), FloodTexts(),
                [](int s, int i) {
                    return QStringLiteral("veltranaapp://APPNAME=") + Mark(s, i) + T
                           + (i % 2 ? QStringLiteral("MSG=veltrana.re.version") : QStringLiteral("MSG=veltrana.re.url")) + T;
                });
    ASSERT_TRUE(flood.Finish());
    ASSERT_TRUE(WaitUntil([&] { return replies.total >= flood.Accepted(); }, kFloodDeadlineMs));
    const qint64 handledMs = flood.clock.elapsed();
    WaitUntil([] { return false; }, 200); // a reply too many has its chance to show
    ASSERT_TRUE(ProgramFolder::IsAlive(browser)) << "the browser died under the flood";
    Report("browser", flood, handledMs, browser, before, ResidentKb(browser));

    EXPECT_EQ(flood.Accepted(), FloodTexts()) << "the browser refused texts";
    EXPECT_EQ(replies.unmarked, 0);
    for (int s = 0; s < kSenders; ++s)
        EXPECT_EQ(replies.bySender[size_t(s)], flood.accepted[size_t(s)]) << "sender " << s;
}

// An extension's link to the browser, whose texts may come pipelined. The browser's handler of an
// installer report runs the event loop while it waits for the installer: what comes over the same
// link meanwhile is accepted at once and handled after it, each text once and in order.
TEST_F(MessageFlood, TextsOnTheLinkOfAHandlerThatRunsEventsAreEachHandledOnce)
{
    ASSERT_TRUE(m_folder.AddStub(companions::ManagerProgram()));
    Arrivals replies;
    platform::dde::DdeServer manager(companions::ManagerService(), companions::ManagerTopic());
    QObject::connect(&manager, &platform::dde::DdeServer::Execute, &manager, [&](const QString& text) {
        if (text.startsWith(QLatin1String("veltranasendtoapp://")))
            replies.Note(text);
    });
    ASSERT_TRUE(manager.Listen());
    const qint64 browser = StartBrowser();
    ASSERT_GT(browser, 0) << "the browser did not start";

    const QByteArray path = QFile::encodeName(platform::dde::EndpointPath(QStringLiteral("bravikVeltrana"),
                                                                          QStringLiteral("VeltranaConfig")));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto frame = [](const QString& text) {
        const QByteArray payload = text.toUtf8();
        QByteArray bytes(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(payload.size()), bytes.data());
        return bytes + payload;
    };
    const auto question = [&](int i) {
        return frame(QStringLiteral("veltranaapp://APPNAME=") + Mark(0, i) + T + QStringLiteral("MSG=veltrana.re.url") + T);
    };
    int accepted = 0;
    // Runs this process's events meanwhile: the browser's answers go to the manager here.
    const auto send = [&](const QByteArray& bytes, int replies) {
        if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
            return false;
        const int until = accepted + replies;
        return WaitUntil([&] {
            char reply[16];
            const ssize_t n = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
            for (ssize_t k = 0; k < n; ++k)
                accepted += reply[k] == platform::dde::AcceptedByte ? 1 : 0;
            return accepted >= until;
        }, 30000);
    };
    // A question and an installer report in one write; the report's handler is then running
    // when the next question comes. Some rounds, so that some come while the browser has nothing
    // else to do (a round in its busy start may find the question there only after the report).
    const QString report = QStringLiteral("veltranainstallappback://TP=success") + T
                           + QStringLiteral("PATH=/nonexistent/installapp.exe") + T;
    constexpr int kRounds = 5;
    std::vector<int> expected;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(send(question(2 * round) + frame(report), 2));
        ASSERT_TRUE(send(question(2 * round + 1), 1));
        expected.push_back(2 * round);
        expected.push_back(2 * round + 1);
    }
    // A last question, answered after anything handled twice would have been.
    ASSERT_TRUE(send(question(2 * kRounds), 1));
    expected.push_back(2 * kRounds);
    ASSERT_TRUE(WaitUntil([&] {
        return !replies.bySender[0].empty() && replies.bySender[0].back() == 2 * kRounds;
    }, 60000));
    ::close(fd);
    EXPECT_EQ(replies.bySender[0], expected);
    EXPECT_EQ(accepted, 3 * kRounds + 1);
    EXPECT_TRUE(ProgramFolder::IsAlive(browser));
}

TEST_F(MessageFlood, ManagerRelaysEveryAcceptedTextOnceAndInOrder)
{
    Arrivals relayed;
    StandIn browser(QStringLiteral("bravikVeltrana"), QStringLiteral("VeltranaConfig"),
                    [&](const QString& text) { relayed.Note(text); });
    ASSERT_TRUE(browser.server.Listen());
    ASSERT_GT(m_folder.StartBrowser(), 0); // the process the manager watches
    const qint64 manager = StartManager(browser);
    ASSERT_GT(manager, 0) << "the manager did not start";
    const long long before = ResidentKb(manager);

    Flood flood;
    flood.Start(companions::ManagerService(), companions::ManagerTopic(), FloodTexts(), [](int s, int i) {
        return QStringLiteral("veltranaapp://APPNAME=") + Mark(s, i) + T + QStringLiteral("MSG=veltrana.re.url") + T;
    });
    ASSERT_TRUE(flood.Finish());
    ASSERT_TRUE(WaitUntil([&] { return relayed.total >= flood.Accepted(); }, kFloodDeadlineMs));
    const qint64 handledMs = flood.clock.elapsed();
    WaitUntil([] { return false; }, 200);
    ASSERT_TRUE(ProgramFolder::IsAlive(manager)) << "the manager died under the flood";
    Report("manager", flood, handledMs, manager, before, ResidentKb(manager));

    EXPECT_EQ(flood.Accepted(), FloodTexts()) << "the manager refused texts";
    EXPECT_EQ(relayed.unmarked, 0);
    for (int s = 0; s < kSenders; ++s)
        EXPECT_EQ(relayed.bySender[size_t(s)], flood.accepted[size_t(s)]) << "sender " << s;
}

TEST_F(MessageFlood, ManagerAndBrowserAnswerEachOtherUnderFlood)
{
    // The whole road: senders -> manager -> browser -> manager -> app. The real browser starts
    // the real manager of its folder; one stand-in app endpoint per sender counts the answers.
    std::vector<std::unique_ptr<StandIn>> apps;
    std::vector<int> answers(kSenders, 0);
    for (int s = 0; s < kSenders; ++s) {
        apps.push_back(std::make_unique<StandIn>(QStringLiteral("flood%1").arg(s), companions::AppTopic(),
                                                 [&answers, s](const QString& text) {
                                                     if (text.startsWith(QLatin1String("url=")))
                                                         ++answers[size_t(s)];
                                                 }));
        ASSERT_TRUE(apps.back()->server.Listen());
    }
    ASSERT_TRUE(m_folder.AddProgram(companions::ManagerProgram()));
    const qint64 browser = StartBrowser();
    ASSERT_GT(browser, 0) << "the browser did not start";
    qint64 manager = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const QList<qint64> running = m_folder.RunningHere(companions::ManagerProgram());
        manager = running.value(0);
        return manager > 0 && QFileInfo::exists(platform::dde::EndpointPath(companions::ManagerService(),
                                                                              companions::ManagerTopic()));
    }, 30000)) << "the browser did not start its manager";
    const long long browserBefore = ResidentKb(browser);
    const long long managerBefore = ResidentKb(manager);

    Flood flood;
    flood.Start(companions::ManagerService(), companions::ManagerTopic(), FloodTexts(), [](int s, int) {
        return QStringLiteral("veltranaapp://APPNAME=flood%1").arg(s) + T + QStringLiteral("MSG=veltrana.re.url") + T;
    });
    ASSERT_TRUE(flood.Finish());
    auto total = [&] {
        int n = 0;
        for (int a : answers)
            n += a;
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return total() >= flood.Accepted(); }, kFloodDeadlineMs))
        << total() << " answers for " << flood.Accepted() << " texts";
    const qint64 handledMs = flood.clock.elapsed();
    WaitUntil([] { return false; }, 200);
    ASSERT_TRUE(ProgramFolder::IsAlive(browser)) << "the browser died under the flood";
    ASSERT_TRUE(ProgramFolder::IsAlive(manager)) << "the manager died under the flood";
    Report("manager and browser, manager", flood, handledMs, manager, managerBefore, ResidentKb(manager));
    Report("manager and browser, browser", flood, handledMs, browser, browserBefore, ResidentKb(browser));

    EXPECT_EQ(flood.Accepted(), FloodTexts());
    for (int s = 0; s < kSenders; ++s)
        EXPECT_EQ(answers[size_t(s)], int(flood.accepted[size_t(s)].size())) << "sender " << s;
}

TEST_F(MessageFlood, ASilentAppHoldsUpNoTextForTheBrowser)
{
    // An app endpoint that takes connections and never answers, with many texts queued for it.
    QLocalServer silent;
    silent.setMaxPendingConnections(1000);
    ASSERT_TRUE(silent.listen(platform::dde::EndpointPath(QStringLiteral("mute"), companions::AppTopic())));
    std::vector<QLocalSocket*> links;
    int dropped = 0;
    QObject::connect(&silent, &QLocalServer::newConnection, &silent, [&] {
        while (QLocalSocket* link = silent.nextPendingConnection()) {
            links.push_back(link);
            QObject::connect(link, &QLocalSocket::readyRead, link, [link] { link->readAll(); });
            QObject::connect(link, &QLocalSocket::disconnected, link, [&dropped] { ++dropped; });
        }
    });
    QStringList atBrowser;
    StandIn browser(QStringLiteral("bravikVeltrana"), QStringLiteral("VeltranaConfig"),
                    [&](const QString& text) { atBrowser << text; });
    ASSERT_TRUE(browser.server.Listen());
    ASSERT_GT(m_folder.StartBrowser(), 0);
    const qint64 manager = StartManager(browser);
    ASSERT_GT(manager, 0);

    platform::dde::DdeClient client;
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(client.Execute(companions::ManagerService(), companions::ManagerTopic(),
                                   "veltranasendtoapp://NAME=mute" + T + "MSG=m" + QString::number(i) + T));
    ASSERT_TRUE(WaitUntil([&] { return !links.empty(); })); // the first text is waiting at the app
    const QString probe = "veltranaapp://APPNAME=probe" + T + "MSG=veltrana.re.url" + T;
    QElapsedTimer delay;
    delay.start();
    ASSERT_TRUE(client.Execute(companions::ManagerService(), companions::ManagerTopic(), probe));
    ASSERT_TRUE(WaitUntil([&] { return atBrowser.contains(probe); }, 30000));
    std::printf("[flood] silent app: a browser-bound text behind 2000 texts for it arrived in %lld ms\n",
                delay.elapsed());
    // It arrived before the manager gave up on the silent app's first text: it waited for none
    // of the silent app's time-outs.
    EXPECT_EQ(dropped, 0);
    // One time-out ends every text queued for the silent app; a later text tries afresh.
    ASSERT_TRUE(WaitUntil([&] { return dropped >= 1; }, 30000));
    const size_t linksBefore = links.size();
    ASSERT_TRUE(client.Execute(companions::ManagerService(), companions::ManagerTopic(),
                               "veltranasendtoapp://NAME=mute" + T + "MSG=again" + T));
    EXPECT_TRUE(WaitUntil([&] { return links.size() > linksBefore; }));
    EXPECT_LE(links.size(), linksBefore + 1);
    EXPECT_TRUE(ProgramFolder::IsAlive(manager));
}

} // namespace
