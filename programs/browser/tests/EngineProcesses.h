#pragma once

// The web engine's processes below a running browser, as anyone can see them from outside: every
// process of the engine's program whose line of parents reaches the browser through the engine's
// processes only, and of them the pages' renderers, told by their type: a renderer runs the
// compositor thread of the pages it draws ("Compositor"), which no zygote, service or utility
// process of the engine runs. (Renderers are forked from a zygote and keep its command line, so
// that says nothing of their type.)

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <map>

namespace browsertest {

struct EngineProcesses
{
    QList<qint64> all;       // helpers and the processes they started
    QList<qint64> renderers; // of them, the pages' renderers
};

inline QByteArray CommandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // A process that set its title shows it as one text with blanks between its words.
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ') : QByteArray();
}

// Whether process `pid` is the first of a process namespace ("NSpid:" ends in 1).
inline bool StartsItsNamespace(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("NSpid:")) {
            const QList<QByteArray> numbers = line.mid(6).simplified().split(' ');
            return numbers.size() > 1 && numbers.last() == "1";
        }
    return false;
}

// Whether one of process `pid`'s threads is named `name`.
inline bool RunsThread(qint64 pid, const QByteArray& name)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return true;
    }
    return false;
}

inline EngineProcesses EngineProcessesOf(qint64 browser)
{
    std::map<qint64, qint64> parent;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!ok || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parent[pid] = fields.at(1).toLongLong();
    }
    const auto isEngine = [](qint64 pid) { return CommandLineOf(pid).contains("QtWebEngineProcess"); };
    EngineProcesses found;
    for (const auto& [pid, up] : parent) {
        if (!isEngine(pid))
            continue;
        qint64 above = up;
        while (above > 1 && above != browser && isEngine(above)) {
            const auto it = parent.find(above);
            above = it != parent.end() ? it->second : 0;
        }
        if (above != browser)
            continue;
        found.all << pid;
        if (RunsThread(pid, "Compositor"))
            found.renderers << pid;
    }
    return found;
}

} // namespace browsertest
