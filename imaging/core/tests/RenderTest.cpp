#include "imaging/core/ExactDivide255.h"
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/OwnRenderer.h"
#include "imaging/core/cGDIPlus.h"
#include "imaging/core/tests/PixelFixtures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <gtest/gtest.h>

using namespace imaging;
using imaging::test::At;
using imaging::test::Px;

namespace {

// Tests that must run the toolkit's own paths turn the "GDI+" layer off for their duration.
class GdiPlusOff
{
public:
    GdiPlusOff() { cGDIPlus::SetAvailable(false); }
    ~GdiPlusOff() { cGDIPlus::SetAvailable(true); }
};

// Runs the plain code in place of the AVX2 kernels while it lives (when `plain` is true).
class PlainKernels
{
public:
    explicit PlainKernels(bool plain) { OwnRenderer::SetWideKernelsEnabled(!plain); }
    ~PlainKernels() { OwnRenderer::SetWideKernelsEnabled(true); }
};

struct BlendCase
{
    const char* name;
    Px source;
    Px target;
    qint32 opacity;
    qint32 gray;
    bool host;
    Px expect;
};

class Blend : public ::testing::TestWithParam<BlendCase>
{
};

TEST_P(Blend, PixelArithmetic)
{
    const BlendCase& c = GetParam();
    Px d = c.target;
    const GrayWeights w = GrayWeightsForMethod(c.gray);
    OwnRenderer::BlendPixel(
        c.source.data(), d.data(), c.opacity, c.host, c.gray != -1, w.red, w.green, w.blue);
    EXPECT_EQ(d, c.expect);
}

INSTANTIATE_TEST_SUITE_P(Table, Blend,
    ::testing::Values(
        // 100 + 255 * 127 / 255 = 227
        BlendCase { "HalfAlphaOverWhite", { 100, 0, 0, 128 }, { 255, 255, 255, 255 }, 255, -1, false,
            { 227, 127, 127, 255 } },
        BlendCase { "HalfAlphaOverWhiteHostAlpha", { 100, 0, 0, 128 }, { 255, 255, 255, 0 }, 255, -1, true,
            { 227, 127, 127, 128 } },
        BlendCase { "OpaqueCopies", { 1, 2, 3, 255 }, { 9, 9, 9, 9 }, 255, -1, true, { 1, 2, 3, 255 } },
        BlendCase { "TransparentLeavesTarget", { 0, 0, 0, 0 }, { 9, 8, 7, 6 }, 128, 1, true, { 9, 8, 7, 6 } },
        // c = 255 - 255 * 128 / 255 = 127; (200 * 127 + 100 * 128) / 255 = 149
        BlendCase { "ConstantOpacity", { 100, 100, 100, 255 }, { 200, 0, 255, 255 }, 128, -1, true,
            { 149, 50, 177, 255 } },
        // gray = 0.114 * 10 + 0.587 * 20 + 0.299 * 30 = 21.85 -> 22
        BlendCase { "GrayOpaque", { 10, 20, 30, 255 }, { 0, 0, 0, 0 }, 255, 0, true, { 22, 22, 22, 255 } },
        // gray 21.85 -> 22; d = 100 * 127 / 255 + 22 = 71; host a = 128 + 100 * 127 / 255 = 177
        BlendCase { "GrayPartialAlpha", { 10, 20, 30, 128 }, { 100, 100, 100, 100 }, 255, 0, true,
            { 71, 71, 71, 177 } },
        // c = 255 - 255 * 100 / 255 = 155; G = 22 * 100; (50 * 155 + 2200) / 255 = 39
        BlendCase { "GrayConstantOpacity", { 10, 20, 30, 255 }, { 50, 50, 50, 50 }, 100, 0, true,
            { 39, 39, 39, 130 } },
        // method 2: 0.333 * 3 + 0.334 * 3 + 0.333 * 3 = 3.0 -> 3; no host: alpha untouched
        BlendCase { "GrayEqualWeights", { 3, 3, 3, 255 }, { 0, 0, 0, 0 }, 255, 2, false, { 3, 3, 3, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

struct LightCase
{
    const char* name;
    Px in;
    float light;
    Px expect;
};

class Light : public ::testing::TestWithParam<LightCase>
{
};

TEST_P(Light, PixelArithmetic)
{
    const LightCase& c = GetParam();
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(1, 1));
    test::Fill(dib, { c.in });
    PreparedCopy copy;
    OwnRenderer::ApplyLight(&dib, c.light, copy);
    ASSERT_TRUE(copy.hasBounds());
    Px out;
    std::memcpy(out.data(), copy.bits(), 4);
    EXPECT_EQ(out, c.expect);
    EXPECT_EQ(At(dib, 0, 0), c.in) << "the source is not changed";
}

INSTANTIATE_TEST_SUITE_P(Table, Light,
    ::testing::Values(LightCase { "FullWhiteAtAlpha", { 10, 20, 30, 128 }, 100, { 128, 128, 128, 128 } },
        LightCase { "FullBlack", { 10, 20, 30, 128 }, -100, { 0, 0, 0, 128 } },
        // k = 127.5; a * k = 16320 -> delta 64
        LightCase { "HalfLight", { 10, 20, 100, 128 }, 50, { 74, 84, 128, 128 } },
        // -10 %: k = -25.5; 255 * k = -6502.5 -> -6502 (half to even); / 255 = -25
        LightCase { "SmallDarkening", { 100, 20, 5, 255 }, -10, { 75, 0, 0, 255 } },
        LightCase { "TransparentUntouched", { 0, 0, 0, 0 }, 100, { 0, 0, 0, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scale, BilinearRowWeightsTwoByTwoToFourByFour)
{
    // Memory row 0 (bottom) all 0, memory row 1 (top) all 200: rows are easy to tell apart.
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    test::Fill(dib, { { 200, 200, 200, 200 }, { 200, 200, 200, 200 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } });
    PreparedCopy out;
    qint32 dw = 4, dh = 4;
    float light = 0;
    ASSERT_TRUE(OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, true, 0, 0, 2, 2, 0, 0, dw, dh, light));
    ASSERT_EQ(out.rows, 4);
    // Target rows from the bottom: 0, 1, 2 take source row 0 alone; 3 mixes rows 1 and 0.
    const uchar expected[4] = { 0, 0, 0, 100 };
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(out.bits()[r * 16], expected[r]) << "target row " << r;
}

TEST(Scale, BilinearColumnsAndNearest)
{
    // One row: 0 and 100 in blue. xr = 0.5: columns 0, 0.5, 1, 1.5 -> last column alone.
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 1));
    test::Fill(dib, { { 0, 0, 0, 255 }, { 100, 0, 0, 255 } });
    PreparedCopy out;
    qint32 dw = 4, dh = 1;
    float light = 0;
    ASSERT_TRUE(OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, true, 0, 0, 2, 1, 0, 0, dw, dh, light));
    EXPECT_EQ(out.bits()[0], 0);
    EXPECT_EQ(out.bits()[4], 50);
    EXPECT_EQ(out.bits()[8], 100);
    EXPECT_EQ(out.bits()[12], 100);

    dw = 4;
    ASSERT_TRUE(OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, false, 0, 0, 2, 1, 0, 0, dw, dh, light));
    EXPECT_EQ(out.bits()[4], 0);
    EXPECT_EQ(out.bits()[8], 100);
}

TEST(Scale, BilinearKeepsTheWholeNumberPart)
{
    // 2 -> 11 columns: column 3 samples at 6/11, and 55 x 6/11 is 29.999999999999996 in
    // doubles, stored as 29 (the whole-number part, not rounded).
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 1));
    test::Fill(dib, { { 0, 0, 0, 0 }, { 55, 55, 55, 55 } });
    PreparedCopy out;
    qint32 dw = 11, dh = 1;
    float light = 0;
    ASSERT_TRUE(OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, true, 0, 0, 2, 1, 0, 0, dw, dh, light));
    EXPECT_EQ(out.bits()[0], 0);
    EXPECT_EQ(out.bits()[3 * 4], 29);
    EXPECT_EQ(out.bits()[3 * 4 + 3], 29);
    EXPECT_EQ(out.bits()[10 * 4], 55);
}

