#pragma once

// The web engine's processes below a running browser. Its renderers are forked from its zygote and
// keep the zygote's command line: without the engine's sandbox browser → zygote → renderer; with
// it (an ordinary user) browser → the first process of a process namespace → zygote → renderer.
// The other zygote (--no-zygote-sandbox) starts the engine's services, no renderers.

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
    EngineProcesses found;
    for (const auto& [pid, up] : parent) {
        const QByteArray command = CommandLineOf(pid);
        if (!command.contains("QtWebEngineProcess"))
            continue;
        // The engine's processes between it and the browser, nearest first (at most two).
        QList<qint64> helpers;
        bool below = false;
        for (qint64 above = up; above > 1 && helpers.size() <= 2; ) {
            if (above == browser) {
                below = true;
                break;
            }
            if (!CommandLineOf(above).contains("QtWebEngineProcess"))
                break;
            helpers << above;
            const auto it = parent.find(above);
            above = it != parent.end() ? it->second : 0;
        }
        if (!below || helpers.size() > 2)
            continue;
        found.all << pid;
        bool renderer = false;
        if (helpers.isEmpty())
            renderer = command.contains("--type=renderer");
        else if (!CommandLineOf(helpers.last()).contains("--no-zygote-sandbox"))
            renderer = helpers.size() == 1 ? !StartsItsNamespace(helpers.first())
                                           : StartsItsNamespace(helpers.last()) && !StartsItsNamespace(helpers.first());
        if (renderer)
            found.renderers << pid;
    }
    return found;
}

} // namespace browsertest
