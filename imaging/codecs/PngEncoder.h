#pragma once

#include "imaging/codecs/PngZlib.h"

#include <cstdint>
#include <vector>

namespace imaging {

// The toolkit's own PNG encoder. It reads a 32-bit premultiplied bottom-up BGRA picture and
// writes a complete 8-bit PNG file: indexed colour when there are at most 256 distinct pixel
// values (greyscale instead when they are all grey and at most one, fully transparent, is not
// opaque), otherwise truecolour (with a grey colour key when the only transparency is fully
// transparent pixels) or truecolour with alpha. Chunks: IHDR, PLTE, tRNS, one IDAT, IEND.
class PngEncoder
{
public:
    struct Picture {
        const uint8_t* bits = nullptr; // width × 4 bytes per row, bottom row first
        int32_t width = 0;
        int32_t height = 0;
        bool alpha = false;            // false: every pixel counts as opaque
    };

    // False without pixels or when zlib fails; `out` is then empty.
    static bool Encode(const Picture& picture, PngZlib& zlib, std::vector<uint8_t>& out);
};

} // namespace imaging
