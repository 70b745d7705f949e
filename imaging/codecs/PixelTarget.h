#pragma once

#include <cstdint>

namespace imaging {

// Where a picture reader puts its pixels: a 32-bit picture, 4 bytes per pixel blue, green,
// red, alpha, colours premultiplied, rows bottom-up and exactly width × 4 bytes long. The
// readers decode straight into this memory; c32bppDIB is the target the browser uses
// (DibPixelTarget), tests and fuzzers use a plain buffer.
class PixelTarget
{
public:
    virtual ~PixelTarget() = default;
    // Replaces any earlier picture by an all-zero width × height one and returns its memory,
    // or nullptr when that size is refused.
    virtual uint8_t* Create(int32_t width, int32_t height) = 0;
    virtual void Destroy() = 0;
    virtual bool HasPicture() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual uint8_t* Bits() = 0;
    virtual void SetAlpha(bool alpha) = 0;
    virtual void SetImageType(int32_t type) = 0;
};

} // namespace imaging
