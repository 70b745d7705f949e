#pragma once

// A page's own dialogs (alert, confirm, prompt, its file picker, a login box) and the waits before
// them. While the browser puts a question to the person that nothing of a page may cover or
// answer (the install question), a page's dialog waits: it comes once the question is answered,
// over the page as ever. The waiting dialog's page goes on with its event loop meanwhile, as it
// would under the dialog.
//
// Each of those waits is a nested event loop on the stack of the page's own call, and none may
// hold the person or the program: a page that goes (its tab closes) takes its dialogs with it
// (they answer no), the window's close ends them all, and once the program ends every wait
// returns at once. A page that goes while its dialog's call is on the stack is let go only
// after that call has returned (Dismiss), so nothing of the page is deleted under it.

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace pageview {

class PageDialogGate
{
public:
    static void Hold(bool held);
    static bool Held();
    // Returns once the gate is open (at once when it is): true. False when the wait was ended
    // instead, by the going of the page whose view is `view` or by the end of the program; the
    // dialog then does not come.
    static bool WaitWhileHeld(QWidget* view = nullptr);
    // Where a dialog's wait is told (the debug trace).
    static void SetTrace(std::function<void(const QString&)> trace);

    // Shows a page's dialog over the page whose view is `view` and waits for its answer (the
    // dialog's result); the page's view takes no input meanwhile, the rest of the browser does.
    // Ctrl+W in the dialog closes the page's tab (SetCloseHook). A dialog ended by the going of
    // its page or by the window's close, or asked for after the program's end, is rejected.
    static int Run(QDialog& dialog, QWidget* view);
    // A box of the browser's own over the page whose view is `view` that waits for its answer in
    // a nested loop of its own (the login box): `ask` runs counted as the page's dialog, so that
    // the page's going, the window's close and the program's end make it answer no (`dismiss`)
    // and let it return before anything of the page is deleted. False when it was so ended, or
    // asked for after the program's end.
    static bool Nest(QWidget* view, const std::function<bool()>& ask, std::function<void()> dismiss);
    // What closes a page's tab given its view: the host's.
    static void SetCloseHook(std::function<void(QWidget* view)> close);

    // Whether a dialog or a wait of a page whose view lies in `page` (or is it; any page when
    // null) is on the stack.
    static bool Busy(const QWidget* page = nullptr);
    // Runs `then` once every dialog and wait that was ended has returned (now when none is on the
    // stack): what deletes pages (the window's close, the program's end) comes after them.
    static void AfterEndedCalls(std::function<void()> then);
    // The dialogs and waits of the pages in `page` answer no; `then` runs once their calls have
    // returned (now when there are none, else from the event loop).
    static void Dismiss(const QWidget* page, std::function<void()> then = {});
    // Every page's dialogs and waits answer no (the window closes).
    static void DismissAll();
    // The program ends: every dialog and wait answers no now, and each one after returns at once.
    static void End();
    static bool Ended();
};

} // namespace pageview
