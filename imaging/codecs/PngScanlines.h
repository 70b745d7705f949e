#pragma once

#include "imaging/codecs/PngImageState.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

// Turns decompressed PNG image data into premultiplied bottom-up BGRA pixels: the size the
// data must have, the default palettes, the five scanline filters and the plain and Adam7
// layouts. Depth/colour-type pairs the format forbids never reach it (the reader refuses them
// at IHDR), so every row length below follows from a valid pair.
class PngScanlines
{
public:
    // Bytes of one row of `pixels` pixels (without its filter-type byte).
    static uint64_t RowBytes(const PngImageState& state, uint64_t pixels);
    // Size of the decompressed data: plain layout exact; Adam7 an upper bound (every pass
    // counts, a pass without columns one byte per row).
    static uint64_t ExpectedSize(const PngImageState& state);
    // The grey ramp colour type 0 is drawn through (a palette image brings its own PLTE).
    static void CompletePalette(PngImageState& state);
    // `data`: the decompressed image data (`size` bytes); `bits`: the zero-filled picture
    // memory. False: data that end before the last row, a palette index beyond the palette,
    // or a filter type above 4 in an interlaced image.
    static bool ConvertScanlines(const PngImageState& state, const uint8_t* data, size_t size,
                                 uint8_t* bits);
};

} // namespace imaging
