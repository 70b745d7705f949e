// PngImage: construction, loading, pixel exchange and the property setters.

#include "imaging/control/PngImage.h"

#include "imaging/control/PngImageClock.h"
#include "imaging/control/SkinResource.h"
#include "imaging/control/TranslateColor.h"
#include "imaging/control/cCrossComm.h"
#include "imaging/core/cGDIPlus.h"

#include <QPainter>
#include <cmath>

namespace imaging {

PngImage::PngImage(QWidget* parent)
    : QWidget(parent)
    , m_image(std::make_unique<c32bppDIB>())
{
    m_clock = PngImageClock::Default();
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // New control: the defaults of a freshly placed one.
    m_image->SetHighQualityInterpolation(true);
    if (parent)
        AttachToContainer();
    ReadContainerUnit();
}

PngImage::~PngImage()
{
    // The hover timer's callback holds a bare pointer to this control, so it must not fire once
    // destruction has begun.
    if (m_hoverTimer)
        m_hoverTimer->Stop();
    if (m_fadeTimer)
        m_fadeTimer->Stop();
    m_renderBuffer.reset();
    m_shadowBitmap.reset();
    m_hitRegion = QRegion();
    // The shared object is told that this control leaves while the pointer to it is still held;
    // only then is the pointer released.
    if (m_shared)
        m_shared->RemoveRef(this);
    m_shared.reset();
}

// ---- methods -----------------------------------------------------------------------------

void PngImage::ClearImage()
{
    // A picture still waiting to be made is dropped too, or it would later appear over the cleared
    // control.
    m_pictureSource = nullptr;
    if (m_props & PropBufferInUse)
        m_renderBuffer.reset();
    m_image->DestroyDIB();
    m_shadowBitmap.reset();
    PictureChanged();
    if (!Running()) {
        // Outside running mode a checkerboard stands in for the picture. It takes the drawing
        // size, or the widget's size where that is not set, and at least 1 x 1. ImageType,
        // GetImageBytes and GetSourceBytes treat it as no picture.
        if (m_image->InitializeDIB(qMax(1, m_drawWidth > 0 ? m_drawWidth : width()),
                qMax(1, m_drawHeight > 0 ? m_drawHeight : height())))
            m_image->CreateCheckerBoard(12, 0xFFFFFF, 0xC0C0C0);
        UpdateLayout();
    }
    update();
}

void PngImage::Refresh()
{
    ReadContainerUnit();
    update();
}

// Common end of the load methods. A load that reports success but leaves no handle counts as
// failed. Failure still goes through PictureChanged and a repaint, because the image may no longer
// be what was drawn last.
bool PngImage::FinishLoad(bool loaded)
{
    m_pictureSource = nullptr; // what was loaded replaces a picture still to be made
    if (!loaded || !m_image->handle()) {
        PictureChanged();
        update();
        return false;
    }
    m_image->SetGdiToken(m_shared ? m_shared->gdiToken() : 0);
    PictureChanged();
    ApplyEffectsAfterLoad();
    return true;
}

bool PngImage::LoadImage_FromArray(
    const QByteArray& inStream, qint32 desiredIconWidth, qint32 desiredIconHeight, qint32 desiredIconBitDepth)
{
    // Outside running mode the source bytes are kept whatever the property says.
    const bool keep = KeepOriginalFormat() || !Running();
    return FinishLoad(m_image->LoadPicture_Stream(inStream, IconWidth(desiredIconWidth),
        IconHeight(desiredIconHeight), 0, 0, keep, IconDepth(desiredIconBitDepth)));
}

bool PngImage::LoadImage_FromFile(
    const QString& FileName, qint32 desiredIconWidth, qint32 desiredIconHeight, qint32 desiredIconBitDepth)
{
    const bool keep = KeepOriginalFormat() || !Running();
    return FinishLoad(m_image->LoadPicture_File(FileName, IconWidth(desiredIconWidth),
        IconHeight(desiredIconHeight), keep, IconDepth(desiredIconBitDepth)));
}

bool PngImage::LoadImage_FromStdPicture(const QImage& stdPic)
{
    const bool ok = m_image->LoadPicture_StdPicture(stdPic);
    // A ready-made image has no file bytes of its own, so it is saved to a stream and the result
    // stands in as its original. If that save fails, the load itself still counts as successful.
    // Only the property decides here, not the running mode.
    if (ok && KeepOriginalFormat()) {
        QByteArray bmp;
        if (m_image->SaveToStream(bmp))
            m_image->SetOriginalBytes(bmp);
    }
    return FinishLoad(ok);
}

// Defers making a picture until it is needed: a visible control runs the function at once, a
// hidden one keeps it for MakePendingPicture. An empty function cancels what was waiting, and so
// does any load that reaches FinishLoad.
void PngImage::SetPictureSource(std::function<QImage()> make)
{
    m_pictureSource = std::move(make);
    if (m_pictureSource && isVisible())
        MakePendingPicture();
}

void PngImage::MakePendingPicture()
{
    if (!m_pictureSource)
        return;
    // The function is taken out of the member before it runs, so a nested call from inside make()
    // finds nothing pending and the picture is made once. The explicit null is needed because a
    // moved-from std::function may still hold something.
    const std::function<QImage()> make = std::move(m_pictureSource);
    m_pictureSource = nullptr;
    LoadImage_FromStdPicture(make());
}

bool PngImage::LoadImage_FromStdPicture(const QPixmap& stdPic)
{
    return LoadImage_FromStdPicture(stdPic.toImage());
}

bool PngImage::LoadImage_FromClipboard()
{
    const bool ok = m_image->LoadPicture_ClipBoard();
    if (ok && KeepOriginalFormat()) {
        QByteArray bmp;
        if (m_image->SaveToStream(bmp))
            m_image->SetOriginalBytes(bmp);
    }
    return FinishLoad(ok);
}

bool PngImage::LoadImage_FromHandle(qint32 handle)
{
    Q_UNUSED(handle);
    return false;
}

bool PngImage::LoadImage_FromResource(const QString& ResSection, const QString& ResID,
    qint32 desiredIconWidth, qint32 desiredIconHeight, qint32 desiredIconBitDepth)
{
    const QByteArray bytes = ReadSkinResource(ResSection, ResID);
    if (bytes.isEmpty())
        return false; // no such picture: the control and its picture stay as they are
    // A resource is read as raw bytes; its source bytes are kept like a stream load's.
    return LoadImage_FromArray(bytes, desiredIconWidth, desiredIconHeight, desiredIconBitDepth);
}

// Reads the kept source bytes again, for instance to pick another icon size or depth; the result
// passes through FinishLoad like any other load.
bool PngImage::LoadImage_FromOrignalBytes(
    qint32 desiredIconWidth, qint32 desiredIconHeight, qint32 desiredIconBitDepth)
{
    return FinishLoad(m_image->LoadPicture_FromOrignalFormat(
        IconWidth(desiredIconWidth), IconHeight(desiredIconHeight), IconDepth(desiredIconBitDepth)));
}

bool PngImage::GetImageBytes(QByteArray& imgBytes, qint32& scanWidth, bool asArray2D, bool asBGRformat,
    bool asBottomUp, bool asPreMultiplied, bool asFileFormat) const
{
    const qint32 type = m_image->ImageType();
    if (!m_image->handle() || type == ImageTypeNone || type == ImageTypeBlank
        || type == ImageTypeCheckerBoard)
        return false;
    // File form prefers the untouched source bytes, then PNG when an encoder is available, then
    // the plain stream format. scanWidth is set only for raw pixels and keeps the caller's value
    // here.
    if (asFileFormat) {
        if (!m_image->OriginalBytes().isEmpty()) {
            imgBytes = m_image->OriginalBytes();
            return true;
        }
        if (GDIplusEnabled() || m_image->isZlibEnabled())
            return m_image->SaveToStream_PNG(imgBytes);
        return m_image->SaveToStream(imgBytes);
    }
    // A local array takes the pixels, so a failed read leaves the caller's bytes as they were.
    QByteArray out;
    if (!m_image->GetDIBbits(
            out, asArray2D, asBGRformat, true, true, asBottomUp, 0, 0, 0, 0, asPreMultiplied))
        return false;
    imgBytes = out;
    scanWidth = m_image->scanWidth();
    return true;
}

bool PngImage::SetImageBytes(const QByteArray& imgBytes, bool isBGRformat, bool isBottomUp)
{
    // There must already be a picture to write into; this exchanges its pixels and does not create
    // one.
    if (!m_image->handle() || m_image->ImageType() == ImageTypeNone)
        return false;
    if (!m_image->SetDIBbits(imgBytes, isBGRformat, true, true, isBottomUp))
        return false;
    // Must come before the shadow is built, since it drops the shadow cached for the old pixels.
    PictureChanged();
    if (!RenderToBuffer(true, true))
        BuildHitArea();
    if (ShadowEnabled())
        BuildShadow();
    update();
    return true;
}

qint32 PngImage::ImageType() const
{
    const qint32 type = m_image->ImageType();
    if (!m_image->handle() || type == ImageTypeNone || type == ImageTypeBlank
        || type == ImageTypeCheckerBoard)
        return 0;
    // With the original format kept, the type is that of the source. Otherwise it follows what
    // GetImageBytes would write, using the same test for PNG, and falls back on whether the pixels
    // have alpha.
    if (KeepOriginalFormat())
        return type;
    if (GDIplusEnabled() || m_image->isZlibEnabled())
        return ImageTypePng;
    return m_image->Alpha() ? ImageTypePremultiplied : ImageTypeBitmap;
}

// ---- properties --------------------------------------------------------------------------

void PngImage::SetAutoRedraw(bool value)
{
    if (value == AutoRedraw())
        return;
    // Flipping the bit is right only because equal values have already returned. The other flag
    // setters rely on the same check.
    m_props ^= PropAutoRedraw;
    if (!Running())
        return;
    if (value) {
        // The flag goes up before the buffer is rebuilt and comes down before it is released.
        // Outside running mode neither happens and only the setting is recorded.
        m_props |= PropBufferInUse;
        RebuildBufferAndHitArea();
    } else {
        m_props &= ~PropBufferInUse;
        m_renderBuffer.reset();
        BuildShadow();
    }
    update();
}

void PngImage::SetHitTest(qint32 value)
{
    // The unsigned cast refuses negative numbers with the same comparison: -1 becomes 4294967295.
    if (quint32(value) > 3u || value == m_hitMode)
        return;
    m_hitMode = value;
    BuildHitArea();
}

void PngImage::SetInversedImage(bool value)
{
    if (value == InversedImage())
        return;
    m_props ^= PropInversedImage;
    // The stored pixels themselves are changed, so switching the property off runs the same
    // inversion a second time.
    m_image->MakeImageInverse();
    PictureChanged();
    RenderToBuffer(false, false);
    update();
}

void PngImage::SetAutoSize(bool value)
{
    if (value == AutoSize())
        return;
    m_props ^= PropAutoSize;
    UpdateLayout();
}

void PngImage::SetScaleMethod(qint32 value)
{
    if (value == m_scaleMethod)
        return;
    m_scaleMethod = value;
    UpdateLayout();
}

void PngImage::SetStretchQuality(bool value)
{
    if (value == StretchQuality())
        return;
    m_props ^= PropStretchQuality;
    // The image holds its own copy of this setting, and both must change together.
    m_image->SetHighQualityInterpolation(value);
    update();
}

void PngImage::SetOpacity(qint32 value)
{
    if (value != 0) {
        // 0 stays 0 and other values are folded into 1 to 100: 150 gives 50, -30 gives 30 and 200
        // gives 100. The 64-bit step keeps the absolute value of the smallest 32-bit number from
        // overflowing.
        const qint64 v = qAbs(qint64(value)) % 100;
        value = v == 0 ? 100 : qint32(v);
    }
    m_opacity = value;
    update();
}

void PngImage::SetMirror(qint32 value)
{
    if (quint32(value) > 3u)
        return;
    // ApplyMirror needs the old mode beside the new one, so the member may be overwritten only
    // afterwards.
    ApplyMirror(m_mirrorMode, value);
    m_mirrorMode = value;
    RebuildBufferAndHitArea();
    BuildShadow();
    update();
}

// Bytes already kept are neither dropped nor created here; the setting counts for later loads and
// for what ImageType answers.
void PngImage::SetKeepOriginalFormat(bool value)
{
    if (value != KeepOriginalFormat())
        m_props ^= PropKeepOriginalFormat;
}

void PngImage::SetGrayScale(qint32 value)
{
    if (quint32(value) > 8u || value == m_grayFormula + 1)
        return;
    // Stored one lower than the property: 0 becomes -1 and 8 becomes 7. The equality test above
    // adds the 1 back.
    m_grayFormula = value - 1;
    update();
}

void PngImage::SetRotateEnabled(bool value)
{
    if (value == RotateEnabled())
        return;
    m_props ^= PropRotateEnabled;
    UpdateLayout();
}

void PngImage::SetRotation(qint32 value)
{
    // The remainder keeps its sign: 450 becomes 90, while -90 stays -90 and is not the same
    // setting as 270.
    value = value % 360;
    if (value == m_rotationAngle)
        return;
    m_rotationAngle = value;
    // With rotation off the angle is only recorded; SetRotateEnabled lays the control out when it
    // is switched on.
    if (RotateEnabled()) {
        RebuildBufferAndHitArea();
        BuildShadow();
        update();
    }
}

void PngImage::SetShadowEnabled(bool value)
{
    if (value == ShadowEnabled())
        return;
    m_props ^= PropShadowEnabled;
    BuildShadow();
    update();
}

void PngImage::SetShadowColor(qint32 value)
{
    if (value == m_shadowColor)
        return;
    m_shadowColor = value;
    // Colour, like depth, needs the shadow built anew, whereas offsets and opacity only ask for a
    // repaint.
    BuildShadow();
    update();
}

void PngImage::SetShadowOffsetX(qint32 value)
{
    if (value == m_shadowOffsetX)
        return;
    m_shadowOffsetX = value;
    if (ShadowEnabled())
        update();
}

void PngImage::SetShadowOffsetY(qint32 value)
{
    if (value == m_shadowOffsetY)
        return;
    m_shadowOffsetY = value;
    if (ShadowEnabled())
        update();
}

void PngImage::SetShadowDepth(qint32 value)
{
    if (quint32(value) > 10u || value == m_shadowDepth)
        return;
    m_shadowDepth = value;
    BuildShadow();
    update();
}

void PngImage::SetShadowOpacity(qint32 value)
{
    if (quint32(value) > 100u || value == m_shadowOpacity)
        return;
    m_shadowOpacity = value;
    if (ShadowEnabled())
        update();
}

void PngImage::SetMousePointer(qint32 value)
{
    m_mousePointer = value;
    ApplyCursor();
}

void PngImage::SetMouseIcon(const std::optional<QCursor>& value)
{
    // The icon shows only while the pointer number is 99; with other numbers it is kept for later.
    m_mouseIcon = value;
    ApplyCursor();
}

// Turns the pointer number into a Qt cursor. 0, and 99 without an icon, remove the control's own
// cursor so the parent's shows. An unknown number leaves the present cursor in place.
void PngImage::ApplyCursor()
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (m_mousePointer) {
    case 0:
        unsetCursor();
        return;
    case 1:
        shape = Qt::ArrowCursor;
        break;
    case 2:
        shape = Qt::CrossCursor;
        break;
    case 3:
        shape = Qt::IBeamCursor;
        break;
    case 4:
        shape = Qt::ArrowCursor;
        break;
    case 5:
    case 15:
        shape = Qt::SizeAllCursor;
        break;
    case 6:
        shape = Qt::SizeBDiagCursor;
        break;
    case 7:
        shape = Qt::SizeVerCursor;
        break;
    case 8:
        shape = Qt::SizeFDiagCursor;
        break;
    case 9:
        shape = Qt::SizeHorCursor;
        break;
    case 10:
        shape = Qt::UpArrowCursor;
        break;
    case 11:
        shape = Qt::WaitCursor;
        break;
    case 12:
        shape = Qt::ForbiddenCursor;
        break;
    case 13:
        shape = Qt::BusyCursor;
        break;
    case 14:
        shape = Qt::WhatsThisCursor;
        break;
    case 99:
        if (m_mouseIcon) {
            setCursor(*m_mouseIcon);
            return;
        }
        unsetCursor();
        return;
    default:
        // An unknown number is refused by the window system; the setting stays recorded.
        return;
    }
    setCursor(QCursor(shape));
}

