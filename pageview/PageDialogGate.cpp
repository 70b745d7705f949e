#include "pageview/PageDialogGate.h"

#include <QEventLoop>
#include <QList>
#include <QPointer>

namespace pageview {

namespace {

bool g_held = false;
std::function<void(const QString&)> g_trace;
QList<QPointer<QEventLoop>> g_waiting; // the user-interface thread's alone

} // namespace

void PageDialogGate::Hold(bool held)
{
    g_held = held;
    if (held)
        return;
    for (const QPointer<QEventLoop>& loop : std::as_const(g_waiting))
        if (loop)
            loop->quit();
}

bool PageDialogGate::Held()
{
    return g_held;
}

void PageDialogGate::SetTrace(std::function<void(const QString&)> trace)
{
    g_trace = std::move(trace);
}

void PageDialogGate::WaitWhileHeld()
{
    if (!g_held)
        return;
    if (g_trace)
        g_trace(QStringLiteral("page dialog waits for the question"));
    while (g_held) {
        QEventLoop loop;
        g_waiting.append(&loop);
        loop.exec();
        g_waiting.removeAll(QPointer<QEventLoop>(&loop));
        g_waiting.removeAll(QPointer<QEventLoop>());
    }
    if (g_trace)
        g_trace(QStringLiteral("page dialog comes after the question"));
}

} // namespace pageview
