// PngImage: layout, the effects held on the picture, render buffer, shadow, hit area and paint.

#include "imaging/control/PngImage.h"
#include "imaging/control/ScreenPaint.h"
#include "imaging/control/TranslateColor.h"
#include "imaging/control/cCrossComm.h"
#include "platform/Trace.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace imaging {

namespace {

// Nearest integer, halves to even.
qint32 RoundEven(double value)
{
    // NaN and infinity become 0, because converting them to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // The clamp comes before the cast, since casting an out-of-range double is undefined. With the
    // default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return qint32(qBound(-2147483648.0, std::nearbyint(value), 2147483647.0));
}

qint32 Diagonal(qint32 w, qint32 h)
{
    // The products are formed in double, so large sides cannot overflow a 32-bit integer. A 60 x
    // 80 picture gives 100, and 24 x 24 gives 33.94, rounded to 34.
    return RoundEven(std::sqrt(double(w) * w + double(h) * h));
}

} // namespace

// Width and Height are written only when there is a result: without a picture, or with a zero
// diagonal, they keep what the caller put in. RunLayout passes m_drawWidth and m_drawHeight
// themselves, so in those cases the last layout's values stay in force.
void PngImage::GetImageScales(qint32& Width, qint32& Height, qint32 ScaleMethod, qint32 desiredWidth,
    qint32 desiredHeight, bool asRotatedImage) const
{
    if (!m_image->handle())
        return;
    // A negative method means the control's own; other values are clamped to 0..4.
    qint32 m = ScaleMethod < 0 ? m_scaleMethod : ScaleMethod;
    m = qBound(0, m, 4);
    // Method 4 computes nothing and hands back the current draw size. When RunLayout passes those
    // same fields, they simply stay as they were.
    if (m == 4) {
        Width = m_drawWidth;
        Height = m_drawHeight;
        return;
    }
    const qint32 dW = desiredWidth < 1 ? width() : desiredWidth;
    const qint32 dH = desiredHeight < 1 ? height() : desiredHeight;
    const qint32 W = m_image->Width(), H = m_image->Height();
    // Method 3 is the picture's own size; the desired size and rotation play no part.
    if (m == 3) {
        Width = W;
        Height = H;
        return;
    }
    if (!asRotatedImage) {
        if (m == 1) {
            Width = dW;
            Height = dH;
            return;
        }
        // The smaller ratio makes the whole picture fit and keeps its proportions: 200 x 100 into
        // 50 x 50 gives min(0.25, 0.5) = 0.25, so 50 x 25. Method 2 caps the ratio at 1 and so
        // never enlarges, while method 0 may.
        float r = float(qMin(double(dW) / W, double(dH) / H));
        if (m == 2 && r > 1.0f)
            r = 1.0f;
        Width = RoundEven(double(W) * double(r));
        Height = RoundEven(double(H) * double(r));
        return;
    }
    // A picture that may turn to any angle must fit by its diagonal, not by its sides. Each side
    // is therefore expressed as a fraction of the diagonal: 30 x 40 has diagonal 50 and fractions
    // 0.6 and 0.8.
    const qint32 D = Diagonal(W, H);
    if (D == 0)
        return;
    const float fx = float(double(W) / D), fy = float(double(H) / D);
    // Stretching applies each fraction to its own axis, so the proportions can change: 30 x 40
    // into 200 x 100 gives 120 x 80.
    if (m == 1) {
        Width = RoundEven(double(fx) * dW);
        Height = RoundEven(double(fy) * dH);
        return;
    }
    // Scaling both fractions by the shorter side makes the result's diagonal about equal to that
    // side: 30 x 40 into 100 x 100 gives 60 x 80. Method 2 would be enlarging here, so it goes
    // back to 30 x 40.
    const qint32 s = qMin(dW, dH);
    qint32 w = RoundEven(double(fx) * s), h = RoundEven(double(fy) * s);
    if (m == 2 && (h > H || w > W)) {
        w = W;
        h = H;
    }
    Width = w;
    Height = h;
}

