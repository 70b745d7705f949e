/*
 * Checks the pictures mScreenshot cuts from small widgets that paint known content: each keeps its
 * own pixels, bad requests give a null picture, and a cut matches what the widget's own grab()
 * gives. The expected sizes are in device pixels, so they hold at a pixel ratio of 1.
 */
#include "controls/capture/mScreenshot.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

class Painted : public QWidget
{
public:
    // Read at each paint. As grab() renders the widget anew, changing this field is enough to
    // change the next capture, with no update() call.
    QColor colour = Qt::red;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

TEST(Capture, EachPictureKeepsItsOwnMoment)
{
    Painted source;
    source.resize(80, 60);
    controls::mScreenshot capture;
    const QPixmap first = capture.aCutScreenshot(&source, 0, 0, 80, 60);
    source.colour = Qt::blue;
    const QPixmap second = capture.aCutScreenshot(&source, 10, 10, 40, 30);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(first.size(), QSize(80, 60));
    EXPECT_EQ(second.size(), QSize(40, 30));
    // The later capture neither freed nor changed the earlier picture.
    EXPECT_EQ(first.toImage().pixelColor(5, 5), QColor(Qt::red));
    // Pixel (5, 5) here is (15, 15) in the source, since this cut starts at (10, 10).
    EXPECT_EQ(second.toImage().pixelColor(5, 5), QColor(Qt::blue));
    // Equal cache keys mean that LastPicture shares its data with the returned picture and is not
    // merely similar.
    EXPECT_EQ(capture.LastPicture().cacheKey(), second.cacheKey());
}

TEST(Capture, EmptyOrMissingSourceGivesNoPicture)
{
    Painted source;
    source.resize(50, 50);
    controls::mScreenshot capture;
    EXPECT_TRUE(capture.aCutScreenshot(&source, 0, 0, 0, 0).isNull());
    EXPECT_TRUE(capture.aCutScreenshot(&source, 0, 0, -5, 10).isNull());
    EXPECT_TRUE(capture.aCutScreenshot(nullptr, 0, 0, 10, 10).isNull());
    // A rectangle reaching outside keeps its size; the outside stays transparent.
    const QImage partly = capture.aCutScreenshot(&source, 40, 40, 20, 20).toImage();
    EXPECT_EQ(partly.size(), QSize(20, 20));
    // The 20 × 20 cut at (40, 40) overlaps the 50 × 50 source in its first 10 × 10 pixels: (2, 2)
    // falls in that part and (15, 15) beyond it.
    EXPECT_EQ(partly.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(partly.pixelColor(15, 15).alpha(), 0);
}

TEST(Capture, TheWholeSourceIsItsOwnPicturePixelForPixel)
{
    // A source with something on it that is not one colour: text with smoothed edges.
    class Drawn : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.fillRect(rect(), QColor(40, 120, 200));
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(250, 200, 30, 160));
            // Half-pixel edges and a translucent brush give blended pixels, which would show up
            // any rescaling or second blending in the exact comparison below.
            p.drawEllipse(QRectF(7.5, 5.5, 60.3, 33.1));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Starlight 星澜"));
        }
    } source;
    source.resize(120, 48);
    controls::mScreenshot capture;
    const QImage own = source.grab().toImage();
    const QImage cut = capture.aCutScreenshot(&source, 0, 0, 120, 48).toImage();
    EXPECT_EQ(cut.size(), own.size());
    EXPECT_EQ(cut, own);
    // A part inside the source too.
    EXPECT_EQ(capture.aCutScreenshot(&source, 10, 6, 50, 30).toImage(), source.grab(QRect(10, 6, 50, 30)).toImage());
}

TEST(Capture, KeepsItsOwnSize)
{
    controls::mScreenshot capture;
    capture.resize(300, 10);
    // The constructor fixes minimum and maximum size at 28, and QWidget::resize() is bounded by
    // them.
    EXPECT_EQ(capture.size(), QSize(28, 28));
}

} // namespace
