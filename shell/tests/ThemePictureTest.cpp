#include "shell/ThemePicture.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace shell;

namespace {

// The picture as a window shows it: laid over the theme's colour.
QImage OverGround(const QImage& picture, const QColor& ground)
{
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(ground);
    QPainter paint(&shown);
    paint.drawImage(0, 0, picture);
    return shown;
}

int Difference(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// The largest change from one column to the next along row `y`, and from one row to the next
// down column `x`.
int LargestStepAlong(const QImage& image, int y)
{
    int largest = 0;
    for (int x = 0; x + 1 < image.width(); ++x)
        largest = std::max(largest, Difference(image.pixel(x, y), image.pixel(x + 1, y)));
    return largest;
}
int LargestStepDown(const QImage& image, int x)
{
    int largest = 0;
    for (int y = 0; y + 1 < image.height(); ++y)
        largest = std::max(largest, Difference(image.pixel(x, y), image.pixel(x, y + 1)));
    return largest;
}

struct AlignCase
{
    const char* align;
    bool leftFree;
    bool rightFree;
};

class MeltedThemePictureTest : public ::testing::TestWithParam<AlignCase>
{
};

} // namespace

// A picture whose ground is white, over a light blue theme colour: where a side meets the colour
// it melts into it (no column or row where the one jumps to the other); a side at the window's
// edge and the picture's middle keep the picture's own pixels.
TEST_P(MeltedThemePictureTest, FreeSidesMeltIntoTheColourAndTheRestIsKept)
{
    const AlignCase& c = GetParam();
    const QColor ground(232, 240, 251);
    QImage picture(640, 181, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage melted = MeltedThemePicture(picture, QString::fromLatin1(c.align));
    ASSERT_EQ(melted.size(), picture.size());
    const QImage shown = OverGround(melted, ground);

    const int middle = 60;
    EXPECT_EQ(shown.pixel(320, middle), qRgb(255, 255, 255));
    EXPECT_EQ(Difference(shown.pixel(0, middle), ground.rgb()) <= 1, c.leftFree) << c.align;
    EXPECT_EQ(Difference(shown.pixel(639, middle), ground.rgb()) <= 1, c.rightFree) << c.align;
    EXPECT_EQ(shown.pixel(0, middle) == qRgb(255, 255, 255), !c.leftFree) << c.align;
    EXPECT_EQ(shown.pixel(639, middle) == qRgb(255, 255, 255), !c.rightFree) << c.align;
    EXPECT_LE(Difference(shown.pixel(320, 180), ground.rgb()), 1) << "the bottom melts too";
    EXPECT_EQ(shown.pixel(320, 0), qRgb(255, 255, 255)) << "the top, at the window's edge, keeps its pixels";
    // The whole way from the picture's ground to the colour (23 steps of blue) is spread out.
    EXPECT_LE(LargestStepAlong(shown, middle), 2);
    EXPECT_LE(LargestStepDown(shown, 320), 2);
}

INSTANTIATE_TEST_SUITE_P(Alignments, MeltedThemePictureTest,
    ::testing::Values(AlignCase { "right", true, false }, AlignCase { "", true, false },
        AlignCase { "left", false, true }, AlignCase { "center", true, true }),
    [](const ::testing::TestParamInfo<AlignCase>& info) {
        return *info.param.align ? std::string(info.param.align) : std::string("unsaid");
    });

// Small pictures keep most of themselves, and nothing is no picture.
TEST(MeltedThemePicture, SmallAndNullPictures)
{
    EXPECT_TRUE(MeltedThemePicture(QImage(), QStringLiteral("right")).isNull());
    EXPECT_EQ(ThemePictureRamp(640), 40);
    EXPECT_EQ(ThemePictureRamp(181), 40);
    EXPECT_EQ(ThemePictureRamp(20), 5);
    EXPECT_EQ(ThemePictureRamp(3), 0);
    QImage tiny(3, 3, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    const QImage melted = MeltedThemePicture(tiny, QStringLiteral("right"));
    EXPECT_EQ(melted.pixel(0, 2), qRgb(255, 0, 0));
}
