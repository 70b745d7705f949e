#include "imaging/codecs/IcoDecoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/LinkedZlib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first two bytes choose the wished size; the rest is the file.
    if (size < 2)
        return 0;
    const int wished = data[0];
    const int depth = data[1] % 40;
    std::vector<uint8_t> file(data + 2, data + size);
    const std::vector<uint8_t> before = file;
    imaging::LinkedZlib zlib;
    imaging::BufferTarget target;
    target.maxPixels = int64_t(1) << 22;
    imaging::IcoDecoder decoder;
    int32_t bits = depth;
    decoder.Load(file.data(), file.size(), wished, wished, bits, &target, &zlib);
    for (int i = 0; i <= decoder.IconCount() + 1; ++i) {
        decoder.ColorCount(i);
        decoder.ColorByteOffset(i);
    }
    if (file != before)
        abort(); // the reader must never write into the caller's bytes
    return 0;
}
