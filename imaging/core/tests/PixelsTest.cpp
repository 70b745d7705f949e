/*
 * Checks how a 32-bit picture hands its pixels out, takes them in and copies itself, against
 * values worked out by hand. Pixels are stored as blue, green, red, alpha with the colours already
 * multiplied by alpha. Fill and At work in that stored form, while the calls under test can also
 * convert to straight colours, swap the channel order or flip the rows. Each test builds its own
 * pictures, so the one thing they share is the static GDI+ switch.
 */
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"
#include "imaging/core/tests/PixelFixtures.h"

#include <gtest/gtest.h>

using namespace imaging;
using imaging::test::At;
using imaging::test::Px;

namespace {

// The result packs red + green * 256 + blue * 65536. An empty picture or a position outside it
// gives -1 and sets alpha to 0.
TEST(Pixels, GetPixel)
{
    c32bppDIB dib;
    qint32 alpha = 7;
    EXPECT_EQ(dib.GetPixel(0, 0, &alpha), -1);
    EXPECT_EQ(alpha, 0);
    ASSERT_TRUE(dib.InitializeDIB(2, 1));
    test::Fill(dib, { { 100, 50, 0, 200 }, { 1, 2, 3, 255 } });
    EXPECT_EQ(dib.GetPixel(-1, 0, &alpha), -1);
    EXPECT_EQ(dib.GetPixel(2, 0, &alpha), -1);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(dib.GetPixel(0, 0, &alpha, true), 100 * 65536 + 50 * 256);
    EXPECT_EQ(alpha, 200);
    // Straight colours are divided back by alpha and cut, not rounded: 100 * 255 / 200 = 127.5
    // gives 127, and 50 * 255 / 200 = 63.75 gives 63.
    EXPECT_EQ(dib.GetPixel(0, 0, &alpha, false), 127 * 65536 + 63 * 256);
    EXPECT_EQ(dib.GetPixel(1, 0), 3 + 2 * 256 + 65536);
}

TEST(Pixels, GetDIBbitsLayouts)
{
    c32bppDIB dib;
    QByteArray out("untouched");
    EXPECT_FALSE(dib.GetDIBbits(out));
    EXPECT_EQ(out, QByteArray("untouched"));

    ASSERT_TRUE(dib.InitializeDIB(5, 2));
    test::FillGradient(dib);
    test::Fill(dib, { { 100, 50, 0, 200 } });

    // Stored form in one block.
    ASSERT_TRUE(dib.GetDIBbits(out));
    EXPECT_EQ(out, test::Bytes(dib));

    // 3 bytes, word-aligned: rows of 16 bytes, the last byte 0; top-down, RGB.
    ASSERT_TRUE(dib.GetDIBbits(out, true, false, false, true, false));
    ASSERT_EQ(out.size(), 32);
    EXPECT_EQ(uchar(out[0]), 0); // red of (0, 0)
    EXPECT_EQ(uchar(out[2]), 100); // blue of (0, 0)
    EXPECT_EQ(uchar(out[15]), 0);
    // Skips one 16-byte row and four 3-byte pixels; the + 2 reaches blue, which comes last in RGB
    // order but first in the stored pixel.
    EXPECT_EQ(uchar(out[16 + 3 * 4 + 2]), At(dib, 4, 1)[0]);

    // Straight colours.
    ASSERT_TRUE(dib.GetDIBbits(out, true, true, true, true, false, 0, 0, 1, 1, false));
    // The length is given because the third byte is zero, where a plain literal would end.
    EXPECT_EQ(out, QByteArray("\x7F\x3F\x00\xC8", 4));

    // From x = 3 on a 5-wide picture with Width 0: 2 columns.
    ASSERT_TRUE(dib.GetDIBbits(out, true, true, true, true, true, 3, 0));
    EXPECT_EQ(out.size(), 2 * 4 * 2);

    // Starts outside the picture are refused and leave the array alone.
    out = "keep";
    EXPECT_FALSE(dib.GetDIBbits(out, true, true, true, true, true, 5, 0));
    EXPECT_FALSE(dib.GetDIBbits(out, true, true, true, true, true, 0, 2));
    EXPECT_FALSE(dib.GetDIBbits(out, true, true, true, true, true, -1, 0));
    EXPECT_EQ(out, QByteArray("keep"));
}

TEST(Pixels, SetDIBbits)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 3));
    // Rows for only 2 of the picture's 3 rows: refused even for dstHeight 2.
    EXPECT_FALSE(dib.SetDIBbits(QByteArray(2 * 8, '\x10'), true, true, true, true, 0, 0, 0, 2));
    EXPECT_FALSE(dib.SetDIBbits(QByteArray()));
    // 100 bytes are more than enough here; the start column 2, just past a width of 2, is what
    // gets the call refused.
    EXPECT_FALSE(dib.SetDIBbits(QByteArray(100, 0), true, true, true, true, 2, 0));

    // 24-bit data into a blank picture: opaque afterwards.
    QByteArray rgb(3 * 8, '\0'); // rows of 6 bytes padded to 8
    rgb[0] = 'A'; // bottom row, first pixel, blue (bottom-up)
    ASSERT_TRUE(dib.SetDIBbits(rgb, true, false, true, true));
    EXPECT_EQ(At(dib, 0, 2), (Px { 'A', 0, 0, 255 }));
    EXPECT_EQ(At(dib, 1, 0)[3], 255);
    EXPECT_FALSE(dib.Alpha());

    // Straight RGBA, top-down: premultiplied by the classification.
    QByteArray rgba(3 * 8, '\0');
    const char px[4] = { char(200), 50, 20, char(128) }; // red, green, blue, alpha
    std::memcpy(rgba.data(), px, 4);
    for (int i = 4; i < rgba.size(); i += 4)
        rgba[i + 3] = char(255);
    ASSERT_TRUE(dib.SetDIBbits(rgba, false, true, true, false));
    // 20 * 128 / 255 = 10, 50 * 128 / 255 = 25 and 200 * 128 / 255 = 100, with blue now first.
    EXPECT_EQ(At(dib, 0, 0), (Px { 10, 25, 100, 128 }));
    EXPECT_TRUE(dib.Alpha());
}

