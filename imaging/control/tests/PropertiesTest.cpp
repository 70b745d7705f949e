// Property rules of the image control: normalisations, ranges, loads that fail, pixel exchange.

#include "imaging/control/tests/ControlFixture.h"

#include <QTemporaryDir>

namespace imaging::test {
namespace {

// Sets properties of the image control and reads them back, either from the property itself or
// from the pixels of its source picture. Tests of plain settings use a bare control without a
// parent, while those that load a picture put the control in a host and give it a size. Small
// pictures with known colours let the mask, mirror and inversion tests follow single pixels, and
// GetPixel gives those colours as 0x00BBGGRR. Order matters in several tests: a value other than
// the default is set before a bad one is tried, so that a refusal can be told from a reset.
class PropertiesTest : public ControlTest
{
};

// An opacity to set and the value that must be read back.
struct OpacityCase
{
    const char* name;
    qint32 set;
    qint32 read;
};

class OpacityNormalisation : public ControlTest, public ::testing::WithParamInterface<OpacityCase>
{
};

TEST_P(OpacityNormalisation, ReadsBackNormalised)
{
    // No host and no picture are needed, since the value is normalised by the time it is read
    // back.
    PngImage control;
    control.SetOpacity(GetParam().set);
    EXPECT_EQ(control.Opacity(), GetParam().read);
}

// The sign is dropped and values above 100 wrap by hundreds, with 200 giving 100 and not 0. So 150
// reads as 50, 101 as 1 and -30 as 30. The lowest qint32 has no positive counterpart in 32 bits:
// its magnitude 2147483648 leaves 48, so the sign cannot be dropped by a plain negation in qint32.
INSTANTIATE_TEST_SUITE_P(Values, OpacityNormalisation,
    ::testing::Values(OpacityCase { "zero", 0, 0 }, OpacityCase { "half", 50, 50 },
        OpacityCase { "full", 100, 100 }, OpacityCase { "oneFifty", 150, 50 },
        OpacityCase { "twoHundred", 200, 100 }, OpacityCase { "negative", -30, 30 },
        OpacityCase { "oneOhOne", 101, 1 }, OpacityCase { "lowest", std::numeric_limits<qint32>::min(), 48 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, NewControlStartsWithItsDefaults)
{
    PngImage control;
    EXPECT_EQ(control.Props(), 5);
    EXPECT_TRUE(control.AutoSize());
    EXPECT_TRUE(control.StretchQuality());
    EXPECT_EQ(control.Opacity(), 100);
    EXPECT_EQ(control.grayScale(), 0);
    // The literal does not fit a signed 32-bit integer and would be unsigned. The cast gives it
    // the type that the property returns.
    EXPECT_EQ(control.MaskColor(), qint32(0x8000000F));
    EXPECT_EQ(control.ShadowColor(), 0x404040);
    EXPECT_EQ(control.ShadowDepth(), 2);
    EXPECT_EQ(control.ShadowOffsetX(), 2);
    EXPECT_EQ(control.ShadowOffsetY(), 2);
    EXPECT_EQ(control.ShadowOpacity(), 50);
    EXPECT_EQ(control.ImageType(), 0);
}

TEST_F(PropertiesTest, RangedSettersIgnoreValuesOutsideTheirRange)
{
    PngImage control;
    // Moved off the default 0 first: if 9 or -1 reset the value instead of being ignored, the
    // second check would read 0.
    control.SetGrayScale(1);
    EXPECT_EQ(control.grayScale(), 1);
    control.SetGrayScale(9);
    control.SetGrayScale(-1);
    EXPECT_EQ(control.grayScale(), 1);

    // Out of range means ignored, not clamped: 11 leaves the depth at 2 rather than raising it to
    // 10. The end value 10 itself is accepted.
    control.SetShadowDepth(11);
    control.SetShadowDepth(-1);
    EXPECT_EQ(control.ShadowDepth(), 2);
    control.SetShadowDepth(10);
    EXPECT_EQ(control.ShadowDepth(), 10);

    control.SetShadowOpacity(101);
    control.SetShadowOpacity(-5);
    EXPECT_EQ(control.ShadowOpacity(), 50);
    // Zero is a valid opacity for the shadow and must not be taken for "not set".
    control.SetShadowOpacity(0);
    EXPECT_EQ(control.ShadowOpacity(), 0);

    control.SetIntensityOffset(100.5f);
    EXPECT_EQ(control.IntensityOffset(), 0.0f);
    control.SetIntensityOffset(100.0f);
    EXPECT_EQ(control.IntensityOffset(), 100.0f);
    // Tried while the value is 100, so that neither clamping to -100 nor a return to 0 would pass.
    control.SetIntensityOffset(-100.5f);
    EXPECT_EQ(control.IntensityOffset(), 100.0f);

    control.SetMirror(4);
    control.SetMirror(-1);
    EXPECT_EQ(control.Mirror(), 0);
    control.SetHitTest(4);
    control.SetHitTest(-2);
    EXPECT_EQ(control.HitTest(), 0);
    control.SetHitTest(3);
    EXPECT_EQ(control.HitTest(), 3);
}

TEST_F(PropertiesTest, RotationKeepsItsSignModulo360)
{
    PngImage control;
    control.SetRotateEnabled(true);
    // Enabling twice must leave rotation on; a setter that toggled would turn it off again here.
    control.SetRotateEnabled(true);
    EXPECT_TRUE(control.RotateEnabled());
    // The remainder keeps the sign of the angle, as the C++ % operator does: 370 gives 10, -450
    // gives -90, and -90 is not turned into 270.
    control.SetRotation(370);
    EXPECT_EQ(control.Rotation(), 10);
    control.SetRotation(-90);
    EXPECT_EQ(control.Rotation(), -90);
    control.SetRotation(-450);
    EXPECT_EQ(control.Rotation(), -90);
}

TEST_F(PropertiesTest, FailedLoadsChangeNoSetting)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 20, 20);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(8, 8, Qt::red)));
    // These settings differ from a new control's, so a failed load that put defaults back would
    // show.
    control.SetOpacity(30);
    control.SetMirror(1);
    control.SetShadowEnabled(true);
    control.SetAutoSize(false);
    // Taken after the last setter, because setters such as SetAutoSize change the flags held in
    // Props.
    const qint32 props = control.Props();

