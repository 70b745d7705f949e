/*
 * Lets a decoder write its picture into a c32bppDIB through the DibPixelTarget calls, which are
 * passed on to the host bitmap. Create has to succeed before pixels are written; the memory
 * belongs to the host.
 */
#include "imaging/codecs/DibPixelTarget.h"

#include "imaging/core/c32bppDIB.h"

namespace imaging {

uint8_t* DibPixelTarget::Create(int32_t width, int32_t height)
{
    // Null tells the decoder that no bitmap could be made.
    return m_host.InitializeDIB(width, height) ? m_host.BitsPointer() : nullptr;
}

void DibPixelTarget::Destroy() { m_host.DestroyDIB(); }
bool DibPixelTarget::HasPicture() const { return m_host.handle() != 0; }
int32_t DibPixelTarget::Width() const { return m_host.Width(); }
int32_t DibPixelTarget::Height() const { return m_host.Height(); }
uint8_t* DibPixelTarget::Bits() { return m_host.BitsPointer(); }
void DibPixelTarget::SetAlpha(bool alpha) { m_host.SetAlpha(alpha); }
void DibPixelTarget::SetImageType(int32_t type) { m_host.SetImageType(type); }

} // namespace imaging
