// Layout and painting: drawn sizes and places, and the pixels a small picture leaves on screen.

#include "imaging/control/tests/ControlFixture.h"

namespace imaging::test {
namespace {

class DrawTest : public ControlTest
{
};

// One layout: a picture size, a control size and a scale method, with the rectangle that must
// result.
struct LayoutCase
{
    const char* name;
    QSize picture;
    QSize client;
    // As the cases show, 0 fits and may enlarge, 1 stretches both sides, 2 fits but does not
    // enlarge, and 3 keeps the picture's own size. A negative value behaves like 0.
    qint32 method;
    bool rotated;
    QRect drawn; // (imageLeft, imageTop, drawWidth, drawHeight)
};

class Layout : public ControlTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(Layout, PlacesThePicture)
{
    const LayoutCase& c = GetParam();
    auto host = MakeHost(500, 500);
    PngImage control(host.get());
    // With auto size on, loading could resize the control and the client size of the case would be
    // lost.
    control.SetAutoSize(false);
    control.SetScaleMethod(c.method);
    control.SetRotateEnabled(c.rotated);
    control.setGeometry(0, 0, c.client.width(), c.client.height());
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(c.picture.width(), c.picture.height(), Qt::red)));
    EXPECT_EQ(control.DrawnRect(), c.drawn);
    // GetImageScales must arrive at the same size from its arguments alone. The -1 start values
    // make an output left unwritten fail the comparison.
    qint32 w = -1, h = -1;
    control.GetImageScales(w, h, c.method, c.client.width(), c.client.height(), c.rotated);
    EXPECT_EQ(QSize(w, h), c.drawn.size());
}

// Centring uses whole-number division: a 50 x 25 picture in a height of 50 starts at (50 - 25) / 2
// = 12. A picture larger than the control starts at 0 under method 3, not at -10. In the rotated
// case the picture's diagonal is 50, so the width becomes 30 * 100 / 50 = 60 and the height 40 *
// 60 / 50 = 48.
INSTANTIATE_TEST_SUITE_P(Methods, Layout,
    ::testing::Values(LayoutCase { "fitShrinks", { 200, 100 }, { 50, 50 }, 0, false, { 0, 12, 50, 25 } },
        LayoutCase { "neverLargerShrinks", { 200, 100 }, { 50, 50 }, 2, false, { 0, 12, 50, 25 } },
        LayoutCase { "fitGrows", { 200, 100 }, { 400, 400 }, 0, false, { 0, 100, 400, 200 } },
        LayoutCase { "neverLargerKeepsSize", { 200, 100 }, { 400, 400 }, 2, false, { 100, 150, 200, 100 } },
        LayoutCase { "stretch", { 10, 10 }, { 30, 20 }, 1, false, { 0, 0, 30, 20 } },
        LayoutCase { "ownSizeLargerStartsAtOrigin", { 60, 60 }, { 40, 40 }, 3, false, { 0, 0, 60, 60 } },
        LayoutCase { "ownSizeSmallerIsCentred", { 4, 4 }, { 9, 9 }, 3, false, { 2, 2, 4, 4 } },
        LayoutCase { "negativeMethodFits", { 200, 100 }, { 50, 50 }, -3, false, { 0, 12, 50, 25 } },
        LayoutCase { "stretchRotated", { 30, 40 }, { 100, 60 }, 1, true, { 11, -8, 60, 48 } }),
    [](const auto& info) { return std::string(info.param.name); });

// A rotated picture is placed by the square that holds it at any angle, not by its own width and
// height. The diagonal of 60 x 48 is about 76.8, rounded up to 77.
TEST_F(DrawTest, RotatedLayoutUsesTheDiagonalSquare)
{
    auto host = MakeHost(200, 200);
    PngImage control(host.get());
    control.SetAutoSize(false);
    control.SetScaleMethod(1);
    control.SetRotateEnabled(true);
    control.setGeometry(0, 0, 100, 60);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(30, 40, Qt::red)));
    EXPECT_EQ(control.RotatedSide(), 77); // diagonal of 60 x 48
    // The square is higher than the control, so its top is negative: -17 / 2 is cut towards zero
    // and gives -8, not -9.
    EXPECT_EQ(control.DrawnRect().topLeft(), QPoint((100 - 77) / 2, (60 - 77) / 2));
}

// Auto size is left at its default here. With method 3 the control takes the picture's own size.
// With the default method it takes the fitted size: 72 / 48 = 1.5, so 32 rows become 48. One pixel
// is 15 twips.
TEST_F(DrawTest, AutoSizeResizesTheControlToThePicture)
{
    auto host = MakeHost(200, 200);
    PngImage natural(host.get());
    natural.SetScaleMethod(3);
    natural.setGeometry(0, 0, 100, 100);
    ASSERT_TRUE(natural.LoadImage_FromStdPicture(Solid(48, 32, Qt::red)));
    EXPECT_EQ(natural.size(), QSize(48, 32)); // 720 x 480 twips
    EXPECT_EQ(natural.DrawnRect(), QRect(0, 0, 48, 32));

    PngImage fitted(host.get());
    fitted.setGeometry(0, 0, 72, 72);
    ASSERT_TRUE(fitted.LoadImage_FromStdPicture(Solid(48, 32, Qt::red)));
    EXPECT_EQ(fitted.size(), QSize(72, 48)); // 1080 x 720 twips
    EXPECT_EQ(fitted.DrawnRect(), QRect(0, 0, 72, 48));
}