    // Each load fails in its own way: an unknown name, a resource type with a path in it, a
    // missing file, bytes that are no picture, and a number that is no picture handle. The
    // settings are compared only after all five.
    EXPECT_FALSE(control.LoadImage_FromResource(QStringLiteral("TOOL"), QStringLiteral("NO_SUCH_PICTURE")));
    EXPECT_FALSE(control.LoadImage_FromResource(QStringLiteral("../TOOL"), QStringLiteral("x")));
    EXPECT_FALSE(control.LoadImage_FromFile(QStringLiteral("/nonexistent/picture.png")));
    EXPECT_FALSE(
        control.LoadImage_FromArray(QByteArray("not a picture at all, but long enough to be tried by "
                                               "every reader there is")));
    EXPECT_FALSE(control.LoadImage_FromHandle(42));
    EXPECT_EQ(control.Opacity(), 30);
    EXPECT_EQ(control.Mirror(), 1);
    EXPECT_EQ(control.Props(), props);
}

TEST_F(PropertiesTest, LoadsFromResourceWithTheNameInAnyCase)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 30, 30);
    // Lower case on purpose; the settings tests ask for the same resource in capitals.
    EXPECT_TRUE(control.LoadImage_FromResource(QStringLiteral("cmdfav"), QStringLiteral("addfav")));
    EXPECT_EQ(control.SourceImage().Width(), 30);
    EXPECT_TRUE(control.SourceImage().Alpha());
}

