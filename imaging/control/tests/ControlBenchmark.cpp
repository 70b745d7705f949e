// A window of 100 image controls (64 x 64, shadows on half, opacities spread over 0..100): one
// full repaint, and one fade step of 10 controls, which must repaint only those 10.

#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/tests/SteppedClock.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using imaging::PngImage;
using imaging::test::SteppedClock;

// A round, soft-edged button picture with alpha.
QImage ButtonPicture()
{
    QImage picture(64, 64, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(32, 28), 30);
    g.setColorAt(0, QColor(120, 180, 255));
    g.setColorAt(1, QColor(30, 80, 200));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(6, 6, 52, 52));
    return picture;
}

// Builds the scene all three benchmarks share. It shows the window and lets its first paint finish
// in the constructor, so that none of this falls inside a timed loop.
struct Window
{
    std::unique_ptr<QWidget> host;
    std::vector<PngImage*> controls;
    SteppedClock clock;

    Window()
    {
        // The default clock has to be in place before the first control is made. It is cleared
        // again at the end, yet the fade benchmark can still drive these controls through its own
        // clock member.
        imaging::PngImageClock::SetDefault(&clock);
        host = std::make_unique<QWidget>();
        host->resize(10 * 64, 10 * 64);
        host->setAutoFillBackground(true);
        const QImage picture = ButtonPicture();
        for (int i = 0; i < 100; ++i) {
            auto* c = new PngImage(host.get());
            // Ten per row: control 37 sits in column 7, row 3, at (448, 192).
            c->setGeometry((i % 10) * 64, (i / 10) * 64, 64, 64);
            c->LoadImage_FromStdPicture(picture);
            // Evaluated left to right as (i % 11) * 10, so control 10 gets 100 and control 11
            // starts again at 0.
            c->SetOpacity(i % 11 * 10); // 0, 10 ... 100
            if (i % 2 == 0) {
                c->SetShadowEnabled(true);
                c->SetShadowDepth(4);
                c->SetShadowOpacity(100);
                c->OffsetShadow(-4, -4);
            }
            controls.push_back(c);
        }
        host->show();
        QApplication::processEvents();
        imaging::PngImageClock::SetDefault(nullptr);
    }
};

void BM_RenderWindow(benchmark::State& state)
{
    Window w;
    QImage target(w.host->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Draws the whole widget tree into an image, without going through the window's screen
        // update.
        w.host->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RenderWindow)->Unit(benchmark::kMillisecond);

void BM_RepaintShownWindow(benchmark::State& state)
{
    Window w;
    // repaint() paints at once instead of queueing an update, so each iteration contains one full
    // paint.
    for (auto _ : state)
        w.host->repaint();
}
BENCHMARK(BM_RepaintShownWindow)->Unit(benchmark::kMillisecond);

void BM_FadeStepOfTen(benchmark::State& state)
{
    Window w;
    std::vector<PngImage*> fading;
    for (int i = 0; i < 10; ++i) {
        // Index i * 11 is column i of row i. These ten were all built with opacity 0, hence the
        // new start value below.
        PngImage* c = w.controls[size_t(i * 10 + i)]; // the diagonal
        c->SetOpacity(30);
        // Each finished fade starts the opposite one, so the ten controls keep changing however
        // many iterations the library chooses to run.
        QObject::connect(
            c, &PngImage::FadeTerminated, c, [c](qint32 o) { c->FadeInOut(o >= 100 ? 30 : 100); });
        c->FadeInOut(100);
        fading.push_back(c);
    }
    // Paints requested by the setup are flushed before the counts are taken; otherwise they would
    // be charged to the fade steps.
    QApplication::processEvents();
    std::vector<quint64> before(w.controls.size());
    for (size_t i = 0; i < w.controls.size(); ++i)
        before[i] = w.controls[i]->PaintCount();
    for (auto _ : state) {
        w.clock.Advance(30);
        QApplication::processEvents(); // the repaint the fade step asked for
    }
    quint64 fadingPaints = 0, otherPaints = 0;
    for (size_t i = 0; i < w.controls.size(); ++i) {
        const quint64 n = w.controls[i]->PaintCount() - before[i];
        const bool isFading = std::find(fading.begin(), fading.end(), w.controls[i]) != fading.end();
        (isFading ? fadingPaints : otherPaints) += n;
    }
    // Comes to 10 when each fading control paints once per iteration.
    state.counters["fading_paints_per_step"]
        = benchmark::Counter(double(fadingPaints) / double(state.iterations()));
    // A plain total, not divided by the iterations: any value above 0 means that a step also
    // repainted controls that were not fading.
    state.counters["other_paints"] = benchmark::Counter(double(otherPaints));
}
BENCHMARK(BM_FadeStepOfTen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Widgets need the application object first. It also takes Qt's own options out of argv before
    // the benchmark library parses the rest.
    QApplication app(argc, argv);
    imaging::RegisterCodecs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
