#pragma once

// PngImage: the skinned image control. It shows one picture with per-pixel alpha over whatever
// lies beneath it (it paints no background), with opacity, grayscale, lightness, mirroring,
// rotation, a blurred drop shadow, a mask colour and colour inversion; it lays the picture out by
// a scale method and can size itself to it; clicks on the parts its hit area leaves out go to
// whatever lies beneath; at most one control of a container holds the hover (MouseEnter /
// MouseExit); FadeInOut animates the opacity and FadeTerminated reports the end.
//
// Units: lengths inside the control are client pixels; mouse events report positions in the
// container's unit (twips unless the container says otherwise, see SetContainerScaleMode);
// sizes the control sets on itself are twips, that is 15 per pixel.
//
// The container of a control is the nearest ancestor marked with MarkAsContainer (a custom
// control such as a panel or a list row), else its top-level window. Its controls share one
// cCrossComm: one hover holder at a time.
//
// Typical use from window code:
//     auto* button = new PngImage(parent);
//     button->setGeometry(10, 10, 24, 24);
//     button->ApplySettings(PngImageSettings::FromResource("TOOL", "BACK"));  // or setters
//     connect(button, &PngImage::MouseEnter, [button] { button->FadeInOut(100); });
//     connect(button, &PngImage::Click, [](qint16 b) { ... });

#include "imaging/control/ICrossComm.h"
#include "imaging/core/c32bppDIB.h"

#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace imaging {

class OneShotTimer;
class PngImageClock;
class PngImagePropertyBag;
struct PngImageSettings;

class PngImage : public QWidget, public ICrossComm
{
    Q_OBJECT
public:
    // props bits
    enum PropBits : qint32 {
        PropStretchQuality = 0x1,
        PropUnused = 0x2,
        PropAutoSize = 0x4,
        PropAutoRedraw = 0x8,
        PropKeepOriginalFormat = 0x10,
        PropBufferInUse = 0x20,
        PropInversedImage = 0x40,
        PropShadowEnabled = 0x80,
        PropRotateEnabled = 0x100,
    };

    explicit PngImage(QWidget* parent = nullptr);
    ~PngImage() override;

    // ---- methods (1-14) --------------------------------------------------------------------
    void ClearImage();
    void Refresh();
    bool LoadImage_FromArray(const QByteArray& inStream, qint32 desiredIconWidth = 0,
        qint32 desiredIconHeight = 0, qint32 desiredIconBitDepth = 0);
    bool LoadImage_FromFile(const QString& FileName, qint32 desiredIconWidth = 0,
        qint32 desiredIconHeight = 0, qint32 desiredIconBitDepth = 0);
    bool LoadImage_FromStdPicture(const QImage& stdPic);
    bool LoadImage_FromStdPicture(const QPixmap& stdPic);
    // The picture is made when the control is first shown: a control that stays hidden for
    // most of a session (a card of the panel layer) holds no pixels until then. The caller
    // gives the control its size; a load before the first show replaces the source.
    void SetPictureSource(std::function<QImage()> make);
    bool PicturePending() const { return bool(m_pictureSource); }
    bool LoadImage_FromClipboard();
    // Kept for callers that hand a bitmap or icon handle over. Linux has no such handle (an X
    // pixmap's id names no picture this process could read as one), so no handle ever loads:
    // always false, and the control and its picture stay as they are.
    bool LoadImage_FromHandle(qint32 handle);
    // The embedded skin picture ":/res/<ResSection>/<ResID>.png" (type and name matched
    // without regard to case), loaded at the control's client size.
    bool LoadImage_FromResource(const QString& ResSection, const QString& ResID, qint32 desiredIconWidth = 0,
        qint32 desiredIconHeight = 0, qint32 desiredIconBitDepth = 0);
    bool LoadImage_FromOrignalBytes(
        qint32 desiredIconWidth = 0, qint32 desiredIconHeight = 0, qint32 desiredIconBitDepth = 0);
    bool GetImageBytes(QByteArray& imgBytes, qint32& scanWidth, bool asArray2D = false,
        bool asBGRformat = true, bool asBottomUp = false, bool asPreMultiplied = false,
        bool asFileFormat = false) const;
    bool SetImageBytes(const QByteArray& imgBytes, bool isBGRformat = true, bool isBottomUp = false);
    void GetImageScales(qint32& Width, qint32& Height, qint32 ScaleMethod = -1, qint32 desiredWidth = 0,
        qint32 desiredHeight = 0, bool asRotatedImage = false) const;
    qint32 ImageType() const;
    void FadeInOut(qint32 FinalOpacity, qint32 FadeStepPercent = 10, qint32 FadeDelayInterval = 30);

