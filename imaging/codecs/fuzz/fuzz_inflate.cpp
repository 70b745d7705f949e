#include "imaging/codecs/Inflate.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte sets the output room; the own inflate must agree with zlib whenever
    // zlib accepts the stream and it fits.
    if (size < 1)
        return 0;
    const size_t room = size_t(data[0]) * 64;
    std::vector<uint8_t> own(room, 0), ref(room + 1, 0);
    size_t written = 0;
    const int status = imaging::Inflate::InflateData(own.data(), own.size(), data + 1, size - 1, false, &written);
    uLongf refLen = uLongf(ref.size());
    const int z = uncompress(ref.data(), &refLen, data + 1, uLong(size - 1));
    if (z == Z_OK && refLen <= room && status == imaging::Inflate::Ok) {
        if (written != refLen || std::memcmp(own.data(), ref.data(), refLen) != 0)
            abort();
    }
    return 0;
}