void PngImage::SetOLEDropMode(qint32 value)
{
    m_oleDropMode = value;
    // Only mode 1 accepts drops, and only if drop events are enabled at the time of this call.
    // Other modes are recorded but turn dropping off.
    setAcceptDrops(value == 1 && DropEventsEnabled());
}

void PngImage::SetIntensityOffset(float value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(value >= -100.0f && value <= 100.0f) || value == m_lightness)
        return;
    m_lightness = value;
    update();
}

// ---- 40-44 -------------------------------------------------------------------------------

void PngImage::OffsetShadow(qint32 x, qint32 Y)
{
    m_shadowOffsetX = x;
    m_shadowOffsetY = Y;
    if (ShadowEnabled())
        update();
}

// Works in two directions: without SetOffsets the four references receive the current offsets,
// with it they supply new ones. A shadow value of 0 then means leave it alone, so setting a shadow
// offset to 0 takes OffsetShadow or its own setter.
void PngImage::OffsetImage(bool SetOffsets, qint32& x, qint32& Y, qint32& ShadowX, qint32& ShadowY)
{
    if (!SetOffsets) {
        x = m_imageOffsetX;
        Y = m_imageOffsetY;
        ShadowX = m_shadowOffsetX;
        ShadowY = m_shadowOffsetY;
        return;
    }
    m_imageOffsetX = x;
    m_imageOffsetY = Y;
    if (ShadowX != 0)
        m_shadowOffsetX = ShadowX;
    if (ShadowY != 0)
        m_shadowOffsetY = ShadowY;
    // The hit area moves by the difference to its present corner, so its top left lands on x, Y. A
    // left edge at 10 with x = 25 shifts it by 15.
    if (m_hasHitRegion) {
        m_hitRect = m_hitRegion.boundingRect();
        m_hitRegion.translate(x - m_hitRect.left(), Y - m_hitRect.top());
    } else {
        m_hitRect.translate(x - m_hitRect.left(), Y - m_hitRect.top());
    }
    update();
}

