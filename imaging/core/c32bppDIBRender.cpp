// Drawing a c32bppDIB: path choice and the own renderer's order of steps.

#include "imaging/core/OwnRenderer.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"

#include <QPainter>
#include <cmath>

namespace imaging {

namespace {

// Draws through a painter on the target: the given painter, or the host bitmap's own one.
class TargetPainter
{
public:
    // Draws a picture onto a painter or into another picture, with optional scaling, mirroring,
    // opacity, light, grey scale and rotation. Render first brings the arguments into a fixed
    // range, then takes one of four routes (rotation, GDI+, a plain painter blend or the own
    // renderer) and notes the choice in m_lastPath. Mirroring travels through the steps as a
    // negative destination size. Rotation tries GDI+ first; failing that, it turns the pixels into
    // a square work picture and sends that through Render again at angle 0, so the recursion ends
    // there.
    TargetPainter(const DeviceContext& dc, c32bppDIB* host)
        : m_host(host)
    {
        if (host) {
            // A painter the caller already holds on the host stays theirs after the call.
            m_wasLoaded = host->IsDCLoaded();
            m_painter = host->LoadDIBinDC(true);
            m_context = DeviceContext(m_painter);
        } else {
            m_painter = dc.painter();
            m_context = dc;
        }
    }
    // Unloads the host's painter only if this object loaded it. The pointer from painter() must
    // not be used after that.
    ~TargetPainter()
    {
        if (m_host && !m_wasLoaded)
            m_host->LoadDIBinDC(false);
    }
    // A copy would unload the same host a second time, so copying is ruled out.
    TargetPainter(const TargetPainter&) = delete;
    TargetPainter& operator=(const TargetPainter&) = delete;
    QPainter* painter() const { return m_painter; }
    DeviceContext& context() { return m_context; }

private:
    // Not owned; null when drawing goes to the caller's own context.
    c32bppDIB* m_host;
    bool m_wasLoaded = false;
    QPainter* m_painter = nullptr;
    DeviceContext m_context;
};

// Draws the (upside-down in memory) picture rectangle into dest, right way up.
void DrawPictureRect(
    QPainter& painter, const c32bppDIB& picture, bool useAlpha, const QRect& source, const QRect& dest)
{
    // The image is laid over the picture's memory, which must therefore outlive the draw call.
    // Format_RGB32 ignores the alpha byte, so a picture without alpha is drawn opaque.
    const QImage view = useAlpha ? picture.MemoryView()
                                 : QImage(picture.BitsPointer(), picture.Width(), picture.Height(),
                                     picture.scanWidth(), QImage::Format_RGB32);
    // Converts a top-down rectangle to memory rows: in a picture 100 high, source y 10 with height
    // 20 starts at memory row 70.
    const QRect memory(
        source.x(), picture.Height() - source.y() - source.height(), source.width(), source.height());
    painter.save();
    // The origin moves to the lower edge of dest and the y axis is flipped, so the first memory
    // row, the picture's lowest, lands at the bottom.
    painter.translate(dest.x(), dest.y() + dest.height());
    painter.scale(1, -1);
    painter.drawImage(QRect(0, 0, dest.width(), dest.height()), view, memory);
    painter.restore();
}

} // namespace

// A size of 0 stands for the picture's own size and a negative one mirrors; negative source and
// destination sizes on the same axis cancel out. An Opacity below 1 draws nothing, yet succeeds if
// there is a picture.
bool c32bppDIB::Render(const DeviceContext& destinationDC, qint32 destX, qint32 destY, qint32 destWidth,
    qint32 destHeight, qint32 SrcX, qint32 SrcY, qint32 srcWidth, qint32 srcHeight, qint32 Opacity,
    bool Blend, bool SetHalfTone, c32bppDIB* destHostDIB, qint32 grayScale, float LightAdjustment,
    float Angle, bool CenterOnDestXY) const
{
    Q_UNUSED(Blend);
    m_lastPath = RenderPath::None;
    // 1-2
    if (Opacity < 1)
        return handle() != 0;
    if (!handle())
        return false;
    // A context that wraps a picture is treated as a host, so the check for drawing into itself
    // catches both ways of passing the target.
    if (!destHostDIB && destinationDC.picture())
        destHostDIB = destinationDC.picture();
    if (destHostDIB == this)
        return false; // drawing a picture into itself would read what it writes
    if (!destHostDIB && !destinationDC.painter())
        return false;
    if (destHostDIB && !destHostDIB->handle())
        return false;

    // Sizes beyond 2^24 and positions beyond 2^30 cannot show on any target; refusing them
    // keeps every sum and negation below inside 32 bits.
    constexpr qint32 kMaxSize = 1 << 24, kMaxPos = 1 << 30;
    for (qint32 size : { destWidth, destHeight, srcWidth, srcHeight })
        if (size > kMaxSize || size < -kMaxSize)
            return false;
    if (destX > kMaxPos || destX < -kMaxPos || destY > kMaxPos || destY < -kMaxPos)
        return false;

    // 3-5
    if (destWidth == 0)
        destWidth = m_width;
    if (destHeight == 0)
        destHeight = m_height;
    // A negative start is moved to 0 without shortening the source: SrcX -10 with srcWidth 50
    // reads columns 0 to 49.
    SrcX = qMax(0, SrcX);
    SrcY = qMax(0, SrcY);
    if (SrcX >= m_width || SrcY >= m_height)
        return false;
    if (srcWidth == 0) {
        srcWidth = m_width;
    } else if (srcWidth < 0) {
        srcWidth = -srcWidth;
        destWidth = -destWidth;
    }
    if (srcHeight == 0) {
        srcHeight = m_height;
    } else if (srcHeight < 0) {
        srcHeight = -srcHeight;
        destHeight = -destHeight;
    }
    // Only the source is clipped, and the destination keeps its size. With a width of 100, SrcX 60
    // and both widths 0, 40 columns are stretched over 100.
    if (qint64(srcWidth) > qint64(m_width) - SrcX)
        srcWidth = m_width - SrcX;
    if (qint64(srcHeight) > qint64(m_height) - SrcY)
        srcHeight = m_height - SrcY;

    // 6
    bool rotate = false;
    // An infinite or NaN angle counts as no rotation, and so do whole multiples of 360 such as
    // 720. A fraction such as 0.4 does take the rotated route.
    if (std::isfinite(Angle)) {
        const double whole = std::nearbyint(double(Angle));
        rotate = double(Angle) != whole || std::fmod(whole, 360.0) != 0.0;
    }
    // 7-8
    Opacity = Opacity % 100;
    // Opacity ends up between 1 and 100: 100 and 200 both become 100, while 150 becomes 50.
    if (Opacity == 0)
        Opacity = 100;
    // The test is written in the negative so that NaN fails it too and becomes 0.
    if (!(LightAdjustment >= -100.0f && LightAdjustment <= 100.0f))
        LightAdjustment = 0.0f;
    // 9
    if (CenterOnDestXY) {
        // Here the half size keeps its sign, because RenderRotated adds a negative size to the
        // position later. For width -50 that is +25 and then -50, the same -25 as in the other
        // branch.
        if (rotate) {
            destX += -(destWidth / 2);
            destY += -(destHeight / 2);
        } else {
            destX -= qAbs(destWidth) / 2;
            destY -= qAbs(destHeight) / 2;
        }
    }
    // 10
    if (rotate) {
        m_lastPath = RenderPath::Rotated;
        const DeviceContext dc = destHostDIB ? DeviceContext(destHostDIB) : destinationDC;
        return RenderRotated(dc, Angle, destX, destY, destWidth, destHeight, SrcX, SrcY, srcWidth, srcHeight,
            Opacity, destHostDIB, grayScale, LightAdjustment);
    }
    // 11-13
    const bool mirrored = destWidth < 0 || destHeight < 0;
    const bool scaled = qAbs(destWidth) != srcWidth || qAbs(destHeight) != srcHeight;
    bool useAlphaBlend = false;
    // The painter blend is considered only when GDI+ lacks its token or is switched off. It
    // handles neither mirroring, grey scale nor light, and it leaves high-quality scaling to the
    // other routes.
    if (!(m_gdiToken != 0 && isGDIplusEnabled())) {
        useAlphaBlend = isAlphaBlendFriendly() && !mirrored && grayScale == -1 && LightAdjustment == 0.0f
            && (!scaled || !m_highQuality);
    }

    if (isGDIplusEnabled() && !useAlphaBlend) {
        m_lastPath = RenderPath::GdiPlus;
        // The painter must exist before GDI+ draws; a host's painter is released again when this
        // block ends.
        TargetPainter target(destinationDC, destHostDIB);
        if (!target.painter())
            return false;
        return cGDIPlus::RenderGdiplus(*this, target.context(), 0.0f, Opacity, destX, destY, destWidth,
            destHeight, SrcX, SrcY, srcWidth, srcHeight, m_highQuality, grayScale, m_gdiToken,
            LightAdjustment);
    }

    if (useAlphaBlend) {
        m_lastPath = RenderPath::AlphaBlend;
        TargetPainter target(destinationDC, destHostDIB);
        QPainter* painter = target.painter();
        if (!painter || !painter->isActive())
            return false;
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Rounds through the same 0 to 255 step as the own renderer: 50 percent becomes 127 / 255
        // in both.
        painter->setOpacity(double(Opacity * 255 / 100) / 255.0);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, SetHalfTone);
        DrawPictureRect(*painter, *this, m_alpha, QRect(SrcX, SrcY, srcWidth, srcHeight),
            QRect(destX, destY, destWidth, destHeight));
        painter->restore();
        return true;
    }