    // ---- properties (15-39, 45) ------------------------------------------------------------
    bool AutoRedraw() const { return m_props & PropAutoRedraw; }
    void SetAutoRedraw(bool value);
    qint32 HitTest() const { return m_hitMode; }
    void SetHitTest(qint32 value);
    qint32 MaskColor() const { return m_maskColor; }
    void SetMaskColor(qint32 value);
    qint32 MaskUsed() const { return m_maskSource; }
    void SetMaskUsed(qint32 value);
    bool InversedImage() const { return m_props & PropInversedImage; }
    void SetInversedImage(bool value);
    bool AutoSize() const { return m_props & PropAutoSize; }
    void SetAutoSize(bool value);
    qint32 BackColor() const { return m_backColor; }
    void SetBackColor(qint32 value) { m_backColor = value; }
    qint32 ScaleMethod() const { return m_scaleMethod; }
    void SetScaleMethod(qint32 value);
    bool StretchQuality() const { return m_props & PropStretchQuality; }
    void SetStretchQuality(bool value);
    qint32 Opacity() const { return m_opacity; }
    void SetOpacity(qint32 value);
    qint32 Mirror() const { return m_mirrorMode; }
    void SetMirror(qint32 value);
    bool KeepOriginalFormat() const { return m_props & PropKeepOriginalFormat; }
    void SetKeepOriginalFormat(bool value);
    qint32 grayScale() const { return m_grayFormula + 1; }
    void SetGrayScale(qint32 value);
    bool RotateEnabled() const { return m_props & PropRotateEnabled; }
    void SetRotateEnabled(bool value);
    qint32 Rotation() const { return m_rotationAngle; }
    void SetRotation(qint32 value);
    // The control's own enabled setting (a disabled ancestor does not change it).
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool value) { setEnabled(value); }
    bool ShadowEnabled() const { return m_props & PropShadowEnabled; }
    void SetShadowEnabled(bool value);
    qint32 ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(qint32 value);
    qint32 ShadowOffsetX() const { return m_shadowOffsetX; }
    void SetShadowOffsetX(qint32 value);
    qint32 ShadowOffsetY() const { return m_shadowOffsetY; }
    void SetShadowOffsetY(qint32 value);
    qint32 ShadowDepth() const { return m_shadowDepth; }
    void SetShadowDepth(qint32 value);
    qint32 ShadowOpacity() const { return m_shadowOpacity; }
    void SetShadowOpacity(qint32 value);
    // Pointer shapes by their classic numbers (0 default, 1 arrow, 2 cross, 3 I-beam, 5/15 size
    // all, 6-9 sizing, 10 up arrow, 11 hourglass, 12 no drop, 13 arrow and hourglass, 14 arrow
    // and question mark, 99 MouseIcon).
    qint32 MousePointer() const { return m_mousePointer; }
    void SetMousePointer(qint32 value);
    std::optional<QCursor> MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(const std::optional<QCursor>& value);
    // 0 none, 1 manual: the control raises OLEDragOver / OLEDragDrop (where drop events are on).
    qint32 OLEDropMode() const { return m_oleDropMode; }
    void SetOLEDropMode(qint32 value);
    float IntensityOffset() const { return m_lightness; }
    void SetIntensityOffset(float value);

    // ---- methods (40-44) -------------------------------------------------------------------
    void OffsetShadow(qint32 x, qint32 Y);
    void OffsetImage(bool SetOffsets, qint32& x, qint32& Y, qint32& ShadowX, qint32& ShadowY);
    bool isMouseOver() const;
    bool GDIplusInitialized() const;
    bool GDIplusEnabled() const;

    // ---- ICrossComm ------------------------------------------------------------------------
    cCrossComm* CrossTalkClass() const override { return m_shared.get(); }
    void ReleaseMouseCapture() override;

    // ---- persisted settings ----------------------------------------------------------------
    // Reads the 25 keys and applies them in the load order (run once, before the control is
    // first shown). The "Image" value is picture bytes, or the text ":/..." of an embedded
    // picture.
    void ReadProperties(const PngImagePropertyBag& bag);
    void ApplySettings(const PngImageSettings& settings);
    // Writes the settings as a designer saves them (the plain picture, without its effects).
    void WriteProperties(PngImagePropertyBag& bag) const;

    // ---- property-page helpers --------------------------------------------------------------
    bool GetSourceBytes(QByteArray& bytes) const;
    bool LoadSourceBytes(const QByteArray& bytes, qint32 iconWidth, qint32 iconHeight, qint32 iconBitDepth);
    const c32bppDIB& SourceImage() const { return *m_image; }

    // ---- hosting ---------------------------------------------------------------------------
    // Hit query in client coordinates, as the container asks it for a mouse position: the
    // answer, and (for a running control) the hover hand-over it implies.
    bool HitQuery(const QPointF& clientPos);
    // The answer alone.
    bool HitAreaContains(const QPointF& clientPos) const;
    // A designer hosts the control (checker board when empty, source bytes kept, no hover).
    void SetDesignMode(bool design);
    bool DesignMode() const { return m_designMode; }
    // Timers, cursor and widget-under-cursor source (tests step it by hand). Not owned.
    void SetClock(PngImageClock* clock);
    PngImageClock* Clock() const { return m_clock; }
    // Layout results (client pixels).
    QRect DrawnRect() const { return QRect(m_imageLeft, m_imageTop, m_drawWidth, m_drawHeight); }
    qint32 RotatedSide() const { return m_rotatedSide; }
    bool HasShadowCache() const { return m_shadowBitmap != nullptr; }
    bool HasRenderBuffer() const { return m_renderBuffer != nullptr; }
    qint32 Props() const { return m_props; }
    QRegion HitRegion() const { return m_hitRegion; }
    QRect HitRect() const { return m_hitRect; }
    // Paint events handled so far (performance checks).
    quint64 PaintCount() const { return m_paintCount; }

    // Marks `widget` as a container of its own: its image controls share one hover holder.
    static void MarkAsContainer(QWidget* widget);
    // The container's scale unit for event coordinates: 1 twips (default), 2 points, 3 pixels,
    // 5 inches, 6 millimetres, 7 centimetres.
    static void SetContainerScaleMode(QWidget* container, qint32 scaleMode);
    // Drop events are raised only where the program turns them on (the installer).
    static void SetDropEventsEnabled(bool enabled);
    static bool DropEventsEnabled();
    // The widget whose image controls share this control's hover holder.
    QWidget* Container() const;