// Byte x row weight x column weight rounds differently from byte x (row weight x column
// weight), and the whole-number rule shows it on a uniform picture: 2 x 2 of 59 to 3 x 3
// keeps 59 everywhere but one pixel, which comes out 58; 2 x 2 of 3 to 3 x 7 stays 3 everywhere
// (the other order would give one 2). 7 x 2 to 3 x 3 is a strong reduction.
TEST(Scale, BilinearMultipliesInTheFixedOrder)
{
    struct Uniform
    {
        uchar value;
        qint32 srcWidth, destWidth, destHeight;
        qint64 lowerPixel; // in memory order, -1 = none
    };
    for (const Uniform& u :
        { Uniform { 59, 2, 3, 3, 7 }, Uniform { 3, 2, 3, 7, -1 }, Uniform { 59, 7, 3, 3, 8 } }) {
        c32bppDIB dib;
        ASSERT_TRUE(dib.InitializeDIB(u.srcWidth, 2));
        test::FillAll(dib, { u.value, u.value, u.value, u.value });
        PreparedCopy out;
        qint32 dw = u.destWidth, dh = u.destHeight;
        float light = 0;
        ASSERT_TRUE(OwnRenderer::ScaleImage(
            out, nullptr, dib, nullptr, true, 0, 0, u.srcWidth, 2, 0, 0, dw, dh, light));
        for (qint64 i = 0; i < qint64(out.bytes.size()); ++i)
            ASSERT_EQ(int(out.bytes[size_t(i)]), i / 4 == u.lowerPixel ? u.value - 1 : u.value)
                << "value " << int(u.value) << " from " << u.srcWidth << " columns, pixel " << i / 4
                << ", byte " << i % 4;
    }
}

TEST(Scale, NegativeTargetOriginSkipsColumns)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(10, 1));
    for (int x = 0; x < 10; ++x)
        dib.ScanLine(0)[4 * x] = uchar(x * 10);
    PreparedCopy out;
    qint32 dw = 20, dh = 1;
    float light = 0;
    ASSERT_TRUE(
        OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, false, 0, 0, 10, 1, -5, 0, dw, dh, light));
    EXPECT_EQ(dw, 15);
    EXPECT_EQ(out.bits()[0], 20); // target column 5 -> source column 2
    dw = 20;
    EXPECT_FALSE(
        OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, false, 0, 0, 10, 1, -20, 0, dw, dh, light));
    dw = 20;
    EXPECT_FALSE(OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, false, 5, 0, 10, 1, 0, 0, dw, dh, light))
        << "a rectangle past the picture is refused";
}

// The bilinear rule written out plainly, one byte at a time: positions and weights in doubles,
// byte x row weight x column weight summed in a fixed order, the whole-number part stored.
// Rows are memory rows (bottom-up), as the scaler walks them.
PreparedCopy BilinearByTheRule(const c32bppDIB& in, qint32 SrcX, qint32 SrcY, qint32 srcWidth,
    qint32 srcHeight, qint32 destX, qint32 destY, qint32 destWidth, qint32 destHeight)
{
    const double xr = double(srcWidth) / double(destWidth), yr = double(srcHeight) / double(destHeight);
    const qint64 ox = destX < 0 ? -qint64(destX) : 0;
    const qint64 w = destWidth - ox, h = destHeight + qMin(destY, 0);
    const qint64 sy0 = qint64(in.Height()) - srcHeight - SrcY;
    const qint64 lastCol = qint64(SrcX) + srcWidth - 1;
    PreparedCopy out;
    out.Allocate(qint32(w), qint32(h));
    auto byteAt = [&in](qint64 memoryRow, qint64 col, int b) {
        return in.BitsPointer()[(memoryRow * in.Width() + col) * 4 + b];
    };
    for (qint64 r = 0; r < h; ++r) {
        const double ys = double(r) * yr + double(sy0);
        qint64 iy = qint64(std::floor(ys));
        const double f = ys - double(iy);
        iy = qBound(qint64(0), iy, qint64(in.Height()) - 1);
        const qint64 rowA = iy, rowB = iy == 0 ? 0 : iy - 1;
        const double wa = iy == 0 ? 1.0 : f, wb = iy == 0 ? 0.0 : 1.0 - f;
        for (qint64 i = 0; i < w; ++i) {
            const double xs = SrcX + double(i + ox) * xr;
            qint64 ix = qint64(std::floor(xs));
            const double g = xs - double(ix);
            double w0 = 1.0 - g, w1 = g;
            if (ix >= lastCol) {
                ix = qMin(ix, lastCol);
                w0 = 1.0;
                w1 = 0.0;
            }
            const qint64 ix1 = w1 != 0.0 ? ix + 1 : ix;
            for (int b = 0; b < 4; ++b) {
                double sum = double(byteAt(rowA, ix, b)) * wa * w0;
                sum += double(byteAt(rowA, ix1, b)) * wa * w1;
                sum += double(byteAt(rowB, ix, b)) * wb * w0;
                sum += double(byteAt(rowB, ix1, b)) * wb * w1;
                out.bits()[(r * w + i) * 4 + b] = uchar(qMin(255.0, sum));
            }
        }
    }
    return out;
}

struct BilinearCase
{
    const char* name;
    qint32 SrcX, SrcY, srcWidth, srcHeight;
    qint32 destX, destY, destWidth, destHeight;
};

