// The icon a program without an icon file draws for itself is the same logo as the icon file.

#include "resources/Resources.h"
#include "shell/startup/WindowIcon.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// The image of `size` pixels in an icon file's bytes.
QImage EntryOfSize(QByteArray bytes, int size)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    do {
        const QImage image = reader.read();
        if (image.width() == size)
            return image.convertToFormat(QImage::Format_ARGB32);
    } while (reader.jumpToNextImage());
    return {};
}

TEST(DrawnMark, IsTheIconFilesPicture)
{
    InitVeltranaResources();
    const QImage drawn = EntryOfSize(shell::DrawnIconFile(), 64);
    const QImage carried = EntryOfSize(shell::IconResourceBytes(), 64);
    ASSERT_EQ(drawn.size(), QSize(64, 64));
    ASSERT_EQ(carried.size(), QSize(64, 64));
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb a = drawn.pixel(x, y), b = carried.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                    + std::abs(qAlpha(a) - qAlpha(b))
                > 60)
                ++differing;
        }
    EXPECT_LT(differing, 64 * 64 / 25) << differing << " pixels differ from the icon file's";
}

} // namespace