// Showing the control before a picture is loaded must not collapse it to an empty size.
TEST_F(DrawTest, AutoSizeWithoutAPictureKeepsTheControlsSize)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 24, 24);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    EXPECT_EQ(control.size(), QSize(24, 24));
}

TEST_F(DrawTest, OpaquePictureIsDrawnPixelForPixel)
{
    auto host = MakeHost(6, 6);
    PngImage control(host.get());
    // The control is exactly as large as the picture, so nothing is scaled and picture pixel (x,
    // y) lands on host pixel (x + 1, y + 1). Four different colours would reveal swapped rows,
    // columns or channels.
    control.setGeometry(1, 1, 2, 2);
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(10, 20, 30));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    const QImage out = RenderHost(*host);
    EXPECT_TRUE(Near(out.pixel(1, 1), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(out.pixel(2, 1), qRgb(0, 255, 0)));
    EXPECT_TRUE(Near(out.pixel(1, 2), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(out.pixel(2, 2), qRgb(10, 20, 30)));
    EXPECT_TRUE(Near(out.pixel(0, 0), qRgb(255, 255, 255))); // the host shows around it
    EXPECT_TRUE(Near(out.pixel(3, 3), qRgb(255, 255, 255)));
}

TEST_F(DrawTest, SmallPictureInALargerControlIsCentredUnscaled)
{
    auto host = MakeHost(10, 10);
    PngImage control(host.get());
    control.SetAutoSize(false);
    control.SetScaleMethod(3);
    control.setGeometry(0, 0, 8, 8);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 0, 200));
    // One corner is marked so that the test sees where the picture starts. It is centred at (8 -
    // 4) / 2 = 2 and covers 2..5, which makes (1, 1) and (6, 6) the nearest diagonal pixels
    // outside.
    picture.setPixel(0, 0, qRgb(200, 0, 0));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    const QImage out = RenderHost(*host);
    EXPECT_TRUE(Near(out.pixel(1, 1), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(out.pixel(2, 2), qRgb(200, 0, 0)));
    EXPECT_TRUE(Near(out.pixel(5, 5), qRgb(0, 0, 200)));
    EXPECT_TRUE(Near(out.pixel(6, 6), qRgb(255, 255, 255)));
}