class BilinearRule : public ::testing::TestWithParam<BilinearCase>
{
};

// The scaler's output is the plain rule's to the bit, for enlargements, reductions, odd
// ratios, one-pixel rectangles and clipped target origins, on colours up to their alpha and
// a few damaged ones above it.
TEST_P(BilinearRule, ScalerAgreesWithThePlainRule)
{
    const BilinearCase& c = GetParam();
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(37, 23));
    quint32 seed = 4242;
    uchar* p = dib.BitsPointer();
    for (qint64 i = 0; i < dib.byteCount(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        const quint32 a = (i / 4) % 7 == 0 ? 255 : (seed >> 16) & 0xFF;
        p[i + 3] = uchar(a);
        for (int b = 0; b < 3; ++b) {
            seed = seed * 1103515245u + 12345u;
            p[i + b] = uchar((i / 4) % 11 == 0 ? (seed >> 16) & 0xFF : ((seed >> 16) & 0xFF) * a / 255);
        }
    }
    const PreparedCopy expected = BilinearByTheRule(
        dib, c.SrcX, c.SrcY, c.srcWidth, c.srcHeight, c.destX, c.destY, c.destWidth, c.destHeight);
    for (bool plain : { false, true }) {
        PlainKernels kernels(plain);
        PreparedCopy out;
        qint32 dw = c.destWidth, dh = c.destHeight;
        float light = 0;
        ASSERT_TRUE(OwnRenderer::ScaleImage(out, nullptr, dib, nullptr, true, c.SrcX, c.SrcY, c.srcWidth,
            c.srcHeight, c.destX, c.destY, dw, dh, light));
        ASSERT_EQ(out.width, expected.width);
        ASSERT_EQ(out.rows, expected.rows);
        for (size_t i = 0; i < out.bytes.size(); ++i)
            ASSERT_EQ(int(out.bytes[i]), int(expected.bytes[i]))
                << (plain ? "plain code" : "wide kernels") << ": pixel " << i / 4 % size_t(out.width)
                << ", memory row " << i / 4 / size_t(out.width) << ", byte " << i % 4;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BilinearRule,
    ::testing::Values(BilinearCase { "Enlarge", 0, 0, 37, 23, 0, 0, 80, 61 },
        BilinearCase { "EnlargeOddRatio", 0, 0, 37, 23, 0, 0, 59, 47 },
        BilinearCase { "Reduce", 3, 2, 30, 20, 0, 0, 17, 9 },
        BilinearCase { "ReduceStrongly", 0, 0, 37, 23, 0, 0, 9, 5 },
        BilinearCase { "SameSize", 0, 0, 37, 23, 0, 0, 37, 23 },
        BilinearCase { "OnePixel", 5, 4, 1, 1, 0, 0, 7, 7 },
        BilinearCase { "OneColumnWide", 36, 0, 1, 23, 0, 0, 9, 40 },
        BilinearCase { "InnerRectangle", 7, 5, 20, 11, 0, 0, 43, 29 },
        BilinearCase { "ClippedOrigin", 2, 1, 33, 21, -9, -4, 71, 50 }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Render ------------------------------------------------------------------------------

struct Scene
{
    c32bppDIB source;
    c32bppDIB host;
    Scene(qint32 w = 4, qint32 h = 3)
    {
        source.InitializeDIB(w, h);
        test::FillGradient(source);
        source.ScanLine(0)[3] = 128; // one translucent pixel
        source.ScanLine(0)[0] = 100;
        source.ScanLine(0)[1] = 0;
        source.ScanLine(0)[2] = 0;
        host.InitializeDIB(8, 8);
        test::FillAll(host, { 255, 255, 255, 255 });
    }
};

TEST(Render, OpacityAndArgumentRules)
{
    GdiPlusOff off;
    Scene s;
    c32bppDIB empty;
    DeviceContext none;
    EXPECT_TRUE(s.source.Render(none, 0, 0, 0, 0, 0, 0, 0, 0, 0)) << "opacity 0 reports drawn";
    EXPECT_FALSE(empty.Render(none, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(s.source.Render(none)) << "no target";
    EXPECT_FALSE(empty.Render(DeviceContext(&s.host)));
    EXPECT_FALSE(s.source.Render(DeviceContext(&s.source))) << "never into itself";

    // 150 % is 50 %, 200 % is 100 %: compare with explicit 50 and 100.
    auto drawn = [&](qint32 opacity) {
        Scene t;
        EXPECT_TRUE(t.source.Render(DeviceContext(&t.host), 1, 1, 0, 0, 0, 0, 0, 0, opacity));
        return test::Bytes(t.host);
    };
    EXPECT_EQ(drawn(150), drawn(50));
    EXPECT_EQ(drawn(200), drawn(100));
    EXPECT_NE(drawn(50), drawn(100));
}

TEST(Render, OwnPathBlendsIntoHostToTheBit)
{
    GdiPlusOff off;
    Scene s;
    s.source.SetAlphaBlendFriendly(false);
    ASSERT_TRUE(s.source.Render(DeviceContext(&s.host), 2, 3));
    EXPECT_EQ(s.source.LastRenderPath(), c32bppDIB::RenderPath::Own);
    EXPECT_EQ(At(s.host, 2, 3), (Px { 227, 127, 127, 255 }));
    EXPECT_EQ(At(s.host, 3, 3), At(s.source, 1, 0));
    EXPECT_EQ(At(s.host, 1, 3), (Px { 255, 255, 255, 255 }));
}

TEST(Render, HostSmallerThanRectangleGetsOverlapOnly)
{
    GdiPlusOff off;
    Scene s(6, 6);
    c32bppDIB small;
    ASSERT_TRUE(small.InitializeDIB(3, 3));
    s.source.SetAlphaBlendFriendly(false);
    ASSERT_TRUE(s.source.Render(DeviceContext(&small), 1, 1));
    EXPECT_EQ(At(small, 2, 2), At(s.source, 1, 1));
    EXPECT_EQ(At(small, 0, 0), (Px { 0, 0, 0, 0 }));
    // Entirely outside: nothing to draw.
    EXPECT_FALSE(s.source.Render(DeviceContext(&small), 5, 5));
    EXPECT_FALSE(s.source.Render(DeviceContext(&small), -10, 0));
}

TEST(Render, NegativeSourceWidthMirrors)
{
    GdiPlusOff off;
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(3, 1));
    test::Fill(src, { { 1, 1, 1, 255 }, { 2, 2, 2, 255 }, { 3, 3, 3, 255 } });
    c32bppDIB host;
    ASSERT_TRUE(host.InitializeDIB(3, 1));
    ASSERT_TRUE(src.Render(DeviceContext(&host), 0, 0, 3, 0, 0, 0, -3, 0));
    EXPECT_EQ(At(host, 0, 0)[0], 3);
    EXPECT_EQ(At(host, 2, 0)[0], 1);
    // Mirrored at a negative position is clipped, not moved.
    host.EraseDIB();
    ASSERT_TRUE(src.Render(DeviceContext(&host), -1, 0, -3, 0));
    EXPECT_EQ(At(host, 0, 0)[0], 2);
    EXPECT_EQ(At(host, 1, 0)[0], 1);
    EXPECT_EQ(At(host, 2, 0)[3], 0);
}

TEST(Render, LightOnPartOfTheSourceLightsThatPart)
{
    GdiPlusOff off;
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(2, 2));
    test::Fill(src, { { 10, 10, 10, 255 }, { 20, 20, 20, 255 }, { 30, 30, 30, 255 }, { 40, 40, 40, 255 } });
    c32bppDIB host;
    ASSERT_TRUE(host.InitializeDIB(1, 1));
    // Top-right pixel (20) lit by 10 % (delta 25): 45.
    ASSERT_TRUE(
        src.Render(DeviceContext(&host), 0, 0, 1, 1, 1, 0, 1, 1, 100, true, true, nullptr, -1, 10.0f));
    EXPECT_EQ(At(host, 0, 0), (Px { 45, 45, 45, 255 }));
    // 150 % light is ignored.
    ASSERT_TRUE(
        src.Render(DeviceContext(&host), 0, 0, 1, 1, 1, 0, 1, 1, 100, true, true, nullptr, -1, 150.0f));
    EXPECT_EQ(At(host, 0, 0), (Px { 20, 20, 20, 255 }));
}

TEST(Render, PathChoice)
{
    Scene s;
    DeviceContext host(&s.host);
    // GDI+ on, no token: unscaled plain drawing goes to the system blender.
    ASSERT_TRUE(s.source.isGDIplusEnabled());
    ASSERT_TRUE(s.source.Render(host));
    EXPECT_EQ(s.source.LastRenderPath(), c32bppDIB::RenderPath::AlphaBlend);
    // Light keeps the blender out.
    ASSERT_TRUE(s.source.Render(host, 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 50));
    EXPECT_EQ(s.source.LastRenderPath(), c32bppDIB::RenderPath::GdiPlus);
    // With a token held every unrotated drawing goes through GDI+.
    s.source.SetGdiToken(-1);
    ASSERT_TRUE(s.source.Render(host));
    EXPECT_EQ(s.source.LastRenderPath(), c32bppDIB::RenderPath::GdiPlus);
    // 360 and 720 degrees are not rotations; 0.5 is.
    ASSERT_TRUE(s.source.Render(host, 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 720.0f));
    EXPECT_EQ(s.source.LastRenderPath(), c32bppDIB::RenderPath::GdiPlus);
    ASSERT_TRUE(s.source.Render(host, 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 0.5f));
    EXPECT_EQ(s.source.LastRenderPath(), c32bppDIB::RenderPath::Rotated);

    GdiPlusOff off;
    c32bppDIB plain;
    ASSERT_FALSE(plain.isGDIplusEnabled());
    ASSERT_TRUE(plain.InitializeDIB(2, 2));
    ASSERT_TRUE(plain.Render(host, 0, 0, 4, 4));
    EXPECT_EQ(plain.LastRenderPath(), c32bppDIB::RenderPath::AlphaBlend)
        << "no high-quality flag without GDI+: scaling may use the blender";
    plain.SetHighQualityInterpolation(true);
    ASSERT_TRUE(plain.Render(host, 0, 0, 4, 4));
    EXPECT_EQ(plain.LastRenderPath(), c32bppDIB::RenderPath::Own);
}

// Every path leaves the drawn picture's pixels as they were.
TEST(Render, NoPathChangesTheSource)
{
    for (bool gdi : { true, false }) {
        cGDIPlus::SetAvailable(gdi);
        Scene s(5, 4);
        s.source.SetGDIplusEnabled(gdi);
        s.source.SetGdiToken(gdi ? -1 : 0);
        const QByteArray before = test::Bytes(s.source);
        DeviceContext host(&s.host);
        s.source.Render(host, 0, 0, -5, -4);
        s.source.Render(host, 1, 1, 7, 3, 1, 1, 2, 2, 60, true, true, nullptr, 1, 20);
        s.source.Render(host, 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 33.0f);
        s.source.Render(host, 0, 0, -6, 5, 0, 0, 0, 0, 40, true, true, nullptr, 3, -30, 200.0f);
        QByteArray png;
        s.source.SaveToStream_PNG(png);
        EXPECT_EQ(test::Bytes(s.source), before) << "gdi " << gdi;
    }
    cGDIPlus::SetAvailable(true);
}

// The own path and Qt's painter agree (within rounding) on a painter target.
TEST(Render, OwnPathOnPainterMatchesHost)
{
    GdiPlusOff off;
    Scene s;
    s.source.SetAlphaBlendFriendly(false);
    QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        ASSERT_TRUE(s.source.Render(DeviceContext(&painter), 2, 3, 0, 0, 0, 0, 0, 0, 70));
    }
    ASSERT_TRUE(s.source.Render(DeviceContext(&s.host), 2, 3, 0, 0, 0, 0, 0, 0, 70));
    const QImage fromHost = s.host.ToImage();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const QRgb a = canvas.pixel(x, y), b = fromHost.pixel(x, y);
            EXPECT_NEAR(qRed(a), qRed(b), 2) << x << "," << y;
            EXPECT_NEAR(qBlue(a), qBlue(b), 2) << x << "," << y;
        }
}

TEST(Render, GdiPlusMirrorsWithinTheSameRectangle)
{
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(3, 1));
    test::Fill(src, { { 1, 1, 1, 255 }, { 2, 2, 2, 255 }, { 3, 3, 3, 255 } });
    src.SetGdiToken(-1);
    src.SetHighQualityInterpolation(false);
    c32bppDIB host;
    ASSERT_TRUE(host.InitializeDIB(5, 1));
    ASSERT_TRUE(src.Render(DeviceContext(&host), 1, 0, -3, 0));
    EXPECT_EQ(src.LastRenderPath(), c32bppDIB::RenderPath::GdiPlus);
    EXPECT_EQ(At(host, 1, 0)[0], 3);
    EXPECT_EQ(At(host, 3, 0)[0], 1);
    EXPECT_EQ(At(host, 0, 0)[3], 0);
    EXPECT_EQ(At(host, 4, 0)[3], 0);
}

