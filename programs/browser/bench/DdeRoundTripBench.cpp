// A message round trip between two processes, send to "accepted", through the message layer and,
// beside it, through a plain Unix socket carrying the same bytes. The benchmark starts itself a
// second time as the receiving process. Beside the time, each side reports the processor time
// of a round trip in the sender (CPU) and in the receiver (receiver_cpu_ns): on a busy machine
// the time is mostly the scheduler's, the processor time still the side's own work.

#include "platform/dde/DdeEndpoint.h"
#include "tests/support/BenchTakingTurns.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("bravikVeltrana");
const QString kTopic = QStringLiteral("VeltranaConfig");
// A typical message: a download progress report.
const QString kMessage = QStringLiteral(
    "veltranadownloaderback://ID=12\\\\\\PGS=57\\\\\\SPD=1830\\\\\\SIZE=73400320\\\\\\TP=Downloading\\\\\\");

// --- the receiving process ---------------------------------------------------------------------

int RunLayerReceiver()
{
    platform::dde::DdeServer server(kService, kTopic);
    if (!server.Listen())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

bool ReadAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

int UnixSocket(const QByteArray& path, bool listen)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    if (listen) {
        ::unlink(path.constData());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            return -1;
    } else if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    return fd;
}

int RunPlainReceiver(const QByteArray& path)
{
    const int listener = UnixSocket(path, true);
    if (listener < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    const int fd = ::accept(listener, nullptr, nullptr);
    QByteArray buffer;
    for (;;) {
        char header[4];
        if (!ReadAll(fd, header, 4))
            break;
        buffer.resize(int(qFromBigEndian<quint32>(header)));
        if (!ReadAll(fd, buffer.data(), size_t(buffer.size())))
            break;
        const char accepted = platform::dde::AcceptedByte;
        if (::write(fd, &accepted, 1) != 1)
            break;
    }
    return 0;
}

// --- the sending side --------------------------------------------------------------------------

struct Receiver
{
    QTemporaryDir runtime;
    QProcess process;

    bool Start(const QStringList& arguments)
    {
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        process.start(QCoreApplication::applicationFilePath(), arguments);
        return process.waitForReadyRead(5000) && process.readLine().trimmed() == "ready";
    }
    // Processor time the receiving process has had so far, in ns (the scheduler's own count).
    double CpuNs() const
    {
        QFile stat(QStringLiteral("/proc/%1/schedstat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        return stat.readAll().split(' ').value(0).toDouble();
    }
    ~Receiver()
    {
        process.kill();
        process.waitForFinished(2000);
    }
};

void BM_LayerRoundTrip(benchmark::State& state)
{
    Receiver receiver;
    if (!receiver.Start({"--receive-layer"})) {
        state.SkipWithError("receiver did not start");
        return;
    }
    platform::dde::DdeClient client;
    const double cpuBefore = receiver.CpuNs();
    for (auto _ : state) {
        if (!client.Execute(kService, kTopic, kMessage)) {
            state.SkipWithError("not accepted");
            break;
        }
    }
    state.counters["receiver_cpu_ns"] = benchmark::Counter(receiver.CpuNs() - cpuBefore, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayerRoundTrip)->UseRealTime();

// The way the programs send: texts posted to the outgoing queue, delivered by the event loop.
// One iteration is a batch of 1000 texts, from the first post until the last one is accepted.
void BM_LayerQueuedBatch(benchmark::State& state)
{
    Receiver receiver;
    if (!receiver.Start({"--receive-layer"})) {
        state.SkipWithError("receiver did not start");
        return;
    }
    constexpr int kBatch = 1000;
    platform::dde::DdeClient client;
    int accepted = 0;
    int failed = 0;
    QObject::connect(&client, &platform::dde::DdeClient::Settled, &client,
                     [&](const QString&, bool ok) { ok ? ++accepted : ++failed; });
    for (auto _ : state) {
        accepted = 0;
        for (int i = 0; i < kBatch; ++i)
            client.Post(kService, kTopic, kMessage);
        while (accepted + failed < kBatch)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (failed > 0) {
            state.SkipWithError("not accepted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LayerQueuedBatch)->UseRealTime();

void BM_PlainSocketRoundTrip(benchmark::State& state)
{
    Receiver receiver;
    const QByteArray path = QFile::encodeName(receiver.runtime.path() + "/plain");
    if (!receiver.Start({"--receive-plain", QString::fromUtf8(path)})) {
        state.SkipWithError("receiver did not start");
        return;
    }
    const int fd = UnixSocket(path, false);
    const QByteArray payload = kMessage.toUtf8();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    const double cpuBefore = receiver.CpuNs();
    for (auto _ : state) {
        char reply = 0;
        if (::write(fd, frame.constData(), size_t(frame.size())) != frame.size() || !ReadAll(fd, &reply, 1)) {
            state.SkipWithError("plain socket failed");
            break;
        }
    }
    state.counters["receiver_cpu_ns"] = benchmark::Counter(receiver.CpuNs() - cpuBefore, benchmark::Counter::kAvgIterations);
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainSocketRoundTrip)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("--receive-layer"))
        return RunLayerReceiver();
    if (args.size() >= 3 && args[1] == QLatin1String("--receive-plain"))
        return RunPlainReceiver(QFile::encodeName(args[2]));
    // The layer and the plain socket take turns, repetition by repetition.
    return benchsupport::RunTakingTurns(argc, argv);
}