bool PngImage::isMouseOver() const
{
    // The shared object names one control as holding the hover, so a control without a shared
    // object is never under the mouse by this test.
    return Enabled() && m_shared && m_shared->CapturedControl() == this;
}

bool PngImage::GDIplusInitialized() const
{
    return m_shared && m_shared->gdiToken() != 0;
}

bool PngImage::GDIplusEnabled() const
{
    // Both must hold: the image's own switch and the layer being available. GDIplusInitialized
    // asks only whether the shared object has a token.
    return m_image->isGDIplusEnabled() && cGDIPlus::IsAvailable();
}

// ---- property-page helpers ----------------------------------------------------------------

bool PngImage::GetSourceBytes(QByteArray& bytes) const
{
    if (m_image->ImageType() == ImageTypeCheckerBoard)
        return false;
    return m_image->GetOrginalFormat(bytes);
}

bool PngImage::LoadSourceBytes(
    const QByteArray& bytes, qint32 iconWidth, qint32 iconHeight, qint32 iconBitDepth)
{
    // The source bytes are kept whatever the property says, and the icon width and height go in as
    // given, without IconWidth and IconHeight.
    if (!m_image->LoadPicture_Stream(bytes, iconWidth, iconHeight, 0, 0, true, IconDepth(iconBitDepth))) {
        FinishLoad(false);
        return false;
    }
    // Shown at its own size for this step, as the page chose it.
    const qint32 method = m_scaleMethod;
    const bool autoSize = AutoSize();
    // FinishLoad has to run while these temporary values are in force. They are written and put
    // back directly, not through the setters, so restoring them triggers no new layout.
    m_props |= PropAutoSize;
    m_scaleMethod = 3;
    FinishLoad(true);
    m_scaleMethod = method;
    if (!autoSize)
        m_props &= ~PropAutoSize;
    return true;
}