    // Own path.
    m_lastPath = RenderPath::Own;
    const qint32 opacity255 = Opacity * 255 / 100;
    const DeviceContext target = destHostDIB ? DeviceContext(destHostDIB) : destinationDC;
    PreparedCopy mirrorCopy;
    bool haveMirror = false;
    // Mirroring comes before scaling because the scaler takes the mirrored copy as its input.
    if (mirrored) {
        haveMirror = OwnRenderer::MirrorCopy(*this, SrcX, SrcY, srcWidth, srcHeight, destWidth, destHeight,
            mirrorCopy, nullptr, LightAdjustment);
        if (!haveMirror)
            return false;
    }
    if (scaled) {
        PreparedCopy scaledCopy;
        if (!OwnRenderer::ScaleImage(scaledCopy, haveMirror ? &mirrorCopy : nullptr, *this, nullptr,
                m_highQuality, SrcX, SrcY, srcWidth, srcHeight, destX, destY, destWidth, destHeight,
                LightAdjustment))
            return false;
        // The scaler already dropped what lies left of and above the target's origin.
        return OwnRenderer::BlendOntoTarget(target, PixelSource::Of(scaledCopy), 0, 0, qMax(0, destX),
            qMax(0, destY), destWidth, destHeight, opacity255, grayScale);
    }
    // Mirrored at equal size: the copy is blended from its own origin, not from SrcX, SrcY.
    if (haveMirror) {
        return OwnRenderer::BlendOntoTarget(target, PixelSource::Of(mirrorCopy), 0, 0, destX, destY,
            destWidth, destHeight, opacity255, grayScale);
    }
    if (LightAdjustment != 0.0f) {
        // Light the whole picture, then read the asked rectangle of the lit copy.
        PreparedCopy lit;
        // ApplyLight's outcome is judged by whether the copy received any pixels.
        OwnRenderer::ApplyLight(this, LightAdjustment, lit);
        if (!lit.hasBounds())
            return false;
        return OwnRenderer::BlendOntoTarget(target, PixelSource::Of(lit), SrcX, SrcY, destX, destY, destWidth,
            destHeight, opacity255, grayScale);
    }
    // Nothing needs changing, so the pixels are blended straight from this picture's memory
    // without a working copy.
    return OwnRenderer::BlendOntoTarget(target, PixelSource::Of(*this), SrcX, SrcY, destX, destY, destWidth,
        destHeight, opacity255, grayScale);
}

