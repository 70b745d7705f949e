/*
 * Decodes, encodes and draws c32bppDIB pictures with Qt, behind a switch that can make the whole
 * layer absent. Loading, saving and drawing each hold a LocalToken for the length of the call:
 * token 0 gets a start-up of its own, a non-zero token is used as it stands. A start-up is only a
 * number and a count in process-wide atomics, so every successful start needs one stop for the
 * count to return to zero. Pixels leave a picture as upright copies, and drawing borrows the
 * target's painter.
 */
#include "imaging/core/cGDIPlus.h"

#include "imaging/core/DeviceContext.h"
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/c32bppDIB.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <atomic>
#include <cmath>

namespace imaging {

namespace {

std::atomic<bool> g_available { true };
std::atomic<qint32> g_activeTokens { 0 };
std::atomic<qint32> g_nextToken { 1 };

// Starts a local token when the caller passed none; stops it when it goes out of scope.
class LocalToken
{
public:
    explicit LocalToken(qint32 received)
        : m_received(received)
    {
        // The caller's token is not looked up, only the availability of the layer is checked.
        // m_local stays 0 here, so the destructor stops nothing that the caller owns.
        if (received != 0) {
            m_ok = cGDIPlus::IsAvailable();
            return;
        }
        m_ok = cGDIPlus::IsAvailable() && cGDIPlus::StartStopGdiplus(m_local, false);
    }
    ~LocalToken()
    {
        if (m_local != 0)
            cGDIPlus::StartStopGdiplus(m_local, true);
    }
    LocalToken(const LocalToken&) = delete;
    LocalToken& operator=(const LocalToken&) = delete;
    bool ok() const { return m_ok; }

private:
    qint32 m_received;
    qint32 m_local = 0;
    bool m_ok = false;
};

} // namespace

void cGDIPlus::SetAvailable(bool available)
{
    g_available = available;
}

bool cGDIPlus::IsAvailable()
{
    // The variable is read on each call, so a change takes effect at once. Unset or non-numeric
    // text counts as 0 and leaves the layer on.
    return g_available && qEnvironmentVariableIntValue("VELTRANA_NO_GDIPLUS") == 0;
}

qint32 cGDIPlus::ActiveTokens()
{
    return g_activeTokens;
}

bool cGDIPlus::StartStopGdiplus(qint32& token, bool stop)
{
    if (stop) {
        // 0 and -1 do not stand for a start-up counted here, so they must not lower the count.
        // Setting the token to 0 makes a second stop do nothing. Stopping answers false in either
        // case; the result only carries meaning for a start.
        if (token != 0 && token != -1) {
            --g_activeTokens;
            token = 0;
        }
        return false;
    }
    if (!IsAvailable()) {
        token = 0;
        return false;
    }
    qint32 value = g_nextToken++;
    if (value == 0 || value == -1) // never hand out the two reserved values
        value = g_nextToken++;
    token = value;
    ++g_activeTokens;
    return true;
}

// Without KeepToken this is a trial start: the token is stopped again and comes back as 0 although
// the answer is true. With KeepToken the caller owns the token and has to stop it.
bool cGDIPlus::isGDIplusOk(qint32& gdiToken, bool KeepToken)
{
    if (!IsAvailable())
        return false;
    const bool ok = StartStopGdiplus(gdiToken, false);
    if (!KeepToken)
        StartStopGdiplus(gdiToken, true);
    return ok;
}

bool cGDIPlus::SaveToPNG(const QString& fileName, QByteArray& out, const c32bppDIB& cHost, qint32 GlobalToken)
{
    if (!cHost.handle())
        return false;
    LocalToken token(GlobalToken);
    if (!token.ok())
        return false;
    // An upright copy: the held picture's memory is never flipped in place.
    const QImage image = cHost.ToImage();
    if (image.isNull())
        return false;
    if (!fileName.isEmpty()) {
        QImageWriter writer(fileName, "png");
        return writer.write(image);
    }
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        // A failed write may have left part of a PNG in the buffer, so the caller gets empty bytes
        // instead.
        out.clear();
        return false;
    }
    return true;
}

bool cGDIPlus::LoadGdiplusImage(
    const QString& fileName, const QByteArray& bytes, c32bppDIB& bitmap, qint32 token)
{
    LocalToken local(token);
    if (!local.ok())
        return false;
    QImage image;
    if (!fileName.isEmpty()) {
        QImageReader reader(fileName);
        // Orientation metadata is not applied, so width, height and row order are those of the
        // stored pixels.
        reader.setAutoTransform(false);
        image = reader.read();
    } else {
        if (!ArrayHasBounds(bytes))
            return false;
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(false);
        // Refuse absurd sizes before the decoder allocates them.
        const QSize size = reader.size();
        // MaxPixelBytes / 4 is the limit in pixels of four bytes. The product is formed in 64
        // bits, since 70000 x 70000 = 4,900,000,000 does not fit in 32. A reader that cannot tell
        // the size beforehand gives an invalid one, and decoding goes on.
        if (size.isValid() && qint64(size.width()) * size.height() > c32bppDIB::MaxPixelBytes / 4)
            return false;
        image = reader.read();
    }
    // From here on a failure also destroys the picture in bitmap; the exits above leave it as it
    // was.
    if (image.isNull()) {
        bitmap.DestroyDIB();
        return false;
    }
    if (!ImageToDIB(image, bitmap)) {
        bitmap.DestroyDIB();
        return false;
    }
    // The decoder premultiplied already: only the verdict is wanted (no fixing).
    qint32 type = 0;
    const bool alpha = ClassifyAlphaChannel(
        bitmap.BitsPointer(), bitmap.Width(), bitmap.Height(), bitmap.scanWidth(), false, type);
    bitmap.SetAlpha(alpha);
    // Set whichever format was decoded, so a JPEG reports this type too.
    bitmap.SetImageType(ImageTypePng);
    return true;
}