void PngImage::SetDesignMode(bool design)
{
    // Entering design mode stops the hover timer; leaving it does not start the timer again.
    m_designMode = design;
    if (design)
        StopHoverTimer();
}

void PngImage::SetClock(PngImageClock* clock)
{
    if (!clock)
        clock = PngImageClock::Default();
    if (clock == m_clock)
        return;
    // Read before the timer is stopped, because it decides whether hovering resumes on the new
    // clock. The old timers came from the old clock, so both are destroyed before the switch.
    const bool hoverWasArmed = m_hoverArmed;
    StopHoverTimer();
    StopFade();
    m_hoverTimer.reset();
    m_fadeTimer.reset();
    m_clock = clock;
    // Hover watching starts again at 100 ms only if it was running and the control still holds the
    // hover. An interrupted fade is not resumed.
    if (hoverWasArmed && isMouseOver()) {
        m_hoverTimer = m_clock->CreateTimer([this] { HoverTimerTick(); });
        m_hoverTimer->Start(100);
        m_hoverArmed = true;
    }
}

// Has to run whenever the pixels change: it advances the generation number and throws away the
// shadow made from the earlier picture. Failed loads advance the number too.
void PngImage::PictureChanged()
{
    ++m_pictureGeneration;
    m_jitShadow.reset();
}

} // namespace imaging
