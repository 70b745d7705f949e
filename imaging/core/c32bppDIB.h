#pragma once

// c32bppDIB: the image toolkit's one picture type.
//
// Pixel memory (every reader, effect and renderer relies on it):
//   - 4 bytes per pixel in the order blue, green, red, alpha;
//   - colours premultiplied by alpha: c' = (c * a) / 255, truncated, so every colour byte is at
//     most its pixel's alpha byte; pixels with alpha 0 are all zero;
//   - rows bottom-up: picture row y (from the top, 0-based) is memory row Height() - 1 - y;
//   - each row exactly Width() * 4 bytes (scanWidth()), rows without gaps.
//
// Picture readers (PNG, GIF, ICO/CUR, BMP) live in imaging/codecs and plug into the load
// dispatcher through imaging/core/ImageReaders.h:
//   - a reader is `bool Reader(c32bppDIB& host, imaging::ImageReadRequest& request)`;
//   - it reads request.bytes from request.streamStart for request.streamLength bytes, fills
//     `host` (InitializeDIB, then write BitsPointer() in the layout above), and sets
//     SetAlpha() and SetImageType();
//   - its Boolean result tells the dispatcher to stop trying further readers ("this was my
//     format"); whether a picture came out shows on the host (handle() != 0). So a PNG reader
//     answers true for every PNG signature, even when the data turn out damaged;
//   - the ICO reader may correct request.streamStart / streamLength / iconBitDepth;
//   - the PNG reader may leave a text in request.pendingError: the dispatcher reports it
//     through the load-error hook (ImageReaders.h) and goes on with the next steps.
//   Readers are registered by kind with RegisterImageReader(); the dispatcher tries
//   PNG -> GIF -> ICO/CUR -> BMP -> the Qt-backed "GDI+" decoder, skipping kinds with no
//   reader. imaging/codecs/CodecRegistration.h offers RegisterCodecs(), which registers all
//   readers, the PNG writer and the icon directory lister; the program calls it once at
//   start-up, tests in their set-up. Without it only the "GDI+" decoder loads pictures.
//
// Nothing here opens a window: the dispatcher's one message goes through a replaceable hook.

#include "imaging/core/DeviceContext.h"

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>
#include <memory>

class QMimeData;
class QPainter;
class QPixmap;

namespace imaging {

class DeviceContext;
class c32bppDIB;

// Where a picture came from (ImageType()).
enum ImageTypeCode : qint32 {
    ImageTypeNone = -1, // no picture (after DestroyDIB)
    ImageTypeBlank = 0, // blank canvas (InitializeDIB, EraseDIB, a new object)
    ImageTypeBitmap = 1, // bitmap without alpha
    ImageTypeMetafile = 2,
    ImageTypeIcon = 3,
    ImageTypeEnhMetafile = 4,
    ImageTypeCursor = 5,
    ImageTypeStraightAlpha = 6, // 32-bit, alpha was straight and got premultiplied on load
    ImageTypePremultiplied = 7, // 32-bit, premultiplied alpha
    ImageTypeAlphaIcon = 8,
    ImageTypeGif = 9,
    ImageTypePng = 10, // also every picture decoded through the "GDI+" layer
    ImageTypePngIcon = 11, // PNG stored inside an icon or cursor file
    ImageTypeAlphaCursor = 12,
    ImageTypeCheckerBoard = 64,
};

// One icon or cursor entry as SourceIconSizes() reports it.
struct IconSizeEntry
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 bitDepth = 0;
};

class c32bppDIB
{
public:
    // Largest picture accepted, in bytes of pixel memory; larger sizes are refused.
    static constexpr qint64 MaxPixelBytes = qint64(1) << 30;

    c32bppDIB();
    ~c32bppDIB();
    c32bppDIB(const c32bppDIB&) = delete;
    c32bppDIB& operator=(const c32bppDIB&) = delete;

    // ---- storage ---------------------------------------------------------------------------
    // Destroys the old picture, then makes an all-zero Width x |Height| picture.
    // Width <= 0, Height == 0 or a size past MaxPixelBytes: false and no picture.
    bool InitializeDIB(qint32 Width, qint32 Height);
    void DestroyDIB();
    void EraseDIB();

    // A painter drawing on this picture in picture coordinates (top row first), or null
    // without a picture. LoadDIBinDC(false) ends it (kept alive while ManageOwnDC is true).
    QPainter* LoadDIBinDC(bool bLoad);
    bool ManageOwnDC() const { return m_manageOwnDC; }
    // True while LoadDIBinDC(true) is in effect.
    bool IsDCLoaded() const;
    void SetManageOwnDC(bool bManage);

