/*
 * Finds zlib at run time with dlopen and forwards calls to it through function pointers looked up
 * by name. The probe opens a library just to test its exports and closes it again; the constructor
 * then reopens the accepted name and keeps that handle. Each wrapper checks its own pointer, so a
 * library that lacks one export can still serve the others. The off switch is consulted while
 * probing, so an object that is already bound keeps working after the switch is set.
 */
#include "imaging/core/ZlibAccess.h"

#include <QByteArray>
#include <atomic>
#include <dlfcn.h>

namespace imaging {

namespace {

std::atomic<bool> g_disabled { false };

bool DisabledByEnvironment()
{
    // An unset or non-numeric variable reads as 0 and so leaves zlib enabled.
    return qEnvironmentVariableIntValue("VELTRANA_NO_ZLIB") != 0;
}

const char* const kLibraryNames[] = { "libz.so.1", "libz.so" };

} // namespace

void SetZlibDisabled(bool disabled)
{
    g_disabled = disabled;
}
bool ZlibDisabled()
{
    return g_disabled || DisabledByEnvironment();
}

bool ProbeZlibLibrary(ZlibMode& mode)
{
    // Reset first, so that a failed probe leaves number 0 and an empty name.
    mode = ZlibMode();
    if (ZlibDisabled())
        return false;
    // Number 2 is the first name tried, 1 the second, as on other platforms.
    for (int number = 2, i = 0; number >= 1; --number, ++i) {
        void* library = dlopen(kLibraryNames[i], RTLD_NOW | RTLD_LOCAL);
        if (!library)
            continue;
        // Both answers are reduced to flags before dlclose, because addresses from this handle may
        // not be used after it. A missing compress2 does not reject the library.
        const bool hasCompress2 = dlsym(library, "compress2") != nullptr;
        const bool hasCrc = dlsym(library, "crc32") != nullptr;
        dlclose(library);
        if (hasCrc) {
            mode.libraryNumber = number;
            mode.libraryName = QString::fromLatin1(kLibraryNames[i]);
            mode.hasCompress2 = hasCompress2;
            mode.cConvention = true;
            return true;
        }
    }
    return false;
}

ZlibLibrary::ZlibLibrary()
{
    if (!ProbeZlibLibrary(m_mode)) {
        m_lastError = QStringLiteral("DLL not loaded");
        return;
    }
    // Kept loaded for the rest of the process, so function pointers never dangle.
    m_library = dlopen(m_mode.libraryName.toLatin1().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        m_lastError = QStringLiteral("DLL not loaded");
        return;
    }
    m_crc32 = reinterpret_cast<Crc32Fn>(Resolve("crc32"));
    m_uncompress = reinterpret_cast<UncompressFn>(Resolve("uncompress"));
    m_compress2 = reinterpret_cast<Compress2Fn>(Resolve("compress2"));
    m_compress = reinterpret_cast<CompressFn>(Resolve("compress"));
    if (m_crc32)
        m_lastError.clear();
}

void* ZlibLibrary::Resolve(const char* name)
{
    void* address = m_library ? dlsym(m_library, name) : nullptr;
    if (!address)
        m_lastError = QStringLiteral("Failed to locate function: ") + QLatin1String(name);
    return address;
}

quint32 ZlibLibrary::Crc32(quint32 crc, const uchar* data, quint32 length)
{
    // 0 is also a possible checksum, so callers must ask IsLoaded() to recognise failure.
    if (!m_crc32)
        return 0;
    return quint32(m_crc32(crc, data, length));
}

int ZlibLibrary::Uncompress(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen)
{
    if (!m_uncompress || !destLen)
        return -1;
    // destLen holds the buffer's capacity on entry and the produced size on return. The local is
    // needed because zlib takes an unsigned long pointer, a different type from quint64.
    unsigned long size = static_cast<unsigned long>(*destLen);
    const int status = m_uncompress(dest, &size, source, static_cast<unsigned long>(sourceLen));
    *destLen = size;
    return status;
}

int ZlibLibrary::Compress2(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen, int level)
{
    if (!m_compress2 || !destLen)
        return -1;
    unsigned long size = static_cast<unsigned long>(*destLen);
    const int status = m_compress2(dest, &size, source, static_cast<unsigned long>(sourceLen), level);
    *destLen = size;
    return status;
}

int ZlibLibrary::Compress(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen)
{
    if (!m_compress || !destLen)
        return -1;
    unsigned long size = static_cast<unsigned long>(*destLen);
    const int status = m_compress(dest, &size, source, static_cast<unsigned long>(sourceLen));
    *destLen = size;
    return status;
}

int ZlibLibrary::CompressBest(uchar* dest, quint64* destLen, const uchar* source, quint64 sourceLen)
{
    if (m_mode.hasCompress2 && m_compress2)
        return Compress2(dest, destLen, source, sourceLen, 9);
    return Compress(dest, destLen, source, sourceLen);
}

quint64 ZlibLibrary::CompressBound(quint64 sourceLen)
{
    // 1000000 bytes give 1000000 + 244 + 61 + 0 + 13 = 1000318; empty input still needs 13.
    return sourceLen + (sourceLen >> 12) + (sourceLen >> 14) + (sourceLen >> 25) + 13;
}

} // namespace imaging