signals:
    void Click(qint16 Button);
    void DblClick(qint16 Button);
    void MouseExit();
    void MouseEnter();
    void MouseUp(qint16 Button, qint16 Shift, float x, float Y);
    void MouseMove(qint16 Button, qint16 Shift, float x, float Y);
    void MouseDown(qint16 Button, qint16 Shift, float x, float Y);
    void KeyDown(qint16 KeyCode, qint16 Shift);
    void KeyPress(qint16 KeyAscii);
    void KeyUp(qint16 KeyCode, qint16 Shift);
    void OLEDragDrop(const QMimeData* Data, qint32 Effect, qint16 Button, qint16 Shift, float x, float Y);
    void OLEDragOver(
        const QMimeData* Data, qint32 Effect, qint16 Button, qint16 Shift, float x, float Y, qint16 State);
    void FadeTerminated(qint32 CurrentOpacity);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // attachment, hover, fades (PngImageLive.cpp)
    void AttachToContainer();
    void TakeHover();
    void HoverTimerTick();
    void FadeTimerTick();
    void StopHoverTimer();
    void StopFade();
    bool HandleMouse(QMouseEvent* e);
    void ForwardBeneath(QMouseEvent* e);
    QWidget* WidgetBeneath(const QPoint& localPos);
    float ToContainerUnit(qreal pixels) const;
    void ReadContainerUnit();
    // drawing (PngImageDraw.cpp)
    void UpdateLayout();
    void RunLayout();
    void ApplyEffectsAfterLoad();
    void ApplyMirror(qint32 from, qint32 to);
    void RestoreMaskedPixels();
    bool RenderToBuffer(bool forced, bool rebuildHitArea);
    void RebuildBufferAndHitArea();
    void BuildShadow();
    void BuildHitArea();
    bool IsRotated() const { return m_props & PropRotateEnabled; }
    bool Running() const { return !m_designMode; }
    void PictureChanged();
    void PaintShadow(QPainter& painter, const QRect& clip);
    qint32 MaskCornerColour(qint32 source) const;
    // loading
    bool FinishLoad(bool loaded);
    void MakePendingPicture();
    qint32 IconWidth(qint32 w) const { return w < 1 ? width() : w; }
    qint32 IconHeight(qint32 h) const { return h < 1 ? height() : h; }
    static qint32 IconDepth(qint32 d) { return d < 1 ? 32 : d; }
    void ApplyCursor();

    std::unique_ptr<c32bppDIB> m_image;
    std::unique_ptr<c32bppDIB> m_renderBuffer;
    std::unique_ptr<c32bppDIB> m_shadowBitmap;
    // The on-the-fly shadow of a small unscaled picture, kept between paints: the same pixels
    // the paint would make each time, rebuilt when the picture or the shadow settings change.
    mutable std::unique_ptr<c32bppDIB> m_jitShadow;
    mutable quint64 m_jitShadowGeneration = 0;
    mutable qint32 m_jitShadowDepth = -1;
    mutable qint32 m_jitShadowColour = -1;
    quint64 m_pictureGeneration = 1;
    std::function<QImage()> m_pictureSource; // made at the first show

    qint32 m_props = 5;
    qint32 m_scaleMethod = 0;
    qint32 m_opacity = 100;
    qint32 m_grayFormula = -1;
    float m_lightness = 0.0f;
    qint32 m_mirrorMode = 0;
    qint32 m_rotationAngle = 0;
    qint32 m_hitMode = 0;
    qint32 m_maskColor = qint32(0x8000000F);
    bool m_maskActive = false;
    qint32 m_maskSource = 0;
    qint32 m_maskInEffect = qint32(0x8000000F);
    qint32 m_shadowColor = 0x404040;
    qint32 m_shadowDepth = 2;
    qint32 m_shadowOffsetX = 2;
    qint32 m_shadowOffsetY = 2;
    qint32 m_shadowOpacity = 50;
    qint32 m_imageLeft = 0;
    qint32 m_imageTop = 0;
    qint32 m_drawWidth = 0;
    qint32 m_drawHeight = 0;
    qint32 m_rotatedSide = 0;
    bool m_naturalSize = false;
    qint32 m_imageOffsetX = 0;
    qint32 m_imageOffsetY = 0;
    QRegion m_hitRegion;
    bool m_hasHitRegion = false;
    QRect m_hitRect;
    double m_unitsPerPixel = 15.0;
    quint16 m_buttonRecord = 0;
    qint32 m_fadeStep = 0;
    qint32 m_fadeTarget = 0;
    qint32 m_fadeDelay = 0;
    QPoint m_hoverOffset;
    bool m_hoverArmed = false;
    std::shared_ptr<cCrossComm> m_shared;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_sharedContainer;

    qint32 m_backColor = 0xFFFFFF;
    qint32 m_mousePointer = 0;
    std::optional<QCursor> m_mouseIcon;
    qint32 m_oleDropMode = 0;

    bool m_designMode = false;
    bool m_ownEnabled = true;
    bool m_suppressClick = false;
    PngImageClock* m_clock = nullptr;
    std::unique_ptr<OneShotTimer> m_hoverTimer;
    std::unique_ptr<OneShotTimer> m_fadeTimer;
    QPointer<QWidget> m_forwardTarget; // receives a press that fell through, until release
    bool m_pressedInside = false;
    quint64 m_paintCount = 0;

    friend class PngImageAccess;
};

} // namespace imaging