// ---- rotation ----------------------------------------------------------------------------

QRect OpaqueBounds(const c32bppDIB& dib)
{
    QRect r;
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            if (At(dib, x, y)[3])
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

TEST(Rotate, NinetyDegreesOwnPath)
{
    GdiPlusOff off;
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(40, 20));
    test::FillAll(src, { 10, 20, 30, 255 });
    src.ScanLine(0)[0] = 99; // top-left marker
    c32bppDIB host;
    ASSERT_TRUE(host.InitializeDIB(100, 100));
    ASSERT_TRUE(
        src.Render(DeviceContext(&host), 30, 40, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 90.0f));
    EXPECT_EQ(src.LastRenderPath(), c32bppDIB::RenderPath::Rotated);
    // 20 wide, 40 high, centred on the unrotated centre (50, 50).
    EXPECT_EQ(OpaqueBounds(host), QRect(40, 30, 20, 40));
    // Clockwise: the top-left corner goes to the top-right.
    EXPECT_EQ(At(host, 59, 30)[0], 99);

    // -90 equals 270.
    c32bppDIB a, b;
    ASSERT_TRUE(a.InitializeDIB(100, 100));
    ASSERT_TRUE(b.InitializeDIB(100, 100));
    src.Render(DeviceContext(&a), 30, 40, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, -90);
    src.Render(DeviceContext(&b), 30, 40, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 270);
    EXPECT_EQ(test::Bytes(a), test::Bytes(b));
    const QRect turned = OpaqueBounds(a);
    EXPECT_EQ(turned.size(), QSize(20, 40));
    EXPECT_LE(qAbs(turned.center().x() - 50), 1);
    EXPECT_LE(qAbs(turned.center().y() - 50), 1);
    EXPECT_EQ(At(a, turned.left(), turned.bottom())[0], 99)
        << "counter-clockwise: top-left goes to bottom-left";
}

