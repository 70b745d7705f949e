#pragma once

// The toolkit's "GDI+": decoding, PNG encoding and transformed drawing done by Qt (QImageReader,
// QImageWriter, QPainter). It is optional in the same way as on other platforms: every
// operation first makes sure the layer can be used, reports failure with false, and the callers
// then fall back to the toolkit's own code. SetAvailable(false) or the environment variable
// VELTRANA_NO_GDIPLUS=1 make the layer absent, so the own paths can be run and tested alone.
//
// Tokens: 0 = none (an operation starts the layer for itself and stops it before returning);
// -1 = the layer runs and is owned by a container (Part of the image control's shared state);
// any other value = a real start-up token. Only the token's owner shuts it down.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace imaging {

class c32bppDIB;
class DeviceContext;

class cGDIPlus
{
public:
    // Process-wide switch (tests turn the layer off to exercise the own paths).
    static void SetAvailable(bool available);
    static bool IsAvailable();
    // Start-ups currently running (real tokens not yet shut down), for leak checks.
    static qint32 ActiveTokens();

    static bool isGDIplusOk(qint32& gdiToken, bool KeepToken = false);
    static bool StartStopGdiplus(qint32& token, bool stop);

    // Empty fileName: `out` becomes the PNG file image; else the file is written.
    static bool SaveToPNG(
        const QString& fileName, QByteArray& out, const c32bppDIB& cHost, qint32 GlobalToken);
    // Non-empty fileName is read; else all of `bytes`. Image type 10 on success.
    static bool LoadGdiplusImage(
        const QString& fileName, const QByteArray& bytes, c32bppDIB& bitmap, qint32 token);
    // Draws (srcX, srcY, srcW, srcH) of `bitmap` into (destX, destY, destW, destH) of `target`.
    // Negative destW mirrors left-right, negative destH top-bottom (within the same rectangle);
    // a non-zero angle (degrees, clockwise) turns the picture about the rectangle's centre.
    // opacity 0..100; grayMethod -1 = none; lightness in percent. The source is never changed.
    static bool RenderGdiplus(const c32bppDIB& bitmap, DeviceContext& target, float angle, qint32 opacity,
        qint32 destX, qint32 destY, qint32 destW, qint32 destH, qint32 srcX, qint32 srcY, qint32 srcW,
        qint32 srcH, bool highQuality, qint32 grayMethod, qint32 token, float lightness);
};

} // namespace imaging
