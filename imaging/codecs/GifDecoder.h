#pragma once

#include "imaging/codecs/PixelTarget.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

// The first picture of a GIF (87a or 89a), decoded here from its LZW data: the first image at
// its own size, colours from the colour table in force for it, alpha 0 at the transparent
// index named by the last graphic control extension before it. Later frames are not read.
class GifDecoder
{
public:
    enum class Result {
        NotGif,      // not a GIF, or no first image that can become a picture (target untouched)
        Loaded,      // the target holds the picture (ImageType 9)
        Damaged,     // a GIF whose data ended or broke before the first image was whole:
                     // the target has no picture
    };

    static Result Decode(const uint8_t* data, size_t size, PixelTarget& target);
};

} // namespace imaging