// Works out the draw size first, then the position, then the control's own size, and last the
// buffer, shadow and hit area, because each step reads the results of those before it. It requests
// no repaint itself; UpdateLayout adds that.
void PngImage::RunLayout()
{
    // 1: the control is sizing itself; the resize that causes runs no second layout.
    if (m_drawWidth < 0)
        return;
    const qint32 cw = width(), ch = height();
    // 2
    if (!Running() && !m_image->handle()) {
        // The sides are raised to at least 1, so a designer's control with no width or height
        // still asks for a valid bitmap.
        if (m_image->InitializeDIB(qMax(1, cw), qMax(1, ch)))
            m_image->CreateCheckerBoard(12, 0xFFFFFF, 0xC0C0C0);
        PictureChanged();
    }
    // 3
    GetImageScales(m_drawWidth, m_drawHeight, m_scaleMethod, cw, ch, IsRotated());
    if (!IsRotated()) {
        // 4
        m_imageLeft = qMax(0, (cw - m_drawWidth) / 2);
        m_imageTop = qMax(0, (ch - m_drawHeight) / 2);
        // True only when the picture is drawn pixel for pixel. paintEvent then copies just the
        // visible part, and BuildShadow uses it to decide whether a cached shadow is needed.
        m_naturalSize
            = m_image->handle() && m_drawHeight == m_image->Height() && m_drawWidth == m_image->Width();
    } else {
        // 5
        m_rotatedSide = Diagonal(m_drawWidth, m_drawHeight);
        // The draw size stays that of the unrotated picture; m_rotatedSide is the side of the
        // square that holds it at any angle.
        if (qBound(0, m_scaleMethod, 4) == 4) {
            m_imageLeft = qMax(0, (cw - m_drawWidth) / 2);
            m_imageTop = qMax(0, (ch - m_drawHeight) / 2);
        } else {
            // No lower bound of 0 here: a square larger than the control gets a negative origin
            // and stays centred. Side 100 in a width of 50 gives -25.
            m_imageLeft = (cw - m_rotatedSide) / 2;
            m_imageTop = (ch - m_rotatedSide) / 2;
        }
        m_naturalSize = false;
    }
    // 6-7. Without a picture there is nothing to size to: the control keeps its size rather
    // than shrinking to nothing before its picture arrives.
    if (AutoSize() && m_image->handle() && m_drawWidth > 0) {
        const qint32 wantW = IsRotated() ? m_rotatedSide : m_drawWidth;
        const qint32 wantH = IsRotated() ? m_rotatedSide : m_drawHeight;
        // The control is about to take exactly the picture's size, so the centring offsets no
        // longer apply.
        m_imageLeft = 0;
        m_imageTop = 0;
        // The negative width marks a resize in progress: a resizeEvent delivered inside resize()
        // returns at once from RunLayout, and paintEvent draws nothing. The sign must be restored
        // before the buffer and hit area are built below, as they need the real width.
        m_drawWidth = -m_drawWidth;
        resize(wantW, wantH); // twips / 15 = pixels
        m_drawWidth = -m_drawWidth;
    }
    // 8
    if (!RenderToBuffer(true, true))
        BuildHitArea();
}

void PngImage::UpdateLayout()
{
    // A changed size brings its own repaint, so update() is requested only when the size stayed
    // the same.
    const QSize before = size();
    RunLayout();
    if (size() == before)
        update();
}

void PngImage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    RunLayout();
}

// Puts the current settings back onto a freshly loaded picture, which carries none of them yet.
// The order matters: corner colours are read after mirroring, and the mask is cut before
// inversion, while the pixels still have their original colours.
void PngImage::ApplyEffectsAfterLoad()
{
    ApplyMirror(0, m_mirrorMode);
    if (m_maskActive) {
        // A picture with its own alpha needs no mask colour, so the mask setting is dropped rather
        // than kept for later loads.
        if (m_image->Alpha()) {
            m_maskActive = false;
            m_maskSource = 0;
        } else {
            // Corner sources are read again, because the new picture may have another colour
            // there; source 1 keeps the colour already in effect.
            if (m_maskSource >= 2 && m_maskSource <= 5)
                m_maskInEffect = MaskCornerColour(m_maskSource);
            m_image->MakeTransparent(TranslateColor(m_maskInEffect));
        }
    }
    if (InversedImage())
        m_image->MakeImageInverse();
    PictureChanged();
    UpdateLayout();
}

