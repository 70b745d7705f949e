#pragma once

#include <QByteArray>

namespace imaging {

class c32bppDIB;

// The toolkit's own PNG writer over a c32bppDIB (see PngEncoder for the form it chooses).
class cPNGwriter
{
public:
    // True: `out` holds the PNG file. No picture or no zlib: false with `out` untouched; a
    // later failure: false with `out` emptied.
    bool EncodePNG(const c32bppDIB& bitmap, QByteArray& out);
};

} // namespace imaging
