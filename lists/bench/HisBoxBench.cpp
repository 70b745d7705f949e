// The history box over long histories: loading and laying out, reloading today's section, and
// scrolling (each step moves the canvas and rebinds the rows that come into view).

#include "controls/timer/mTimer.h"
#include "lists/history/kHisBox.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void Fill(shell::PairedList& list, const QString& prefix, int n)
{
    QStringList names, urls;
    names.reserve(n);
    urls.reserve(n);
    for (int i = 0; i < n; ++i) {
        names << QStringLiteral("%1 页面标题 %2").arg(prefix).arg(i);
        urls << QStringLiteral("http://www.example.com/%1/%2.html").arg(prefix).arg(i);
    }
    list.Assign(names, urls);
}

// Each of the three sections holds `n` entries; a new box loads them all.
void BM_HisBoxFirstLoad(benchmark::State& state)
{
    const int n = int(state.range(0));
    shell::BrowsingData data;
    Fill(data.HisToday(), QStringLiteral("today"), n);
    Fill(data.HisYesterday(), QStringLiteral("yesterday"), n);
    Fill(data.HisBefore(), QStringLiteral("before"), n);
    for (auto _ : state) {
        auto box = std::make_unique<lists::kHisBox>();
        box->SetData(&data);
        box->resize(248, 560);
        box->DoLoadlist();
        benchmark::DoNotOptimize(box->CanvasHeight());
        state.PauseTiming(); // the box's destruction is not part of loading
        box.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_HisBoxFirstLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_HisBoxReloadToday(benchmark::State& state)
{
    const int n = int(state.range(0));
    shell::BrowsingData data;
    Fill(data.HisToday(), QStringLiteral("today"), n);
    lists::kHisBox box;
    box.SetData(&data);
    box.resize(248, 560);
    box.DoLoadlist();
    for (auto _ : state) {
        box.DoLoadlist();
        benchmark::DoNotOptimize(box.CanvasHeight());
    }
}
BENCHMARK(BM_HisBoxReloadToday)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One wheel step with its glide (about five ticks), deep inside a long history.
void BM_HisBoxWheelStep(benchmark::State& state)
{
    shell::BrowsingData data;
    Fill(data.HisToday(), QStringLiteral("today"), int(state.range(0)));
    lists::kHisBox box;
    box.SetData(&data);
    box.resize(248, 560);
    box.DoLoadlist();
    for (auto _ : state) {
        box.iSetScroll(false);
        while (box.TimMoveBack().Enabled())
            box.TimMoveBack_Timer();
    }
    benchmark::DoNotOptimize(box.CanvasTop());
}
BENCHMARK(BM_HisBoxWheelStep)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