void PngImage::ApplyMirror(qint32 from, qint32 to)
{
    // Mirroring an axis twice undoes it, so only the bits that differ are flipped. From 1 to 3 the
    // change is 2, which flips only the second axis; from 3 to 0 both are flipped back.
    const qint32 change = from ^ to;
    if (m_image->MirrorImage(change & 1, change & 2))
        PictureChanged();
}

qint32 PngImage::MaskCornerColour(qint32 source) const
{
    const qint32 r = m_image->Width() - 1, b = m_image->Height() - 1;
    switch (source) {
    case 2:
        return m_image->GetPixel(0, 0);
    case 3:
        return m_image->GetPixel(r, 0);
    case 4:
        return m_image->GetPixel(0, b);
    case 5:
        return m_image->GetPixel(r, b);
    default:
        return m_maskColor;
    }
}

// Undoes a mask by painting its colour, fully opaque, into each pixel whose alpha is 0. It relies
// on m_maskInEffect still holding the colour that was cut, so callers must run it before they
// change that field or the inversion flag.
void PngImage::RestoreMaskedPixels()
{
    qint32 c = TranslateColor(m_maskInEffect);
    // The pixels held are already inverted, so the colour to put back must be inverted too:
    // 0x0000FF becomes 0xFFFF00.
    if (InversedImage())
        c ^= 0xFFFFFF;
    QByteArray bits;
    if (!m_image->GetDIBbits(bits, true, true, true, true, true, 0, 0, 0, 0, true))
        return;
    // Bytes in the order the buffer is requested in, highest colour byte first and then alpha:
    // 0x112233 is written as 11 22 33 FF.
    const uchar key[4] = { uchar((c >> 16) & 0xFF), uchar((c >> 8) & 0xFF), uchar(c & 0xFF), 255 };
    uchar* p = reinterpret_cast<uchar*>(bits.data());
    for (qsizetype i = 0; i + 3 < bits.size(); i += 4) {
        if (p[i + 3] == 0)
            std::memcpy(p + i, key, 4);
    }
    m_image->SetDIBbits(bits, true, true, true, true);
    PictureChanged();
}

// Does nothing for a picture with its own alpha, an unchanged value or the checker board. The
// unsigned comparison rejects negative values together with those above 5. An old mask is undone
// before the new one is read, so that a corner colour comes from a real pixel and not from one
// already cut out.
void PngImage::SetMaskUsed(qint32 value)
{
    // 1
    if ((m_image->Alpha() && !m_maskActive) || quint32(value) > 5u || value == m_maskSource
        || m_image->ImageType() == ImageTypeCheckerBoard)
        return;
    // 2
    if (m_maskActive)
        RestoreMaskedPixels();
    if (value == 0) {
        // 3
        m_maskActive = false;
    } else {
        // 4-5
        qint32 cut;
        if (value == 1) {
            m_maskInEffect = m_maskColor;
            cut = TranslateColor(m_maskInEffect);
            if (InversedImage())
                cut ^= 0xFFFFFF;
        } else {
            // The corner is read from pixels that may already be inverted, so it is cut just as
            // read. What is remembered is the uninverted form, because RestoreMaskedPixels inverts
            // it again: read 0x00FFFF, stored 0xFF0000, restored as 0x00FFFF.
            const qint32 read = MaskCornerColour(value);
            cut = InversedImage() ? read : TranslateColor(read);
            m_maskInEffect = InversedImage() ? (read ^ 0xFFFFFF) : read;
        }
        m_maskActive = true;
        m_image->MakeTransparent(cut, false);
        PictureChanged();
    }
    // 6
    RebuildBufferAndHitArea();
    if (ShadowEnabled())
        BuildShadow();
    update();
    m_maskSource = value;
}

