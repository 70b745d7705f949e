/*
 * Passes the bitmap's size, alpha flag and pixel pointer to PngEncoder and copies the finished
 * bytes to the output. The pixels are not copied first, so the bitmap must stay unchanged during
 * the call.
 */
#include "imaging/codecs/cPNGwriter.h"

#include "imaging/codecs/PngEncoder.h"
#include "imaging/codecs/SystemZlib.h"
#include "imaging/core/c32bppDIB.h"

#include <limits>

namespace imaging {

bool cPNGwriter::EncodePNG(const c32bppDIB& bitmap, QByteArray& out)
{
    if (!bitmap.handle())
        return false;
    SystemZlib zlib;
    if (!zlib.IsLoaded())
        return false;
    PngEncoder::Picture picture;
    picture.bits = bitmap.BitsPointer();
    picture.width = bitmap.Width();
    picture.height = bitmap.Height();
    picture.alpha = bitmap.Alpha();
    std::vector<uint8_t> bytes;
    // The QByteArray takes its length as an int, so a larger result is refused.
    if (!PngEncoder::Encode(picture, zlib, bytes) || bytes.size() > size_t(std::numeric_limits<int>::max())) {
        out.clear();
        return false;
    }
    out = QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    return true;
}

} // namespace imaging
