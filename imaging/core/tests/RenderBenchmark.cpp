// The own blender, scaler and rotation beside Qt's painter doing the same on the same buffers.

#include "imaging/core/OwnRenderer.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"
#include "tests/support/BenchTakingTurns.h"

#include <QPainter>
#include <cstring>
#include <benchmark/benchmark.h>

using namespace imaging;

namespace {

constexpr int kW = 1024, kH = 768;

// Colours are multiplied by alpha as they are stored, so none exceeds it: at (100, 50) alpha is
// 150, blue 150 * 100 / 255 = 58, green 29 and red 75. Neighbouring pixels in a row differ in
// alpha, so there are no runs of opaque or transparent pixels for a blender to shortcut.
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

// A picture like the skins': opaque panels and buttons with rounded, antialiased corners on a
// fully transparent ground, a soft rim around them. Most pixels are either opaque or fully
// transparent; only the edges are partly covered.
void FillSkinSource(c32bppDIB& dib)
{
    // On a little-endian machine this format has the same premultiplied blue, green, red, alpha
    // bytes as the DIB, so finished rows can be copied without conversion.
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The window's body: a large rounded panel with a half-transparent rim.
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawRoundedRect(QRectF(2.5, 2.5, kW - 5, kH - 5), 14, 14);
        QLinearGradient body(0, 0, 0, kH);
        body.setColorAt(0, QColor(236, 242, 250));
        body.setColorAt(1, QColor(198, 214, 236));
        painter.setBrush(body);
        painter.drawRoundedRect(QRectF(6, 6, kW - 12, kH - 12), 10, 10);
        // Cut-outs: a transparent gap between the title bar and the body, and a hole for a view.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.drawRect(QRectF(6, 60, kW - 12, 9));
        painter.drawRoundedRect(QRectF(180, 120, 660, 420), 6, 6);
        // Back to normal blending, or the buttons below would punch further holes instead of being
        // painted.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Buttons along the top and down the side.
        for (int i = 0; i < 12; ++i) {
            QLinearGradient button(0, 14, 0, 50);
            button.setColorAt(0, QColor(90 + 10 * i, 140, 210));
            button.setColorAt(1, QColor(40, 80 + 8 * i, 160));
            painter.setBrush(button);
            painter.drawEllipse(QRectF(20.5 + 44 * i, 16.5, 34, 34));
            // The side buttons start at y = 90.5, past the gradient's end at 50, so they take its
            // last colour throughout. They end at x = 154.5, left of the hole that starts at 180.
            painter.drawRoundedRect(QRectF(24.5, 90.5 + 52 * i, 130, 40), 8, 8);
        }
    }
    dib.InitializeDIB(kW, kH);
    // Copied row by row because the DIB keeps its bottom row first in memory; one block copy would
    // turn the picture upside down.
    for (int y = 0; y < kH; ++y)
        std::memcpy(dib.ScanLine(y), picture.constScanLine(y), size_t(kW) * 4);
}

// Setting every byte to 255 gives opaque white, which is valid premultiplied data.
void FillTarget(c32bppDIB& dib, int w, int h)
{
    dib.InitializeDIB(w, h);
    std::memset(dib.BitsPointer(), 0xFF, size_t(dib.byteCount()));
}

// The target is not refilled between iterations, so each blend lands on the result of the one
// before. It stays opaque throughout, and the timed loop holds no clearing work.
void OwnBlend(benchmark::State& state)
{
    c32bppDIB source, target;
    if (state.range(1))
        FillSkinSource(source);
    else
        FillSource(source);
    FillTarget(target, kW, kH);
    const DeviceContext dc(&target);
    const qint32 opacity = qint32(state.range(0));
    for (auto _ : state) {
        OwnRenderer::BlendOntoTarget(dc, PixelSource::Of(source), 0, 0, 0, 0, kW, kH, opacity, -1);
        benchmark::DoNotOptimize(target.BitsPointer());
    }
    // Items are pixels, 786432 per iteration. The iteration count is 64 bits wide and comes first,
    // so the product does not overflow an int.
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void QtBlend(benchmark::State& state)
{
    c32bppDIB source, target;
    if (state.range(1))
        FillSkinSource(source);
    else
        FillSource(source);
    FillTarget(target, kW, kH);
    const QImage view = source.MemoryView();
    QImage canvas = target.MemoryView();
    const double opacity = double(state.range(0)) / 255.0;
    for (auto _ : state) {
        // Opening and ending the painter is part of the timed work, and end() makes sure the
        // drawing is finished before the iteration closes.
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
        // The scaler takes these by reference and can shrink them when the target is clipped, so
        // each iteration starts from fresh values.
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
        // Source mode overwrites the canvas instead of blending, to match the own scaler, which
        // only writes a scaled copy.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 1600, 1200), view);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void OwnRotate30(benchmark::State& state)
{
    // With GDI+ off, Render has to turn the picture with the toolkit's own code.
    cGDIPlus::SetAvailable(false);
    c32bppDIB source, target;
    FillSource(source);
    source.SetHighQualityInterpolation(state.range(0) != 0);
    FillTarget(target, 1400, 1400);
    for (auto _ : state) {
        // The corner (188, 316) puts the centre at 188 + 512 = 700 and 316 + 384 = 700, the middle
        // of the target. The picture's diagonal is 1280, so no corner is clipped at 1400 x 1400.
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
        // The order matters: the origin moves to the target's centre, the axes turn about it, and
        // the picture is drawn half its size up and left. A new painter each time keeps the turns
        // from adding up.
        painter.translate(700, 700);
        painter.rotate(30);
        painter.drawImage(QPoint(-kW / 2, -kH / 2), view);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

} // namespace

// Arguments: the opacity, and whether the source is skin-like (1) or a ramp of every alpha (0).
BENCHMARK(OwnBlend)->ArgNames({ "opacity", "skin" })->ArgsProduct({ { 255, 128 }, { 1, 0 } })->Unit(benchmark::kMillisecond);
// The same four argument pairs as OwnBlend, so each result has a direct counterpart.
BENCHMARK(QtBlend)->ArgNames({ "opacity", "skin" })->ArgsProduct({ { 255, 128 }, { 1, 0 } })->Unit(benchmark::kMillisecond);
BENCHMARK(OwnScaleBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(QtScaleSmooth)->Unit(benchmark::kMillisecond);
// The argument switches smoothing: 0 takes the nearest pixel, 1 interpolates.
BENCHMARK(OwnRotate30)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QtRotate30)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    return benchsupport::RunTakingTurns(argc, argv);
}
