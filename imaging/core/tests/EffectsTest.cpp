/*
 * Checks the picture effects of c32bppDIB (mirroring, inversion, colour key, drop shadow,
 * checkerboard) on pictures small enough to work out by hand. Pixels are written and read through
 * the fixtures, top row first, as blue, green, red, alpha. Colours passed to the effects hold red
 * in the low byte, so 0x102030 appears as the bytes 0x10, 0x20, 0x30. Several tests begin with a
 * picture that has no pixels, which the effect must refuse.
 */
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/tests/PixelFixtures.h"

#include <gtest/gtest.h>

using namespace imaging;
using imaging::test::At;
using imaging::test::Px;

namespace {

TEST(Effects, MirrorImage)
{
    c32bppDIB dib;
    EXPECT_FALSE(dib.MirrorImage(true, false));
    ASSERT_TRUE(dib.InitializeDIB(3, 2));
    test::FillGradient(dib);
    // Copied beforehand, because MirrorImage changes the picture in place.
    const Px topLeft = At(dib, 0, 0), bottomRight = At(dib, 2, 1), topRight = At(dib, 2, 0);
    EXPECT_FALSE(dib.MirrorImage(false, false));
    ASSERT_TRUE(dib.MirrorImage(true, true));
    EXPECT_EQ(At(dib, 2, 1), topLeft);
    EXPECT_EQ(At(dib, 0, 0), bottomRight);
    // Turned, then flipped top to bottom: the original mirrored left to right.
    ASSERT_TRUE(dib.MirrorImage(false, true));
    EXPECT_EQ(At(dib, 0, 0), topRight);
}

TEST(Effects, InverseIsItsOwnUndo)
{
    c32bppDIB dib;
    EXPECT_FALSE(dib.MakeImageInverse());
    ASSERT_TRUE(dib.InitializeDIB(3, 1));
    test::Fill(dib, { { 255, 255, 255, 255 }, { 100, 0, 0, 128 }, { 0, 0, 0, 0 } });
    ASSERT_TRUE(dib.MakeImageInverse());
    EXPECT_EQ(At(dib, 0, 0), (Px { 0, 0, 0, 255 }));
    // Colours are premultiplied, so the inverse is alpha minus colour: 128 - 100 = 28 and 128 - 0
    // = 128. Alpha itself stays, and the fully transparent pixel remains all zero.
    EXPECT_EQ(At(dib, 1, 0), (Px { 28, 128, 128, 128 }));
    EXPECT_EQ(At(dib, 2, 0), (Px { 0, 0, 0, 0 }));
    ASSERT_TRUE(dib.MakeImageInverse());
    EXPECT_EQ(At(dib, 1, 0), (Px { 100, 0, 0, 128 }));
}

TEST(Effects, TransparentColourKeyAndRevert)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(3, 1));
    // The middle pixel is one step away from the key in red, which shows that only an exact match
    // becomes transparent.
    test::Fill(dib, { { 0, 0, 255, 255 }, { 0, 0, 254, 255 }, { 0, 0, 255, 255 } });
    dib.SetAlpha(false);
    dib.SetImageType(ImageTypeBitmap);
    ASSERT_TRUE(dib.MakeTransparent(0x0000FF));
    EXPECT_EQ(At(dib, 0, 0), (Px { 0, 0, 0, 0 }));
    EXPECT_EQ(At(dib, 1, 0), (Px { 0, 0, 254, 255 }));
    EXPECT_TRUE(dib.Alpha());
    EXPECT_EQ(dib.ImageType(), ImageTypePremultiplied);

    // The keyed pixel is all zero by now, so its colour cannot be read back from the pixel itself.
    // The revert has to return the alpha flag and the image type as well.
    ASSERT_TRUE(dib.MakeTransparent(0x0000FF, true));
    EXPECT_EQ(At(dib, 0, 0), (Px { 0, 0, 255, 255 }));
    EXPECT_FALSE(dib.Alpha());
    EXPECT_EQ(dib.ImageType(), ImageTypeBitmap);
}

