#pragma once

// While the browser puts a question to the person that nothing of a page may cover or answer (the
// install question), a page's own dialogs (alert, confirm, prompt, its file picker) wait: each
// comes once the question is answered, over the page as ever. The waiting dialog's page goes on
// with its event loop meanwhile, as it would under the dialog.

#include <QString>

#include <functional>

namespace pageview {

class PageDialogGate
{
public:
    static void Hold(bool held);
    static bool Held();
    // Returns once the gate is open (at once when it is).
    static void WaitWhileHeld();
    // Where a dialog's wait is told (the debug trace).
    static void SetTrace(std::function<void(const QString&)> trace);
};

} // namespace pageview
