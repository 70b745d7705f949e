// Speed of the browsing-data files and of the duplicate tests at large sizes.
#include "platform/AppPath.h"
#include "shell/data/BrowsingData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The stores' fixed "now". As a history file name this day reads 2020615.dat, the default name in
// Folder, so the file written there is loaded as today's list whatever the real date is.
const QDateTime kNow(QDate(2020, 6, 15), QTime(12, 0));

// A program folder with a history file of `entries` records under `name` and a favourites file.
struct Folder
{
    // Has to be made before the store in each benchmark: locals are destroyed in reverse order, so
    // the store goes first, while the program path still leads to this folder.
    explicit Folder(
        int historyEntries, int favourites, const QString& historyName = QStringLiteral("2020615.dat"))
    {
        platform::SetAppPath(dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("User/History")));
        QDir().mkpath(dir.filePath(QStringLiteral("User/Favorites")));
        Write(QStringLiteral("User/History/") + historyName, Records(historyEntries, "page"));
        Write(QStringLiteral("User/Favorites/Vt4favorites.dat"), Records(favourites, "[folder]fav"));
    }
    // The body runs before the member dir is destroyed, so the path is reset first and the folder
    // removed after it.
    ~Folder() { platform::SetAppPath(QString()); }

    static QByteArray Records(int n, const char* prefix)
    {
        QByteArray text;
        text.reserve(static_cast<qsizetype>(n) * 90);
        for (int i = 0; i < n; ++i)
            text += QByteArray("<name>") + prefix + QByteArray::number(i)
                + " \xd0\xc2\xce\xc5 title</name><url>www.site" + QByteArray::number(i % 5000)
                + ".example/path/page" + QByteArray::number(i) + ".html</url>\r\n";
        return text;
    }
    void Write(const QString& relative, const QByteArray& bytes)
    {
        QFile f(dir.filePath(relative));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.flush();
        // Set after the flush: bytes still in the buffer would be written on closing and give the
        // file the real time again.
        f.setFileTime(kNow, QFileDevice::FileModificationTime);
    }

    QTemporaryDir dir;
};

std::unique_ptr<shell::BrowsingData> Store()
{
    auto data = std::make_unique<shell::BrowsingData>();
    data->SetClock([] { return kNow; });
    return data;
}

void LoadHistory(benchmark::State& state)
{
    Folder folder(static_cast<int>(state.range(0)), 0);
    auto data = Store();
    for (auto _ : state)
        data->HLoadHisFile();
    // Read after the loop, from the list the last load left.
    state.counters["entries"] = static_cast<double>(data->HisToday().Count());
}
BENCHMARK(LoadHistory)->Arg(100000)->Unit(benchmark::kMillisecond);

void SaveHistory(benchmark::State& state)
{
    Folder folder(static_cast<int>(state.range(0)), 0);
    auto data = Store();
    // One load outside the timed loop; every iteration then writes the same list.
    data->HLoadHisFile();
    for (auto _ : state)
        data->HSaveHisFile();
}
BENCHMARK(SaveHistory)->Arg(100000)->Unit(benchmark::kMillisecond);

// About 50 MB of history in one older file.
void LoadHistory50MB(benchmark::State& state)
{
    // The name is 1 October 2019, well before yesterday on the store's clock, so the records land
    // in HisBefore. 560,000 records of up to 88 bytes make about 49 MB.
    Folder folder(560000, 0, QStringLiteral("2019101.dat"));
    auto data = Store();
    for (auto _ : state)
        data->HLoadHisFile();
    state.counters["entries"] = static_cast<double>(data->HisBefore().Count());
    state.counters["MB"]
        = static_cast<double>(
              QFileInfo(folder.dir.filePath(QStringLiteral("User/History/2019101.dat"))).size())
        / 1e6;
}
BENCHMARK(LoadHistory50MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void LoadFavourites(benchmark::State& state)
{
    Folder folder(0, static_cast<int>(state.range(0)));
    auto data = Store();
    for (auto _ : state)
        data->ALoadFavFile();
    state.counters["entries"] = static_cast<double>(data->Fav().Count());
}
BENCHMARK(LoadFavourites)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Includes the read-back that rebuilds the folder list.
void SaveFavourites(benchmark::State& state)
{
    Folder folder(0, static_cast<int>(state.range(0)));
    auto data = Store();
    data->ALoadFavFile();
    for (auto _ : state)
        data->ASaveFavFile();
}
BENCHMARK(SaveFavourites)->Arg(10000)->Unit(benchmark::kMillisecond);

// New entries into a today's list of 100,000: duplicate tests, append, and the file save
// (at this size written at most once a second; the pending write is timed at the end).
void AddHistoryNew(benchmark::State& state)
{
    Folder folder(100000, 0);
    auto data = Store();
    data->HLoadHisFile();
    // Counts across all iterations, so each title and address is new. The fixed 10,000 iterations
    // keep the list between 100,000 and 110,000 entries; a free count would let the size drift
    // while it is measured.
    int i = 0;
    for (auto _ : state) {
        const QString n = QString::number(i++);
        benchmark::DoNotOptimize(
            data->AddHistory(QStringLiteral("new title ") + n, QStringLiteral("http://new.example/") + n));
    }
    data->FlushPendingSaves();
}
BENCHMARK(AddHistoryNew)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Refused duplicates at 100,000 entries: the lookup alone.
void AddHistoryDuplicate(benchmark::State& state)
{
    Folder folder(100000, 0);
    auto data = Store();
    data->HLoadHisFile();
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100,000, so the indexes jump about the list (0, 7919, 15838,
        // ...) without repeating within 100,000 steps. The product stays within an int up to about
        // 271,000 iterations.
        const int k = (i++ * 7919) % 100000;
        // The title is one already in the list, so the entry is refused and the list keeps its
        // size.
        benchmark::DoNotOptimize(data->AddHistory(data->HisToday().Name(k), QStringLiteral("http://other/")));
    }
}
BENCHMARK(AddHistoryDuplicate)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void AddFavoritesNew(benchmark::State& state)
{
    Folder folder(0, 100000);
    auto data = Store();
    data->ALoadFavFile();
    int i = 0;
    for (auto _ : state) {
        // "fav N" differs from the loaded "[folder]favN ..." names and its address is new too, so
        // each call appends instead of renaming.
        const QString n = QString::number(i++);
        benchmark::DoNotOptimize(
            data->AddFavorites(QStringLiteral("fav ") + n, QStringLiteral("fav.example/") + n));
    }
}
BENCHMARK(AddFavoritesNew)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