    // ---- properties ------------------------------------------------------------------------
    quintptr handle() const { return reinterpret_cast<quintptr>(m_bits); }
    uchar* BitsPointer() { return m_bits; }
    const uchar* BitsPointer() const { return m_bits; }
    qint32 Width() const { return m_width; }
    qint32 Height() const { return m_height; }
    qint32 scanWidth() const { return m_width * 4; }
    qint64 byteCount() const { return qint64(m_width) * m_height * 4; }

    bool Alpha() const { return m_alpha; }
    qint32 ImageType() const { return m_imageType; }
    bool HighQualityInterpolation() const { return m_highQuality; }
    void SetHighQualityInterpolation(bool value) { m_highQuality = value; }
    qint32 gdiToken() const { return m_gdiToken; }
    void SetGdiToken(qint32 token) { m_gdiToken = token; }

    bool isAlphaBlendFriendly() const { return (m_capabilities & 0x01) != 0; }
    void SetAlphaBlendFriendly(bool value);
    bool isGDIplusEnabled() const { return (m_capabilities & 0x02) != 0; }
    void SetGDIplusEnabled(bool value);
    bool isZlibEnabled() const;

    // Toolkit-internal: readers and effects set these.
    void SetAlpha(bool value) { m_alpha = value; }
    void SetImageType(qint32 value) { m_imageType = value; }
    void SetOriginalBytes(const QByteArray& bytes) { m_originalBytes = bytes; }
    const QByteArray& OriginalBytes() const { return m_originalBytes; }

    // Row access in picture order (y from the top).
    uchar* ScanLine(qint32 y) { return m_bits + qint64(m_height - 1 - y) * scanWidth(); }
    const uchar* ScanLine(qint32 y) const { return m_bits + qint64(m_height - 1 - y) * scanWidth(); }

    // A QImage (Format_ARGB32_Premultiplied) sharing this picture's memory; rows in memory
    // order, so it shows the picture upside down. Null without a picture.
    QImage MemoryView() const;
    // An upright copy as a premultiplied QImage.
    QImage ToImage() const;

    // ---- loading ---------------------------------------------------------------------------
    bool LoadPicture_File(const QString& FileName, qint32 iconCx = 0, qint32 iconCy = 0,
        bool SaveFormat = false, qint32 iconBitDepth = 32);
    bool LoadPicture_Stream(const QByteArray& inStream, qint32 iconCx = 0, qint32 iconCy = 0,
        qint32 streamStart = 0, qint32 streamLength = 0, bool SaveFormat = false, qint32 iconBitDepth = 32);
    // Resource ":/res/<ResSection>/<ResIndex>.png" (or without the extension when that exists).
    bool LoadPicture_Resource(const QString& ResIndex, const QString& ResSection, qint32 iconCx = 0,
        qint32 iconCy = 0, qint32 streamStart = 0, qint32 streamLength = 0, qint32 iconBitDepth = 0);
    // A picture object: any QImage (straight, premultiplied or opaque formats).
    bool LoadPicture_StdPicture(const QImage& Picture);
    bool LoadPicture_StdPicture(const QPixmap& Picture);
    bool LoadPicture_ClipBoard();
    bool LoadPicture_FromOrignalFormat(qint32 iconCx = 0, qint32 iconCy = 0, qint32 iconBitDepth = 32);

    // ---- saving and queries ----------------------------------------------------------------
    bool SaveToStream(QByteArray& outStream) const; // BMP file image
    bool SaveToStream_PNG(QByteArray& outStream) const; // "GDI+" first, own writer second
    bool GetOrginalFormat(QByteArray& outStream) const;
    qint32 SourceIconSizes(QVector<qint32>& sizeArray) const;
    static bool GetDroppedFileNames(const QMimeData* OLEDragDrop_DataObject, QStringList& names);

    // ---- rendering -------------------------------------------------------------------------
    // Draws the picture onto `destinationDC` (a painter, or another bitmap), or into
    // `destHostDIB` when given. Sizes 0 mean the picture's size; negative sizes mirror;
    // Opacity in percent (|o| mod 100, 0 -> 100; below 1 draws nothing); grayScale -1 = none;
    // LightAdjustment -100..100 percent; Angle in degrees clockwise. The picture's own pixels
    // are never changed by drawing.
    bool Render(const DeviceContext& destinationDC, qint32 destX = 0, qint32 destY = 0, qint32 destWidth = 0,
        qint32 destHeight = 0, qint32 SrcX = 0, qint32 SrcY = 0, qint32 srcWidth = 0, qint32 srcHeight = 0,
        qint32 Opacity = 100, bool Blend = true, bool SetHalfTone = true, c32bppDIB* destHostDIB = nullptr,
        qint32 grayScale = -1, float LightAdjustment = 0.0f, float Angle = 0.0f,
        bool CenterOnDestXY = false) const;

