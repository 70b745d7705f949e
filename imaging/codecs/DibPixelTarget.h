/*
 * Adapts a c32bppDIB to the interface the image readers write through; it holds only a reference,
 * so the bitmap must outlive the adapter and is not freed with it.
 */
#pragma once

#include "imaging/codecs/PixelTarget.h"

namespace imaging {

class c32bppDIB;

// The readers' pixel target over the toolkit's bitmap.
class DibPixelTarget : public PixelTarget
{
public:
    explicit DibPixelTarget(c32bppDIB& host) : m_host(host) {}
    uint8_t* Create(int32_t width, int32_t height) override;
    void Destroy() override;
    bool HasPicture() const override;
    int32_t Width() const override;
    int32_t Height() const override;
    uint8_t* Bits() override;
    void SetAlpha(bool alpha) override;
    void SetImageType(int32_t type) override;

private:
    c32bppDIB& m_host;
};

} // namespace imaging