TEST(Copying, SameSizeIsExactAndSharesSettings)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(3, 2));
    test::FillGradient(dib);
    dib.SetGdiToken(-1);
    dib.SetImageType(ImageTypeGif);
    dib.SetOriginalBytes("GIF89a...");
    std::unique_ptr<c32bppDIB> copy;
    dib.CopyImageTo(copy, 0, 0, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(test::Bytes(*copy), test::Bytes(dib));
    EXPECT_EQ(copy->gdiToken(), -1);
    EXPECT_EQ(copy->ImageType(), ImageTypeGif);
    EXPECT_EQ(copy->isGDIplusEnabled(), dib.isGDIplusEnabled());
    EXPECT_EQ(copy->HighQualityInterpolation(), dib.HighQualityInterpolation());
    QByteArray kept;
    EXPECT_TRUE(copy->GetOrginalFormat(kept));
    EXPECT_EQ(kept, QByteArray("GIF89a..."));
}

TEST(Copying, ScaledCopiesWithAndWithoutGdiPlus)
{
    for (bool gdi : { true, false }) {
        cGDIPlus::SetAvailable(gdi);
        c32bppDIB dib;
        ASSERT_TRUE(dib.InitializeDIB(2, 2));
        // With one colour throughout, the expected pixels do not depend on which filter either
        // path uses.
        test::FillAll(dib, { 10, 20, 30, 255 });
        dib.SetHighQualityInterpolation(true);
        c32bppDIB target;
        dib.CopyImageTo(target, 4, 4);
        ASSERT_EQ(target.Width(), 4) << gdi;
        ASSERT_EQ(target.Height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(target, x, y), (Px { 10, 20, 30, 255 })) << gdi << " " << x << "," << y;

        // Mirrored copy.
        test::Fill(dib, { { 1, 1, 1, 255 }, { 2, 2, 2, 255 }, { 3, 3, 3, 255 }, { 4, 4, 4, 255 } });
        // Without interpolation each target pixel is a plain source pixel: the row 1, 2 doubles to
        // 1, 1, 2, 2 and mirrors to 2, 2, 1, 1.
        dib.SetHighQualityInterpolation(false);
        dib.SetAlphaBlendFriendly(false);
        c32bppDIB mirrored;
        dib.CopyImageTo(mirrored, -4, 2);
        ASSERT_EQ(mirrored.Width(), 4);
        EXPECT_EQ(At(mirrored, 0, 0)[0], 2) << gdi;
        EXPECT_EQ(At(mirrored, 3, 0)[0], 1) << gdi;
    }
    // The last round leaves the switch off, and it would stay off for later tests in the same
    // process.
    cGDIPlus::SetAvailable(true);
}

} // namespace
