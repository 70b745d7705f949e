#include "platform/process/WorkingSet.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace platform {

bool IsFontFile(const QString& path)
{
    for (const char* suffix : { ".ttf", ".ttc", ".otf", ".otc" }) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int ReleaseReadOnlyFileMappings(const std::function<bool(const QString& path)>& matches)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0; // no /proc: nothing to let go
    // Read whole before anything changes: letting go of pages changes no mapping, but a
    // mapping read half-way would be skipped.
    const QByteArray text = maps.readAll();
    int released = 0;
    for (const QByteArray& line : text.split('\n')) {
        // "start-end perms offset dev inode path"; the path may hold spaces.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6)
            continue;
        const QByteArray& perms = fields.at(1);
        // Only a mapping that reads: no writing (a private copy may differ from the file), no
        // running, no shared writing.
        if (perms.size() < 4 || perms.at(0) != 'r' || perms.at(1) != '-' || perms.at(2) != '-')
            continue;
        const QString path = QString::fromLocal8Bit(fields.mid(5).join(' '));
        if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1String(" (deleted)")) || !matches(path))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        bool okStart = false, okEnd = false;
        const quintptr start = range.value(0).toULongLong(&okStart, 16);
        const quintptr end = range.value(1).toULongLong(&okEnd, 16);
        if (!okStart || !okEnd || end <= start)
            continue;
        // The pages of a mapping that was never written are the file's: reading them again
        // maps them from the file cache.
        if (::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
            ++released;
    }
    return released;
}

void TrimWorkingSet()
{
    malloc_trim(0);
    ReleaseReadOnlyFileMappings(IsFontFile);
}

void* AllocateLargeBuffer(std::size_t bytes)
{
    if (bytes < kLargeBufferMinimum || bytes > (std::size_t(1) << 40))
        return nullptr;
    // Whole large pages, each starting on a large-page boundary.
    const std::size_t rounded = (bytes + kLargeBufferMinimum - 1) / kLargeBufferMinimum * kLargeBufferMinimum;
    void* buffer = std::aligned_alloc(kLargeBufferMinimum, rounded);
    if (buffer)
        ::madvise(buffer, rounded, MADV_HUGEPAGE); // a hint: without it the pages are ordinary ones
    return buffer;
}

void FreeLargeBuffer(void* buffer)
{
    std::free(buffer);
}

} // namespace platform
