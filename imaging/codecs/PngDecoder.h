#pragma once

#include "imaging/codecs/PixelTarget.h"
#include "imaging/codecs/PngImageState.h"
#include "imaging/codecs/PngZlib.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

// The PNG reader's own decoding: signature, chunk walk (IHDR, PLTE, tRNS, IDAT, IEND; every
// other chunk passed over), decompression with zlib when given and with the own inflate
// otherwise, then the pixel conversion straight into the target.
//
// Decode's result says "this is PNG data" (the signature matched), not that a picture came
// out; that shows on the target. Damaged data leaves the target without a picture.
class PngDecoder
{
public:
    static const uint8_t kSignature[8];

    // The largest chunk length PNG allows; longer ones are damage.
    static constexpr uint32_t kMaxChunkLength = 0x7fffffffu;

    // `zlib` null: no library, so chunk CRCs are not tested and only the own inflate runs.
    static bool Decode(const uint8_t* data, size_t size, PixelTarget& target, PngZlib* zlib);

    static bool HasSignature(const uint8_t* data, size_t size);

    // True for the depth/colour-type pairs PNG defines.
    static bool ValidDepthForColorType(int depth, int colorType);
};

} // namespace imaging
