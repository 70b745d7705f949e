// Pixel effects of c32bppDIB: mirroring, inversion, colour key, drop shadow, region and the
// checker board.

#include "imaging/core/ImageRoutines.h"
#include "imaging/core/OwnRenderer.h"
#include "imaging/core/c32bppDIB.h"

#include <cstring>
#include <vector>

namespace imaging {

// Changes the picture's four-byte pixels or derives new objects from them; they are stored
// bottom-up as blue, green, red, alpha, with colours already multiplied by alpha. Mirroring,
// inversion, colour keying and the checker board rewrite m_bits in place, while shadow and region
// leave the picture alone and hand back a result of their own. A picture without bits is refused.
// Effects that can change transparency also update m_alpha and m_imageType, which must stay in
// step with the pixels.
bool c32bppDIB::MirrorImage(bool MirrorAxisX, bool MirrorAxisY)
{
    if (!m_bits || (!MirrorAxisX && !MirrorAxisY))
        return false;
    qint32 sx = 0, sy = 0;
    // A negative size tells MirrorCopy which axis to flip; its magnitude stays that of the whole
    // picture.
    qint32 dw = MirrorAxisX ? -m_width : m_width;
    qint32 dh = MirrorAxisY ? -m_height : m_height;
    float light = 0.0f;
    PreparedCopy copy;
    if (!OwnRenderer::MirrorCopy(*this, sx, sy, m_width, m_height, dw, dh, copy, nullptr, light))
        return false;
    std::memcpy(m_bits, copy.bits(), size_t(byteCount()));
    return true;
}

// Inverts premultiplied colours without dividing: a stored value c under alpha a becomes a - c, so
// 100 under alpha 128 turns into 28. Alpha itself is untouched, so m_alpha and m_imageType need no
// update.
bool c32bppDIB::MakeImageInverse()
{
    if (!m_bits)
        return false;
    uchar* p = m_bits;
    const qint64 count = qint64(m_width) * m_height;
    for (qint64 i = 0; i < count; ++i, p += 4) {
        const uchar a = p[3];
        if (a == 0)
            continue;
        // Colours never exceed alpha in the stored form; a damaged pixel is held at 0.
        p[0] = uchar(p[0] <= a ? a - p[0] : 0);
        p[1] = uchar(p[1] <= a ? a - p[1] : 0);
        p[2] = uchar(p[2] <= a ? a - p[2] : 0);
    }
    return true;
}

// Turns pixels of the key colour fully transparent or, with Revert, fills fully transparent pixels
// with it. TransparentColor carries red in its low byte, so 0x0000FF gives the key 0, 0, 255, 255.
// All four bytes are compared, so a half-transparent pixel never matches.
bool c32bppDIB::MakeTransparent(qint32 TransparentColor, bool Revert)
{
    if (!m_bits)
        return false;
    const quint32 c = quint32(TransparentColor);
    const uchar key[4] = { uchar((c >> 16) & 0xFF), uchar((c >> 8) & 0xFF), uchar(c & 0xFF), 255 };
    uchar* p = m_bits;
    const qint64 count = qint64(m_width) * m_height;
    if (!Revert) {
        bool changed = false;
        for (qint64 i = 0; i < count; ++i, p += 4) {
            if (std::memcmp(p, key, 4) == 0) {
                std::memset(p, 0, 4);
                changed = true;
            }
        }
        // Without a match both fields keep their values, and the call still succeeds.
        if (changed) {
            m_alpha = true;
            if (m_imageType == ImageTypeBitmap)
                m_imageType = ImageTypePremultiplied;
        }
        return true;
    }
    static const uchar zero[4] = { 0, 0, 0, 0 };
    for (qint64 i = 0; i < count; ++i, p += 4) {
        if (std::memcmp(p, zero, 4) == 0)
            std::memcpy(p, key, 4);
    }
    qint32 type = 0;
    // Filling may have removed the last transparent pixel, so the whole picture is classified
    // again.
    m_alpha = ClassifyAlphaChannel(m_bits, m_width, m_height, scanWidth(), false, type);
    if (!m_alpha && (m_imageType == ImageTypeStraightAlpha || m_imageType == ImageTypePremultiplied))
        m_imageType = ImageTypeBitmap;
    return true;
}

// Blurs the alpha channel with a box of v by v pixels, using running sums so that the work per
// pixel does not grow with blurDepth. The result is D wider and higher: depth 2 turns 100 x 50
// into 104 x 54, and a lone opaque pixel into a 5 x 5 block of alpha 255 / 25 = 10.
std::unique_ptr<c32bppDIB> c32bppDIB::CreateDropShadow(qint32 blurDepth, qint32 color) const
{
    if (!m_bits)
        return nullptr;
    blurDepth = qBound(0, blurDepth, 10);
    const qint32 D = 2 * blurDepth;
    const qint32 v = D + 1;
    auto shadow = std::make_unique<c32bppDIB>();
    shadow->SetGdiToken(m_gdiToken);
    if (!shadow->InitializeDIB(m_width + D, m_height + D))
        return nullptr;
    const quint32 c = quint32(color);
    const quint32 red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
    const qint32 sw = shadow->Width(), sh = shadow->Height();
    const quint32 divisor = quint32(v * v);
    std::vector<quint32> columnSums(static_cast<size_t>(sw), 0);
    // Rows in memory order (bottom-up); the window covers source rows i-D .. i.
    for (qint32 i = 0; i < sh; ++i) {
        // Slide every column sum down by one source row.
        const bool addRow = i <= m_height - 1;
        const qint32 dropRow = i - D - 1;
        // Past the last source row nothing is added but old rows still leave, so the sums run
        // down. With D = 4, output row 5 drops source row 0.
        const bool drop = dropRow >= 0 && dropRow <= m_height - 1;
        const uchar* added = addRow ? m_bits + qint64(i) * scanWidth() + 3 : nullptr;
        const uchar* dropped = drop ? m_bits + qint64(dropRow) * scanWidth() + 3 : nullptr;
        for (qint32 p = 0; p < m_width; ++p) {
            quint32 sum = columnSums[size_t(p)];
            if (added)
                sum += added[4 * p];
            if (dropped)
                sum -= dropped[4 * p];
            columnSums[size_t(p)] = sum;
        }
        uchar* out = shadow->BitsPointer() + qint64(i) * sw * 4;
        quint32 window = 0;
        for (qint32 p = 0; p < sw; ++p, out += 4) {
            if (p < m_width)
                window += columnSums[size_t(p)];
            // A column leaves the window only after it was added, so the unsigned sum cannot drop
            // below zero.
            if (p - D - 1 >= 0 && p - D - 1 < m_width)
                window -= columnSums[size_t(p - D - 1)];
            const quint32 alpha = window / divisor;
            if (alpha == 0)
                continue;
            if (alpha >= 255) {
                out[0] = uchar(blue);
                out[1] = uchar(green);
                out[2] = uchar(red);
                out[3] = 255;
            } else {
                // Colours are stored multiplied by alpha: 200 at alpha 128 becomes 100.
                out[0] = uchar(alpha * blue / 255);
                out[1] = uchar(alpha * green / 255);
                out[2] = uchar(alpha * red / 255);
                out[3] = uchar(alpha);
            }
        }
    }
    shadow->SetAlpha(true);
    shadow->SetImageType(ImageTypePremultiplied);
    return shadow;
}

bool c32bppDIB::RenderDropShadow_JIT(
    const DeviceContext& hdc, qint32 x, qint32 Y, qint32 blurDepth, qint32 color, qint32 Opacity) const
{
    // The shadow is rebuilt for each call and freed on return; x and Y place its corner, blur
    // margin included.
    std::unique_ptr<c32bppDIB> shadow = CreateDropShadow(blurDepth, color);
    if (!shadow)
        return false;
    return shadow->Render(hdc, x, Y, 0, 0, 0, 0, 0, 0, Opacity, true, true, nullptr, -1, 0.0f, 0.0f, false);
}

QRegion c32bppDIB::CreateRegion(qint32 Style, qint32 xOffset, qint32 yOffset) const
{
    if (!m_bits || Style < 0 || Style > 2)
        return {};
    QRegion region = RegionFromAlpha(*this, Style);
    if (xOffset != 0 || yOffset != 0)
        region.translate(xOffset, yOffset);
    return region;
}

bool c32bppDIB::CreateCheckerBoard(qint32 CheckerSize, qint32 FirstColor, qint32 SecondColor)
{
    // A size below 1 would never advance: refused.
    if (!m_bits || CheckerSize < 1)
        return false;
    auto pixelOf = [](qint32 colour, uchar* px) {
        const quint32 c = quint32(colour);
        px[0] = uchar((c >> 16) & 0xFF);
        px[1] = uchar((c >> 8) & 0xFF);
        px[2] = uchar(c & 0xFF);
        px[3] = 255;
    };
    uchar first[4], second[4];
    pixelOf(FirstColor, first);
    pixelOf(SecondColor, second);
    for (qint32 y = 0; y < m_height; ++y) {
        // A square takes FirstColor when its column and row numbers are both even or both odd: at
        // size 8, pixel (8, 0) gets the second colour and (8, 8) the first.
        const bool rowStartsFirst = ((y / CheckerSize) % 2) == 0;
        uchar* row = ScanLine(y);
        for (qint32 x = 0; x < m_width; ++x) {
            const bool isFirst = (((x / CheckerSize) % 2) == 0) == rowStartsFirst;
            std::memcpy(row + 4 * x, isFirst ? first : second, 4);
        }
    }
    // Both colours were written with alpha 255, so the picture is now opaque.
    m_alpha = false;
    m_imageType = ImageTypeCheckerBoard;
    return true;
}

} // namespace imaging