// Draws the picture turned around the centre of its destination. If GDI+ is off or fails, each
// pixel of a square work picture is traced back to its place in the source, which covers rotation
// and scaling in one pass without holes. Render then blends the square.
bool c32bppDIB::RenderRotated(const DeviceContext& destinationDC, float Angle, qint32 destX, qint32 destY,
    qint32 destWidth, qint32 destHeight, qint32 SrcX, qint32 SrcY, qint32 srcWidth, qint32 srcHeight,
    qint32 Opacity, c32bppDIB* destHostDIB, qint32 grayScale, float LightAdjustment) const
{
    // 1
    if (isGDIplusEnabled()) {
        // This painter is released at the end of the block, before the own route below starts
        // drawing on the same target.
        TargetPainter target(destinationDC, destHostDIB);
        if (target.painter()
            && cGDIPlus::RenderGdiplus(*this, target.context(), Angle, Opacity, destX, destY, destWidth,
                destHeight, SrcX, SrcY, srcWidth, srcHeight, m_highQuality, grayScale, m_gdiToken,
                LightAdjustment))
            return true;
    }
    // 2
    if (destWidth < 0)
        destX += destWidth;
    // Moves the position to the left and top edge: destX 100 with width -50 becomes 50. This has
    // to happen while the sizes still carry their sign.
    if (destHeight < 0)
        destY += destHeight;
    // 3
    PreparedCopy copy;
    const bool mirrored = OwnRenderer::MirrorCopy(
        *this, SrcX, SrcY, srcWidth, srcHeight, destWidth, destHeight, copy, nullptr, LightAdjustment);
    // MirrorCopy was already given the light, so it is applied separately only when no mirrored
    // copy was made. Otherwise it would count twice.
    if (!mirrored && LightAdjustment != 0.0f)
        OwnRenderer::ApplyLight(this, LightAdjustment, copy);
    const PixelSource src = copy.hasBounds() ? PixelSource::Of(copy) : PixelSource::Of(*this);
    // Guards the divisions below: a zero source size would break xr and yr, and a zero destination
    // size would break the steps derived from them.
    if (!src.isValid() || destWidth == 0 || destHeight == 0 || srcWidth < 1 || srcHeight < 1)
        return false;
    // 4-5
    const double xr = double(destWidth) / double(srcWidth);
    const double yr = double(destHeight) / double(srcHeight);
    // The own route turns by whole degrees only, so 30.4 is drawn as 30.
    const double whole = std::nearbyint(double(Angle));
    const double a = std::fmod(whole, 360.0);
    const double pi = 4.0 * std::atan(1.0);
    const double r = -a * pi / 180.0;
    // Right angles get exact sines and cosines, so that -90 and 270 draw the same pixels.
    auto snap = [](double v) {
        const double rounded = std::nearbyint(v);
        return std::fabs(v - rounded) < 1e-12 ? rounded : v;
    };
    const double cosR = snap(std::cos(r)), sinR = snap(std::sin(r));
    // These are steps in the source for one step in the output, hence the division by the scale.
    // At angle 0 and double size, cxp is 0.5 and each source column serves two output pixels.
    const double cxp = cosR / xr, sxp = sinR / xr;
    const double cyp = cosR / yr, syp = sinR / yr;
    // 6
    const qint32 d
        = qint32(std::nearbyint(std::sqrt(double(destWidth) * destWidth + double(destHeight) * destHeight)));
    // The side d is the diagonal of the destination, so the picture fits at any angle: 30 x 40
    // needs 50 x 50.
    c32bppDIB work;
    if (!work.InitializeDIB(d, d))
        return false;
    work.SetGDIplusEnabled(isGDIplusEnabled());
    work.SetHighQualityInterpolation(m_highQuality);
    // 7
    const qint64 t = qint64(src.rows) - srcHeight - SrcY;
    const qint64 R = qint64(SrcX) + srcWidth;
    // t and B bound the rectangle in bottom-up memory rows: with 100 rows, SrcY 10 and srcHeight
    // 20 they are 70 and 90.
    const qint64 B = t + srcHeight;
    const qint64 cxs = srcWidth / 2 + SrcX;
    const qint64 cys = srcHeight / 2 + t;
    // Centres the source in the square. The margin turns negative when the square is smaller than
    // the source: d 50 and width 100 give -25.
    const qint64 ox = (d - srcWidth) / 2;
    const qint64 oy = (d - srcHeight) / 2;
    // 8
    for (qint64 y = -oy; y < d - oy; ++y) {
        uchar* out = work.BitsPointer() + (y + oy) * work.scanWidth();
        // Source position of the row's first pixel, turned around the centre cxs, cys. It is
        // worked out afresh for each row, so rounding errors do not build up down the picture. At
        // angle 0, scale 1 and SrcX 0, px is simply -ox.
        const double px = double(-ox - cxs) * cxp + double(y - cys) * sxp + double(cxs);
        const double py = double(y - cys) * cyp - double(-ox - cxs) * syp + double(cys);
        OwnRenderer::RotateRow(src, out, d, px, py, cxp, syp, SrcX, t, R, B, m_highQuality);
    }
    // 9
    copy.Erase();
    // 10-11
    const qint32 qx = destX + destWidth / 2 - d / 2;
    // Puts the centre of the square on the centre of the destination: destY 100, height 30 and d
    // 50 give 90.
    const qint32 qy = destY + destHeight / 2 - d / 2;
    work.SetGdiToken(m_gdiToken);
    // Scale, light and rotation are already in the pixels, so sizes, light and angle are passed as
    // 0. Opacity and grey scale have not been applied yet and are handed on.
    return work.Render(destinationDC, qx, qy, 0, 0, 0, 0, 0, 0, Opacity, true, !destHostDIB, destHostDIB,
        grayScale, 0.0f, 0.0f, false);
}

} // namespace imaging
