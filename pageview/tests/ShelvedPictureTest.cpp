// The page's last picture put aside while its tab is hidden: packed small, and given back whole.
#include "pageview/ShelvedPicture.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

// A page: a coloured header band, lines of "text" and a white rest.
QImage PagePicture()
{
    QImage picture(1280, 740, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.fillRect(0, 0, 1280, 110, QColor(0x2f, 0x7f, 0xd8));
    for (int line = 0; line < 20; ++line)
        p.fillRect(40, 140 + line * 24, 300 + (line * 97) % 700, 12, QColor(40, 40, 40));
    p.end();
    picture.setDevicePixelRatio(1.25);
    return picture;
}

QImage NoisePicture()
{
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return picture;
}

void ExpectSame(const QImage& got, const QImage& wanted)
{
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.size(), wanted.size());
    EXPECT_EQ(got.format(), wanted.format());
    EXPECT_EQ(got.devicePixelRatio(), wanted.devicePixelRatio());
    EXPECT_TRUE(got == wanted);
}

TEST(ShelvedPictureTest, APagePacksToAFractionOfItsSizeAndComesBackWhole)
{
    const QImage page = PagePicture();
    ShelvedPicture shelf;
    EXPECT_TRUE(shelf.IsEmpty());
    shelf.Put(page);
    EXPECT_FALSE(shelf.IsEmpty());
    shelf.WaitForPacking();
    EXPECT_LT(shelf.HeldBytes(), page.sizeInBytes() / 20);
    ExpectSame(shelf.Take(), page);
    EXPECT_TRUE(shelf.IsEmpty());
    EXPECT_TRUE(shelf.Take().isNull());
}

TEST(ShelvedPictureTest, APictureThatDoesNotPackIsKeptAsItIs)
{
    const QImage noise = NoisePicture();
    ShelvedPicture shelf;
    shelf.Put(noise);
    shelf.WaitForPacking();
    EXPECT_EQ(shelf.HeldBytes(), noise.sizeInBytes());
    ExpectSame(shelf.Take(), noise);
}

// Taken, replaced or cleared while the worker still packs: the shelf gives what was put last,
// and a packing that ends later changes nothing.
TEST(ShelvedPictureTest, WhatWasPutLastIsWhatComesBackWhateverThePacking)
{
    const QImage page = PagePicture();
    const QImage noise = NoisePicture();
    ShelvedPicture shelf;
    shelf.Put(page);
    ExpectSame(shelf.Take(), page); // most likely before its packing ended
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(shelf.IsEmpty());

    shelf.Put(page);
    shelf.Put(noise);
    QThreadPool::globalInstance()->waitForDone();
    ExpectSame(shelf.Take(), noise);

    shelf.Put(page);
    shelf.Clear();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(shelf.IsEmpty());
    EXPECT_EQ(shelf.HeldBytes(), 0);

    shelf.Put(QImage());
    EXPECT_TRUE(shelf.IsEmpty());
}

TEST(ShelvedPictureTest, AShelfCanGoWhileItsPictureIsBeingPacked)
{
    for (int i = 0; i < 20; ++i) {
        ShelvedPicture shelf;
        shelf.Put(PagePicture());
    }
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
