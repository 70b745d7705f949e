#pragma once

// zlib, found at run time. The toolkit does not depend on zlib being present: the probe looks
// for the system library by name ("libz.so.1", then "libz.so"; the first that exports crc32
// is used) and the PNG codecs fall back to their own inflate (reading) or refuse (writing)
// without it. SetZlibDisabled(true) or VELTRANA_NO_ZLIB=1 make zlib look absent, so that those
// paths are tested.
//
// On x86-64 Linux there is one calling convention for C functions, so the convention probe of
// other platforms has a single answer (the C convention) and the exports are called through
// typed function pointers.

#include <QString>
#include <QtGlobal>

namespace imaging {

struct ZlibMode
{
    qint32 libraryNumber = 0; // 0 none; 2 the first name; 1 the second name
    QString libraryName;
    bool hasCompress2 = false;
    bool cConvention = true;
};

void SetZlibDisabled(bool disabled);
bool ZlibDisabled();

// Fills `mode`; true when a library exporting crc32 was found. Asked anew at every call.
bool ProbeZlibLibrary(ZlibMode& mode);

// Calls into the found zlib for one codec operation. The library stays loaded for the life of
// the process once bound (like the system loader would keep it).
class ZlibLibrary
{
public:
    ZlibLibrary(); // probes and binds
    bool IsLoaded() const { return m_crc32 != nullptr; }
    const ZlibMode& Mode() const { return m_mode; }

    // zlib's status codes: 0 = success. Without a library every call fails with -1 (and
    // LastError() says why), as does a missing export.
    quint32 Crc32(quint32 crc, const uchar* data, quint32 length);
    int Uncompress(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen);
    int Compress2(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen, int level);
    int Compress(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen);
    // compress2 at level 9 when the library has it, else compress.
    int CompressBest(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen);
    // Upper bound of compressed size for sourceLen bytes (zlib's compressBound formula).
    static quint64 CompressBound(quint64 sourceLen);

    QString LastError() const { return m_lastError; }

private:
    using Crc32Fn = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);
    using UncompressFn = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);
    using Compress2Fn = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long, int);
    using CompressFn = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);

    void* Resolve(const char* name);

    ZlibMode m_mode;
    void* m_library = nullptr;
    Crc32Fn m_crc32 = nullptr;
    UncompressFn m_uncompress = nullptr;
    Compress2Fn m_compress2 = nullptr;
    CompressFn m_compress = nullptr;
    QString m_lastError;
};

} // namespace imaging
