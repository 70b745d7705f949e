/*
 * Checks the pixel storage of c32bppDIB: accepting and refusing sizes, dropping the bitmap, the
 * row order in memory, painting, and writing BMP bytes. InitializeSize runs one body over a table
 * of sizes, while the other tests each build their own small bitmap. RowsAreBottomUp writes
 * through ScanLine, which counts rows from the top of the picture, and reads through BitsPointer,
 * which starts at the bottom row, so the two views check each other.
 */
#include "imaging/core/ImageReaders.h"
#include "imaging/core/c32bppDIB.h"

#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

using imaging::c32bppDIB;

namespace {

struct SizeCase
{
    const char* name;
    qint32 width;
    qint32 height;
    bool ok;
    qint32 expectWidth;
    qint32 expectHeight;
};

class InitializeSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(InitializeSize, CreatesOrRefuses)
{
    const SizeCase& c = GetParam();
    c32bppDIB dib;
    // A valid 3 x 3 bitmap comes first, so a refused size must also drop what was there: handle,
    // bits and dimensions are expected empty afterwards, not left at 3.
    ASSERT_TRUE(dib.InitializeDIB(3, 3));
    EXPECT_EQ(dib.InitializeDIB(c.width, c.height), c.ok);
    EXPECT_EQ(dib.handle() != 0, c.ok);
    EXPECT_EQ(dib.Width(), c.expectWidth);
    EXPECT_EQ(dib.Height(), c.expectHeight);
    if (c.ok) {
        EXPECT_EQ(dib.scanWidth(), c.expectWidth * 4);
        EXPECT_EQ(dib.ImageType(), imaging::ImageTypeBlank);
        EXPECT_TRUE(dib.Alpha());
        for (qint64 i = 0; i < dib.byteCount(); ++i)
            ASSERT_EQ(dib.BitsPointer()[i], 0) << i;
    } else {
        EXPECT_EQ(dib.BitsPointer(), nullptr);
        EXPECT_EQ(dib.ImageType(), imaging::ImageTypeNone);
    }
}

// The lowest qint32 has no positive counterpart, so it cannot be flipped as -5 is. 70000 x 70000
// makes 4,900,000,000 pixels, more than 32 bits hold, and must be refused rather than wrapped to a
// smaller size.
INSTANTIATE_TEST_SUITE_P(Sizes, InitializeSize,
    ::testing::Values(SizeCase { "Plain", 10, 5, true, 10, 5 },
        SizeCase { "NegativeHeightIsBottomUpAnyway", 10, -5, true, 10, 5 },
        SizeCase { "ZeroHeight", 10, 0, false, 0, 0 }, SizeCase { "NegativeWidth", -1, 5, false, 0, 0 },
        SizeCase { "ZeroWidth", 0, 5, false, 0, 0 },
        SizeCase { "MinIntHeight", 4, std::numeric_limits<qint32>::min(), false, 0, 0 },
        SizeCase { "OverflowingProduct", 70000, 70000, false, 0, 0 },
        SizeCase {
            "MaxInt", std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max(), false, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Storage, NewObjectAndDestroy)
{
    c32bppDIB dib;
    EXPECT_EQ(dib.handle(), 0u);
    EXPECT_EQ(dib.ImageType(), imaging::ImageTypeBlank);
    EXPECT_FALSE(dib.Alpha());
    EXPECT_EQ(dib.gdiToken(), 0);
    EXPECT_TRUE(dib.isAlphaBlendFriendly());

    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    dib.SetOriginalBytes("abc");
    dib.DestroyDIB();
    EXPECT_EQ(dib.handle(), 0u);
    // A destroyed object differs from a new one: its type is None, where a new one reports Blank.
    EXPECT_EQ(dib.ImageType(), imaging::ImageTypeNone);
    EXPECT_FALSE(dib.Alpha());
    QByteArray kept;
    EXPECT_FALSE(dib.GetOrginalFormat(kept));
}

TEST(Storage, RowsAreBottomUp)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 3));
    // Picture row 0 (top) is the last memory row.
    dib.ScanLine(0)[0] = 0x11;
    EXPECT_EQ(dib.BitsPointer()[2 * dib.scanWidth()], 0x11);
    // Row 2 is the bottom row, so it starts at memory offset 0, and byte 4 is the blue byte of x =
    // 1. GetPixel returns blue in bits 16 to 23, hence the shift.
    dib.ScanLine(2)[4] = 0x22;
    EXPECT_EQ(dib.BitsPointer()[4], 0x22);
    EXPECT_EQ(dib.GetPixel(1, 2), 0x22 << 16);
    EXPECT_EQ(dib.GetPixel(2, 0), -1);
    EXPECT_EQ(dib.GetPixel(0, -1), -1);
}

TEST(Storage, PainterDrawsInPictureCoordinates)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(4, 4));
    QPainter* p = dib.LoadDIBinDC(true);
    ASSERT_NE(p, nullptr);
    p->fillRect(0, 0, 4, 1, QColor(255, 0, 0));
    dib.LoadDIBinDC(false);
    // Top row red: the last memory row, BGRA.
    const uchar* top = dib.BitsPointer() + 3 * dib.scanWidth();
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[3], 255);
    EXPECT_EQ(dib.BitsPointer()[3], 0);
    c32bppDIB empty;
    EXPECT_EQ(empty.LoadDIBinDC(true), nullptr);
}

TEST(Saving, BmpLayoutFollowsAlpha)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(3, 2));
    dib.ScanLine(0)[0] = 7;
    QByteArray bmp;
    ASSERT_TRUE(dib.SaveToStream(bmp));
    EXPECT_EQ(bmp.size(), 54 + 3 * 2 * 4);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    const uchar* b = reinterpret_cast<const uchar*>(bmp.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(b + 28), 32);
    EXPECT_EQ(b[54 + 12], 7); // second memory row = top picture row

    dib.SetAlpha(false);
    ASSERT_TRUE(dib.SaveToStream(bmp));
    EXPECT_EQ(bmp.size(), 54 + 12 * 2); // 9 bytes per row padded to 12
    b = reinterpret_cast<const uchar*>(bmp.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(b + 28), 24);
    EXPECT_EQ(qFromLittleEndian<quint32>(b + 2), quint32(bmp.size()));
    EXPECT_EQ(b[54 + 12], 7);

    c32bppDIB empty;
    // bmp still holds the previous file here; a failed save must empty it.
    EXPECT_FALSE(empty.SaveToStream(bmp));
    EXPECT_TRUE(bmp.isEmpty());
}

} // namespace
