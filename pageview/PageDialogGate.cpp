#include "pageview/PageDialogGate.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace pageview {

namespace {

// One dialog or wait on the stack (the user-interface thread's alone).
struct Call
{
    QPointer<QWidget> view;
    QPointer<QEventLoop> loop;
    QPointer<QDialog> dialog;
    std::function<void()> dismiss; // a box of the browser's own: what makes it answer no
    bool dismissed = false;
};

// What runs once the calls of a page have returned.
struct After
{
    QPointer<const QWidget> page; // gone meanwhile: waits for every call that was ended
    std::function<void()> then;
};

bool g_held = false;
bool g_ended = false;
std::function<void(const QString&)> g_trace;
std::function<void(QWidget*)> g_close;
QList<Call*> g_calls;
QList<After> g_after;

// While its dialog stands the page takes no input (as under a dialog of its own window); the
// dialog, a window of its own over the page's view, and the rest of the browser take theirs. (A
// disabled view would disable the dialog with it: it is the view's child.)
class PageInputBlock : public QObject
{
public:
    explicit PageInputBlock(QWidget* view)
        : m_view(view)
    {
        qApp->installEventFilter(this);
    }
    ~PageInputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            const auto* widget = qobject_cast<const QWidget*>(watched);
            return m_view && widget && (widget == m_view || m_view->isAncestorOf(widget));
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_view;
};

bool Within(const QWidget* page, const Call* call)
{
    return call->view && (call->view == page || page->isAncestorOf(call->view));
}

void Trace(const char* line)
{
    if (g_trace)
        g_trace(QString::fromLatin1(line));
}

void EndCall(Call* call)
{
    call->dismissed = true;
    if (call->dismiss)
        call->dismiss();
    if (call->dialog && call->dialog->isVisible())
        call->dialog->done(QDialog::Rejected);
    if (call->loop)
        call->loop->quit();
}

// A call returned: what waited for its page's calls runs now, from the event loop below it.
void Returned(Call* call)
{
    g_calls.removeAll(call);
    for (int i = 0; i < g_after.size();) {
        const After& after = g_after.at(i);
        bool busy = false;
        for (const Call* other : std::as_const(g_calls))
            busy = busy || (other->dismissed && (!after.page || Within(after.page, other)));
        if (busy) {
            ++i;
            continue;
        }
        QTimer::singleShot(0, after.then);
        g_after.removeAt(i);
    }
}

} // namespace

void PageDialogGate::Hold(bool held)
{
    g_held = held;
    if (held)
        return;
    for (Call* call : std::as_const(g_calls))
        if (!call->dialog && call->loop)
            call->loop->quit();
}

bool PageDialogGate::Held()
{
    return g_held;
}

void PageDialogGate::SetTrace(std::function<void(const QString&)> trace)
{
    g_trace = std::move(trace);
}

void PageDialogGate::SetCloseHook(std::function<void(QWidget*)> close)
{
    g_close = std::move(close);
}

bool PageDialogGate::WaitWhileHeld(QWidget* view)
{
    if (g_ended)
        return false;
    if (!g_held)
        return true;
    Trace("page dialog waits for the question");
    Call call;
    call.view = view;
    g_calls.append(&call);
    while (g_held && !call.dismissed && !g_ended) {
        QEventLoop loop;
        call.loop = &loop;
        // The program's quit ends every loop, and each one started after it at once: the wait
        // ends with it instead of starting loops that return at once for ever.
        if (loop.exec() != 0)
            break;
    }
    const bool open = !g_held && !call.dismissed && !g_ended;
    Returned(&call);
    Trace(open ? "page dialog comes after the question" : "page dialog dropped");
    return open;
}

bool PageDialogGate::Nest(QWidget* view, const std::function<bool()>& ask, std::function<void()> dismiss)
{
    if (g_ended)
        return false;
    Call call;
    call.view = view;
    call.dismiss = std::move(dismiss);
    g_calls.append(&call);
    const bool answer = ask();
    const bool open = !call.dismissed && !g_ended;
    Returned(&call);
    return answer && open;
}

int PageDialogGate::Run(QDialog& dialog, QWidget* view)
{
    if (g_ended)
        return QDialog::Rejected;
    Call call;
    call.view = view;
    call.dialog = &dialog;
    g_calls.append(&call);
    // The page waits for the answer and takes no input meanwhile; the window around it does:
    // its tabs, its close, the browser's keys.
    QPointer<QWidget> page(view);
    const PageInputBlock block(view);
    auto* closeTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &dialog);
    QObject::connect(closeTab, &QShortcut::activated, &dialog, [page] {
        if (page && g_close)
            g_close(page);
    });
    QEventLoop loop;
    call.loop = &loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&loop] { loop.quit(); });
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    // It takes the keys as it comes, also where no window manager hands them to new windows.
    dialog.raise();
    dialog.activateWindow();
    if (dialog.isVisible())
        loop.exec();
    if (dialog.isVisible())
        dialog.done(QDialog::Rejected); // the program's quit ended the wait
    const int result = call.dismissed || g_ended ? int(QDialog::Rejected) : dialog.result();
    Returned(&call);
    return result;
}

bool PageDialogGate::Busy(const QWidget* page)
{
    for (const Call* call : std::as_const(g_calls))
        if (!page || Within(page, call))
            return true;
    return false;
}

void PageDialogGate::AfterEndedCalls(std::function<void()> then)
{
    for (const Call* call : std::as_const(g_calls)) {
        if (call->dismissed) {
            g_after.append({ nullptr, std::move(then) });
            return;
        }
    }
    then();
}

void PageDialogGate::Dismiss(const QWidget* page, std::function<void()> then)
{
    bool any = false;
    for (Call* call : std::as_const(g_calls)) {
        if (page && Within(page, call)) {
            EndCall(call);
            any = true;
        }
    }
    if (!then)
        return;
    if (!any) {
        then();
        return;
    }
    g_after.append({ page, std::move(then) });
}

void PageDialogGate::DismissAll()
{
    for (Call* call : std::as_const(g_calls))
        EndCall(call);
}

void PageDialogGate::End()
{
    g_ended = true;
    g_held = false;
    DismissAll();
}

bool PageDialogGate::Ended()
{
    return g_ended;
}

} // namespace pageview