TEST(Effects, DropShadow)
{
    c32bppDIB dot;
    EXPECT_EQ(dot.CreateDropShadow(), nullptr);
    ASSERT_TRUE(dot.InitializeDIB(1, 1));
    test::Fill(dot, { { 1, 2, 3, 255 } });
    dot.SetGdiToken(-1);

    auto soft = dot.CreateDropShadow(1, 0x102030);
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->Width(), 3);
    EXPECT_EQ(soft->Height(), 3);
    EXPECT_EQ(soft->gdiToken(), -1);
    EXPECT_EQ(soft->ImageType(), ImageTypePremultiplied);
    EXPECT_TRUE(soft->Alpha());
    // 255 / 9 = 28 everywhere; colours 28 * c / 255 (red is the low byte of the colour).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(*soft, x, y), (Px { 1, 3, 5, 28 })) << x << "," << y;

    // Depth 0 spreads nothing, so the dot's alpha of 255 arrives whole and the colour is not
    // scaled down.
    auto hard = dot.CreateDropShadow(0, 0x102030);
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(At(*hard, 0, 0), (Px { 0x10, 0x20, 0x30, 255 }));

    c32bppDIB pic;
    ASSERT_TRUE(pic.InitializeDIB(4, 3));
    // The shadow grows by twice the depth: 1 pixel became 3 at depth 1. Here 25 adds 20 instead of
    // 50, as a depth of 10 would.
    auto wide = pic.CreateDropShadow(25);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->Width(), 24);
    EXPECT_EQ(wide->Height(), 23);
}

TEST(Effects, DropShadowMatchesBoxSum)
{
    // A brute-force box sum over an irregular picture, compared pixel by pixel.
    c32bppDIB pic;
    ASSERT_TRUE(pic.InitializeDIB(7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            pic.ScanLine(y)[4 * x + 3] = uchar((x * 37 + y * 91) % 256);
    // D is twice the depth and v = D + 1 is the side of the box. Shadow column p sums source
    // columns p - 4 to p, cut to 0..6, yet the sum is still divided by 25, so the edges fade out.
    const int depth = 2, D = 4, v = 5;
    auto shadow = pic.CreateDropShadow(depth, 0xFFFFFF);
    ASSERT_NE(shadow, nullptr);
    const uchar* src = pic.BitsPointer();
    for (int i = 0; i < shadow->Height(); ++i)
        for (int p = 0; p < shadow->Width(); ++p) {
            int sum = 0;
            for (int r = std::max(0, i - D); r <= std::min(i, 4); ++r)
                for (int c = std::max(0, p - D); c <= std::min(p, 6); ++c)
                    sum += src[r * 28 + 4 * c + 3];
            EXPECT_EQ(shadow->BitsPointer()[(i * shadow->Width() + p) * 4 + 3], sum / (v * v))
                << p << "," << i;
        }
}

TEST(Effects, CheckerBoard)
{
    c32bppDIB dib;
    EXPECT_FALSE(dib.CreateCheckerBoard());
    ASSERT_TRUE(dib.InitializeDIB(30, 30));
    EXPECT_FALSE(dib.CreateCheckerBoard(0)) << "a size below 1 is refused, not looped on";
    EXPECT_FALSE(dib.CreateCheckerBoard(-3));
    ASSERT_TRUE(dib.CreateCheckerBoard(12, 0xFFFFFF, 0xC0C0C0));
    const Px white { 255, 255, 255, 255 }, grey { 192, 192, 192, 255 };
    EXPECT_EQ(At(dib, 0, 0), white);
    // Column 12 / 12 = 1 and row 0 add up to an odd number, which takes the second colour; (24,
    // 24) is square 2, 2, an even sum, and takes the first.
    EXPECT_EQ(At(dib, 12, 0), grey);
    EXPECT_EQ(At(dib, 24, 0), white);
    EXPECT_EQ(At(dib, 29, 0), white) << "the last square is 6 pixels wide";
    EXPECT_EQ(At(dib, 0, 12), grey);
    EXPECT_EQ(At(dib, 24, 24), white);
    EXPECT_FALSE(dib.Alpha());
    EXPECT_EQ(dib.ImageType(), ImageTypeCheckerBoard);
}

} // namespace
