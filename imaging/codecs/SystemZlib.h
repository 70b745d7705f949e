#pragma once

#include "imaging/codecs/PngZlib.h"
#include "imaging/core/ZlibAccess.h"

namespace imaging {

// The codecs' zlib calls through the library found at run time (imaging/core/ZlibAccess.h).
// The piecewise inflate, which the run-time binding does not offer, uses the zlib the
// toolkit is built with, and only when the probe found a library: without one the codecs
// behave as without zlib.
class SystemZlib : public PngZlib
{
public:
    bool IsLoaded() const { return m_library.IsLoaded(); }
    uint32_t Crc32(const uint8_t* data, size_t length) override;
    bool Uncompress(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength) override;
    bool CompressBest(uint8_t* out, size_t& outLength, const uint8_t* in, size_t inLength) override;
    StreamResult InflateStream(const uint8_t* in, size_t inLength, size_t limit, const Sink& sink) override;

private:
    ZlibLibrary m_library;
};

} // namespace imaging
