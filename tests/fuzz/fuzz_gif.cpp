/*
 * Hands the raw input to the GIF decoder, with the target's maxPixels set to 4,194,304.
 */
#include "imaging/codecs/GifDecoder.h"
#include "imaging/codecs/tests/BufferTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imaging::BufferTarget target;
    target.maxPixels = int64_t(1) << 22;
    imaging::GifDecoder::Decode(data, size, target);
    return 0;
}