namespace {

// The colour matrix of the drawing applied to a premultiplied copy: grayscale weights in the
// colour rows and lightness as a constant term (a fraction of full scale, so premultiplied it
// scales with alpha).
void ApplyColourMatrix(QImage& image, qint32 grayMethod, float lightness)
{
    const bool gray = grayMethod != -1;
    const GrayWeights w = GrayWeightsForMethod(grayMethod);
    const float light = lightness / 100.0f;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = row[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            float r = float(qRed(px)), g = float(qGreen(px)), b = float(qBlue(px));
            if (gray) {
                const float v = w.red * r + w.green * g + w.blue * b;
                r = g = b = v;
            }
            // With alpha 128 and lightness 50, add is 64, so a channel of 100 becomes 164 and is
            // cut to 128. The upper bound is alpha, not 255, because a premultiplied colour must
            // not exceed its alpha.
            const float add = light * float(a);
            auto channel = [a, add](float c) { return qBound(0, int(std::lround(c + add)), a); };
            row[x] = qRgba(channel(r), channel(g), channel(b), a);
        }
    }
}

} // namespace

bool cGDIPlus::RenderGdiplus(const c32bppDIB& bitmap, DeviceContext& target, float angle, qint32 opacity,
    qint32 destX, qint32 destY, qint32 destW, qint32 destH, qint32 srcX, qint32 srcY, qint32 srcW,
    qint32 srcH, bool highQuality, qint32 grayMethod, qint32 token, float lightness)
{
    // A fully transparent drawing counts as done, even with the layer absent, so the caller has no
    // reason to fall back.
    if (opacity == 0)
        return true;
    LocalToken local(token);
    if (!local.ok() || !bitmap.handle())
        return false;
    if (target.picture() == &bitmap)
        return false;
    QPainter* painter = target.painter();
    c32bppDIB* hostPicture = nullptr;
    if (!painter && target.picture()) {
        // Only a painter opened here is closed again at the end. If the picture's DC was already
        // loaded, its user still needs it.
        if (!target.picture()->IsDCLoaded())
            hostPicture = target.picture();
        painter = target.picture()->LoadDIBinDC(true);
    }
    if (!painter || !painter->isActive())
        return false;
    const QRect source
        = QRect(srcX, srcY, srcW, srcH).intersected(QRect(0, 0, bitmap.Width(), bitmap.Height()));
    // Widened before qAbs, because the most negative 32-bit value has no positive counterpart. The
    // limit below keeps the later casts to int exact.
    const qint64 w = qAbs(qint64(destW)), h = qAbs(qint64(destH));
    bool drawn = false;
    if (!source.isEmpty() && w > 0 && h > 0 && w < (1 << 24) && h < (1 << 24)) {
        // A copy of the rectangle, upright: the held pixels are never flipped in place.
        const QRect memory(
            source.x(), bitmap.Height() - source.y() - source.height(), source.width(), source.height());
        QImage image;
        if (grayMethod != -1 || lightness != 0.0f) {
            image = bitmap.MemoryView().copy(memory).mirrored(false, true);
            ApplyColourMatrix(image, grayMethod, lightness);
        } else {
            image = bitmap.MemoryView().copy(memory).mirrored(false, true);
        }
        const int hs = destW < 0 ? -1 : 1;
        const int vs = destH < 0 ? -1 : 1;
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(qBound(0, opacity, 100) / 100.0);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, highQuality);
        if (angle == 0.0f && hs > 0 && vs > 0) {
            painter->drawImage(QRect(destX, destY, int(w), int(h)), image);
        } else {
            double cx, cy;
            // An unturned mirrored picture stays in the rectangle that starts at destX: destX 10
            // and destW -5 give the centre 12.5. A turned one uses whole halves and follows the
            // sign, so the same values give 10 - 2 = 8.
            if (angle == 0.0f) {
                cx = destX + w / 2.0;
                cy = destY + h / 2.0;
            } else {
                cx = destX + double(w / 2) * hs;
                cy = destY + double(h / 2) * vs;
            }
            // The painter applies these to a point in reverse order: mirror first, then turn, then
            // move to the centre. Scaling before rotating would make a picture mirrored on one
            // axis turn the other way.
            painter->translate(cx, cy);
            if (angle != 0.0f)
                painter->rotate(double(angle));
            painter->scale(hs, vs);
            painter->drawImage(QRectF(-double(w) / 2.0, -double(h) / 2.0, double(w), double(h)), image);
        }
        painter->restore();
        drawn = true;
    }
    if (hostPicture)
        hostPicture->LoadDIBinDC(false);
    // Also false when there was nothing to draw, as with a source rectangle outside the bitmap or
    // a destination of zero size.
    return drawn;
}

} // namespace imaging
