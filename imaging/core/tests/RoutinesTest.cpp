/*
 * Checks the alpha classification, row-size, byte-order, pointer-offset, grey-weight and region
 * routines against expected values worked out by hand. The classification cases form a table: one
 * parameterised test loads each 2 x 2 picture, asks for a verdict without touching the pixels,
 * then repeats the call with fixing on. The region tests build small pictures in which only the
 * alpha byte matters and compare the resulting QRegion with explicit rectangles. Some of them
 * share one lazily filled picture, so a test must not alter it.
 */
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/tests/PixelFixtures.h"

#include <QRegion>
#include <gtest/gtest.h>

using namespace imaging;
using imaging::test::Px;

namespace {

struct ClassifyCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::vector<Px> pixels; // 2 x 2, top row first
    // 0 lets the pixels decide the verdict; -1 skips that and forces an opaque result.
    qint32 typeIn;
    qint32 expectType;
    bool expectAlpha;
    std::vector<Px> fixed; // pixels after fixing
};

class Classify : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(Classify, VerdictAndFix)
{
    const ClassifyCase& c = GetParam();
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    // Index i maps to row i / 2 and column i % 2, so entry 2 is the bottom-left pixel.
    for (size_t i = 0; i < 4; ++i)
        std::memcpy(dib.ScanLine(qint32(i / 2)) + 4 * (i % 2), c.pixels[i].data(), 4);
    const QByteArray before = test::Bytes(dib);

    qint32 type = c.typeIn;
    // The stride of 8 is two pixels of 4 bytes each.
    EXPECT_EQ(ClassifyAlphaChannel(dib.BitsPointer(), 2, 2, 8, false, type), c.expectAlpha);
    EXPECT_EQ(type, c.expectType);
    EXPECT_EQ(test::Bytes(dib), before) << "no fix must leave the pixels";

    // The first call wrote its verdict into type, so the input must be restored before the second.
    type = c.typeIn;
    ClassifyAlphaChannel(dib.BitsPointer(), 2, 2, 8, true, type);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(test::At(dib, qint32(i % 2), qint32(i / 2)), c.fixed[i]) << "pixel " << i;
}

const Px kOpaque { 1, 2, 3, 255 };

