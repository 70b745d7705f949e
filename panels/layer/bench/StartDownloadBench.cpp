// "开始下载" in the new-download box while the program folder holds an engine profile of 10,000
// files (User/WebData), as a browser that has been used for a while has: the press as the
// window's thread takes it (the chosen folder checked against the program folder, the item made
// and the request sent), and the program-folder check alone, as the box runs it. The chosen folder
// lies outside the program folder, as a person's download folder does.
//
// VELTRANA_BENCH_PROFILE_FILES changes the profile's size (10000).

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/tests/StandInHost.h"
#include "platform/AppPath.h"
#include "platform/FolderIdentity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using panels::test::StandInHost;

int ProfileFiles()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELTRANA_BENCH_PROFILE_FILES", &ok);
    return ok && n > 0 ? n : 10000;
}

// A program folder with its plugin and app folders and an engine profile of `files` small files
// spread over a hundred folders of its caches and stores, and a download folder beside it.
struct Folders
{
    explicit Folders(int files)
    {
        const QString root = program.path() + QLatin1Char('/');
        for (const char* sub : { "imageformats", "platforms", "Apps/notes", "Theme/default" })
            QDir().mkpath(root + sub);
        const char* const areas[] = { "Cache/Cache_Data", "Code Cache/js", "Code Cache/wasm", "GPUCache", "IndexedDB",
            "Local Storage/leveldb", "Service Worker/CacheStorage", "Session Storage", "blob_storage", "databases" };
        constexpr int kFolders = 100;
        for (int i = 0; i < files; ++i) {
            const QString folder = root + QStringLiteral("User/WebData/Default/%1/%2")
                                              .arg(QLatin1String(areas[(i % kFolders) % 10]))
                                              .arg((i % kFolders) / 10);
            if (i < kFolders)
                QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/f_%1").arg(i, 6, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        target = saved.path() + QLatin1Char('/');
        platform::SetAppPath(program.path());
    }
    ~Folders() { platform::SetAppPath(QString()); }

    QTemporaryDir program;
    QTemporaryDir saved;
    QString target;
};

Folders& Shared()
{
    static Folders folders(ProfileFiles());
    return folders;
}

// The check as the box runs it on "开始下载": the folder shown, by its path.
void BM_ProgramFolderCheck(benchmark::State& state)
{
    Folders& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::IsInProgramFolder(f.target));
}
BENCHMARK(BM_ProgramFolderCheck)->Unit(benchmark::kMicrosecond);

// The press of "开始下载" on a dialog standing over the page form, up to the end of the window
// thread's work for it (the fade-out then runs on its clock, outside the measure).
void BM_StartDownloadPress(benchmark::State& state)
{
    Folders& f = Shared();
    imaging::RegisterCodecs();
    imaging::test::SteppedClock clock;
    imaging::PngImageClock::SetDefault(&clock);
    auto host = std::make_unique<StandInHost>(&clock);
    host->show();
    QApplication::processEvents();
    panels::nMenu* layer = host->layer;
    const QPixmap picture = host->ScreenPicture();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        layer->aShowNewDw(picture, QStringLiteral("http://127.0.0.1:9/file%1.bin").arg(n++), f.target);
        clock.Advance(1200);
        state.ResumeTiming();
        emit layer->Button(QStringLiteral("Ndw_Start"))->Click();
        state.PauseTiming();
        if (!layer->NewDownload().NdwConfirmed())
            state.SkipWithError("the download did not start");
        clock.Advance(1200);
        layer->HideControl();
        state.ResumeTiming();
    }
    host.reset();
    imaging::PngImageClock::SetDefault(nullptr);
}
// A fixed count: each press adds a row to the download panel.
BENCHMARK(BM_StartDownloadPress)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("program folder with a profile of %d files\n", ProfileFiles());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
