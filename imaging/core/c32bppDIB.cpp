/*
 * Owns the pixel buffer of a picture and moves pictures into and out of it. File, stream and
 * resource loads check size and range first and then meet in DecodeWithParsers, which drops the
 * old picture, tries the registered readers and falls back to the "GDI+" layer; a non-zero
 * handle() afterwards means success. The painter and image handed out by LoadDIBinDC work directly
 * on the buffer, so they are released before it is freed. Saving writes BMP here and leaves PNG to
 * the "GDI+" layer or the registered encoder.
 */
#include "imaging/core/c32bppDIB.h"

#include "imaging/core/ImageReaders.h"
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/ZlibAccess.h"
#include "imaging/core/cGDIPlus.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QtEndian>
#include <cstdlib>
#include <cstring>

namespace imaging {

namespace {

// Loads shorter than this cannot hold any picture format the toolkit reads.
constexpr qint32 MinimumPictureBytes = 57;

} // namespace

c32bppDIB::c32bppDIB()
{
    // AlphaBlend is always usable here (the old-system distinctions do not arise).
    m_capabilities = 0x09;
    // The setter probes the layer and may leave its bit off, so the quality default follows the
    // getter, not the request.
    SetGDIplusEnabled(true);
    if (isGDIplusEnabled())
        m_highQuality = true;
}

c32bppDIB::~c32bppDIB()
{
    DestroyDIB();
    m_manageOwnDC = false;
    ReleaseOwnDC();
}

bool c32bppDIB::InitializeDIB(qint32 Width, qint32 Height)
{
    // Runs before the checks, so a refused size also leaves the object without a picture.
    DestroyDIB();
    // The smallest qint32 has no positive counterpart, so it is refused before the negation below.
    if (Width <= 0 || Height == 0 || Height == std::numeric_limits<qint32>::min())
        return false;
    const qint32 h = Height < 0 ? -Height : Height;
    // Both factors are below 2^31, so the pixel count fits; the byte count is checked by it.
    if (qint64(Width) * h > MaxPixelBytes / 4)
        return false;
    // At most 2^30 here: 16384 x 16384 pixels is exactly the limit. This also keeps scanWidth()
    // within qint32.
    const qint64 bytes = qint64(Width) * h * 4;
    // Rows start on a cache line, so that wide loads in the blender never straddle two.
    m_allocation = static_cast<uchar*>(std::calloc(size_t(bytes) + 63, 1));
    if (!m_allocation)
        return false;
    // Moves up to the next multiple of 64, by at most the 63 spare bytes: an address 16 past a
    // multiple moves 48, an aligned one 0. Only m_allocation may be passed to free.
    m_bits = m_allocation + ((64 - (reinterpret_cast<quintptr>(m_allocation) & 63)) & 63);
    if (!m_bits)
        return false;
    m_width = Width;
    m_height = h;
    m_alpha = true;
    m_imageType = ImageTypeBlank;
    return true;
}

void c32bppDIB::DestroyDIB()
{
    // Must come first: the painter and its image still point into the pixels freed below.
    ReleaseOwnDC();
    if (m_bits) {
        std::free(m_allocation);
        m_allocation = nullptr;
        m_bits = nullptr;
        // The kept file bytes belong to the picture and go with it, so a reload from them has to
        // hold its own reference.
        m_originalBytes.clear();
    }
    m_width = 0;
    m_height = 0;
    m_alpha = false;
    m_imageType = ImageTypeNone;
}

// Clears the pixels but keeps the size, the buffer and the kept original bytes, so pointers and
// views into the picture stay valid.
void c32bppDIB::EraseDIB()
{
    if (!m_bits)
        return;
    std::memset(m_bits, 0, size_t(byteCount()));
    m_imageType = ImageTypeBlank;
    m_alpha = true;
}

QImage c32bppDIB::MemoryView() const
{
    if (!m_bits)
        return {};
    // The QImage does not own this memory and must not be used after DestroyDIB or InitializeDIB.
    // On a little-endian machine the format's bytes lie as blue, green, red, alpha, which matches
    // the buffer.
    return QImage(m_bits, m_width, m_height, scanWidth(), QImage::Format_ARGB32_Premultiplied);
}

QImage c32bppDIB::ToImage() const
{
    if (!m_bits)
        return {};
    return MemoryView().mirrored(false, true);
}

void c32bppDIB::ReleaseOwnDC()
{
    // The painter ends before the image it paints on.
    m_dcPainter.reset();
    m_dcImage.reset();
}

QPainter* c32bppDIB::LoadDIBinDC(bool bLoad)
{
    if (!bLoad) {
        // When managed, the painter is only ended and its objects stay for the next call;
        // otherwise both are freed and the pointer given out earlier becomes invalid.
        if (!m_manageOwnDC)
            ReleaseOwnDC();
        else if (m_dcPainter && m_dcPainter->isActive())
            m_dcPainter->end();
        return nullptr;
    }
    if (!m_bits)
        return nullptr;
    // A cached image is reused only while it still describes the current buffer and size.
    // constBits() is used because bits() could detach the image from the buffer.
    if (!m_dcImage || m_dcImage->constBits() != m_bits || m_dcImage->width() != m_width
        || m_dcImage->height() != m_height) {
        ReleaseOwnDC();
        m_dcImage = std::make_unique<QImage>(MemoryView());
    }
    if (!m_dcPainter)
        m_dcPainter = std::make_unique<QPainter>();
    if (!m_dcPainter->isActive()) {
        m_dcPainter->begin(m_dcImage.get());
        // Memory rows run bottom-up: draw in picture coordinates (top row first).
        m_dcPainter->translate(0, m_height);
        // The order matters: the flip applies inside the shifted coordinates, so picture y lands
        // at height - y. With height 10, picture row 0 covers 10 down to 9, which is memory row 9.
        m_dcPainter->scale(1, -1);
    }
    return m_dcPainter.get();
}

bool c32bppDIB::IsDCLoaded() const
{
    return m_dcPainter && m_dcPainter->isActive();
}

void c32bppDIB::SetManageOwnDC(bool bManage)
{
    // Turning management off also ends a painter that is still active.
    m_manageOwnDC = bManage;
    if (!bManage)
        ReleaseOwnDC();
}

void c32bppDIB::SetAlphaBlendFriendly(bool value)
{
    if (value) {
        // Bit 0x08 permits the feature and 0x01 switches it on; without the permission the request
        // is silently ignored.
        if (m_capabilities & 0x08)
            m_capabilities |= 0x01;
    } else {
        m_capabilities &= ~0x01u;
    }
}

void c32bppDIB::SetGDIplusEnabled(bool value)
{
    if (value == isGDIplusEnabled())
        return;
    // The bit is cleared first and set again only after a successful probe, so asking for true can
    // still leave the layer off. Bit 0x20 blocks it without probing. The token is local to the
    // probe; m_gdiToken is not touched.
    m_capabilities &= ~0x02u;
    if (value && !(m_capabilities & 0x20)) {
        qint32 token = 0;
        if (cGDIPlus::isGDIplusOk(token, false))
            m_capabilities |= 0x02;
    }
}

bool c32bppDIB::isZlibEnabled() const
{
    // Probes the system on each call, so the answer follows SetZlibDisabled at once, at the cost
    // of opening the library.
    ZlibMode mode;
    return ProbeZlibLibrary(mode);
}

// ---- loading -----------------------------------------------------------------------------

bool c32bppDIB::LoadPicture_File(
    const QString& FileName, qint32 iconCx, qint32 iconCy, bool SaveFormat, qint32 iconBitDepth)
{
    QFile file;
    if (!OpenFileForImage(file, FileName))
        return false;
    // Refusals up to DecodeWithParsers leave the current picture in place; a failed decode does
    // not.
    if (file.size() < MinimumPictureBytes)
        return false;
    // Pictures are read whole: every reader works on bytes in memory.
    if (file.size() > MaxPixelBytes)
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    // Checked again because the read can deliver less than the reported size.
    if (bytes.size() < MinimumPictureBytes)
        return false;
    return DecodeWithParsers(
        FileName, bytes, true, iconCx, iconCy, 0, qint32(bytes.size()), SaveFormat, iconBitDepth);
}

bool c32bppDIB::LoadPicture_Stream(const QByteArray& inStream, qint32 iconCx, qint32 iconCy,
    qint32 streamStart, qint32 streamLength, bool SaveFormat, qint32 iconBitDepth)
{
    if (!ArrayHasBounds(inStream))
        return false;
    const qint64 size = inStream.size();
    if (streamStart < 0)
        streamStart = 0;
    // Length 0 means the rest: 1000 bytes from 100 give 900. A start at or past the end gives 0 or
    // less, which the check below refuses.
    if (streamLength == 0)
        streamLength = qint32(size - streamStart);
    // The range must lie inside the array; anything else is refused like a short stream.
    if (streamStart >= size || streamLength < MinimumPictureBytes
        || qint64(streamStart) + streamLength > size)
        return false;
    QByteArray bytes = inStream; // shared, not copied: the readers only read
    // Decoding may replace the contents of this local array with a PNG; the caller's array stays
    // as it was.
    return DecodeWithParsers(
        QString(), bytes, false, iconCx, iconCy, streamStart, streamLength, SaveFormat, iconBitDepth);
}

bool c32bppDIB::LoadPicture_Resource(const QString& ResIndex, const QString& ResSection, qint32 iconCx,
    qint32 iconCy, qint32 streamStart, qint32 streamLength, qint32 iconBitDepth)
{
    // Without slashes each name stays a single path level below ":/res".
    if (ResIndex.isEmpty() || ResSection.isEmpty() || ResIndex.contains(QLatin1Char('/'))
        || ResSection.contains(QLatin1Char('/')))
        return false;
    const QString base = QStringLiteral(":/res/%1/%2").arg(ResSection, ResIndex);
    QFile file(base + QStringLiteral(".png"));
    // The name with the extension wins when both exist. The extension has no say in decoding,
    // which goes by the bytes.
    if (!file.exists())
        file.setFileName(base);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return LoadPicture_Stream(bytes, iconCx, iconCy, streamStart, streamLength, false, iconBitDepth);
}

bool c32bppDIB::LoadPicture_StdPicture(const QImage& Picture)
{
    // The old picture is gone even when the new one is null. Picture must therefore not be a
    // MemoryView() of this object, whose pixels are freed here.
    DestroyDIB();
    if (Picture.isNull())
        return false;
    ImageToDIB(Picture, *this);
    return handle() != 0;
}

bool c32bppDIB::LoadPicture_StdPicture(const QPixmap& Picture)
{
    return LoadPicture_StdPicture(Picture.toImage());
}

bool c32bppDIB::LoadPicture_FromOrignalFormat(qint32 iconCx, qint32 iconCy, qint32 iconBitDepth)
{
    // Holds the bytes while DestroyDIB clears the member. SaveFormat is true in the call below, so
    // a successful decode stores them again; after a failed one they are gone with the picture.
    const QByteArray copy = m_originalBytes;
    return LoadPicture_Stream(copy, iconCx, iconCy, 0, 0, true, iconBitDepth);
}

bool c32bppDIB::DecodeWithParsers(const QString& fileName, QByteArray& bytes, bool haveFile, qint32 iconCx,
    qint32 iconCy, qint32 streamStart, qint32 streamLength, bool SaveFormat, qint32 iconBitDepth)
{
    DestroyDIB();
    ImageReadRequest request;
    request.bytes = &bytes;
    request.fileName = haveFile ? fileName : QString();
    request.streamStart = streamStart;
    request.streamLength = streamLength;
    request.iconCx = qMax(0, iconCx);
    request.iconCy = qMax(0, iconCy);
    // 0 passes through to the readers; a negative depth or one above 32 becomes 32.
    request.iconBitDepth = (iconBitDepth < 0 || iconBitDepth > 32) ? 32 : iconBitDepth;
    request.gdiToken = m_gdiToken;

    static const ImageReaderKind order[]
        = { ImageReaderKind::Png, ImageReaderKind::Gif, ImageReaderKind::Ico, ImageReaderKind::Bmp };
    for (ImageReaderKind kind : order) {
        ImageReaderFn reader = RegisteredImageReader(kind);
        if (!reader)
            continue;
        // True means the reader recognised its format, not that a picture came out.
        const bool stop = reader(*this, request);
        if (kind == ImageReaderKind::Png && !request.pendingError.isEmpty()) {
            ReportLoadError(request.pendingError);
            // Cleared so that the text is reported once and later readers start without it.
            request.pendingError.clear();
        }
        // A reader may have corrected the range; never let it point outside the bytes.
        if (request.streamStart < 0 || request.streamLength < 0
            || qint64(request.streamStart) + request.streamLength > bytes.size()) {
            // A bad correction is undone as a whole, both values together, so the next reader and
            // the fallback get the checked range. A valid correction stays in effect for them.
            request.streamStart = streamStart;
            request.streamLength = streamLength;
        }
        if (stop)
            break;
    }

    // Depends on the missing picture alone, so it also runs after a reader claimed the format but
    // failed to decode it.
    if (!handle() && isGDIplusEnabled()) {
        const QByteArray range = (request.streamStart == 0 && request.streamLength == bytes.size())
            ? bytes
            : bytes.mid(request.streamStart, request.streamLength);
        // With SaveFormat, a picture from this layer is encoded again and the PNG takes the place
        // of the given bytes, which are then what gets kept. If the encoding fails, the given
        // bytes stay.
        if (cGDIPlus::LoadGdiplusImage(QString(), range, *this, m_gdiToken) && SaveFormat) {
            QByteArray png;
            if (cGDIPlus::SaveToPNG(QString(), png, *this, m_gdiToken)) {
                bytes = png;
            }
        }
    }
    if (!handle())
        return false;
    if (SaveFormat) {
        // The whole array is kept, as it was given (files were read whole already).
        m_originalBytes = bytes;
    }
    return true;
}

// ---- saving and queries --------------------------------------------------------------------

bool c32bppDIB::SaveToStream(QByteArray& outStream) const
{
    outStream.clear();
    if (!m_bits)
        return false;
    const qint32 bitCount = m_alpha ? 32 : 24;
    // BMP rows are padded to 4 bytes: at 24 bits a width of 5 takes 16 bytes, not 15.
    const qint64 rowBytes = DibRowBytes(bitCount, m_width);
    const qint64 imageSize = rowBytes * m_height;
    if (54 + imageSize > std::numeric_limits<qint32>::max())
        return false;
    outStream.resize(int(54 + imageSize));
    // Zeroes the row padding and the header fields not written below, such as compression, where 0
    // means uncompressed.
    outStream.fill('\0');
    uchar* out = reinterpret_cast<uchar*>(outStream.data());
    out[0] = 'B';
    out[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + imageSize), out + 2);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    qToLittleEndian<quint32>(54, out + 10);
    qToLittleEndian<quint32>(40, out + 14);
    qToLittleEndian<qint32>(m_width, out + 18);
    // A positive height marks the rows as bottom-up, the order they have in memory, so neither
    // branch below reorders them.
    qToLittleEndian<qint32>(m_height, out + 22);
    qToLittleEndian<quint16>(1, out + 26);
    qToLittleEndian<quint16>(quint16(bitCount), out + 28);
    qToLittleEndian<quint32>(quint32(imageSize), out + 34);
    uchar* pixels = out + 54;
    if (bitCount == 32) {
        // Rows have no gaps at 32 bits, so one copy does; the colours stay premultiplied in the
        // file.
        std::memcpy(pixels, m_bits, size_t(byteCount()));
    } else {
        for (qint32 r = 0; r < m_height; ++r) {
            const uchar* in = m_bits + qint64(r) * scanWidth();
            uchar* row = pixels + qint64(r) * rowBytes;
            for (qint32 x = 0; x < m_width; ++x) {
                // Drops the fourth byte of each pixel; the three colour bytes keep their order.
                row[3 * x] = in[4 * x];
                row[3 * x + 1] = in[4 * x + 1];
                row[3 * x + 2] = in[4 * x + 2];
            }
        }
    }
    return true;
}