void PngImage::SetMaskColor(qint32 value)
{
    if (m_maskActive && m_maskSource == 1) {
        // The old colour goes back before m_maskInEffect is overwritten, since that field tells
        // which colour to restore. When the mask is off or taken from a corner, the new value is
        // only stored.
        RestoreMaskedPixels();
        qint32 cut = TranslateColor(value);
        if (InversedImage())
            cut ^= 0xFFFFFF;
        m_image->MakeTransparent(cut, false);
        m_maskInEffect = value;
        PictureChanged();
        RebuildBufferAndHitArea();
        if (ShadowEnabled())
            BuildShadow();
        update();
    }
    m_maskColor = value;
}

// Returns false when no buffer was drawn; callers that need the hit area then build it themselves.
// `forced` lets the buffer follow a new control size, while an unforced call clears and redraws an
// existing buffer at the size it has.
bool PngImage::RenderToBuffer(bool forced, bool rebuildHitArea)
{
    bool result = false;
    if (m_props & PropBufferInUse) {
        const qint32 cw = width(), ch = height();
        if (m_renderBuffer && !forced) {
            m_renderBuffer->EraseDIB();
        } else {
            if (!m_renderBuffer) {
                m_renderBuffer = std::make_unique<c32bppDIB>();
                m_renderBuffer->SetGdiToken(m_shared ? m_shared->gdiToken() : 0);
                m_renderBuffer->SetManageOwnDC(true);
            }
            // Nothing has been laid out yet, so there is nothing to draw.
            if (m_drawWidth == 0)
                return false;
            if (m_renderBuffer->handle() && m_renderBuffer->Width() == cw && m_renderBuffer->Height() == ch)
                m_renderBuffer->EraseDIB();
            else
                m_renderBuffer->InitializeDIB(cw, ch);
        }
        if (m_renderBuffer->handle() && m_image->handle()) {
            const DeviceContext dc(m_renderBuffer.get());
            if (IsRotated()) {
                m_renderBuffer->SetAlpha(true);
                // Opacity 100, no gray formula and lightness 0 are deliberate: paintEvent applies
                // those when it copies the buffer, so applying them here would count them twice.
                // The rotation, however, is already in the buffer.
                m_image->Render(dc, m_renderBuffer->Width() / 2, m_renderBuffer->Height() / 2, m_drawWidth,
                    m_drawHeight, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0.0f, float(m_rotationAngle),
                    true);
            } else {
                m_renderBuffer->SetAlpha(m_image->Alpha());
                m_image->Render(dc, m_imageLeft, m_imageTop, m_drawWidth, m_drawHeight, 0, 0, 0, 0, 100, true,
                    false, nullptr, -1, 0.0f, 0.0f, false);
            }
        }
        if (rebuildHitArea)
            BuildHitArea();
        result = true;
    }
    if (ShadowEnabled())
        BuildShadow();
    return result;
}

void PngImage::RebuildBufferAndHitArea()
{
    if (!RenderToBuffer(true, true))
        BuildHitArea();
}

void PngImage::BuildShadow()
{
    if (!ShadowEnabled() || !m_image->handle()) {
        m_shadowBitmap.reset();
        return;
    }
    // A picture of at most 128 x 128, drawn unscaled and unrotated, gets no bitmap here.
    // PaintShadow takes the null m_shadowBitmap as the signal to make the shadow from the picture
    // itself: 24 x 24 goes that way, while 129 x 24 is cached.
    const bool needed
        = !(m_naturalSize && !IsRotated() && m_image->Width() <= 128 && m_image->Height() <= 128);
    if (!needed) {
        m_shadowBitmap.reset();
        return;
    }
    const qint32 colour = TranslateColor(m_shadowColor);
    // The buffer already holds the picture as laid out in the client area, so no scaled copy has
    // to be made.
    if (m_renderBuffer && m_renderBuffer->handle()) {
        m_shadowBitmap = m_renderBuffer->CreateDropShadow(m_shadowDepth, colour);
    } else if (m_drawWidth <= 0 || m_drawHeight <= 0) {
        m_shadowBitmap.reset();
    } else if (IsRotated()) {
        std::unique_ptr<c32bppDIB> copy;
        m_image->CopyImageTo(copy, m_drawWidth, m_drawHeight, false);
        m_shadowBitmap = copy ? copy->CreateDropShadow(m_shadowDepth, colour) : nullptr;
    } else {
        // The picture is scaled before the blur, so the shadow depth counts in displayed pixels
        // instead of being stretched along with the picture.
        c32bppDIB source;
        if (source.InitializeDIB(m_drawWidth, m_drawHeight)) {
            m_image->Render(DeviceContext(&source), 0, 0, m_drawWidth, m_drawHeight, 0, 0, 0, 0, 100, true,
                true, nullptr, -1, 0.0f, 0.0f, false);
            m_shadowBitmap = source.CreateDropShadow(m_shadowDepth, colour);
        } else {
            m_shadowBitmap.reset();
        }
    }
    if (m_shadowBitmap)
        m_shadowBitmap->SetGdiToken(m_image->gdiToken());
}

