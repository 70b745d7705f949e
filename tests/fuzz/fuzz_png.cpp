/*
 * Decodes each input twice into separate targets, first with a zlib object, then with a null
 * pointer in its place.
 */
#include "imaging/codecs/PngDecoder.h"
#include "tests/fuzz/FuzzLimits.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/LinkedZlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A 2048 by 2048 header still passes; one more row is skipped.
    if (HugePngHeader(data, size))
        return 0;
    imaging::LinkedZlib zlib;
    imaging::BufferTarget withZlib, own;
    withZlib.maxPixels = own.maxPixels = int64_t(1) << 22;
    imaging::PngDecoder::Decode(data, size, withZlib, &zlib);
    imaging::PngDecoder::Decode(data, size, own, nullptr);
    return 0;
}
