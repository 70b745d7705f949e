#include "imaging/codecs/cBMPparser.h"
#include "imaging/core/c32bppDIB.h"
#include "tests/fuzz/FuzzLimits.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (HugeBmpHeader(data, size) || (size > 8 && HugeBmpHeader(data + (data[0] % 8), size - data[0] % 8)))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    imaging::c32bppDIB picture;
    imaging::cBMPparser parser;
    parser.LoadStream(bytes, picture, 0, qint32(size));
    // A bitmap inside a larger stream (a resource, an icon's image), and a count that runs past
    // the end of the bytes, which must be refused rather than read.
    if (size > 0) {
        const qint32 offset = data[0] % 8;
        parser.LoadStream(bytes, picture, offset, qint32(size) - offset);
        parser.LoadStream(bytes, picture, offset, qint32(size) - offset + 16);
    }
    return 0;
}
