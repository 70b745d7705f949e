// PngImage: reading and writing the persisted settings in their load order.

#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "imaging/control/PngImageSettings.h"
#include "imaging/control/TranslateColor.h"
#include "imaging/control/cCrossComm.h"
#include "imaging/core/ImageRoutines.h"

#include <QCursor>
#include <cstring>

namespace imaging {

namespace {

// A value of the wrong type reads as 0 / false / empty.
qint32 ReadInt(const PngImagePropertyBag& bag, const char* key, qint32 defaultValue)
{
    const QVariant v = bag.ReadProperty(QString::fromLatin1(key), defaultValue);
    bool ok = false;
    const qint64 value = v.toLongLong(&ok);
    if (!ok)
        return 0;
    // The cast keeps the low 32 bits, so a colour stored as the positive number 2147483663
    // (0x8000000F) comes back as -2147483633, the same bits in a qint32.
    return qint32(quint32(quint64(value))); // colours are stored as their 32 bits
}

// Takes a real bool as it is and otherwise goes by the number: -1 or 1 reads as true, while the
// text "true" does not parse as a number and reads as false.
bool ReadBool(const PngImagePropertyBag& bag, const char* key, bool defaultValue)
{
    const QVariant v = bag.ReadProperty(QString::fromLatin1(key), defaultValue);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const qint64 value = v.toLongLong(&ok);
    return ok && value != 0;
}

float ReadFloat(const PngImagePropertyBag& bag, const char* key, float defaultValue)
{
    const QVariant v = bag.ReadProperty(QString::fromLatin1(key), defaultValue);
    bool ok = false;
    const float value = v.toFloat(&ok);
    return ok ? value : 0.0f;
}

QByteArray ReadBytes(const PngImagePropertyBag& bag, const char* key)
{
    const QVariant v = bag.ReadProperty(QString::fromLatin1(key), QByteArray());
    // The type is tested first because QVariant would otherwise turn a string into bytes, which
    // would then be taken for picture data.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

} // namespace

// Goes through a temporary store so that settings given in code take the same path, casts and
// fallbacks as persisted ones.
void PngImage::ApplySettings(const PngImageSettings& settings)
{
    PngImagePropertyStore store;
    settings.WriteTo(store);
    ReadProperties(store);
}

// Assigns the fields directly and applies them only once all keys are read. The picture is loaded
// after that, then its effects, buffer and shadow, and last come one layout and one repaint.
void PngImage::ReadProperties(const PngImagePropertyBag& bag)
{
    // 1
    AttachToContainer();
    // 2: every key first, in the stored order.
    m_backColor = ReadInt(bag, "BackColor", 0xFFFFFF);
    // Held in a local because loading it depends on settings read further down, such as the Props
    // flags.
    const QByteArray picture = ReadBytes(bag, "Image");
    m_scaleMethod = ReadInt(bag, "Scaler", 0);
    m_opacity = ReadInt(bag, "Opacity", 100);
    m_mirrorMode = ReadInt(bag, "Mirror", 0);
    m_rotationAngle = ReadInt(bag, "Angle", 0);
    m_grayFormula = ReadInt(bag, "GrayScale", -1);
    m_hitMode = ReadInt(bag, "HitTest", 0);
    m_props = ReadInt(bag, "Props", 1) & ~PropBufferInUse;
    m_maskActive = ReadBool(bag, "MaskUsed", false);
    m_maskColor = ReadInt(bag, "MaskColor", qint32(0x8000000F));
    m_maskSource = ReadInt(bag, "MaskSource", 0);
    // Without an active mask the key is not read and m_maskInEffect keeps its present value.
    if (m_maskActive)
        m_maskInEffect = ReadInt(bag, "Mask", qint32(0x8000000F));
    const bool enabled = ReadBool(bag, "Enabled", true);
    const QVariant icon = bag.ReadProperty(QStringLiteral("MIcon"), QVariant());
    m_mouseIcon = icon.canConvert<QCursor>() && icon.isValid() ? std::optional<QCursor>(icon.value<QCursor>())
                                                               : std::nullopt;
    m_mousePointer = qint16(ReadInt(bag, "MPointer", 0));
    m_oleDropMode = qint16(ReadInt(bag, "OLEdrop", 0));
    if (m_scaleMethod == 4) {
        m_drawWidth = ReadInt(bag, "ScaleCx", 0);
        m_drawHeight = ReadInt(bag, "ScaleCy", 0);
    }
    m_shadowColor = ReadInt(bag, "ShadowColor", 0x404040);
    m_shadowDepth = ReadInt(bag, "ShadowDepth", 2);
    m_shadowOffsetX = ReadInt(bag, "ShadowX", 2);
    m_shadowOffsetY = ReadInt(bag, "ShadowY", 2);
    m_shadowOpacity = ReadInt(bag, "ShadowOpacity", 50);
    m_lightness = ReadFloat(bag, "Intensity", 0.0f);
    // A change of state reaches changeEvent at once, which updates the shared reference and
    // rebuilds the hit area, so m_hitMode has to be read by now.
    setEnabled(enabled);
    ApplyCursor();
    setAcceptDrops(m_oleDropMode == 1 && DropEventsEnabled());
    // 3-4
    ReadContainerUnit();
    m_image->SetHighQualityInterpolation(m_props & PropStretchQuality);
    // 5
    const bool keep = KeepOriginalFormat() || !Running();
    // The minimum of 1 keeps a widget without a size from asking for a zero-sized picture. A load
    // that reports success but leaves no handle counts as failed.
    const bool loaded
        = m_image->LoadPicture_Stream(picture, qMax(1, width()), qMax(1, height()), 0, 0, keep, 32)
        && m_image->handle();
    PictureChanged();
    // Both were made from the previous picture and must not outlive it.
    m_renderBuffer.reset();
    m_shadowBitmap.reset();
    if (!loaded) {
        // 6: no picture, so none of the picture's settings can hold.
        if (m_scaleMethod == 4)
            m_scaleMethod = 0;
        // The two flags that stay govern how a later picture is loaded and scaled, so they hold
        // without one.
        m_props &= (PropStretchQuality | PropKeepOriginalFormat);
        m_rotationAngle = 0;
        m_opacity = 100;
        m_mirrorMode = 0;
        m_drawWidth = 0;
        m_drawHeight = 0;
    } else {
        m_image->SetGdiToken(m_shared ? m_shared->gdiToken() : 0);
        // 7-9
        ApplyMirror(0, m_mirrorMode);
        // The mask goes before the inversion because its colour refers to the pixels as stored;
        // inverted first, they would no longer match it.
        if (m_maskActive)
            m_image->MakeTransparent(TranslateColor(m_maskInEffect));
        if (InversedImage())
            m_image->MakeImageInverse();
        // Called a second time because the effects above have altered the pixels since the load.
        PictureChanged();
        // 10
        if (AutoRedraw() && Running()) {
            m_props |= PropBufferInUse;
            if (!RenderToBuffer(true, true))
                BuildHitArea();
        }
        // 11
        if (ShadowEnabled())
            BuildShadow();
    }
    // 12
    RunLayout();
    update();
}

void PngImage::WriteProperties(PngImagePropertyBag& bag) const
{
    // The plain picture: effects are taken off a copy, the shown picture keeps them.
    QByteArray picture;
    // The image type decides what is stored: nothing for the checkerboard, a newly encoded PNG for
    // bitmaps and alpha images, and the original bytes for the rest.
    const qint32 type = m_image->ImageType();
    if (type == ImageTypeCheckerBoard) {
        picture.clear();
    } else if (type == ImageTypeBitmap || type == ImageTypeStraightAlpha || type == ImageTypePremultiplied) {
        // With neither GDI+ nor zlib there is no PNG encoding, and the stored picture stays empty.
        if (m_image->handle() && (GDIplusEnabled() || m_image->isZlibEnabled())) {
            c32bppDIB copy;
            m_image->CopyImageTo(copy, 0, 0, false);
            // Mirroring twice restores the picture, so the same mode is applied again. Mode 3
            // passes 1 and 2, both non-zero, and flips both ways.
            const qint32 mirror = m_mirrorMode & 3;
            if (mirror)
                copy.MirrorImage(mirror & 1, mirror & 2);
            if (m_maskActive) {
                qint32 c = TranslateColor(m_maskInEffect);
                // The copy is still inverted here, so the key is inverted too: 0x0000FF becomes
                // 0xFFFF00, and the inversion below turns it back into 0x0000FF.
                if (InversedImage())
                    c ^= 0xFFFFFF;
                const uchar key[4]
                    = { uchar((c >> 16) & 0xFF), uchar((c >> 8) & 0xFF), uchar(c & 0xFF), 255 };
                uchar* p = copy.BitsPointer();
                // Fully transparent pixels become the opaque mask colour, which MakeTransparent
                // can match on the next load. The count is 64-bit so that width times height
                // cannot overflow, and a null pointer skips the loop.
                for (qint64 i = 0; p && i < qint64(copy.Width()) * copy.Height(); ++i, p += 4) {
                    if (p[3] == 0)
                        std::memcpy(p, key, 4);
                }
                qint32 classified = 0;
                // Filling the pixels changed their alpha, so the copy is classified again before
                // it is saved.
                copy.SetAlpha(ClassifyAlphaChannel(
                    copy.BitsPointer(), copy.Width(), copy.Height(), copy.scanWidth(), false, classified));
            }
            if (InversedImage())
                copy.MakeImageInverse();
            if (!copy.SaveToStream_PNG(picture))
                picture.clear();
        }
    } else {
        picture = m_image->OriginalBytes();
    }
    // Every other key is written by the one table of keys and defaults.
    PngImageSettings settings;
    settings.BackColor = m_backColor;
    settings.Image = picture;
    settings.Scaler = m_scaleMethod;
    settings.Opacity = m_opacity;
    settings.Mirror = m_mirrorMode;
    settings.Angle = m_rotationAngle;
    // The control's own setting, so a disabled ancestor is not saved as if this control were
    // disabled.
    settings.Enabled = Enabled();
    settings.MPointer = qint32(qint16(m_mousePointer));
    settings.OLEdrop = qint32(qint16(m_oleDropMode));
    settings.MIcon = m_mouseIcon;
    settings.GrayScale = m_grayFormula;
    settings.HitTest = m_hitMode;
    // Buffer use is a running state that ReadProperties sets up afresh, so it is never stored.
    settings.Props = m_props & ~PropBufferInUse;
    settings.MaskUsed = m_maskActive;
    settings.MaskColor = m_maskColor;
    settings.MaskSource = m_maskSource;
    settings.Mask = m_maskInEffect;
    settings.ShadowColor = m_shadowColor;
    settings.ShadowDepth = m_shadowDepth;
    settings.ShadowX = m_shadowOffsetX;
    settings.ShadowY = m_shadowOffsetY;
    settings.ShadowOpacity = m_shadowOpacity;
    settings.Intensity = m_lightness;
    // Handed over whatever the scaler, though ReadProperties takes the size back only for scaler
    // 4.
    settings.ScaleCx = m_drawWidth;
    settings.ScaleCy = m_drawHeight;
    settings.WriteTo(bag);
}

} // namespace imaging
