// Persisted settings: defaults, the load order, the reset after an unreadable picture, and a
// round trip through the store.

#include "imaging/control/PngImagePropertyBag.h"
#include "imaging/control/PngImageSettings.h"
#include "imaging/control/tests/ControlFixture.h"

namespace imaging::test {
namespace {

// Moves the control's settings to and from a property store and checks what survives.
// WriteProperties fills a store and ReadProperties takes one back, while ApplySettings accepts a
// settings object built in code. Tests either write from a configured control or fill a store by
// hand, including with damaged or mistyped values. The picture's outcome matters to the other
// settings: an unreadable one resets those tied to it, and a readable one leaves them in place. An
// absent key reads as its stored default, which for Props differs from what a new control has.
class SettingsTest : public ControlTest
{
};

QImage TwoColours()
{
    // Single pixels in opposite corners make the picture unlike its mirror image, and the
    // half-transparent one shows whether alpha survives.
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(3, 1, qRgba(0, 255, 0, 128));
    return picture;
}

TEST_F(SettingsTest, DefaultsAreNotWrittenButThePictureAlwaysIs)
{
    auto host = MakeHost();
    PngImage control(host.get());
    PngImagePropertyStore store;
    control.WriteProperties(store);
    EXPECT_TRUE(store.Contains(QStringLiteral("Image")));
    // The key is written even without a picture, with empty bytes as its value.
    EXPECT_TRUE(store.Value(QStringLiteral("Image")).toByteArray().isEmpty());
    EXPECT_EQ(store.Value(QStringLiteral("Props")).toInt(), 5); // new controls differ from 1
    EXPECT_FALSE(store.Contains(QStringLiteral("Opacity")));
    EXPECT_FALSE(store.Contains(QStringLiteral("ShadowColor")));
    EXPECT_FALSE(store.Contains(QStringLiteral("Mask")));
    EXPECT_FALSE(store.Contains(QStringLiteral("ScaleCx")));
    // Just Image and Props; the count catches any other default that is written by mistake.
    EXPECT_EQ(store.Count(), 2);
}

TEST_F(SettingsTest, RoundTripKeepsSettingsAndPixels)
{
    auto host = MakeHost(60, 60);
    PngImage original(host.get());
    original.setGeometry(0, 0, 20, 20);
    ASSERT_TRUE(original.LoadImage_FromStdPicture(TwoColours()));
    original.SetKeepOriginalFormat(true); // the copy keeps what it reads
    // The values from here on differ from the defaults, so a setting that is not stored or not
    // read shows up as a difference in the copy.
    original.SetScaleMethod(1);
    original.SetOpacity(30);
    original.SetMirror(1);
    original.SetGrayScale(3);
    original.SetHitTest(2);
    original.SetShadowEnabled(true);
    original.SetShadowColor(0xFFFFFF);
    original.SetShadowDepth(4);
    original.OffsetShadow(-4, -4);
    original.SetShadowOpacity(100);
    original.SetIntensityOffset(-12.5f);
    original.SetBackColor(0x123456);
    original.SetMousePointer(2);
    original.SetAutoSize(false);
    original.SetEnabled(false);
    PngImagePropertyStore store;
    original.WriteProperties(store);
    EXPECT_EQ(store.Value(QStringLiteral("opacity")).toInt(), 30); // keys without regard to case

    PngImage copy(host.get());
    // Placed beside the original and not over it, in the same host.
    copy.setGeometry(20, 20, 20, 20);
    copy.ReadProperties(store);
    EXPECT_EQ(copy.ScaleMethod(), 1);
    EXPECT_EQ(copy.Opacity(), 30);
    EXPECT_EQ(copy.Mirror(), 1);
    EXPECT_EQ(copy.grayScale(), 3);
    EXPECT_EQ(copy.HitTest(), 2);
    EXPECT_TRUE(copy.ShadowEnabled());
    EXPECT_EQ(copy.ShadowColor(), 0xFFFFFF);
    EXPECT_EQ(copy.ShadowDepth(), 4);
    EXPECT_EQ(copy.ShadowOffsetX(), -4);
    EXPECT_EQ(copy.ShadowOffsetY(), -4);
    EXPECT_EQ(copy.ShadowOpacity(), 100);
    EXPECT_EQ(copy.IntensityOffset(), -12.5f);
    EXPECT_EQ(copy.BackColor(), 0x123456);
    EXPECT_EQ(copy.MousePointer(), 2);
    EXPECT_FALSE(copy.Enabled());
    EXPECT_EQ(copy.Props(), original.Props());
    // The stored picture is the plain one; the loaded copy shows it mirrored again.
    QImage stored = QImage::fromData(store.Value(QStringLiteral("Image")).toByteArray())
                        .convertToFormat(QImage::Format_ARGB32);
    // Red is still at the left. Had the mirrored pixels been stored, it would be at (3, 0), and
    // reading would mirror the picture a second time.
    EXPECT_EQ(stored.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(copy.SourceImage().ToImage(), original.SourceImage().ToImage());

    PngImagePropertyStore again;
    copy.WriteProperties(again);
    // Writing the copy gives the same picture bytes, so repeated saving and loading does not alter
    // the picture.
    EXPECT_EQ(again.Value(QStringLiteral("Image")), store.Value(QStringLiteral("Image")));
}

TEST_F(SettingsTest, UnreadablePictureResetsThePicturesSettings)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 20, 20);
    PngImagePropertyStore store;
    // Together these bits make 0x195. After the failed load only 0x11 is left: 0x80, 0x04 and
    // 0x100 are dropped, 0x01 and 0x10 stay.
    store.Set(QStringLiteral("Props"), 133 | 0x10 | 0x100);
    store.Set(QStringLiteral("Opacity"), 30);
    store.Set(QStringLiteral("Angle"), 45);
    store.Set(QStringLiteral("Mirror"), 2);
    store.Set(QStringLiteral("Scaler"), 4);
    store.Set(QStringLiteral("ScaleCx"), 40);
    store.Set(QStringLiteral("ScaleCy"), 20);
    store.Set(QStringLiteral("ShadowDepth"), 5);
    // Bytes that no picture reader accepts, which is what sets off the reset. The values stored
    // above are valid in themselves.
    store.Set(QStringLiteral("Image"), QByteArray("damaged"));
    control.ReadProperties(store);
    EXPECT_EQ(control.Props(), 0x11);
    EXPECT_EQ(control.Opacity(), 100);
    EXPECT_EQ(control.Rotation(), 0);
    EXPECT_EQ(control.Mirror(), 0);
    EXPECT_EQ(control.ScaleMethod(), 0);
    // The shadow's depth is not among the settings reset with the picture, so the stored 5
    // remains.
    EXPECT_EQ(control.ShadowDepth(), 5);
    EXPECT_FALSE(control.HasShadowCache());
    // A later load draws without auto-size.
    ASSERT_TRUE(control.LoadImage_FromStdPicture(Solid(10, 10, Qt::red)));
    // With auto-size on, the control would have shrunk to the picture's 10 x 10.
    EXPECT_EQ(control.size(), QSize(20, 20));
}

TEST_F(SettingsTest, FixedDrawnSizeIsReadWithScaler4)
{
    auto host = MakeHost(100, 100);
    PngImage control(host.get());
    control.setGeometry(0, 0, 60, 60);
    PngImageSettings settings;
    settings.Image = PngBytes(Solid(10, 10, Qt::red));
    // This scaler draws at the stored width and height, whatever the picture's own 10 x 10
    // proportions.
    settings.Scaler = 4;
    settings.ScaleCx = 40;
    settings.ScaleCy = 20;
    control.ApplySettings(settings);
    EXPECT_EQ(control.DrawnRect().size(), QSize(40, 20));
    // The 40 x 20 drawing is centred in the 60 x 60 control: (60 - 40) / 2 = 10 and (60 - 20) / 2
    // = 20.
    EXPECT_EQ(control.DrawnRect().topLeft(), QPoint(10, 20));
}

TEST_F(SettingsTest, StoredMaskCutsExactlyTheStoredColour)
{
    auto host = MakeHost();
    PngImage control(host.get());
    control.setGeometry(0, 0, 4, 2);
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(2, 1, qRgb(0, 255, 0));
    PngImagePropertyStore store;
    store.Set(QStringLiteral("Image"), PngBytes(picture));
    store.Set(QStringLiteral("MaskUsed"), true);
    // Set on a live control, source 2 takes the top-left colour, here red. On reading, the stored
    // colour must win, so green is cut and red stays opaque, while the source still reads back as
    // 2.
    store.Set(QStringLiteral("MaskSource"), 2);
    store.Set(QStringLiteral("Mask"), 0x00FF00); // green, not the corner's red
    control.ReadProperties(store);
    qint32 alpha = -1;
    control.SourceImage().GetPixel(2, 1, &alpha);
    EXPECT_EQ(alpha, 0);
    control.SourceImage().GetPixel(0, 0, &alpha);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(control.MaskUsed(), 2);
}

TEST_F(SettingsTest, AbsentOrMistypedKeysReadAsDefaultsOrZero)
{
    auto host = MakeHost();
    PngImage control(host.get());
    PngImagePropertyStore store;
    store.Set(QStringLiteral("Image"), PngBytes(Solid(5, 5, Qt::red)));
    // Text where a number belongs reads as 0, not as the default 50 that an absent key would give.
    store.Set(QStringLiteral("ShadowOpacity"), QStringLiteral("much"));
    control.ReadProperties(store);
    EXPECT_EQ(control.grayScale(), 0);
    EXPECT_EQ(control.ShadowOpacity(), 0);
    EXPECT_EQ(control.ShadowColor(), 0x404040);
    // An absent Props key means 1, while a new control has 5. That is why a new control must write
    // the key, as the first test checks.
    EXPECT_EQ(control.Props(), 1);
}

TEST_F(SettingsTest, WindowSettingsWithAResourcePictureKeepTheirLook)
{
    auto host = MakeHost(100, 100);
    PngImage control(host.get());
    control.setGeometry(0, 0, 50, 50);
    PngImageSettings settings
        = PngImageSettings::FromResource(QStringLiteral("CMDFAV"), QStringLiteral("ADDFAV"));
    // Adds the flag to those FromResource has set; a plain assignment would lose auto-size, which
    // is checked below.
    settings.Props |= PngImage::PropShadowEnabled;
    settings.Opacity = 30;
    settings.ShadowColor = 0x0000FF; // a red glow, to tell it from the white host
    settings.ShadowDepth = 4;
    settings.ShadowX = -4;
    settings.ShadowY = -4;
    settings.ShadowOpacity = 100;
    control.ApplySettings(settings);
    EXPECT_EQ(control.Opacity(), 30);
    EXPECT_TRUE(control.ShadowEnabled());
    EXPECT_TRUE(control.AutoSize());
    EXPECT_EQ(control.ShadowOffsetX(), -4);
    EXPECT_EQ(control.SourceImage().Width(), 30);
    // The glow is drawn.
    const QImage glowing = RenderHost(*host);
    control.SetShadowEnabled(false);
    // Only the shadow was switched off between the two renderings, so any difference comes from
    // it.
    EXPECT_NE(RenderHost(*host), glowing);
}

TEST_F(SettingsTest, WindowCodeSettersSurviveALaterPictureLoad)
{
    // Built in code without stored settings: the setters hold, whatever picture comes later.
    auto host = MakeHost(100, 100);
    PngImage control(host.get());
    control.setGeometry(0, 0, 40, 40);
    control.SetOpacity(30);
    control.SetShadowEnabled(true);
    control.SetGrayScale(3);
    // The settings were made while the control was empty. A successful load must not put defaults
    // in their place.
    ASSERT_TRUE(control.LoadImage_FromResource(QStringLiteral("CMDFAV"), QStringLiteral("HTTPS")));
    EXPECT_EQ(control.Opacity(), 30);
    EXPECT_TRUE(control.ShadowEnabled());
    EXPECT_TRUE(control.AutoSize());
    EXPECT_EQ(control.grayScale(), 3);
    // An empty resource name fails, and here too the settings stay, unlike the reset when stored
    // settings hold an unreadable picture.
    EXPECT_FALSE(control.LoadImage_FromResource(QStringLiteral("CMDFAV"), QString()));
    EXPECT_EQ(control.Opacity(), 30);
    EXPECT_TRUE(control.ShadowEnabled());
}

} // namespace
} // namespace imaging::test
