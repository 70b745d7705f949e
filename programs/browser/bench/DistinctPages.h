#pragma once

// The memory a process tree holds by itself: the resident pages that only its processes map,
// each counted once (a page two of its processes share is one page). PSS hands part of every
// shared library page to the tree even when other programs keep that page resident anyway;
// this figure is what the machine would get back if the tree ended. Reading the page frames
// takes root (/proc/<pid>/pagemap gives frame numbers to root only, /proc/kpagecount is root's).

#include "programs/browser/bench/TreeMemory.h"

#include <QFile>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bench {

struct DistinctMemory
{
    bool ok = false; // false without the rights to read page frames
    long long distinctKb = 0; // resident pages only this tree maps, each once
    long long ussKb = 0; // of them, the pages mapped exactly once (the sum of the processes' USS)
};

namespace detail {

// Adds each present page of `pid`'s resident mappings to `mapped` (frame -> mappings seen).
inline bool CountFrames(qint64 pid, std::unordered_map<std::uint64_t, int>& mapped)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return true; // gone: nothing to count
    const int pagemap = ::open(QStringLiteral("/proc/%1/pagemap").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (pagemap < 0)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::uint64_t start = 0, end = 0;
    std::vector<std::uint64_t> entries;
    // smaps: a mapping's line ("start-end perms ...") and then its fields; only mappings with a
    // resident part are read (the engine reserves terabytes it never touches).
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QByteArray first = line.left(line.indexOf(' '));
        if (!first.endsWith(':') && first.contains('-')) {
            const QList<QByteArray> range = first.split('-');
            start = range.value(0).toULongLong(nullptr, 16);
            end = range.value(1).toULongLong(nullptr, 16);
            continue;
        }
        if (!line.startsWith("Rss:") || line.mid(4).trimmed().split(' ').first().toLongLong() == 0 || end <= start)
            continue;
        const std::uint64_t pages = (end - start) / std::uint64_t(page);
        entries.resize(pages);
        const ssize_t got = ::pread(pagemap, entries.data(), pages * 8, off_t(start / std::uint64_t(page) * 8));
        for (ssize_t i = 0; i < got / 8; ++i) {
            const std::uint64_t e = entries[size_t(i)];
            if (!(e >> 63 & 1)) // not present (swapped pages are not resident either)
                continue;
            const std::uint64_t frame = e & ((std::uint64_t(1) << 55) - 1);
            if (frame == 0) { // frame numbers hidden: not root
                ::close(pagemap);
                return false;
            }
            ++mapped[frame];
        }
    }
    ::close(pagemap);
    return true;
}

} // namespace detail

// The distinct resident memory of every process below (and including) any of `roots`.
inline DistinctMemory TreeDistinctMemory(const QList<qint64>& roots)
{
    DistinctMemory m;
    std::unordered_map<std::uint64_t, int> mapped;
    for (const ProcessPss& p : TreeProcesses(roots))
        if (!detail::CountFrames(p.pid, mapped))
            return m;
    const int counts = ::open("/proc/kpagecount", O_RDONLY);
    if (counts < 0)
        return m;
    const long pageKb = ::sysconf(_SC_PAGESIZE) / 1024;
    for (const auto& [frame, inTree] : mapped) {
        std::uint64_t total = 0;
        if (::pread(counts, &total, 8, off_t(frame * 8)) != 8)
            continue;
        // Every mapping of the page is one of the tree's own.
        if (total <= std::uint64_t(inTree)) {
            m.distinctKb += pageKb;
            if (total == 1)
                m.ussKb += pageKb;
        }
    }
    ::close(counts);
    m.ok = true;
    return m;
}

} // namespace bench