void PngImage::BuildHitArea()
{
    if (Enabled() && Running() && m_image->handle() && m_hitMode != 0) {
        // The old region is cleared first, so mode 1 leaves m_hasHitRegion false and
        // HitAreaContains tests the rectangle.
        m_hitRegion = QRegion();
        m_hasHitRegion = false;
        QRegion region;
        if (m_renderBuffer) {
            region = m_renderBuffer->CreateRegion(m_hitMode - 1, 0, 0);
        } else {
            // The region is taken from drawn pixels, so the flag is switched on just long enough
            // to get a temporary buffer. Passing false for the hit area keeps RenderToBuffer from
            // calling back into this method. Flag and buffer are both dropped afterwards, so
            // painting goes on from the picture.
            m_props |= PropBufferInUse;
            RenderToBuffer(true, false);
            if (m_renderBuffer)
                region = m_renderBuffer->CreateRegion(m_hitMode - 1, 0, 0);
            m_props &= ~PropBufferInUse;
            m_renderBuffer.reset();
        }
        if (m_hitMode == 1) {
            m_hitRect = region.boundingRect();
        } else {
            m_hitRegion = region;
            m_hasHitRegion = true;
        }
        return;
    }
    m_hitRect = QRect(0, 0, width(), height());
    if (Enabled() && Running()) {
        m_hitRegion = QRegion();
        m_hasHitRegion = false;
    }
}

bool PngImage::HitAreaContains(const QPointF& clientPos) const
{
    // Rounds to the nearest pixel, halves to even: 10.5 tests pixel 10 and 11.5 tests pixel 12.
    const QPoint p(RoundEven(clientPos.x()), RoundEven(clientPos.y()));
    if (m_hasHitRegion)
        return m_hitRegion.contains(p);
    return m_hitRect.contains(p);
}

void PngImage::PaintShadow(QPainter& painter, const QRect& clip)
{
    Q_UNUSED(clip);
    const DeviceContext dc(&painter);
    // The shadow fades with the picture: shadow opacity 50 at control opacity 60 gives 30. The
    // integer division drops any fraction.
    const qint32 so = m_shadowOpacity * m_opacity / 100;
    const qint32 cw = width(), ch = height();
    if (!m_shadowBitmap) {
        // Drawn straight from the picture; the blurred copy is kept until something changes.
        const qint32 colour = TranslateColor(m_shadowColor);
        // The translated colour is compared, not the setting, so the copy is also rebuilt when the
        // same setting translates to a different colour.
        if (!m_jitShadow || m_jitShadowGeneration != m_pictureGeneration || m_jitShadowDepth != m_shadowDepth
            || m_jitShadowColour != colour) {
            m_jitShadow = m_image->CreateDropShadow(m_shadowDepth, colour);
            m_jitShadowGeneration = m_pictureGeneration;
            m_jitShadowDepth = m_shadowDepth;
            m_jitShadowColour = colour;
        }
        if (m_jitShadow) {
            m_jitShadow->SetGdiToken(m_image->gdiToken());
            m_jitShadow->Render(dc, m_shadowOffsetX + (cw - m_image->Width()) / 2,
                m_shadowOffsetY + (ch - m_image->Height()) / 2, 0, 0, 0, 0, 0, 0, so, true, true, nullptr, -1,
                0.0f, 0.0f, false);
        }
    } else if (IsRotated()) {
        m_shadowBitmap->Render(dc, m_shadowOffsetX + cw / 2, m_shadowOffsetY + ch / 2, m_drawWidth,
            m_drawHeight, 0, 0, 0, 0, so, true, true, nullptr, m_grayFormula, 0.0f, float(m_rotationAngle),
            true);
    } else {
        // Centred by the shadow bitmap's own size, so any margin it has around the picture falls
        // evenly on both sides.
        m_shadowBitmap->Render(dc, m_shadowOffsetX + (cw - m_shadowBitmap->Width()) / 2,
            m_shadowOffsetY + (ch - m_shadowBitmap->Height()) / 2, 0, 0, 0, 0, 0, 0, so, true, false, nullptr,
            -1, 0.0f, 0.0f, false);
    }
}