bool c32bppDIB::SaveToStream_PNG(QByteArray& outStream) const
{
    if (!m_bits)
        return false;
    if (isGDIplusEnabled() && cGDIPlus::SaveToPNG(QString(), outStream, *this, m_gdiToken))
        return true;
    // Removes whatever a failed "GDI+" attempt may have left before the registered encoder starts.
    outStream.clear();
    PngEncoderFn encoder = RegisteredPngEncoder();
    if (!encoder)
        return false;
    if (!encoder(*this, outStream)) {
        outStream.clear();
        return false;
    }
    return true;
}

bool c32bppDIB::GetOrginalFormat(QByteArray& outStream) const
{
    // Does not look at the pixels; the result is empty when the picture was loaded without
    // SaveFormat.
    outStream = m_originalBytes;
    return !m_originalBytes.isEmpty();
}

qint32 c32bppDIB::SourceIconSizes(QVector<qint32>& sizeArray) const
{
    sizeArray.clear();
    if (!m_bits)
        return 0;
    switch (m_imageType) {
    case ImageTypeIcon:
    case ImageTypeCursor:
    case ImageTypeAlphaIcon:
    case ImageTypePngIcon:
    case ImageTypeAlphaCursor:
        break;
    default:
        return 0;
    }
    if (m_originalBytes.isEmpty()) {
        // Without the file bytes only the loaded picture itself can be described, as a single
        // 32-bit entry.
        sizeArray = { m_width, m_height, 32, -1 };
        return 1;
    }
    IconDirectoryFn lister = RegisteredIconDirectoryReader();
    QVector<IconSizeEntry> entries;
    if (!lister || !lister(m_originalBytes, entries) || entries.isEmpty())
        return 0;
    for (const IconSizeEntry& e : entries) {
        qint32 colours;
        switch (e.bitDepth) {
        case 1:
            colours = 2;
            break;
        case 2:
            colours = 4;
            break;
        case 4:
            colours = 16;
            break;
        case 8:
            colours = 256;
            break;
        default:
            // Depths 1, 2, 4 and 8 give 2 to the power of the depth; the rest get fixed values. A
            // depth of 16, or an odd one such as 0, takes this first branch.
            if (e.bitDepth < 24)
                colours = 16776960;
            else if (e.bitDepth == 24)
                colours = -16777216;
            else
                colours = -1;
        }
        // Four values per entry, while the result counts entries: a 16 x 16 icon at 8 bits adds
        // 16, 16, 8, 256, and two entries make 8 values with a result of 2.
        sizeArray << e.width << e.height << e.bitDepth << colours;
    }
    return qint32(entries.size());
}

} // namespace imaging