TEST(Rotate, FractionalAngleTurnsByWholeDegreesOnOwnPath)
{
    GdiPlusOff off;
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(30, 10));
    test::FillGradient(src);
    auto draw = [&](float angle) {
        c32bppDIB host;
        host.InitializeDIB(60, 60);
        src.Render(DeviceContext(&host), 15, 25, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, angle);
        return test::Bytes(host);
    };
    EXPECT_EQ(draw(45.6f), draw(46.0f));
    EXPECT_EQ(draw(0.4f), draw(360.0f)) << "0.4 rotates by 0 whole degrees";
}

// Turned pictures come out the same to the bit from the AVX2 kernels and from the plain code:
// several angles, with and without smoothing, scaled, and with rectangles that reach the
// picture's last column and bottom row (where the mix has a single column or row).
TEST(Rotate, WideKernelsAgreeWithThePlainCode)
{
    GdiPlusOff off;
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(53, 37));
    quint32 seed = 99;
    uchar* p = src.BitsPointer();
    for (qint64 i = 0; i < src.byteCount(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        const quint32 a = (i / 4) % 5 == 0 ? 255 : (i / 4) % 13 == 0 ? 0 : (seed >> 16) & 0xFF;
        p[i + 3] = uchar(a);
        for (int b = 0; b < 3; ++b) {
            seed = seed * 1103515245u + 12345u;
            p[i + b] = uchar(((seed >> 16) & 0xFF) * a / 255);
        }
    }
    struct Turn
    {
        float angle;
        qint32 destWidth, destHeight, SrcX, SrcY, srcWidth, srcHeight;
    };
    const Turn turns[] = { { 30, 53, 37, 0, 0, 53, 37 }, { -73, 80, 41, 0, 0, 53, 37 },
        { 45, 20, 20, 0, 17, 20, 20 }, { 200, 30, 60, 0, 9, 40, 28 }, { 17, 60, 50, 0, 0, 53, 37 } };
    c32bppDIB blank;
    ASSERT_TRUE(blank.InitializeDIB(130, 130));
    test::FillAll(blank, { 10, 20, 30, 255 });
    for (const Turn& turn : turns)
        for (bool smooth : { true, false }) {
            src.SetHighQualityInterpolation(smooth);
            auto draw = [&](bool plain) {
                PlainKernels kernels(plain);
                c32bppDIB host;
                host.InitializeDIB(130, 130);
                test::FillAll(host, { 10, 20, 30, 255 });
                src.Render(DeviceContext(&host), 65, 65, turn.destWidth, turn.destHeight, turn.SrcX, turn.SrcY,
                    turn.srcWidth, turn.srcHeight, 100, true, true, nullptr, -1, 0, turn.angle, true);
                return test::Bytes(host);
            };
            const QByteArray wide = draw(false);
            EXPECT_NE(wide, test::Bytes(blank)) << "angle " << turn.angle << " drew nothing";
            EXPECT_EQ(wide, draw(true)) << "angle " << turn.angle << (smooth ? " smooth" : " nearest");
        }
}

// Uniform pictures show the fixed order of the products: the whole-number rule turns some of
// their pixels one lower, and which ones depends on how each product was rounded.
TEST(Rotate, WideKernelsAgreeWithThePlainCodeOnUniformPictures)
{
    GdiPlusOff off;
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(23, 17));
    src.SetHighQualityInterpolation(true);
    for (int v = 1; v < 256; v += 2) {
        test::FillAll(src, { uchar(v), uchar(v), uchar(v), uchar(v) });
        auto draw = [&](bool plain) {
            PlainKernels kernels(plain);
            c32bppDIB host;
            host.InitializeDIB(40, 40);
            src.Render(
                DeviceContext(&host), 20, 20, 29, 19, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 33.0f, true);
            return test::Bytes(host);
        };
        ASSERT_EQ(draw(false), draw(true)) << "value " << v;
    }
}

TEST(Rotate, GdiPlusAgreesWithOwnPathOnRightAngles)
{
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(40, 20));
    test::FillAll(src, { 10, 20, 30, 255 });
    src.SetHighQualityInterpolation(false);
    c32bppDIB own, gdi;
    ASSERT_TRUE(own.InitializeDIB(100, 100));
    ASSERT_TRUE(gdi.InitializeDIB(100, 100));
    ASSERT_TRUE(
        src.Render(DeviceContext(&gdi), 30, 40, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 90.0f));
    {
        GdiPlusOff off;
        c32bppDIB plain;
        plain.InitializeDIB(40, 20);
        test::FillAll(plain, { 10, 20, 30, 255 });
        ASSERT_TRUE(plain.Render(
            DeviceContext(&own), 30, 40, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 90.0f));
    }
    EXPECT_EQ(OpaqueBounds(gdi), OpaqueBounds(own));
}

} // namespace