TEST_F(DrawTest, TransparentPixelsShowWhatLiesBeneath)
{
    auto host = MakeHost(4, 4);
    PngImage control(host.get());
    control.setGeometry(0, 0, 2, 1);
    QImage picture(2, 1, QImage::Format_ARGB32);
    // Both pixels are black and differ only in alpha, so a drawing path that ignored alpha would
    // turn the left one black.
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    picture.setPixel(1, 0, qRgba(0, 0, 0, 255));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    const QImage out = RenderHost(*host, Qt::white);
    EXPECT_TRUE(Near(out.pixel(0, 0), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(out.pixel(1, 0), qRgb(0, 0, 0)));
}

// One combination of effects on a picture with a red left pixel and a blue right pixel.
struct BlendCase
{
    const char* name;
    qint32 opacity;
    qint32 grayScale;
    // A value of 1 swaps left and right.
    qint32 mirror;
    QRgb left; // expected pixel (0, 0) over white
    QRgb right; // expected pixel (1, 0) over white
};

class Effects : public ControlTest, public ::testing::WithParamInterface<BlendCase>
{
};

TEST_P(Effects, ChangeTheDrawnPixels)
{
    const BlendCase& c = GetParam();
    auto host = MakeHost(2, 1);
    PngImage control(host.get());
    control.setGeometry(0, 0, 2, 1);
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    // The effects are set after loading, so they must change what is drawn without the picture
    // being loaded again.
    control.SetOpacity(c.opacity);
    control.SetGrayScale(c.grayScale);
    control.SetMirror(c.mirror);
    const QImage out = RenderHost(*host);
    EXPECT_TRUE(Near(out.pixel(0, 0), c.left));
    EXPECT_TRUE(Near(out.pixel(1, 0), c.right));
}

// At half opacity over white, the full channel stays 255 and the empty ones become 127.5, about
// 128. Grey turns red into 0.299 * 255 = 76 and blue into 0.114 * 255 = 29.
INSTANTIATE_TEST_SUITE_P(Pictures, Effects,
    ::testing::Values(BlendCase { "plain", 100, 0, 0, qRgb(255, 0, 0), qRgb(0, 0, 255) },
        BlendCase { "halfOpacity", 50, 0, 0, qRgb(255, 128, 128), qRgb(128, 128, 255) },
        BlendCase { "invisible", 0, 0, 0, qRgb(255, 255, 255), qRgb(255, 255, 255) },
        BlendCase { "mirrored", 100, 0, 1, qRgb(0, 0, 255), qRgb(255, 0, 0) },
        // formula 0: 0.299 R + 0.587 G + 0.114 B
        BlendCase { "grey", 100, 1, 0, qRgb(76, 76, 76), qRgb(29, 29, 29) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, SmallUnscaledPictureDrawsItsShadowFromThePicture)
{
    auto host = MakeHost(16, 16);
    PngImage control(host.get());
    control.SetAutoSize(false);
    control.setGeometry(0, 0, 16, 16);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(4, 4, Qt::black)));
    control.SetScaleMethod(3);
    // The lowest byte is red here, the reverse of a QRgb value, where 0x0000FF would be blue.
    control.SetShadowColor(0x0000FF); // red
    control.SetShadowOpacity(100);
    control.SetShadowEnabled(true);
    // A small picture drawn at its own size keeps no prepared shadow; the shadow is made from the
    // picture while painting.
    EXPECT_FALSE(control.HasShadowCache());
    const QImage out = RenderHost(*host);
    // Picture at 6..9; the shadow (4 + 2 * depth wide) starts at the picture + offsets: 8..15.
    EXPECT_TRUE(Near(out.pixel(7, 7), qRgb(0, 0, 0)));
    EXPECT_TRUE(Near(out.pixel(5, 5), qRgb(255, 255, 255)));
    const QRgb shadow = out.pixel(11, 11);
    // Red over white leaves the red channel at 255 whatever the shadow's strength, while green and
    // blue drop by the same amount. The test therefore does not depend on the exact softness.
    EXPECT_EQ(qRed(shadow), 255);
    EXPECT_LT(qGreen(shadow), 255);
    EXPECT_EQ(qGreen(shadow), qBlue(shadow));
    EXPECT_TRUE(Near(out.pixel(5, 12), qRgb(255, 255, 255))); // left of the shadow
    // Drawn the same way every time.
    EXPECT_EQ(RenderHost(*host), out);
    // Shadow switched off: the picture alone.
    control.SetShadowEnabled(false);
    EXPECT_EQ(RenderHost(*host).pixel(11, 11), qRgb(255, 255, 255));
}

// The limit applies to either side: 128 x 128 has no cache, and 129 x 128 has one. Loading a small
// picture drops the cache again. The control is larger than all these pictures, so under method 3
// none of them is scaled until method 1 stretches the last.
TEST_F(DrawTest, ShadowIsCachedAbove128PixelsOrWhenScaled)
{
    auto host = MakeHost(300, 300);
    PngImage control(host.get());
    control.SetAutoSize(false);
    control.SetScaleMethod(3);
    control.setGeometry(0, 0, 200, 200);
    control.SetShadowEnabled(true);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(128, 128, Qt::black)));
    EXPECT_FALSE(control.HasShadowCache());
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(129, 128, Qt::black)));
    EXPECT_TRUE(control.HasShadowCache());
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(20, 20, Qt::black)));
    EXPECT_FALSE(control.HasShadowCache());
    control.SetScaleMethod(1);
    EXPECT_TRUE(control.HasShadowCache());
}

TEST_F(DrawTest, RenderBufferDrawsTheSamePixels)
{
    auto host = MakeHost(20, 20);
    PngImage control(host.get());
    control.SetAutoSize(false);
    control.SetScaleMethod(3);
    control.setGeometry(2, 2, 12, 8);
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 128, 0, 255));
    picture.setPixel(0, 0, qRgba(200, 0, 0, 255));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    // The unbuffered drawing serves as the reference for the buffered one.
    const QImage direct = RenderHost(*host);
    control.SetAutoRedraw(true);
    EXPECT_TRUE(control.HasRenderBuffer());
    const QImage buffered = RenderHost(*host);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_TRUE(Near(buffered.pixel(x, y), direct.pixel(x, y))) << x << "," << y;
    // The control starts at (2, 2) and the picture inside it at ((12 - 3) / 2, (8 - 2) / 2) = (4,
    // 3), so the marked corner is at (6, 5) and (5, 4) lies just outside it.
    EXPECT_TRUE(Near(buffered.pixel(6, 5), qRgb(200, 0, 0)));
    EXPECT_TRUE(Near(buffered.pixel(5, 4), qRgb(255, 255, 255)));
    control.SetAutoRedraw(false);
    EXPECT_FALSE(control.HasRenderBuffer());
}

TEST_F(DrawTest, ClearImageLeavesNothingDrawn)
{
    auto host = MakeHost(4, 4);
    PngImage control(host.get());
    control.setGeometry(0, 0, 4, 4);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(4, 4, Qt::black)));
    // After clearing, the type goes back to 0 and the control paints nothing, so the background
    // comes through unchanged.
    control.ClearImage();
    EXPECT_EQ(control.ImageType(), 0);
    EXPECT_EQ(RenderHost(*host).pixel(1, 1), qRgb(255, 255, 255));
}

} // namespace
} // namespace imaging::test
