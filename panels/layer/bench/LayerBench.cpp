// Opening a card over a full-HD page form, and painting the frames of its fade.

#include "imaging/control/PngImage.h"
#include "panels/layer/tests/StandInHost.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

using panels::test::StandInHost;

struct FullHd
{
    FullHd()
    {
        imaging::RegisterCodecs();
        imaging::PngImageClock::SetDefault(&clock);
        host = std::make_unique<StandInHost>(&clock, QSize(1920, 1080));
        host->show();
        QApplication::processEvents();
        frame = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    }
    ~FullHd()
    {
        host.reset();
        imaging::PngImageClock::SetDefault(nullptr);
    }
    // One frame of the layer as the screen gets it.
    void Paint() { host->layer->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren); }

    imaging::test::SteppedClock clock;
    std::unique_ptr<StandInHost> host;
    QImage frame;
};

// From the call to the first frame: the screen picture of the page form taken, the box opened
// (its first fade step is taken within the call) and the layer painted once.
void BM_OpenMessageBoxFullHd(benchmark::State& state)
{
    FullHd f;
    for (auto _ : state) {
        const QPixmap picture = f.host->grab();
        f.host->layer->aShowMsgBox(picture, QStringLiteral("提示"), QStringLiteral("正文"), true, "exit");
        f.Paint();
        benchmark::DoNotOptimize(f.frame.constBits());
        state.PauseTiming();
        f.host->layer->HideControl();
        f.host->layer->Image(QStringLiteral("Msg_Bj"))->SetOpacity(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMessageBoxFullHd)->Unit(benchmark::kMillisecond);

// One frame of a fade: the clock steps one fade interval and the layer is painted.
void BM_FadeFrameFullHd(benchmark::State& state)
{
    FullHd f;
    const QPixmap picture = f.host->ScreenPicture();
    panels::nMenu* layer = f.host->layer;
    for (auto _ : state) {
        state.PauseTiming();
        if (!layer->Shown(QStringLiteral("Msg_Bj"))
            || layer->Image(QStringLiteral("Msg_Bj2"))->Opacity() == 100)
            layer->aShowMsgBox(picture, QStringLiteral("提示"), QStringLiteral("正文"), true, "exit");
        state.ResumeTiming();
        f.clock.Advance(30);
        f.Paint();
        benchmark::DoNotOptimize(f.frame.constBits());
    }
}
BENCHMARK(BM_FadeFrameFullHd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
