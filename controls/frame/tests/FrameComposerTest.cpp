#include "controls/frame/FrameComposer.h"

#include "resources/Resources.h"

#include <QImage>
#include <gtest/gtest.h>

using controls::FrameComposer;

namespace {

QImage ShippedSkin()
{
    InitVeltranaResources();
    return FrameComposer::LoadFrameSkin(QStringLiteral(":/res/THEME/101.png"));
}

int AlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

quint32 RawAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

struct SizeCase
{
    const char* name;
    int width;
    int height;
};

class ShippedSkinComposition : public ::testing::TestWithParam<SizeCase>
{
};

// The frame picture at several sizes against the skin's ramps: outer to inner alpha on each side,
// a transparent interior, corners copied pixel for pixel.
TEST_P(ShippedSkinComposition, EdgesCornersAndCentre)
{
    const QImage skin = ShippedSkin();
    ASSERT_EQ(skin.size(), QSize(319, 357));
    const QSize outer(GetParam().width, GetParam().height);
    QImage canvas = FrameComposer::MakeCanvas(QSize(1920, 1080));
    FrameComposer::ComposeFrame(skin, canvas, outer, false);

    const int w = outer.width();
    const int h = outer.height();
    const int midX = w / 2;
    const int midY = h / 2;
    const int side[] = { 4, 8, 14, 21, 29, 40, 51, 64, 75 };
    const int bottom[] = { 4, 8, 14, 21, 29, 40, 51, 64, 75, 86, 94, 101, 107 };
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(AlphaAt(canvas, i, midY), side[i]) << "left column " << i;
        EXPECT_EQ(AlphaAt(canvas, w - 1 - i, midY), side[i]) << "right column " << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(AlphaAt(canvas, midX, i), side[i]) << "top row " << i;
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(AlphaAt(canvas, midX, h - 1 - i), bottom[i]) << "bottom row " << i;
    EXPECT_EQ(AlphaAt(canvas, 9, midY), 0);
    EXPECT_EQ(AlphaAt(canvas, w - 10, midY), 0);
    EXPECT_EQ(AlphaAt(canvas, midX, 8), 0);
    EXPECT_EQ(AlphaAt(canvas, midX, h - 14), 0);
    EXPECT_EQ(AlphaAt(canvas, midX, midY), 0);
    EXPECT_EQ(RawAt(canvas, 0, 0), RawAt(skin, 0, 0));
    EXPECT_EQ(RawAt(canvas, 5, 5), RawAt(skin, 5, 5));
    EXPECT_EQ(RawAt(canvas, w - 1, 0), RawAt(skin, 318, 0));
    EXPECT_EQ(RawAt(canvas, w - 4, 6), RawAt(skin, 315, 6));
    EXPECT_EQ(RawAt(canvas, 3, h - 2), RawAt(skin, 3, 355));
    EXPECT_EQ(RawAt(canvas, w - 3, h - 3), RawAt(skin, 316, 354));
    // Nothing is drawn beyond the frame's size.
    if (w < canvas.width()) {
        EXPECT_EQ(RawAt(canvas, w, midY), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShippedSkinComposition,
    ::testing::Values(SizeCase { "least", 1000, 600 }, SizeCase { "first", 1098, 679 },
        SizeCase { "fullHd", 1920, 1080 }, SizeCase { "odd", 1333, 777 }),
    [](const auto& info) { return std::string(info.param.name); });

// A skin whose regions are told apart by colour shows which source each piece reads.
QImage MarkedSkin()
{
    QImage skin(319, 357, QImage::Format_ARGB32_Premultiplied);
    skin.fill(0);
    for (int y = 0; y < 41; ++y)
        skin.setPixel(17, y, qRgba(255, 0, 0, 255)); // top strip
    for (int x = 0; x < 17; ++x)
        skin.setPixel(x, 41, qRgba(0, 255, 0, 255)); // left strip
    skin.setPixel(17, 41, qRgba(0, 0, 255, 255)); // centre pixel
    for (int y = 85; y < 103; ++y)
        for (int x = 36; x < 62; ++x)
            skin.setPixel(x, y, qRgba(255, 255, 0, 255)); // restore glyph
    for (int y = 239; y < 301; ++y)
        for (int x = 61; x < 257; ++x)
            skin.setPixel(x, y, qRgba(0, 255, 255, 255)); // centre picture
    return skin;
}

TEST(FrameComposition, StretchesOnePixelStripsAndPlacesTheCentrePicture)
{
    const QImage skin = MarkedSkin();
    QImage canvas = FrameComposer::MakeCanvas(QSize(1400, 900));
    const QSize outer(1200, 800);
    FrameComposer::ComposeFrame(skin, canvas, outer, false);
    const int W = FrameComposer::StretchWidth(outer);
    const int H = FrameComposer::StretchHeight(outer);
    // Top edge: from x 17 to W - 77 every column repeats the one-pixel strip.
    EXPECT_EQ(canvas.pixel(17, 20), qRgba(255, 0, 0, 255));
    EXPECT_EQ(canvas.pixel(W - 77, 20), qRgba(255, 0, 0, 255));
    EXPECT_EQ(canvas.pixel(5, 41 + H - 1), qRgba(0, 255, 0, 255));
    // Centre: the one pixel fills W × H, under the centre picture.
    EXPECT_EQ(canvas.pixel(20, 45), qRgba(0, 0, 255, 255));
    EXPECT_EQ(canvas.pixel(17 + W - 1, 41 + H - 1), qRgba(0, 0, 255, 255));
    // Centre picture at (W / 2 + 17 - 98, H / 2 + 10), halves to even.
    const int px = int(std::nearbyint(W / 2.0 + 17 - 98));
    const int py = int(std::nearbyint(H / 2.0 + 10));
    EXPECT_EQ(canvas.pixel(px, py), qRgba(0, 255, 255, 255));
    EXPECT_EQ(canvas.pixel(px + 195, py + 61), qRgba(0, 255, 255, 255));
    EXPECT_EQ(canvas.pixel(px - 1, py), qRgba(0, 0, 255, 255));
}

TEST(FrameComposition, RestoreGlyphOnlyWhileTheFrameIsMaximised)
{
    const QImage skin = MarkedSkin();
    QImage canvas = FrameComposer::MakeCanvas(QSize(1200, 800));
    const QSize outer(1100, 700);
    const QPoint glyph(outer.width() - 6 - 83, 9);
    FrameComposer::ComposeFrame(skin, canvas, outer, true);
    EXPECT_EQ(canvas.pixel(glyph), qRgba(255, 255, 0, 255));
    FrameComposer::ComposeFrame(skin, canvas, outer, false);
    EXPECT_NE(canvas.pixel(glyph), qRgba(255, 255, 0, 255));
}

TEST(FrameComposition, SmallFramesAndSmallCanvasesAreCutNotOverrun)
{
    const QImage skin = MarkedSkin();
    QImage canvas = FrameComposer::MakeCanvas(QSize(300, 200));
    for (const QSize outer : { QSize(0, 0), QSize(10, 10), QSize(60, 90), QSize(2000, 1500) })
        FrameComposer::ComposeFrame(skin, canvas, outer, true);
    QImage wrongFormat(100, 100, QImage::Format_RGB32);
    FrameComposer::ComposeFrame(skin, wrongFormat, QSize(100, 100), false);
    FrameComposer::ComposeFrame(QImage(), canvas, QSize(200, 100), false);
    EXPECT_EQ(canvas.pixel(50, 50), 0u);
}

TEST(FrameComposition, OpaqueRegionTakesTheBandAndLeavesTheInteriorToWhatLiesBelow)
{
    const QImage skin = ShippedSkin();
    QImage canvas = FrameComposer::MakeCanvas(QSize(1280, 1024));
    const QSize outer(1098, 679);
    FrameComposer::ComposeFrame(skin, canvas, outer, false);
    const QRegion region = FrameComposer::OpaqueRegion(canvas, outer);
    EXPECT_TRUE(region.contains(QPoint(0, 300)));
    EXPECT_TRUE(region.contains(QPoint(8, 300)));
    EXPECT_FALSE(region.contains(QPoint(9, 300)));
    EXPECT_FALSE(region.contains(QPoint(549, 340)));
    EXPECT_TRUE(region.contains(QPoint(1097, 300)));
    EXPECT_TRUE(region.contains(QPoint(549, 678)));
    EXPECT_FALSE(region.contains(QPoint(1098, 300)));
    // Equal rows are joined: the region stays small whatever the height.
    EXPECT_LT(region.rectCount(), 200);
}

// Without a compositor the frame keeps only the pixels next to the window it surrounds.
TEST(FramePlainBorder, RingAroundTheTransparentInterior)
{
    const QImage skin = ShippedSkin();
    QImage canvas = FrameComposer::MakeCanvas(QSize(1920, 1080));
    const QSize outer(1200, 700);
    FrameComposer::ComposeFrame(skin, canvas, outer, false);
    // The shadow bands are 9 pixels left and right, 8 on top and 13 at the bottom.
    const QRect interior(9, 8, 1200 - 18, 700 - 21);
    EXPECT_EQ(FrameComposer::TransparentInterior(canvas, outer), interior);
    const QRegion border = FrameComposer::PlainBorder(canvas, outer, 4);
    EXPECT_EQ(border, QRegion(interior.adjusted(-4, -4, 4, 4)).subtracted(QRegion(interior)));
    // A thickness past a band stops at the frame's edge.
    EXPECT_EQ(FrameComposer::PlainBorder(canvas, outer, 12).boundingRect(), QRect(0, 0, 1200, 700 - 1));

    // No transparent interior: the whole frame is its border.
    QImage solid = FrameComposer::MakeCanvas(QSize(300, 200));
    solid.fill(0xFF336699);
    EXPECT_TRUE(FrameComposer::TransparentInterior(solid, QSize(300, 200)).isEmpty());
    EXPECT_EQ(FrameComposer::PlainBorder(solid, QSize(300, 200), 4), QRegion(0, 0, 300, 200));
    EXPECT_TRUE(FrameComposer::TransparentInterior(QImage(), QSize(300, 200)).isEmpty());
}

} // namespace
