#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace imaging {

class c32bppDIB;

// Loads the first picture of a GIF into a c32bppDIB (GifDecoder): True when it loaded, and
// also when the data are a GIF that broke before its first image was whole (the host is then
// empty); False when the data are not a GIF or hold no first image.
class cGIFparser
{
public:
    bool LoadStream(const QByteArray& inStream, c32bppDIB& cHost, qint32 streamOffset,
                    qint32 streamLength);
};

} // namespace imaging