// Type 1 is opaque, 6 straight and 7 premultiplied alpha. One colour byte above its alpha makes
// the whole picture straight, and fixing then scales every pixel: in BottomLeftProvesStraight, 200
// > 128 in the third pixel also turns the first pixel's 100 into 100 * 128 / 255 = 50.
INSTANTIATE_TEST_SUITE_P(Table, Classify,
    ::testing::Values(ClassifyCase { "AllZeroIsOpaqueBlack",
                          { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }, 0, 1, false,
                          { { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 } } },
        ClassifyCase { "AllOpaque", { kOpaque, kOpaque, kOpaque, kOpaque }, 0, 1, false,
            { kOpaque, kOpaque, kOpaque, kOpaque } },
        ClassifyCase { "ColourUnderZeroAlphaIsStraight", { kOpaque, { 10, 20, 30, 0 }, kOpaque, kOpaque }, 0,
            6, true, { kOpaque, { 0, 0, 0, 0 }, kOpaque, kOpaque } },
        ClassifyCase { "Premultiplied", { { 100, 50, 20, 128 }, kOpaque, { 0, 0, 0, 0 }, kOpaque }, 0, 7,
            true, { { 100, 50, 20, 128 }, kOpaque, { 0, 0, 0, 0 }, kOpaque } },
        ClassifyCase { "ColourAboveAlphaIsStraight", { kOpaque, kOpaque, kOpaque, { 200, 50, 20, 128 } }, 0,
            6, true, { kOpaque, kOpaque, kOpaque, { 100, 25, 10, 128 } } },
        ClassifyCase { "BottomLeftProvesStraight",
            { { 100, 50, 20, 128 }, kOpaque, { 200, 50, 20, 128 }, kOpaque }, 0, 6, true,
            { { 50, 25, 10, 128 }, kOpaque, { 100, 25, 10, 128 }, kOpaque } },
        ClassifyCase { "TypeMinusOneSkipsExamination", { { 100, 50, 20, 128 }, kOpaque, kOpaque, kOpaque },
            -1, 1, false, { { 100, 50, 20, 255 }, kOpaque, kOpaque, kOpaque } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Routines, DibRowBytesAndByteOrder)
{
    // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes, giving 12.
    EXPECT_EQ(DibRowBytes(24, 3), 12);
    EXPECT_EQ(DibRowBytes(24, 5), 16);
    EXPECT_EQ(DibRowBytes(32, 7), 28);
    EXPECT_EQ(DibRowBytes(1, 33), 8);
    EXPECT_EQ(DibRowBytes(0x118, 3), 12); // only the low 8 bits count
    EXPECT_EQ(DibRowBytes(32, -4), 0);
    // The product exceeds 32 bits, so the result has to be computed in 64.
    EXPECT_EQ(DibRowBytes(32, std::numeric_limits<qint32>::max()), qint64(0x7FFFFFFF) * 4);
    EXPECT_EQ(SwapLongBytes(0x11223344u), 0x44332211u);
}

TEST(Routines, OffsetPointerSafe)
{
    // 0xFFFFFFEF + 32 would wrap past 32 bits, which yields 0, whereas crossing 0x80000000 below
    // is an ordinary sum.
    EXPECT_EQ(OffsetPointerSafe(0xFFFFFFFFu - 16, 32), 0u);
    EXPECT_EQ(OffsetPointerSafe(0x7FFFFFFFu, 1), 0x80000000u);
    EXPECT_EQ(OffsetPointerSafe(5, -5), 0u);
    EXPECT_EQ(OffsetPointerSafe(0, 0), 0u);
    EXPECT_EQ(OffsetPointerSafe(100, -1), 99u);
}

TEST(Routines, GrayWeights)
{
    struct Row
    {
        qint32 method;
        float r, g, b;
    };
    // Method -1 leaves each channel at full weight, and an unknown method such as 99 falls back to
    // the weights of method 0.
    const Row rows[] = { { -1, 1, 1, 1 }, { 0, 0.299f, 0.587f, 0.114f }, { 1, 0.213f, 0.715f, 0.072f },
        { 2, 0.333f, 0.334f, 0.333f }, { 3, 0.8f, 0.1f, 0.1f }, { 4, 0.1f, 0.8f, 0.1f },
        { 5, 0.1f, 0.1f, 0.8f }, { 6, 0.45f, 0.45f, 0.1f }, { 7, 0.1f, 0.45f, 0.45f },
        { 99, 0.299f, 0.587f, 0.114f } };
    for (const Row& row : rows) {
        const GrayWeights w = GrayWeightsForMethod(row.method);
        EXPECT_FLOAT_EQ(w.red, row.r) << row.method;
        EXPECT_FLOAT_EQ(w.green, row.g) << row.method;
        EXPECT_FLOAT_EQ(w.blue, row.b) << row.method;
    }
}

// A 5 x 3 picture:   row 0: . X . X X
//                    row 1: . . . . .
//                    row 2: . . X . .
c32bppDIB& RegionPicture()
{
    static c32bppDIB dib;
    // The static picture is filled on first use only; pixels not set here count as transparent.
    if (!dib.handle()) {
        dib.InitializeDIB(5, 3);
        const Px on { 0, 0, 0, 1 }; // any non-zero alpha counts, colour plays no part
        for (auto [x, y] : { std::pair { 1, 0 }, { 3, 0 }, { 4, 0 }, { 2, 2 } })
            std::memcpy(dib.ScanLine(y) + 4 * x, on.data(), 4);
    }
    return dib;
}

QVector<QRect> RectsOf(const QRegion& region)
{
    return QVector<QRect>(region.begin(), region.end());
}

TEST(Regions, StylesMatchHandComputedSpans)
{
    c32bppDIB& dib = RegionPicture();
    // Style 0 is the bounding box, style 1 one span per row from first to last set pixel, and
    // style 2 the exact runs. Row 0 thus gives x 1 to 4 in style 1, but leaves out the gap at x =
    // 2 in style 2. Other styles give an empty region.
    EXPECT_EQ(RegionFromAlpha(dib, 0), QRegion(1, 0, 4, 3));
    EXPECT_EQ(RegionFromAlpha(dib, 1), QRegion(1, 0, 4, 1).united(QRegion(2, 2, 1, 1)));
    const QRegion exact = RegionFromAlpha(dib, 2);
    EXPECT_EQ(exact, QRegion(1, 0, 1, 1).united(QRegion(3, 0, 2, 1)).united(QRegion(2, 2, 1, 1)));
    EXPECT_FALSE(exact.contains(QPoint(2, 0)));
    EXPECT_TRUE(RegionFromAlpha(dib, 3).isEmpty());
    EXPECT_TRUE(RegionFromAlpha(dib, -1).isEmpty());

    // CreateRegion moves it by the offsets.
    EXPECT_EQ(dib.CreateRegion(0, 10, 20), QRegion(11, 20, 4, 3));
}

TEST(Regions, AlphaFalseGivesWholeRectAndEmptyPicturesGiveNothing)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(4, 2));
    for (int style = 0; style <= 2; ++style)
        EXPECT_TRUE(RegionFromAlpha(dib, style).isEmpty()) << style;
    // The pixels still have zero alpha; clearing the flag alone makes the whole rectangle count.
    dib.SetAlpha(false);
    for (int style = 0; style <= 2; ++style)
        EXPECT_EQ(RegionFromAlpha(dib, style), QRegion(0, 0, 4, 2)) << style;

    c32bppDIB column;
    ASSERT_TRUE(column.InitializeDIB(3, 3));
    for (int y = 0; y < 3; ++y)
        column.ScanLine(y)[4 * 1 + 3] = 255;
    EXPECT_EQ(RegionFromAlpha(column, 0), QRegion(1, 0, 1, 3));
}

TEST(Regions, ManyRunsCoverExactlyTheRuns)
{
    // 4000 one-pixel runs on 2 rows.
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(4000, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4000; x += 2)
            dib.ScanLine(y)[4 * x + 3] = 255;
    const QRegion region = RegionFromAlpha(dib, 2);
    qint64 area = 0;
    // The rectangles of a QRegion don't overlap, so their areas add up to the pixel count, even
    // where equal runs on both rows merge into one taller rectangle.
    for (const QRect& r : RectsOf(region))
        area += qint64(r.width()) * r.height();
    EXPECT_EQ(area, 4000);
    // 3998 is the last even column, so this guards the final run of the last row.
    EXPECT_TRUE(region.contains(QPoint(3998, 1)));
    EXPECT_FALSE(region.contains(QPoint(3999, 1)));
}

} // namespace
