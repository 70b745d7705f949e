// The renderer processes of the engine that this browser's pages leave behind: which process is
// the browser's own, and the end of one that a closed page left stuck.

#include "pageview/RendererWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace pageview {
namespace {

void EndRendererIfStuck(qint64 pid, bool askedBefore = false);


// The parent of process `pid`; 0 when it cannot be read.
qint64 ParentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

// The words of the command line of process `pid`; none when it has gone. A process that set its
// title shows it as one text with blanks between its words.
QList<QByteArray> CommandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> words;
    for (const QByteArray& word : file.readAll().replace('\0', ' ').split(' '))
        if (!word.isEmpty())
            words << word;
    return words;
}

bool IsEngineProcess(const QList<QByteArray>& words)
{
    return !words.isEmpty() && (words.first().endsWith("/QtWebEngineProcess") || words.first() == "QtWebEngineProcess");
}

// Whether process `pid` is the first of a process namespace of its own (its number there is 1).
bool StartsItsNamespace(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // "NSpid:" lists its number in each namespace it is in, outermost first.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("NSpid:"))
            continue;
        const QList<QByteArray> numbers = line.mid(6).simplified().split(' ');
        return numbers.size() > 1 && numbers.last() == "1";
    }
    return false;
}

// Whether `pid` is a renderer process of this browser's engine, and not a process that has taken
// the number since, nor one of another program. The engine reports its renderers by their number
// as this browser sees them, also with its sandbox on. Its renderers are forked from its zygote,
// whose command line they keep: without the sandbox browser → zygote → renderer; with it browser →
// the first process of a process namespace → zygote → renderer (each renderer in a namespace of its
// own below). Only with --no-zygote does the browser start renderers itself, named so. Neither
// zygote is a renderer, nor is anything the other zygote (--no-zygote-sandbox) starts: ending the
// zygote would end every page of the engine.
} // namespace

bool IsOwnRenderer(qint64 pid)
{
    const qint64 browser = ::getpid();
    if (pid <= 1 || pid == browser)
        return false;
    const QList<QByteArray> command = CommandLineOf(pid);
    if (!IsEngineProcess(command))
        return false;
    // The engine's processes between it and the browser, nearest first.
    QList<qint64> helpers;
    for (qint64 up = ParentOf(pid); up != browser; up = ParentOf(up)) {
        if (up <= 1 || helpers.size() == 2 || !IsEngineProcess(CommandLineOf(up)))
            return false;
        helpers << up;
    }
    if (helpers.isEmpty())
        return command.contains("--type=renderer");
    if (CommandLineOf(helpers.last()).contains("--no-zygote-sandbox"))
        return false;
    if (helpers.size() == 1)
        return !StartsItsNamespace(helpers.first());
    return StartsItsNamespace(helpers.last()) && !StartsItsNamespace(helpers.first());
}

namespace {

// Ends renderer `pid` when it is this browser's own. The process is held by a descriptor of its
// own before it is looked at, so that the signal can only reach the process that was looked at.
void EndOwnRenderer(qint64 pid)
{
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (process < 0)
        return;
    if (IsOwnRenderer(pid))
        ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    ::close(process);
}

// How long the pages of a renderer process may take to answer a script before the process
// counts as stuck.
constexpr int kStuckAfterMs = 5000;

// A closed page's renderer process ends when it is stuck, so that the pages of its site, open
// and to come, are not held up by it for good. The engine ends a renderer that no page uses any
// more by itself, busy or not. One that other pages of the site still share stays: when none of
// them answers a script in time, its one thread is held (by a page looping in a script, say)
// and it is ended; the pages it served show their crash panel with its reload, and the site's
// next pages get a new process.
void EndRendererIfStuck(qint64 pid, bool askedBefore)
{
    auto answered = std::make_shared<bool>(false);
    bool asked = false;
    for (QWebEnginePage* page : std::as_const(LivePages())) {
        if (page->renderProcessPid() != pid)
            continue;
        asked = true;
        page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                            [answered](const QVariant&) { *answered = true; });
    }
    if (!asked && askedBefore)
        return;
    QTimer::singleShot(kStuckAfterMs, QCoreApplication::instance(), [pid, answered, asked] {
        if (*answered)
            return;
        // Pages that took the process since were not asked yet: they are, in their turn.
        if (!asked) {
            for (QWebEnginePage* page : std::as_const(LivePages())) {
                if (page->renderProcessPid() == pid) {
                    EndRendererIfStuck(pid, true);
                    return;
                }
            }
        }
        EndOwnRenderer(pid);
    });
}

} // namespace

QSet<QWebEnginePage*>& LivePages()
{
    static QSet<QWebEnginePage*> pages;
    return pages;
}

// Renderer `pid` that a page left is looked at on the loop's next turn, once the page has gone
// (never while the browser ends).
void LookAtRendererLater(qint64 pid)
{
    if (pid > 0)
        QTimer::singleShot(0, QCoreApplication::instance(), [pid] { EndRendererIfStuck(pid); });
}

} // namespace pageview
