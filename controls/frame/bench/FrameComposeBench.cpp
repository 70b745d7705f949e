#include "controls/frame/FrameComposer.h"
#include "resources/Resources.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using controls::FrameComposer;

namespace {

// The frame picture of a full-HD window, as every size change of the main frame composes it.
void BM_ComposeFullHd(benchmark::State& state)
{
    InitVeltranaResources();
    const QImage skin = FrameComposer::LoadFrameSkin(QStringLiteral(":/res/THEME/101.png"));
    QImage canvas = FrameComposer::MakeCanvas(QSize(1920, 1080));
    for (auto _ : state) {
        FrameComposer::ComposeFrame(skin, canvas, QSize(1920, 1080), false);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_ComposeFullHd)->Unit(benchmark::kMillisecond);

// The window's shape from the composed picture, done after each composition.
void BM_OpaqueRegionFullHd(benchmark::State& state)
{
    InitVeltranaResources();
    const QImage skin = FrameComposer::LoadFrameSkin(QStringLiteral(":/res/THEME/101.png"));
    QImage canvas = FrameComposer::MakeCanvas(QSize(1920, 1080));
    FrameComposer::ComposeFrame(skin, canvas, QSize(1920, 1080), false);
    for (auto _ : state) {
        QRegion region = FrameComposer::OpaqueRegion(canvas, QSize(1920, 1080));
        benchmark::DoNotOptimize(region);
    }
}
BENCHMARK(BM_OpaqueRegionFullHd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
