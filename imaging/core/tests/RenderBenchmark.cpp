// The own blender, scaler and rotation beside Qt's painter doing the same on the same buffers.

#include "imaging/core/OwnRenderer.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace imaging;

namespace {

constexpr int kW = 1024, kH = 768;

void FillSource(c32bppDIB& dib)
{
    dib.InitializeDIB(kW, kH);
    for (int y = 0; y < kH; ++y) {
        uchar* p = dib.ScanLine(y);
        for (int x = 0; x < kW; ++x, p += 4) {
            const quint32 a = quint32((x + y) % 256);
            p[0] = uchar(a * quint32(x & 0xFF) / 255);
            p[1] = uchar(a * quint32(y & 0xFF) / 255);
            p[2] = uchar(a / 2);
            p[3] = uchar(a);
        }
    }
}

void FillTarget(c32bppDIB& dib, int w, int h)
{
    dib.InitializeDIB(w, h);
    std::memset(dib.BitsPointer(), 0xFF, size_t(dib.byteCount()));
}

void OwnBlend(benchmark::State& state)
{
    c32bppDIB source, target;
    FillSource(source);
    FillTarget(target, kW, kH);
    const DeviceContext dc(&target);
    const qint32 opacity = qint32(state.range(0));
    for (auto _ : state) {
        OwnRenderer::BlendOntoTarget(dc, PixelSource::Of(source), 0, 0, 0, 0, kW, kH, opacity, -1);
        benchmark::DoNotOptimize(target.BitsPointer());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void QtBlend(benchmark::State& state)
{
    c32bppDIB source, target;
    FillSource(source);
    FillTarget(target, kW, kH);
    const QImage view = source.MemoryView();
    QImage canvas = target.MemoryView();
    const double opacity = double(state.range(0)) / 255.0;
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, view);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void OwnScaleBilinear(benchmark::State& state)
{
    c32bppDIB source;
    FillSource(source);
    for (auto _ : state) {
        PreparedCopy out;
        qint32 dw = 1600, dh = 1200;
        float light = 0;
        OwnRenderer::ScaleImage(out, nullptr, source, nullptr, true, 0, 0, kW, kH, 0, 0, dw, dh, light);
        benchmark::DoNotOptimize(out.bits());
    }
}

void QtScaleSmooth(benchmark::State& state)
{
    c32bppDIB source, target;
    FillSource(source);
    FillTarget(target, 1600, 1200);
    const QImage view = source.MemoryView();
    QImage canvas = target.MemoryView();
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 1600, 1200), view);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void OwnRotate30(benchmark::State& state)
{
    cGDIPlus::SetAvailable(false);
    c32bppDIB source, target;
    FillSource(source);
    source.SetHighQualityInterpolation(state.range(0) != 0);
    FillTarget(target, 1400, 1400);
    for (auto _ : state) {
        source.Render(
            DeviceContext(&target), 188, 316, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 30.0f);
        benchmark::DoNotOptimize(target.BitsPointer());
    }
    cGDIPlus::SetAvailable(true);
}

void QtRotate30(benchmark::State& state)
{
    c32bppDIB source, target;
    FillSource(source);
    FillTarget(target, 1400, 1400);
    const QImage view = source.MemoryView();
    QImage canvas = target.MemoryView();
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, state.range(0) != 0);
        painter.translate(700, 700);
        painter.rotate(30);
        painter.drawImage(QPoint(-kW / 2, -kH / 2), view);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

} // namespace

BENCHMARK(OwnBlend)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(QtBlend)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(OwnScaleBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(QtScaleSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(OwnRotate30)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QtRotate30)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
