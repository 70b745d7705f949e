#pragma once

#include "imaging/codecs/IcoDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

namespace imaging {

class c32bppDIB;

// Icons and cursors into a c32bppDIB (IcoDecoder). The source bytes are never changed.
class cICOparser
{
public:
    // True when the bytes are a valid icon or cursor file (also with no host, and when the
    // chosen bitmap entry then fails to convert); for a PNG entry, the PNG reader's result.
    // byteCount 0 means up to the end of the array and is written back; icoBitDepth becomes
    // the chosen entry's depth.
    bool LoadStream(const QByteArray& source, qint32 desiredWidth, qint32 desiredHeight,
                    c32bppDIB* cHost, qint32 streamOffset, qint32& byteCount,
                    qint32& icoBitDepth, qint32& GlobalToken);

    // An icon or cursor picture already decoded (Qt's form of an icon handle): its alpha when
    // it has any, else opaque. True when the host holds the picture.
    bool ConvertstdPicTo32bpp(const QImage& icon, c32bppDIB& cHost, bool cursor = false);

    qint32 IconCount() const { return m_decoder.IconCount(); }
    qint32 Width(int Index) const { return m_decoder.Width(Index); }
    qint32 Height(int Index) const { return m_decoder.Height(Index); }
    bool IsIconPNG(int Index) const { return m_decoder.IsIconPNG(Index); }
    qint32 bitDepth(int Index) const { return m_decoder.bitDepth(Index); }
    qint32 ColorCount(int Index) const { return m_decoder.ColorCount(Index); }
    qint64 ColorByteOffset(int Index) const { return m_decoder.ColorByteOffset(Index); }
    int ChooseBestIcon(qint32 desiredWidth, qint32 desiredHeight, qint32 icoBitDepth) const
    {
        return m_decoder.ChooseBestIcon(desiredWidth, desiredHeight, icoBitDepth);
    }

private:
    IcoDecoder m_decoder;
};

} // namespace imaging
