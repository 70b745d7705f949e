#pragma once

#include "imaging/codecs/PngZlib.h"

namespace imaging {

// Inflates a zlib stream piece by piece with the zlib the toolkit is built with, handing each
// piece to `sink`; more than `limit` bytes of output is a failure.
PngZlib::StreamResult InflateWithLinkedZlib(const uint8_t* in, size_t inLength, size_t limit,
                                            const PngZlib::Sink& sink);

} // namespace imaging
