#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

// What the PNG reader learnt from IHDR, PLTE and tRNS, as the pixel conversion needs it.
struct PngImageState {
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    uint8_t sampleDepth = 0;
    uint8_t colorType = 0;
    uint8_t interlaceMethod = 0;
    bool hasPalette = false;
    std::vector<uint8_t> paletteBytes; // 3 bytes per entry: red, green, blue
    std::vector<uint8_t> alphaBytes;   // tRNS content; for palettes extended to 256 entries
    int32_t transparentKey = -1;       // -1 = no transparency information
};

} // namespace imaging
