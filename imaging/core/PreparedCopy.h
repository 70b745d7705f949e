#pragma once

// A work copy of pixels in the bitmap's own layout (BGRA premultiplied, rows bottom-up, rows of
// width * 4 bytes), made by the own renderer for one drawing and dropped after it.

#include <QtGlobal>
#include <vector>

namespace imaging {

struct PreparedCopy
{
    std::vector<uchar> bytes;
    qint32 width = 0; // pixels
    qint32 rows = 0;

    bool hasBounds() const { return width > 0 && rows > 0 && !bytes.empty(); }
    // Allocates an all-zero copy; false for sizes the toolkit refuses.
    bool Allocate(qint32 w, qint32 h);
    void Erase()
    {
        bytes.clear();
        bytes.shrink_to_fit();
        width = rows = 0;
    }
    uchar* bits() { return bytes.data(); }
    const uchar* bits() const { return bytes.data(); }
};

} // namespace imaging
