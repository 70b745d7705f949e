#pragma once

// The memory of a process tree as the kernel counts it (PSS), for the timing programs.

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <map>
#include <vector>

namespace bench {

// Every process's parent, from /proc.
inline std::map<qint64, qint64> ParentsOfAll()
{
    std::map<qint64, qint64> parent;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parent[pid] = fields.at(1).toLongLong();
    }
    return parent;
}

// One process's PSS in KiB (0 when it is gone).
inline long long PssKb(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// PSS of every process below (and including) any of `roots`, each counted once, in KiB.
inline long long TreePssKb(const QList<qint64>& roots)
{
    const std::map<qint64, qint64> parent = ParentsOfAll();
    long long total = 0;
    for (const auto& [pid, ppid] : parent) {
        qint64 p = pid;
        while (p > 1 && !roots.contains(p)) {
            const auto it = parent.find(p);
            p = it != parent.end() ? it->second : 0;
        }
        if (roots.contains(p))
            total += PssKb(pid);
    }
    return total;
}

// One process of a tree: its program's name with the engine's process type, if any.
struct ProcessPss
{
    qint64 pid = 0;
    QString name;
    long long pssKb = 0;
};

inline QString ProcessName(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A process may have rewritten its arguments as one line: spaces part them as well.
    const QList<QByteArray> args = file.readAll().replace('\0', ' ').simplified().split(' ');
    QString name = args.isEmpty() ? QString() : QString::fromLocal8Bit(args.first()).section('/', -1);
    for (const QByteArray& arg : args) {
        if (arg.startsWith("--type="))
            name += ' ' + QString::fromLatin1(arg.mid(7));
        else if (arg.startsWith("--utility-sub-type="))
            name += ' ' + QString::fromLatin1(arg.mid(19)).section('.', -1);
    }
    return name;
}

// Every process below (and including) any of `roots` with its PSS, in the order of their ids.
inline std::vector<ProcessPss> TreeProcesses(const QList<qint64>& roots)
{
    const std::map<qint64, qint64> parent = ParentsOfAll();
    std::vector<ProcessPss> list;
    for (const auto& [pid, ppid] : parent) {
        qint64 p = pid;
        while (p > 1 && !roots.contains(p)) {
            const auto it = parent.find(p);
            p = it != parent.end() ? it->second : 0;
        }
        if (roots.contains(p))
            list.push_back({ pid, ProcessName(pid), PssKb(pid) });
    }
    return list;
}

// One process's PSS by the kind of mapping, in KiB: the heap, anonymous mappings (other malloc
// arenas, large allocations, the engine's own allocator), shared memory (pictures handed between
// processes), program and library files, and the rest. With byFile, every file is a kind of its own.
inline std::map<QString, long long> PssByMapping(qint64 pid, bool byFile = false)
{
    std::map<QString, long long> kinds;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return kinds;
    QString kind;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's first line starts with its address range ("7f…-7f… rw-p …"), the lines
        // after it with a field's name and a colon.
        const QByteArray first = line.left(line.indexOf(' '));
        const bool header = !first.endsWith(':') && first.contains('-');
        if (header) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            const QString path = parts.size() > 5 ? QString::fromLocal8Bit(parts.mid(5).join(' ')) : QString();
            if (path.isEmpty())
                kind = QStringLiteral("anonymous");
            else if (path == QLatin1String("[heap]"))
                kind = QStringLiteral("heap");
            else if (path.startsWith(QLatin1String("/memfd:")) || path.startsWith(QLatin1String("/dev/shm"))
                || path.startsWith(QLatin1String("/SYSV")))
                kind = QStringLiteral("shared memory");
            else if (path.startsWith(QLatin1Char('[')))
                kind = path;
            else if (path.contains(QLatin1String(".so")))
                kind = QStringLiteral("libraries");
            else
                kind = QStringLiteral("other files");
            if (byFile && path.startsWith(QLatin1Char('/')) && !kind.startsWith(QLatin1String("shared")))
                kind = path;
        } else if (line.startsWith("Pss:")) {
            kinds[kind] += line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return kinds;
}

} // namespace bench