TEST_F(PropertiesTest, LoadsFromFileBytesAndPictures)
{
    // The directory and the file in it are removed when this object goes out of scope, so it must
    // outlive the load.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name outside ASCII checks that the path reaches the file system undamaged.
    const QString file = dir.filePath(QStringLiteral("图片.png"));
    ASSERT_TRUE(Solid(6, 4, QColor(0, 0, 255, 255)).save(file));
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 20, 20);
    EXPECT_TRUE(control.LoadImage_FromFile(file));
    EXPECT_EQ(control.SourceImage().Width(), 6);
    // The pictures differ in size (6 x 4, 3 x 5, 7 x 7), so a load that reported success but kept
    // the previous picture would fail the size check after it.
    EXPECT_TRUE(control.LoadImage_FromArray(PngBytes(Solid(3, 5, Qt::green))));
    EXPECT_EQ(control.SourceImage().Height(), 5);
    EXPECT_TRUE(control.LoadImage_FromStdPicture(QPixmap::fromImage(Solid(7, 7, Qt::black))));
    EXPECT_EQ(control.SourceImage().Width(), 7);
}

TEST_F(PropertiesTest, ImageBytesOfAnEmptyControlAreRefusedAndUntouched)
{
    PngImage control;
    // Recognisable values go in, so that a refused call which cleared or resized its outputs would
    // be noticed. Callers may rely on both being left alone on failure.
    QByteArray bytes("keep");
    qint32 scan = 77;
    EXPECT_FALSE(control.GetImageBytes(bytes, scan));
    EXPECT_FALSE(control.GetImageBytes(bytes, scan, false, true, false, false, true));
    EXPECT_EQ(bytes, QByteArray("keep"));
    EXPECT_EQ(scan, 77);
    // The control has no picture whose size could give these 16 bytes a meaning, so they are
    // refused.
    EXPECT_FALSE(control.SetImageBytes(QByteArray(16, '\0')));
}

TEST_F(PropertiesTest, FileFormatBytesAreTheKeptSourceBytes)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 10, 10);
    // Must be on before the load, since the source bytes are kept as the picture is read.
    control.SetKeepOriginalFormat(true);
    const QByteArray png = PngBytes(Solid(4, 4, QColor(10, 20, 30, 128)));
    ASSERT_TRUE(control.LoadImage_FromArray(png));
    QByteArray out;
    qint32 scan = 0;
    // With these flags the call hands back the file as it was loaded, byte for byte, instead of
    // rows of pixels.
    ASSERT_TRUE(control.GetImageBytes(out, scan, false, true, false, false, true));
    EXPECT_EQ(out, png);
    EXPECT_EQ(control.ImageType(), control.SourceImage().ImageType());

    // Once the original is no longer kept, the type no longer names the loaded file's format but
    // reads as 10.
    control.SetKeepOriginalFormat(false);
    EXPECT_EQ(control.ImageType(), 10);
}

TEST_F(PropertiesTest, PixelsGoOutAndComeBackTopDown)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 2, 2);
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 255));
    picture.setPixel(0, 1, qRgba(0, 0, 255, 255));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 255));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    QByteArray bytes;
    qint32 scan = 0;
    ASSERT_TRUE(control.GetImageBytes(bytes, scan));
    // Two pixels of 4 bytes make a row of 8 bytes, and two rows make 16.
    EXPECT_EQ(scan, 8);
    ASSERT_EQ(bytes.size(), 16);
    // First row is the top row, BGRA: red then green.
    EXPECT_EQ(uchar(bytes[2]), 255);
    // Byte 5 is the green of the second pixel: 4 bytes for the first pixel, then blue at 4 and
    // green at 5. The cast is needed because a signed char would hold 255 as -1.
    EXPECT_EQ(uchar(bytes[5]), 255);
    // Write the top-left pixel white.
    bytes[0] = bytes[1] = bytes[2] = char(255);
    // Byte 3, the alpha, was left at 255, so the pixel written back is opaque white.
    ASSERT_TRUE(control.SetImageBytes(bytes));
    EXPECT_EQ(control.SourceImage().GetPixel(0, 0), 0xFFFFFF);
}

TEST_F(PropertiesTest, MaskOnAPictureWithAlphaIsIgnored)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 4, 4);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(4, 4, QColor(255, 0, 0, 100))));
    // The picture has its own transparency (alpha 100), so the request is dropped and MaskUsed
    // stays 0 rather than reporting a mask that has no effect.
    control.SetMaskUsed(2);
    EXPECT_EQ(control.MaskUsed(), 0);
}

