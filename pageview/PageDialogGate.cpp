#include "pageview/PageDialogGate.h"

#include <QEventLoop>
#include <QList>
#include <QPointer>

namespace pageview {

namespace {

bool g_held = false;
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

void PageDialogGate::WaitWhileHeld()
{
    while (g_held) {
        QEventLoop loop;
        g_waiting.append(&loop);
        loop.exec();
        g_waiting.removeAll(QPointer<QEventLoop>(&loop));
        g_waiting.removeAll(QPointer<QEventLoop>());
    }
}

} // namespace pageview
