#include "imaging/core/cGDIPlus.h"

#include "imaging/core/DeviceContext.h"
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/c32bppDIB.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>

namespace imaging {

namespace {

std::atomic<bool> g_available{true};
std::atomic<qint32> g_activeTokens{0};
std::atomic<qint32> g_nextToken{1};

// Starts a local token when the caller passed none; stops it when it goes out of scope.
class LocalToken
{
public:
    explicit LocalToken(qint32 received) : m_received(received)
    {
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

void cGDIPlus::SetAvailable(bool available) { g_available = available; }

bool cGDIPlus::IsAvailable()
{
    return g_available && qEnvironmentVariableIntValue("VELTRANA_NO_GDIPLUS") == 0;
}

qint32 cGDIPlus::ActiveTokens() { return g_activeTokens; }

bool cGDIPlus::StartStopGdiplus(qint32& token, bool stop)
{
    if (stop) {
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

bool cGDIPlus::isGDIplusOk(qint32& gdiToken, bool KeepToken)
{
    if (!IsAvailable())
        return false;
    const bool ok = StartStopGdiplus(gdiToken, false);
    if (!KeepToken)
        StartStopGdiplus(gdiToken, true);
    return ok;
}

bool cGDIPlus::SaveToPNG(const QString& fileName, QByteArray& out, const c32bppDIB& cHost,
                         qint32 GlobalToken)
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
        out.clear();
        return false;
    }
    return true;
}

bool cGDIPlus::LoadGdiplusImage(const QString& fileName, const QByteArray& bytes,
                                c32bppDIB& bitmap, qint32 token)
{
    LocalToken local(token);
    if (!local.ok())
        return false;
    QImage image;
    if (!fileName.isEmpty()) {
        QImageReader reader(fileName);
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
        if (size.isValid()
            && qint64(size.width()) * size.height() * 4 > c32bppDIB::MaxPixelBytes)
            return false;
        image = reader.read();
    }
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
    const bool alpha = ClassifyAlphaChannel(bitmap.BitsPointer(), bitmap.Width(),
                                            bitmap.Height(), bitmap.scanWidth(), false, type);
    bitmap.SetAlpha(alpha);
    bitmap.SetImageType(ImageTypePng);
    return true;
}

} // namespace imaging
