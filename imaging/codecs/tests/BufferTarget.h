#pragma once

#include "imaging/codecs/PixelTarget.h"

#include <cstring>
#include <vector>

namespace imaging {

// A picture in plain memory, for tests and fuzzers (the browser decodes into c32bppDIB).
class BufferTarget : public PixelTarget
{
public:
    uint8_t* Create(int32_t width, int32_t height) override
    {
        Destroy();
        if (width <= 0 || height <= 0 || int64_t(width) * height > maxPixels)
            return nullptr;
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        w = width;
        h = height;
        return pixels.data();
    }
    void Destroy() override
    {
        pixels.clear();
        pixels.shrink_to_fit();
        w = h = 0;
        alpha = false;
        imageType = -1;
    }
    bool HasPicture() const override { return !pixels.empty(); }
    int32_t Width() const override { return w; }
    int32_t Height() const override { return h; }
    uint8_t* Bits() override { return pixels.empty() ? nullptr : pixels.data(); }
    void SetAlpha(bool value) override { alpha = value; }
    void SetImageType(int32_t type) override { imageType = type; }

    // Pixel (x, y) counted from the top, as 0xAARRGGBB.
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
        return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }

    int64_t maxPixels = int64_t(1) << 28; // like the toolkit's bitmap: 1 GiB of pixels
    std::vector<uint8_t> pixels;
    int32_t w = 0;
    int32_t h = 0;
    bool alpha = false;
    int32_t imageType = 0;
};

} // namespace imaging