namespace {

// The row blender (vectorised where the machine allows) agrees with the per-pixel arithmetic
// on every alpha, at several opacities, including rows whose length is not a multiple of 4.
TEST(Blend, RowBlenderMatchesPixelArithmetic)
{
    quint32 seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xFF;
    };
    c32bppDIB source, host, expected;
    ASSERT_TRUE(source.InitializeDIB(257, 16));
    ASSERT_TRUE(host.InitializeDIB(257, 16));
    ASSERT_TRUE(expected.InitializeDIB(257, 16));
    for (qint64 i = 0; i < source.byteCount(); i += 4) {
        uchar* s = source.BitsPointer() + i;
        const quint32 a = (i / 4) % 256;
        s[3] = uchar(a);
        for (int b = 0; b < 3; ++b)
            s[b] = uchar(a ? next() % (a + 1) : 0);
        uchar* d = host.BitsPointer() + i;
        for (int b = 0; b < 4; ++b)
            d[b] = uchar(next());
    }
    for (qint32 opacity : { 255, 254, 128, 77, 1 }) {
        c32bppDIB target;
        ASSERT_TRUE(target.InitializeDIB(257, 16));
        std::memcpy(target.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
        std::memcpy(expected.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
        for (qint64 i = 0; i < source.byteCount(); i += 4)
            OwnRenderer::BlendPixel(
                source.BitsPointer() + i, expected.BitsPointer() + i, opacity, true, false, 0, 0, 0);
        // Rows of 257 pixels leave a tail after the groups the vector code takes.
        for (bool plain : { false, true }) {
            PlainKernels kernels(plain);
            std::memcpy(target.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
            ASSERT_TRUE(OwnRenderer::BlendOntoTarget(
                DeviceContext(&target), PixelSource::Of(source), 0, 0, 0, 0, 257, 16, opacity, -1));
            ASSERT_EQ(test::Bytes(target), test::Bytes(expected)) << "opacity " << opacity << " plain " << plain;
        }
    }
}

// Every alpha against every target value, with the source at its largest valid colours.
TEST(Blend, RowBlenderCoversEveryAlphaAndTargetValue)
{
    c32bppDIB source, host;
    ASSERT_TRUE(source.InitializeDIB(256, 256));
    ASSERT_TRUE(host.InitializeDIB(256, 256));
    for (int dv = 0; dv < 256; ++dv)
        for (int a = 0; a < 256; ++a) {
            uchar* sp = source.ScanLine(dv) + 4 * a;
            sp[0] = uchar(a);
            sp[1] = uchar(a / 2);
            sp[2] = uchar(a / 3);
            sp[3] = uchar(a);
            uchar* dp = host.ScanLine(dv) + 4 * a;
            dp[0] = uchar(dv);
            dp[1] = uchar(255 - dv);
            dp[2] = uchar(dv / 2);
            dp[3] = uchar(dv);
        }
    for (qint32 opacity : { 255, 200, 128, 3 }) {
        c32bppDIB target, expected;
        ASSERT_TRUE(target.InitializeDIB(256, 256));
        ASSERT_TRUE(expected.InitializeDIB(256, 256));
        std::memcpy(target.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
        std::memcpy(expected.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
        for (qint64 i = 0; i < source.byteCount(); i += 4)
            OwnRenderer::BlendPixel(
                source.BitsPointer() + i, expected.BitsPointer() + i, opacity, true, false, 0, 0, 0);
        for (bool plain : { false, true }) {
            PlainKernels kernels(plain);
            std::memcpy(target.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
            ASSERT_TRUE(OwnRenderer::BlendOntoTarget(
                DeviceContext(&target), PixelSource::Of(source), 0, 0, 0, 0, 256, 256, opacity, -1));
            ASSERT_EQ(test::Bytes(target), test::Bytes(expected)) << "opacity " << opacity << " plain " << plain;
        }
    }
}

// Blends `source` onto a copy of `host` both ways (whole rows, and pixel by pixel with the
// per-pixel arithmetic) at (destX, 0) and tells whether the two agree to the bit.
::testing::AssertionResult RowsAgreeWithPixels(
    const c32bppDIB& source, const c32bppDIB& host, qint32 destX, qint32 opacity)
{
    c32bppDIB target, expected;
    if (!target.InitializeDIB(host.Width(), host.Height())
        || !expected.InitializeDIB(host.Width(), host.Height()))
        return ::testing::AssertionFailure() << "no memory";
    std::memcpy(target.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
    std::memcpy(expected.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
    const qint32 w = qMin(source.Width(), host.Width() - destX);
    const qint32 h = qMin(source.Height(), host.Height());
    for (qint32 y = 0; y < h; ++y)
        for (qint32 x = 0; x < w; ++x)
            OwnRenderer::BlendPixel(source.ScanLine(y) + 4 * x, expected.ScanLine(y) + 4 * (destX + x), opacity,
                true, false, 0, 0, 0);
    for (bool plain : { false, true }) {
        PlainKernels kernels(plain);
        std::memcpy(target.BitsPointer(), host.BitsPointer(), size_t(host.byteCount()));
        if (!OwnRenderer::BlendOntoTarget(
                DeviceContext(&target), PixelSource::Of(source), 0, 0, destX, 0, w, h, opacity, -1))
            return ::testing::AssertionFailure() << "blend refused";
        for (qint32 y = 0; y < h; ++y)
            for (qint32 x = 0; x < host.Width(); ++x)
                if (test::At(target, x, y) != test::At(expected, x, y)) {
                    const test::Px got = test::At(target, x, y), want = test::At(expected, x, y);
                    return ::testing::AssertionFailure()
                        << (plain ? "plain code" : "wide kernels") << ": pixel (" << x << ", " << y
                        << ") opacity " << opacity << ": got " << int(got[0]) << "," << int(got[1]) << ","
                        << int(got[2]) << "," << int(got[3]) << " want " << int(want[0]) << "," << int(want[1])
                        << "," << int(want[2]) << "," << int(want[3]);
                }
    }
    return ::testing::AssertionSuccess();
}

// Colours above their alpha (a damaged picture) push the sums past 16 bits; the row blender
// must still hold each byte at 255 exactly where the per-pixel arithmetic does, and leave the
// target alone under alpha 0 whatever colours the pixel carries. Every alpha against every
// colour value, over several targets.
TEST(Blend, RowBlenderMatchesPixelArithmeticOnColoursAboveAlpha)
{
    c32bppDIB source;
    ASSERT_TRUE(source.InitializeDIB(256, 256));
    for (int v = 0; v < 256; ++v)
        for (int a = 0; a < 256; ++a) {
            uchar* sp = source.ScanLine(v) + 4 * a;
            sp[0] = uchar(v);
            sp[1] = uchar(255 - v);
            sp[2] = uchar(v ^ 0x5A);
            sp[3] = uchar(a);
        }
    quint32 seed = 777;
    std::vector<c32bppDIB> hosts(4);
    for (size_t k = 0; k < hosts.size(); ++k) {
        ASSERT_TRUE(hosts[k].InitializeDIB(256, 256));
        uchar* p = hosts[k].BitsPointer();
        for (qint64 i = 0; i < hosts[k].byteCount(); ++i) {
            seed = seed * 1103515245u + 12345u;
            p[i] = k == 0 ? 0 : k == 1 ? 255 : k == 2 ? uchar(seed >> 16) : uchar(i / 1024);
        }
    }
    for (qint32 opacity : { 255, 254, 200, 128, 2, 1, 0 })
        for (size_t k = 0; k < hosts.size(); ++k)
            ASSERT_TRUE(RowsAgreeWithPixels(source, hosts[k], 0, opacity)) << "target " << k;
}

// Runs of eight fully opaque or fully transparent pixels take shortcuts in the row blender;
// mixed runs, runs straddling them and row tails of every length must agree all the same.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Blend, RowBlenderShortcutsForOpaqueAndTransparentRuns)
{
    // Each row is a pattern of runs, 133 pixels long (4 * 32 + 5: blocks of thirty-two and of
    // eight, and a tail, for every path), its first pixels starting on a different alignment in
    // every row of the target.
    const std::vector<std::vector<int>> patterns = {
        { 255 }, // all opaque
        { 0 }, // all transparent
        { 255, 255, 255, 255, 255, 255, 255, 0 }, // one hole per eight
        { 255, 254 },
        { 0, 0, 0, 0, 0, 0, 0, 1 },
        { 255, 255, 255, 255, 0, 0, 0, 0, 128, 255, 255, 255, 255, 255, 255, 255, 255 },
        // A skin's rows: long opaque and transparent runs with antialiased edges between them.
        std::vector<int>(40, 255) + std::vector<int> { 200, 90, 12 } + std::vector<int>(37, 0)
            + std::vector<int> { 30, 160 } + std::vector<int>(33, 255),
        std::vector<int>(35, 0) + std::vector<int>(64, 255) + std::vector<int> { 1, 254 },
    };
    c32bppDIB source, host;
    ASSERT_TRUE(source.InitializeDIB(133, qint32(patterns.size())));
    ASSERT_TRUE(host.InitializeDIB(142, qint32(patterns.size())));
    for (qint32 y = 0; y < source.Height(); ++y)
        for (qint32 x = 0; x < 133; ++x) {
            const std::vector<int>& run = patterns[size_t(y)];
            const uchar a = uchar(run[size_t(x) % run.size()]);
            uchar* sp = source.ScanLine(y) + 4 * x;
            // Transparent pixels carry stray colours: they must still leave the target alone.
            sp[0] = a ? uchar(a * (x + 1) / 134) : uchar(x + 1);
            sp[1] = a ? uchar(a / 3) : 200;
            sp[2] = a;
            sp[3] = a;
        }
    for (qint64 i = 0; i < host.byteCount(); ++i)
        host.BitsPointer()[i] = uchar(i * 37 + 11);
    for (qint32 destX : { 0, 1, 3, 9 })
        for (qint32 opacity : { 255, 128 })
            ASSERT_TRUE(RowsAgreeWithPixels(source, host, destX, opacity)) << "at column " << destX;
}

// The wide kernels give the plain code's bytes on pictures of every kind, at every opacity class
// and at widths around their steps of eight and thirty-two pixels (tails included), placed at
// columns that start their rows off the 32-byte boundary.
struct WideBlendCase
{
    const char* name;
    // Source pixel (b, g, r, a) at column x, row y.
    std::function<Px(qint32 x, qint32 y)> pixel;
};

class WideBlend : public ::testing::TestWithParam<WideBlendCase>
{
};

TEST_P(WideBlend, AgreesWithThePlainCodeAtEveryWidth)
{
    const WideBlendCase& c = GetParam();
    c32bppDIB host;
    ASSERT_TRUE(host.InitializeDIB(300, 5));
    for (qint64 i = 0; i < host.byteCount(); ++i)
        host.BitsPointer()[i] = uchar(i * 131 + 7);
    for (qint32 width : { 1, 3, 7, 8, 9, 15, 31, 32, 33, 40, 63, 64, 65, 97, 255, 257 }) {
        c32bppDIB source;
        ASSERT_TRUE(source.InitializeDIB(width, 5));
        for (qint32 y = 0; y < 5; ++y)
            for (qint32 x = 0; x < width; ++x) {
                const Px p = c.pixel(x, y);
                std::memcpy(source.ScanLine(y) + 4 * x, p.data(), 4);
            }
        for (qint32 destX : { 0, 1, 5, 42 })
            for (qint32 opacity : { 255, 254, 200, 128, 1, 0 })
                ASSERT_TRUE(RowsAgreeWithPixels(source, host, destX, opacity))
                    << c.name << ": width " << width << " at column " << destX;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WideBlend,
    ::testing::Values(
        // Every alpha along the row, colours at most their alpha.
        WideBlendCase { "ramp",
            [](qint32 x, qint32 y) {
                const quint32 a = quint32(x * 7 + y * 3) % 256;
                return Px { uchar(a * quint32(x & 0xFF) / 255), uchar(a / 2), uchar(a), uchar(a) };
            } },
        // Opaque and transparent runs with antialiased edges.
        WideBlendCase { "skin",
            [](qint32 x, qint32 y) {
                const qint32 k = (x + 3 * y) % 48;
                const uchar a = k < 20 ? 255 : k < 23 ? uchar(60 * (k - 19)) : k < 45 ? 0 : uchar(250 - 40 * (k - 45));
                return Px { uchar(a / 3), uchar(a / 2), a, a };
            } },
        // A damaged picture: colours above their alpha, stray colours under alpha 0.
        WideBlendCase { "damaged",
            [](qint32 x, qint32 y) {
                return Px { uchar(255 - x), uchar(x * 13 + y), uchar(200 + x % 56), uchar((x * 29 + y * 11) % 256) };
            } },
        // Opaque but for a few pixels, so that most groups of eight take the blend.
        WideBlendCase { "mostly opaque",
            [](qint32 x, qint32 y) {
                const uchar a = (x + y) % 5 == 0 ? uchar(254 - x % 7) : 255;
                return Px { uchar(x), uchar(y * 40), uchar(a / 2), a };
            } }),
    [](const ::testing::TestParamInfo<WideBlendCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Rows go in the order of memory for speed, but a picture blended onto itself (rows overlapping)
// still reads each row as the picture's order leaves it: row 1 gets row 0, row 2 the new row 1.
TEST(Blend, APictureBlendedOntoItselfReadsItsRowsInThePicturesOrder)
{
    c32bppDIB picture, expected;
    ASSERT_TRUE(picture.InitializeDIB(40, 6));
    ASSERT_TRUE(expected.InitializeDIB(40, 6));
    for (qint32 y = 0; y < 6; ++y)
        for (qint32 x = 0; x < 40; ++x) {
            uchar* p = picture.ScanLine(y) + 4 * x;
            const uchar a = uchar(x % 3 == 0 ? 255 : 60 + 20 * y);
            p[0] = uchar(a * x / 40);
            p[1] = uchar(a / (y + 1));
            p[2] = uchar(a / 2);
            p[3] = a;
        }
    std::memcpy(expected.BitsPointer(), picture.BitsPointer(), size_t(picture.byteCount()));
    for (qint32 y = 1; y < 6; ++y)
        for (qint32 x = 0; x < 40; ++x)
            OwnRenderer::BlendPixel(expected.ScanLine(y - 1) + 4 * x, expected.ScanLine(y) + 4 * x, 200, true,
                false, 0, 0, 0);
    ASSERT_TRUE(OwnRenderer::BlendOntoTarget(
        DeviceContext(&picture), PixelSource::Of(picture), 0, 0, 0, 1, 40, 5, 200, -1));
    EXPECT_EQ(test::Bytes(picture), test::Bytes(expected));
}

#if defined(VELTRANA_HAVE_AVX2_KERNEL)
__attribute__((target("avx2"))) std::vector<quint16> DivideEverySixteenBitValue()
{
    std::vector<quint16> quotients(65536);
    const __m256i step = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int base = 0; base < 65536; base += 16) {
        const __m256i x = _mm256_add_epi16(_mm256_set1_epi16(short(base)), step);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(quotients.data() + base), ExactDivide255(x));
    }
    return quotients;
}

// The blend kernels' product of a byte and a weight below 255, divided by 255, as one high
// multiplication: every byte against every such weight.
TEST(Blend, ByteTimesWeightOver255IsExactForEveryByteAndWeight)
{
    for (quint32 v = 0; v < 256; ++v)
        for (quint32 k = 0; k < 255; ++k)
            ASSERT_EQ((v * (257 * k + 1)) >> 16, v * k / 255) << "v = " << v << ", k = " << k;
}

// The blend kernels' division by 255 is the plain truncating division for all 65536 inputs.
TEST(Blend, VectorDivisionBy255IsExactForEverySixteenBitValue)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this machine has no AVX2";
    const std::vector<quint16> quotients = DivideEverySixteenBitValue();
    for (quint32 x = 0; x < 65536; ++x)
        ASSERT_EQ(quotients[x], x / 255) << "x = " << x;
}
#endif

} // namespace

namespace {

TEST(Render, PainterHeldOnTheHostStaysActive)
{
    c32bppDIB src, host;
    ASSERT_TRUE(src.InitializeDIB(2, 2));
    test::FillAll(src, { 1, 2, 3, 255 });
    ASSERT_TRUE(host.InitializeDIB(4, 4));
    QPainter* held = host.LoadDIBinDC(true);
    ASSERT_NE(held, nullptr);
    src.SetGdiToken(-1); // through the painter-based path
    ASSERT_TRUE(src.Render(DeviceContext(&host), 1, 1, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 20));
    EXPECT_TRUE(host.IsDCLoaded());
    EXPECT_TRUE(held->isActive());
    host.LoadDIBinDC(false);
    EXPECT_FALSE(host.IsDCLoaded());
    EXPECT_EQ(At(host, 1, 1)[3], 255);
}

} // namespace

namespace {

// Sizes and positions from the edges of the integer range, on every path: a clear result,
// never an out-of-bounds access (the sanitizer build runs this too).
TEST(Render, HostileArgumentsNeverCrash)
{
    const qint32 big = std::numeric_limits<qint32>::max();
    const qint32 small = std::numeric_limits<qint32>::min();
    const qint32 values[] = { 0, 1, -1, 3, -3, 7, 100000, -100000, big, small };
    const float angles[] = { 0.0f, 30.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f };
    auto neg = [big, small](qint32 x) { return x == small ? big : -x; };
    for (bool gdi : { true, false }) {
        cGDIPlus::SetAvailable(gdi);
        c32bppDIB src, host;
        ASSERT_TRUE(src.InitializeDIB(3, 2));
        test::FillGradient(src);
        ASSERT_TRUE(host.InitializeDIB(5, 5));
        const QByteArray before = test::Bytes(src);
        for (qint32 v : values)
            for (qint32 w : values)
                for (float angle : angles) {
                    src.Render(DeviceContext(&host), v, neg(v), w, v, v, w, w, neg(w), 100, true, true,
                        nullptr, -1, 0, angle);
                    src.Render(DeviceContext(&host), w, v, neg(w), w, neg(v), v, v, w, 37, true, true,
                        nullptr, 2, 10, angle, true);
                }
        EXPECT_EQ(test::Bytes(src), before);

        QByteArray out;
        EXPECT_FALSE(src.GetDIBbits(out, true, true, true, true, true, big, 0));
        EXPECT_FALSE(src.GetDIBbits(out, true, true, true, true, true, 0, 0, small, small));
        EXPECT_FALSE(src.SetDIBbits(QByteArray(4, 'x'), true, true, true, true, 0, 0, big, big));
        std::unique_ptr<c32bppDIB> copy;
        src.CopyImageTo(copy, small, 3);
        src.CopyImageTo(copy, big, big);
        src.CopyImageTo(copy, -100000, -100000);
        EXPECT_EQ(src.CreateDropShadow(big)->Width(), 23);
    }
    cGDIPlus::SetAvailable(true);
}

} // namespace

namespace {

TEST(Render, CentreOnTheGivenPoint)
{
    cGDIPlus::SetAvailable(false);
    c32bppDIB src;
    ASSERT_TRUE(src.InitializeDIB(4, 2));
    test::FillAll(src, { 9, 9, 9, 255 });
    c32bppDIB host;
    ASSERT_TRUE(host.InitializeDIB(8, 8));
    ASSERT_TRUE(
        src.Render(DeviceContext(&host), 4, 4, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 0, true));
    EXPECT_EQ(OpaqueBounds(host), QRect(2, 3, 4, 2));
    // Mirrored: the half of the absolute size, so the same place.
    host.EraseDIB();
    ASSERT_TRUE(
        src.Render(DeviceContext(&host), 4, 4, -4, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 0, true));
    EXPECT_EQ(OpaqueBounds(host), QRect(2, 3, 4, 2));
    cGDIPlus::SetAvailable(true);
    // Turned half way round (through the Qt-backed layer) about the same centre.
    c32bppDIB turnedSource;
    ASSERT_TRUE(turnedSource.InitializeDIB(4, 2));
    test::FillAll(turnedSource, { 9, 9, 9, 255 });
    turnedSource.SetHighQualityInterpolation(false);
    host.EraseDIB();
    ASSERT_TRUE(turnedSource.Render(
        DeviceContext(&host), 4, 4, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 180, true));
    EXPECT_EQ(OpaqueBounds(host), QRect(2, 3, 4, 2));
}

} // namespace
