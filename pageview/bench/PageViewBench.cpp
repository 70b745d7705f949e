// Opening a page in the container and the memory of open pages, on the real web engine.
//   NewPageToComplete: from the container's new page (the host's ChangePage with an address)
//     until that page reports its completed document; a small local page.
//   TenPagesPss: proportional set size of this process and its engine processes with ten
//     pages open on the same small page (counter "PssMiB").
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const char kPage[] = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Small</title></head>"
                     "<body><h1>Small page</h1><p>Some text on a small local page.</p>"
                     "<a href='#'>a link</a></body></html>";

struct Bench {
    QTemporaryDir folder;
    shell::Settings settings;
    std::unique_ptr<pageview::WebEngineFactory> factory;
    std::unique_ptr<pageview::mWB> container;
    QString page;
    int completed = -1;

    Bench()
    {
        platform::SetAppPath(folder.path());
        QFile file(folder.filePath(QStringLiteral("small.html")));
        if (file.open(QIODevice::WriteOnly))
            file.write(kPage);
        page = QUrl::fromLocalFile(file.fileName()).toString();
        factory = std::make_unique<pageview::WebEngineFactory>();
        container = std::make_unique<pageview::mWB>(settings, pageview::PageServices{}, *factory);
        container->resize(1000, 650);
        container->show();
        QObject::connect(container.get(), &pageview::mWB::UrlATitleChange,
                         [this](qint16 index, const QString& url, const QString&) {
                             if (url == page)
                                 completed = index;
                         });
    }
    ~Bench()
    {
        container.reset();
        factory.reset();
        platform::SetAppPath(QString());
    }

    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Opens the page in a new page view the way the host does and waits for it.
    bool OpenNewPage(qint16 direction = 0)
    {
        const qint16 index = container->LoadNewPage();
        completed = -1;
        container->ChangePage(index, direction, page);
        return WaitFor([&] { return completed == index; });
    }
};

Bench* g_bench = nullptr;

long PssKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

QList<qint64> ProcessTree(qint64 root)
{
    QHash<qint64, qint64> parentOf;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(pid, fields.at(1).toLongLong());
    }
    QList<qint64> tree{root};
    for (int i = 0; i < tree.size(); ++i) {
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            if (it.value() == tree.at(i))
                tree << it.key();
        }
    }
    return tree;
}

void NewPageToComplete(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_bench->OpenNewPage()) {
            state.SkipWithError("page did not complete");
            return;
        }
    }
}
BENCHMARK(NewPageToComplete)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the slide from the right (the pictures of both pages are taken first).
void NewPageWithSlideToComplete(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_bench->OpenNewPage(-1)) {
            state.SkipWithError("page did not complete");
            return;
        }
    }
}
BENCHMARK(NewPageWithSlideToComplete)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void TenPagesPss(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh container: ten pages, each showing the small page.
        g_bench->container = std::make_unique<pageview::mWB>(g_bench->settings, pageview::PageServices{},
                                                             *g_bench->factory);
        g_bench->container->resize(1000, 650);
        g_bench->container->show();
        QObject::connect(g_bench->container.get(), &pageview::mWB::UrlATitleChange,
                         [](qint16 index, const QString& url, const QString&) {
                             if (url == g_bench->page)
                                 g_bench->completed = index;
                         });
        g_bench->completed = -1;
        g_bench->container->OpenUrl(g_bench->page);
        g_bench->WaitFor([] { return g_bench->completed == 0; });
        for (int i = 1; i < 10; ++i)
            g_bench->OpenNewPage();
        QTest::qWait(1000); // let the engine settle
        long kib = 0;
        for (qint64 pid : ProcessTree(QCoreApplication::applicationPid()))
            kib += PssKiB(pid);
        state.counters["PssMiB"] = static_cast<double>(kib) / 1024.0;
        state.counters["Pages"] = g_bench->container->PageCount();
    }
}
BENCHMARK(TenPagesPss)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QString folder;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        Bench bench;
        folder = bench.folder.path();
        bench.folder.setAutoRemove(false);
        g_bench = &bench;
        // Warm the engine up once, so the first measured page does not pay for its start.
        bench.WaitFor([&] { return bench.container->Page(0)->PageTitle() == QStringLiteral("起始页"); });
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_bench = nullptr;
    }
    // The engine writes (partly read-only) data files until it has shut down with the
    // application; the program folder goes only then.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner |
                                        QFileDevice::ExeOwner);
    }
    QDir(folder).removeRecursively();
    return 0;
}
