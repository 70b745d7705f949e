// Pixel access of c32bppDIB in other layouts, and copying into another bitmap.

#include "imaging/core/ImageRoutines.h"
#include "imaging/core/OwnRenderer.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"

#include <QPainter>
#include <cstring>

namespace imaging {

// Moves pixels between the premultiplied, bottom-up blue-green-red-alpha memory and other forms: a
// single colour value, a 24 or 32-bit byte array, or another picture of any size. Reading can
// divide the alpha back out, whereas writing stores the bytes as they come and then classifies the
// alpha channel again. Copying settles the target's size and flags first and then picks the
// cheapest route that fits. A single pixel outside the picture reads as -1 with alpha 0.
qint32 c32bppDIB::GetPixel(qint32 x, qint32 Y, qint32* AlphaValue, bool asPreMultiplied) const
{
    if (AlphaValue)
        *AlphaValue = 0;
    if (!m_bits || x < 0 || Y < 0 || x >= m_width || Y >= m_height)
        return -1;
    const uchar* p = ScanLine(Y) + 4 * qint64(x);
    const quint32 a = p[3];
    if (AlphaValue)
        *AlphaValue = qint32(a);
    quint32 b = p[0], g = p[1], r = p[2];
    // Divides alpha back out: 50 stored under alpha 128 gives 50 * 255 / 128 = 99. Alpha 0 would
    // divide by zero and 255 changes nothing, so both are skipped; qMin holds a colour larger than
    // its alpha at 255.
    if (!asPreMultiplied && a != 0 && a != 255) {
        b = qMin(255u, b * 255 / a);
        g = qMin(255u, g * 255 / a);
        r = qMin(255u, r * 255 / a);
    }
    // Red goes in the low byte. The value stays within 24 bits, so it cannot be mistaken for the
    // -1 of a refused call.
    return qint32(r | (g << 8) | (b << 16));
}

// Copies a rectangle into a fresh byte array, row by row. A width or height of 0 means up to the
// picture's edge, and larger values are cut to it, so the caller must work out the row length from
// the clipped width. On a refusal outStream keeps its old content.
bool c32bppDIB::GetDIBbits(QByteArray& outStream, bool as2dArray, bool asBGRformat, bool as32bpp,
    bool asWordAligned, bool asBottomUp, qint32 x, qint32 Y, qint32 Width, qint32 Height,
    bool asPreMultiplied) const
{
    Q_UNUSED(as2dArray); // one byte array either way: the rows follow each other
    // A start outside the picture is refused (it would otherwise read past the memory).
    if (!m_bits || x < 0 || Y < 0 || x >= m_width || Y >= m_height || Width < 0 || Height < 0)
        return false;
    if (Width == 0 || Width > m_width - x)
        Width = m_width - x;
    if (Height == 0 || Height > m_height - Y)
        Height = m_height - Y;
    const qint32 bpp = as32bpp ? 4 : 3;
    // Alignment matters for 24-bit rows only, since 32-bit rows are multiples of four bytes
    // anyway; 5 packed 24-bit pixels take 15 bytes.
    const qint64 rowBytes
        = as32bpp ? qint64(Width) * 4 : (asWordAligned ? DibRowBytes(24, Width) : qint64(Width) * 3);
    const qint64 total = rowBytes * Height;
    if (total > std::numeric_limits<int>::max())
        return false;
    outStream = QByteArray(int(total), '\0');
    uchar* out = reinterpret_cast<uchar*>(outStream.data());
    // This request matches the memory layout exactly, so one block copy replaces the loop.
    if (as32bpp && asBGRformat && asBottomUp && asPreMultiplied && x == 0 && Y == 0 && Width == m_width
        && Height == m_height) {
        std::memcpy(out, m_bits, size_t(byteCount()));
        return true;
    }
    for (qint32 k = 0; k < Height; ++k) {
        const uchar* in = ScanLine(Y + k) + 4 * qint64(x);
        // ScanLine counts from the top, so bottom-up output fills the array from its end: with
        // Height 3, the first row read goes to array row 2.
        const qint64 outRow = asBottomUp ? (Height - 1 - k) : k;
        uchar* o = out + outRow * rowBytes;
        for (qint32 i = 0; i < Width; ++i, in += 4, o += bpp) {
            const quint32 a = in[3];
            quint32 b = in[0], g = in[1], r = in[2];
            if (!asPreMultiplied && a != 255) {
                if (a == 0) {
                    b = g = r = 0;
                } else {
                    b = qMin(255u, b * 255 / a);
                    g = qMin(255u, g * 255 / a);
                    r = qMin(255u, r * 255 / a);
                }
            }
            if (asBGRformat) {
                o[0] = uchar(b);
                o[1] = uchar(g);
                o[2] = uchar(r);
            } else {
                o[0] = uchar(r);
                o[1] = uchar(g);
                o[2] = uchar(b);
            }
            if (as32bpp)
                o[3] = uchar(a);
        }
    }
    return true;
}

// Writes the array into a rectangle of the picture. Colours are not multiplied by alpha here, so
// 32-bit input must already be in that form. With 24-bit input the alpha bytes in the picture stay
// as they were.
bool c32bppDIB::SetDIBbits(const QByteArray& inStream, bool isBGRformat, bool is32bpp, bool isWordAligned,
    bool isBottomUp, qint32 dstX, qint32 dstY, qint32 dstWidth, qint32 dstHeight)
{
    if (!m_bits || dstX < 0 || dstY < 0 || dstX >= m_width || dstY >= m_height || !ArrayHasBounds(inStream)
        || dstWidth < 0 || dstHeight < 0)
        return false;
    if (dstWidth == 0 || dstWidth > m_width - dstX)
        dstWidth = m_width - dstX;
    if (dstHeight == 0 || dstHeight > m_height - dstY)
        dstHeight = m_height - dstY;
    const qint32 bpp = is32bpp ? 4 : 3;
    // The row length follows the clipped width: with 4 columns left from dstX, packed 24-bit rows
    // are read as 12 bytes each, even if more columns were asked for.
    const qint64 rowBytes
        = is32bpp ? qint64(dstWidth) * 4 : (isWordAligned ? DibRowBytes(24, dstWidth) : qint64(dstWidth) * 3);
    // The array must hold rows for the whole picture's height, whatever dstHeight is.
    if (qint64(inStream.size()) < rowBytes * m_height)
        return false;
    const uchar* in = reinterpret_cast<const uchar*>(inStream.constData());
    for (qint32 k = 0; k < dstHeight; ++k) {
        // Bottom-up order is counted within dstHeight, so only the first dstHeight rows of the
        // array are read.
        const qint64 arrayRow = isBottomUp ? (dstHeight - 1 - k) : k;
        const uchar* s = in + arrayRow * rowBytes;
        uchar* d = ScanLine(dstY + k) + 4 * qint64(dstX);
        for (qint32 i = 0; i < dstWidth; ++i, s += bpp, d += 4) {
            if (isBGRformat) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            } else {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
            if (is32bpp)
                d[3] = s[3];
        }
    }
    qint32 type = 0;
    // Pixels outside the written rectangle count too, so the whole picture is classified;
    // m_imageType is left alone.
    m_alpha = ClassifyAlphaChannel(m_bits, m_width, m_height, scanWidth(), true, type);
    return true;
}

void c32bppDIB::CopyImageTo(
    std::unique_ptr<c32bppDIB>& cDIBclass, qint32 newWidth, qint32 newHeight, bool CopyOriginalFormat) const
{
    if (!m_bits)
        return;
    if (!cDIBclass) {
        auto target = std::make_unique<c32bppDIB>();
        target->SetGdiToken(m_gdiToken);
        target->SetGDIplusEnabled(isGDIplusEnabled());
        target->SetHighQualityInterpolation(m_highQuality);
        const qint32 w = newWidth == 0 ? m_width : newWidth;
        const qint32 h = newHeight == 0 ? m_height : newHeight;
        // The smallest qint32 has no positive counterpart, so it is passed as 0 instead of going
        // through qAbs.
        if (!target->InitializeDIB(w == std::numeric_limits<qint32>::min() ? 0 : qAbs(w),
                h == std::numeric_limits<qint32>::min() ? 0 : qAbs(h)))
            return;
        // The caller's pointer is set only after the memory exists, so a failure leaves it empty.
        cDIBclass = std::move(target);
    }
    CopyImageTo(*cDIBclass, newWidth, newHeight, CopyOriginalFormat);
}

// Fills the target with this picture at the given size; 0 keeps the own size and a negative value
// mirrors that axis. Copying onto itself is refused, since preparing the target could destroy the
// source.
void c32bppDIB::CopyImageTo(
    c32bppDIB& target, qint32 newWidth, qint32 newHeight, bool CopyOriginalFormat) const
{
    if (!m_bits || &target == this)
        return;
    if (newWidth == 0)
        newWidth = m_width;
    if (newHeight == 0)
        newHeight = m_height;
    if (newWidth == std::numeric_limits<qint32>::min() || newHeight == std::numeric_limits<qint32>::min())
        return;
    target.SetGdiToken(m_gdiToken);
    const qint32 w = qAbs(newWidth), h = qAbs(newHeight);
    // A target that already has the right size keeps its memory.
    if (!target.handle() || target.Width() != w || target.Height() != h) {
        if (!target.InitializeDIB(w, h))
            return;
    }
    target.SetAlpha(m_alpha);
    target.SetImageType(m_imageType);

    // The signed sizes are compared, so a mirrored copy of equal size does not end up in the plain
    // block copy.
    if (newWidth == m_width && newHeight == m_height) {
        std::memcpy(target.BitsPointer(), m_bits, size_t(byteCount()));
    } else if (isGDIplusEnabled() && !(isAlphaBlendFriendly() && !m_highQuality)) {
        // The whole picture scaled (and, for negative sizes, mirrored) into the target.
        target.EraseDIB();
        target.SetAlpha(m_alpha);
        target.SetImageType(m_imageType);
        DeviceContext dc(&target);
        cGDIPlus::RenderGdiplus(*this, dc, 0.0f, 100, 0, 0, newWidth, newHeight, 0, 0, m_width, m_height,
            true, -1, m_gdiToken, 0.0f);
    } else if (newWidth < 0 || newHeight < 0) {
        // Mirrored and scaled: mirror into a work picture, then scale that into the target.
        c32bppDIB mirrored;
        if (mirrored.InitializeDIB(m_width, m_height)) {
            qint32 sx = 0, sy = 0;
            qint32 dw = newWidth < 0 ? -m_width : m_width;
            qint32 dh = newHeight < 0 ? -m_height : m_height;
            float light = 0.0f;
            PreparedCopy unused;
            OwnRenderer::MirrorCopy(*this, sx, sy, m_width, m_height, dw, dh, unused, &mirrored, light);
            PreparedCopy out;
            OwnRenderer::ScaleImage(
                out, nullptr, mirrored, &target, m_highQuality, 0, 0, m_width, m_height, 0, 0, dw, dh, light);
        }
    } else if (!isAlphaBlendFriendly() || m_highQuality) {
        PreparedCopy out;
        qint32 dw = newWidth, dh = newHeight;
        float light = 0.0f;
        OwnRenderer::ScaleImage(
            out, nullptr, *this, &target, m_highQuality, 0, 0, m_width, m_height, 0, 0, dw, dh, light);
    } else {
        // Reached for positive sizes when the picture is alpha-blend friendly and high quality is
        // off. Render then draws at full opacity with the target as its host.
        target.EraseDIB();
        target.SetAlpha(m_alpha);
        target.SetImageType(m_imageType);
        Render(DeviceContext(&target), 0, 0, newWidth, newHeight, 0, 0, 0, 0, 100, true, false, &target, -1,
            0.0f, 0.0f, false);
    }
    // The original bytes are handed over unscaled, even when the target has another size.
    if (CopyOriginalFormat)
        target.SetOriginalBytes(m_originalBytes);
}

} // namespace imaging