TEST_F(PropertiesTest, MaskSourceChangeRestoresThenCutsTheNewColour)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 2, 1);
    // RGB32 carries no alpha, so the mask is accepted here, unlike in the test above.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    control.SetMaskUsed(2); // top-left: red goes
    // A value no pixel can have, so a GetPixel that did not fill it in would fail the check.
    qint32 alpha = -1;
    control.SourceImage().GetPixel(0, 0, &alpha);
    EXPECT_EQ(alpha, 0);
    control.SetMaskUsed(3); // top-right: red comes back, blue goes
    // Red in 0x00BBGGRR order. The cut pixel must regain its colour as well as its alpha, so the
    // pixels from before the mask have to be recoverable.
    EXPECT_EQ(control.SourceImage().GetPixel(0, 0, &alpha), 0x0000FF);
    EXPECT_EQ(alpha, 255);
    control.SourceImage().GetPixel(1, 0, &alpha);
    EXPECT_EQ(alpha, 0);
    // Turning the mask off also restores: blue, 0xFF0000, is back and opaque.
    control.SetMaskUsed(0);
    EXPECT_EQ(control.SourceImage().GetPixel(1, 0, &alpha), 0xFF0000);
    EXPECT_EQ(alpha, 255);
}

TEST_F(PropertiesTest, MaskColourFollowsWhenTheMaskUsesIt)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 2, 1);
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    control.SetMaskColor(0x0000FF); // red as 0x00BBGGRR
    // Mode 1 cuts the colour in MaskColor, where modes 2 and 3 took theirs from a corner of the
    // picture.
    control.SetMaskUsed(1);
    qint32 alpha = -1;
    control.SourceImage().GetPixel(0, 0, &alpha);
    EXPECT_EQ(alpha, 0);
    // A new colour takes effect at once, with no second SetMaskUsed: red comes back and green is
    // cut.
    control.SetMaskColor(0x00FF00);
    control.SourceImage().GetPixel(0, 0, &alpha);
    EXPECT_EQ(alpha, 255);
    control.SourceImage().GetPixel(1, 0, &alpha);
    EXPECT_EQ(alpha, 0);
}

TEST_F(PropertiesTest, InversionAndMirrorAreHeldOnThePicture)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 2, 1);
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    control.SetMirror(1);
    // Mirrored, the blue pixel from the right stands at the left; as 0x00BBGGRR it reads 0xFF0000.
    // Inverting it then gives 0x00FFFF.
    EXPECT_EQ(control.SourceImage().GetPixel(0, 0), 0xFF0000);
    control.SetInversedImage(true);
    EXPECT_EQ(control.SourceImage().GetPixel(0, 0), 0x00FFFF);
    // A new picture gets the same effects.
    ASSERT_TRUE(control.LoadImage_FromStdPicture(picture));
    EXPECT_EQ(control.SourceImage().GetPixel(0, 0), 0x00FFFF);
    // Both effects can be undone: the first pixel is the picture's own red again.
    control.SetMirror(0);
    control.SetInversedImage(false);
    EXPECT_EQ(control.SourceImage().GetPixel(0, 0), 0x0000FF);
}

TEST_F(PropertiesTest, OffsetImageMovesTheHitAreaAndReadsBack)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 10, 10);
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(10, 10, Qt::red)));
    // These are passed by reference, so they must be variables even when setting. The shadow's x
    // is given as 0 and the default 2 remains, while 7 replaces the default y: a shadow offset of
    // 0 means "leave as it is".
    qint32 x = 3, y = 4, sx = 0, sy = 7;
    control.OffsetImage(true, x, y, sx, sy);
    EXPECT_EQ(control.HitRect().topLeft(), QPoint(3, 4));
    EXPECT_EQ(control.ShadowOffsetX(), 2);
    EXPECT_EQ(control.ShadowOffsetY(), 7);
    // With false the call fills the arguments in. They start at 0, so the values compared below
    // can only come from the control.
    qint32 rx = 0, ry = 0, rsx = 0, rsy = 0;
    control.OffsetImage(false, rx, ry, rsx, rsy);
    EXPECT_EQ(QList<qint32>({ rx, ry, rsx, rsy }), QList<qint32>({ 3, 4, 2, 7 }));
}

} // namespace
} // namespace imaging::test