void PngImage::paintEvent(QPaintEvent* e)
{
    // Counted before the early returns, so events that draw nothing are included.
    ++m_paintCount;
    // 1
    if (m_drawWidth < 0 || !m_image->handle())
        return;
    // 2
    const bool rotated = IsRotated();
    // A rotated picture can reach anywhere in its square, so the square is tested against the clip
    // instead of the draw size.
    const QRect picture(m_imageLeft, m_imageTop, rotated ? m_rotatedSide : m_drawWidth,
        rotated ? m_rotatedSide : m_drawHeight);
    const QRect clip = e->rect() & rect();
    const QRect visible = picture & clip;
    if (visible.isEmpty())
        return;
    QPainter painter(this);
    // 3
    if (ShadowEnabled())
        PaintShadow(painter, clip);
    // 4
    const DeviceContext dc(&painter);
    const qint32 cw = width(), ch = height();
    if (m_renderBuffer) {
        // The buffer has the size of the client area, so source and destination use the same
        // coordinates. The angle is 0 because the rotation was applied when the buffer was drawn.
        m_renderBuffer->Render(dc, m_imageOffsetX + visible.left(), m_imageOffsetY + visible.top(),
            visible.width(), visible.height(), visible.left(), visible.top(), visible.width(),
            visible.height(), m_opacity, true, true, nullptr, m_grayFormula, m_lightness, 0.0f, false);
    } else if (rotated) {
        // Placed by its centre, with the unrotated draw size. The whole picture is drawn even for
        // a small clip, and the painter cuts off the rest.
        m_image->Render(dc, m_imageOffsetX + cw / 2, m_imageOffsetY + ch / 2, m_drawWidth, m_drawHeight, 0, 0,
            0, 0, m_opacity, true, true, nullptr, m_grayFormula, m_lightness, float(m_rotationAngle), true);
    } else if (m_naturalSize) {
        // Only the part that needs painting; the part is taken where clip and picture meet, so
        // that source and destination stay the same size when the picture is centred.
        m_image->Render(dc, m_imageOffsetX + visible.left(), m_imageOffsetY + visible.top(), visible.width(),
            visible.height(), visible.left() - m_imageLeft, visible.top() - m_imageTop, visible.width(),
            visible.height(), m_opacity, true, true, nullptr, m_grayFormula, m_lightness, 0.0f, false);
    } else {
        // A scaled picture is also drawn whole, which avoids mapping the clip back to fractional
        // source pixels.
        m_image->Render(dc, m_imageOffsetX + m_imageLeft, m_imageOffsetY + m_imageTop, m_drawWidth,
            m_drawHeight, 0, 0, 0, 0, m_opacity, true, true, nullptr, m_grayFormula, m_lightness, 0.0f,
            false);
    }
    // A named picture's fade, step by step as drawn, and where it is drawn in its window, for the
    // debug trace (painted only when it reached the window on screen, not a snapshot's picture).
    if (platform::PaintTraceOn() && !objectName().isEmpty()) {
        const QPoint at = mapTo(window(), QPoint(0, 0));
        TracePaint(PaintReachesScreen(this, painter),
            QStringLiteral("%1 at %2,%3 %4x%5 opacity %6")
                .arg(objectName())
                .arg(at.x())
                .arg(at.y())
                .arg(width())
                .arg(height())
                .arg(m_opacity));
    }
}

} // namespace imaging
