#pragma once

// The memory a process tree holds by itself: the resident pages that only its processes map,
// each counted once (a page two of its processes share is one page). PSS hands part of every
// shared library page to the tree even when other programs keep that page resident anyway;
// this figure is what the machine would get back if the tree ended. Reading the page frames
// takes root (/proc/<pid>/pagemap gives frame numbers to root only, /proc/kpagecount is root's).
// On a shared machine that figure leaves out the library pages another Qt program keeps resident
// too (a Qt 6 browser loses most of its engine's code to the tests and browsers beside it); the
// "quiet" figure gives them back, and so stands for the tree alone on a machine of its own.

#include "programs/browser/bench/TreeMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bench {

struct DistinctMemory
{
    bool ok = false; // false without the rights to read page frames
    long long distinctKb = 0; // resident pages only this tree maps, each once
    long long ussKb = 0; // of them, the pages mapped exactly once (the sum of the processes' USS)
    // The resident pages the tree would hold alone on a quiet machine: those it maps with no
    // other program, and those that other Qt programs alone map besides it (the libraries that
    // another browser or a test of a shared machine keeps resident too). A page that a program
    // of another kind maps as well (the C library, the X server's shared memory) counts for
    // neither, as above.
    long long quietKb = 0;
    // Each process's share of the quiet figure: a page that several of the tree's processes map
    // is split between them.
    std::map<qint64, double> quietKbByProcess;
};

namespace detail {

// Calls `each` with every present page frame of `pid`'s resident mappings for which `wanted`
// holds, with the mapping's file ("device inode", empty for memory of no file). False when the
// frames cannot be read (not root).
inline bool ForEachFrame(qint64 pid, const std::function<bool(const QByteArray& file)>& wanted,
    const std::function<void(std::uint64_t frame, const QByteArray& file)>& each)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return true; // gone: nothing to count
    const int pagemap = ::open(QStringLiteral("/proc/%1/pagemap").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (pagemap < 0)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::uint64_t start = 0, end = 0;
    QByteArray file;
    bool want = false;
    std::vector<std::uint64_t> entries;
    // smaps: a mapping's line ("start-end perms offset device inode path") and then its fields;
    // only mappings with a resident part are read (the engine reserves terabytes it never touches).
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QByteArray first = line.left(line.indexOf(' '));
        if (!first.endsWith(':') && first.contains('-')) {
            const QList<QByteArray> range = first.split('-');
            start = range.value(0).toULongLong(nullptr, 16);
            end = range.value(1).toULongLong(nullptr, 16);
            const QList<QByteArray> fields = line.simplified().split(' ');
            file = fields.value(4) == "0" ? QByteArray() : fields.value(3) + ' ' + fields.value(4);
            want = wanted(file);
            continue;
        }
        if (!want || !line.startsWith("Rss:") || line.mid(4).trimmed().split(' ').first().toLongLong() == 0 || end <= start)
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
            each(frame, file);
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
    std::map<qint64, std::unordered_set<std::uint64_t>> framesOf;
    std::set<QByteArray> files;
    std::unordered_set<qint64> inTree;
    const auto all = [](const QByteArray&) { return true; };
    for (const ProcessPss& p : TreeProcesses(roots)) {
        inTree.insert(p.pid);
        std::unordered_set<std::uint64_t>& own = framesOf[p.pid];
        const bool ok = detail::ForEachFrame(p.pid, all, [&](std::uint64_t frame, const QByteArray& file) {
            ++mapped[frame];
            own.insert(frame);
            if (!file.isEmpty())
                files.insert(file);
        });
        if (!ok)
            return m;
    }
    const int counts = ::open("/proc/kpagecount", O_RDONLY);
    if (counts < 0)
        return m;
    const long pageKb = ::sysconf(_SC_PAGESIZE) / 1024;
    std::unordered_map<std::uint64_t, std::uint64_t> total;
    for (const auto& [frame, inTreeCount] : mapped) {
        std::uint64_t n = 0;
        if (::pread(counts, &n, 8, off_t(frame * 8)) != 8)
            continue;
        total[frame] = n;
        // Every mapping of the page is one of the tree's own.
        if (n <= std::uint64_t(inTreeCount)) {
            m.distinctKb += pageKb;
            if (n == 1)
                m.ussKb += pageKb;
        }
    }
    ::close(counts);
    // Who else maps the pages of the tree's files: only mappings of those files can share them.
    std::unordered_set<std::uint64_t> byQt; // frames other Qt programs map
    std::unordered_set<std::uint64_t> byOthers; // frames some other kind of program maps
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || inTree.count(pid))
            continue;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (!maps.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = maps.readAll();
        const bool qt = text.contains("/libQt6Core.so") || text.contains("/libQt5Core.so");
        detail::ForEachFrame(pid, [&](const QByteArray& file) { return files.count(file) > 0; },
            [&](std::uint64_t frame, const QByteArray&) {
                const auto t = total.find(frame);
                if (t == total.end() || t->second <= std::uint64_t(mapped.at(frame)))
                    return;
                if (qt)
                    byQt.insert(frame);
                else
                    byOthers.insert(frame);
            });
    }
    const auto quiet = [&](std::uint64_t frame) {
        const auto t = total.find(frame);
        if (t == total.end())
            return false;
        const std::uint64_t own = std::uint64_t(mapped.at(frame));
        if (t->second <= own)
            return true;
        // Qt programs map it besides the tree and no other kind of program does. (The count of
        // mappings is not compared with the tree's and theirs: on a shared machine Qt programs
        // start and end while the others are read.)
        return !byOthers.count(frame) && byQt.count(frame) > 0;
    };
    for (const auto& [frame, inTreeCount] : mapped) {
        if (quiet(frame))
            m.quietKb += pageKb;
    }
    for (const auto& [pid, own] : framesOf) {
        double share = 0;
        for (std::uint64_t frame : own) {
            if (quiet(frame))
                share += double(pageKb) / double(mapped.at(frame));
        }
        m.quietKbByProcess[pid] = share;
    }
    m.ok = true;
    return m;
}

} // namespace bench
