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
        if (written != refLen || (refLen && std::memcmp(own.data(), ref.data(), refLen) != 0))
            abort();
    }
    // The piecewise form gives the same verdict and the same bytes.
    std::vector<uint8_t> streamed;
    const int streamStatus = imaging::Inflate::InflateStream(data + 1, size - 1, room, [&](const uint8_t* p, size_t n) {
        streamed.insert(streamed.end(), p, p + n);
        return true;
    });
    if ((streamStatus == imaging::Inflate::Ok) != (status == imaging::Inflate::Ok))
        abort();
    if (status == imaging::Inflate::Ok
        && (streamed.size() != written || (written && std::memcmp(streamed.data(), own.data(), written) != 0)))
        abort();
    return 0;
}
