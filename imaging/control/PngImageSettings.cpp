/*
 * Turns the settings of an image control into keyed values in a property bag. FromResource only
 * records which embedded picture is wanted; WriteTo resolves it to bytes and passes each value on
 * with its default. Leaving out a value that equals its default is the bag's work, so the
 * conditions here cover only keys that depend on another setting.
 */
#include "imaging/control/PngImageSettings.h"

#include "imaging/control/PngImagePropertyBag.h"
#include "imaging/control/SkinResource.h"

namespace imaging {

PngImageSettings PngImageSettings::FromResource(const QString& type, const QString& name)
{
    PngImageSettings settings;
    settings.ImageResourceType = type;
    settings.ImageResourceName = name;
    // Placed controls are sized to their picture unless the window says otherwise.
    settings.Props = 5;
    return settings;
}

void PngImageSettings::WriteTo(PngImagePropertyBag& bag) const
{
    // Bytes given directly win over the resource. When neither yields a picture, an empty array is
    // still passed on, and the invalid default makes PngImagePropertyStore keep it.
    const QByteArray picture
        = !Image.isEmpty() ? Image : ReadSkinResource(ImageResourceType, ImageResourceName);
    bag.WriteProperty(QStringLiteral("BackColor"), BackColor, 0xFFFFFF);
    bag.WriteProperty(QStringLiteral("Image"), picture, QVariant());
    bag.WriteProperty(QStringLiteral("Scaler"), Scaler, 0);
    bag.WriteProperty(QStringLiteral("Opacity"), Opacity, 100);
    bag.WriteProperty(QStringLiteral("Mirror"), Mirror, 0);
    bag.WriteProperty(QStringLiteral("Angle"), Angle, 0);
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled, true);
    bag.WriteProperty(QStringLiteral("MPointer"), MPointer, 0);
    bag.WriteProperty(QStringLiteral("OLEdrop"), OLEdrop, 0);
    if (MIcon)
        bag.WriteProperty(QStringLiteral("MIcon"), QVariant::fromValue(*MIcon), QVariant());
    bag.WriteProperty(QStringLiteral("GrayScale"), GrayScale, -1);
    bag.WriteProperty(QStringLiteral("HitTest"), HitTest, 0);
    // Bit 0x20 is masked out and never stored: 0x25 is written as 5, and 0x21 becomes 1, which
    // equals the default.
    bag.WriteProperty(QStringLiteral("Props"), Props & ~0x20, 1);
    bag.WriteProperty(QStringLiteral("MaskUsed"), MaskUsed, false);
    bag.WriteProperty(QStringLiteral("MaskColor"), MaskColor, qint32(0x8000000F));
    bag.WriteProperty(QStringLiteral("MaskSource"), MaskSource, 0);
    if (MaskUsed)
        bag.WriteProperty(QStringLiteral("Mask"), Mask, qint32(0x8000000F));
    bag.WriteProperty(QStringLiteral("ShadowColor"), ShadowColor, 0x404040);
    bag.WriteProperty(QStringLiteral("ShadowDepth"), ShadowDepth, 2);
    bag.WriteProperty(QStringLiteral("ShadowX"), ShadowX, 2);
    bag.WriteProperty(QStringLiteral("ShadowY"), ShadowY, 2);
    bag.WriteProperty(QStringLiteral("ShadowOpacity"), ShadowOpacity, 50);
    bag.WriteProperty(QStringLiteral("Intensity"), Intensity, 0.0f);
    // Sizes set under any other Scaler value are not stored.
    if (Scaler == 4) {
        bag.WriteProperty(QStringLiteral("ScaleCx"), ScaleCx, 0);
        bag.WriteProperty(QStringLiteral("ScaleCy"), ScaleCy, 0);
    }
}

} // namespace imaging
