#pragma once

// The toolkit's own renderer: the four building blocks c32bppDIB::Render, the rotation and the
// copying use when neither the "GDI+" layer nor the system blender draws. All blending is in
// integers with truncating division by 255; scaling positions and weights are doubles.

#include "imaging/core/PreparedCopy.h"

#include <QtGlobal>

namespace imaging {

class c32bppDIB;
class DeviceContext;

// Read-only pixels in the bitmap layout: `rows` memory rows (bottom-up) of `width` pixels.
struct PixelSource
{
    const uchar* bits = nullptr;
    qint32 width = 0;
    qint32 rows = 0;
    bool isValid() const { return bits && width > 0 && rows > 0; }
    static PixelSource Of(const c32bppDIB& picture);
    static PixelSource Of(const PreparedCopy& copy);
};

class OwnRenderer
{
public:
    // Copies rectangle (SrcX, SrcY, srcWidth, srcHeight) of the picture as it looks mirrored
    // along the axes whose destination size is negative. Does nothing (false) unless a
    // destination size is below 1. Afterwards SrcX = SrcY = 0, the sizes are positive and any
    // light is applied (LightAdjustment becomes 0). With `destination` given, its pixels
    // receive the copy (it must be srcWidth x srcHeight).
    static bool MirrorCopy(const c32bppDIB& picture, qint32& SrcX, qint32& SrcY, qint32 srcWidth,
        qint32 srcHeight, qint32& destWidth, qint32& destHeight, PreparedCopy& copy, c32bppDIB* destination,
        float& LightAdjustment);

    // Scales (SrcX, SrcY, srcWidth, srcHeight) of `source` (a prepared copy when it has bounds,
    // else the picture) to |destWidth| x |destHeight|, dropping what lies left of / above the
    // target origin. With `destination` given, fills its whole picture instead (no clipping).
    // `bilinear` selects bilinear sampling. destWidth/destHeight become the produced size.
    static bool ScaleImage(PreparedCopy& out, PreparedCopy* source, const c32bppDIB& picture,
        c32bppDIB* destination, bool bilinear, qint32 SrcX, qint32 SrcY, qint32 srcWidth, qint32 srcHeight,
        qint32 destX, qint32 destY, qint32& destWidth, qint32& destHeight, float& LightAdjustment);

    // Light: each colour byte of a visible pixel moves by round(a * k) / 255 (k = L / 100 * 255),
    // held within 0 .. a. With `source` given, `copy` becomes a treated copy of it; otherwise
    // `copy` is treated in place.
    static void ApplyLight(const c32bppDIB* source, float LightAdjustment, PreparedCopy& copy);

    // Blends `source` (reading from column srcCol and picture row srcRow from the top) onto the
    // target at (destX, destY, destWidth, destHeight) with opacity 0..255, grayscale method
    // (-1 none). A c32bppDIB target is blended in place to the bit, alpha included; a painter
    // target gets the equivalent premultiplied picture drawn source-over.
    static bool BlendOntoTarget(const DeviceContext& target, const PixelSource& source, qint32 srcCol,
        qint32 srcRow, qint32 destX, qint32 destY, qint32 destWidth, qint32 destHeight, qint32 opacity,
        qint32 grayScale);

    // One row of a turned picture: `count` target pixels from `out`; the source position starts
    // at (px, py) (column, memory row) and moves by +stepX, -stepY per pixel. Positions outside
    // [left, right) x [top, bottom) leave the pixel as it is. `bilinear` mixes the pixel with
    // its right and lower (memory row - 1) neighbours, byte x row weight x column weight, the
    // whole-number part stored; otherwise the pixel is copied.
    static void RotateRow(const PixelSource& src, uchar* out, qint64 count, double px, double py, double stepX,
        double stepY, qint64 left, qint64 top, qint64 right, qint64 bottom, bool bilinear);

    // The AVX2 kernels (used when the processor has them) give the same bytes as the plain code;
    // tests turn them off to compare the two.
    static void SetWideKernelsEnabled(bool enabled);

    // One pixel of the blend (exposed for tests): s and d are BGRA, a host target writes alpha.
    static void BlendPixel(
        const uchar* s, uchar* d, qint32 opacity, bool host, bool gray, float wR, float wG, float wB);
};

} // namespace imaging