    // Which path the last Render call of this object took (for tests and tracing).
    enum class RenderPath { None, GdiPlus, AlphaBlend, Rotated, Own };
    RenderPath LastRenderPath() const { return m_lastPath; }

    // ---- effects ---------------------------------------------------------------------------
    bool MirrorImage(bool MirrorAxisX, bool MirrorAxisY);
    bool MakeImageInverse();
    bool MakeTransparent(qint32 TransparentColor, bool Revert = false);
    // A blurred shadow of the picture's alpha, 2 * blurDepth larger; null without a picture.
    std::unique_ptr<c32bppDIB> CreateDropShadow(qint32 blurDepth = 4, qint32 color = 12632256) const;
    bool RenderDropShadow_JIT(const DeviceContext& hdc, qint32 x, qint32 Y, qint32 blurDepth = 4,
        qint32 color = 12632256, qint32 Opacity = 50) const;
    QRegion CreateRegion(qint32 Style = 0, qint32 xOffset = 0, qint32 yOffset = 0) const;
    bool CreateCheckerBoard(
        qint32 CheckerSize = 12, qint32 FirstColor = 16777215, qint32 SecondColor = 12632256);

    // ---- pixel access and copying ----------------------------------------------------------
    // Colour 0x00BBGGRR of pixel (x, Y) from the top; -1 outside (AlphaValue 0).
    // asPreMultiplied false gives straight colours (c * 255 / a).
    qint32 GetPixel(qint32 x, qint32 Y, qint32* AlphaValue = nullptr, bool asPreMultiplied = true) const;
    // The pixels of (x, Y, Width, Height) in the asked layout; rows of 4 bytes per pixel, or 3
    // (optionally padded to 4 bytes). as2dArray only documents the shape: the bytes are the
    // same. False without a picture or with a start outside it.
    bool GetDIBbits(QByteArray& outStream, bool as2dArray = true, bool asBGRformat = true,
        bool as32bpp = true, bool asWordAligned = true, bool asBottomUp = true, qint32 x = 0, qint32 Y = 0,
        qint32 Width = 0, qint32 Height = 0, bool asPreMultiplied = true) const;
    bool SetDIBbits(const QByteArray& inStream, bool isBGRformat = true, bool is32bpp = true,
        bool isWordAligned = true, bool isBottomUp = true, qint32 dstX = 0, qint32 dstY = 0,
        qint32 dstWidth = 0, qint32 dstHeight = 0);
    // Copies the picture into `cDIBclass` (created when null) at the new size (0 = same).
    void CopyImageTo(std::unique_ptr<c32bppDIB>& cDIBclass, qint32 newWidth = 0, qint32 newHeight = 0,
        bool CopyOriginalFormat = false) const;
    void CopyImageTo(c32bppDIB& cDIBclass, qint32 newWidth = 0, qint32 newHeight = 0,
        bool CopyOriginalFormat = false) const;

private:
    bool DecodeWithParsers(const QString& fileName, QByteArray& bytes, bool haveFile, qint32 iconCx,
        qint32 iconCy, qint32 streamStart, qint32 streamLength, bool SaveFormat, qint32 iconBitDepth);
    void ReleaseOwnDC();
    bool RenderRotated(const DeviceContext& destinationDC, float Angle, qint32 destX, qint32 destY,
        qint32 destWidth, qint32 destHeight, qint32 SrcX, qint32 SrcY, qint32 srcWidth, qint32 srcHeight,
        qint32 Opacity, c32bppDIB* destHostDIB, qint32 grayScale, float LightAdjustment) const;

    uchar* m_allocation = nullptr; // what was allocated; m_bits lies inside it, aligned
    uchar* m_bits = nullptr;
    qint32 m_width = 0;
    qint32 m_height = 0;
    bool m_alpha = false;
    qint32 m_imageType = ImageTypeBlank;
    bool m_highQuality = false;
    qint32 m_gdiToken = 0;
    quint32 m_capabilities = 0;
    bool m_manageOwnDC = false;
    QByteArray m_originalBytes;
    std::unique_ptr<QImage> m_dcImage;
    std::unique_ptr<QPainter> m_dcPainter;
    mutable RenderPath m_lastPath = RenderPath::None;
};

} // namespace imaging
