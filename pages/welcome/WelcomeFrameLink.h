#pragma once

#include <QString>
#include <functional>

namespace shell {
class frmMain;
}

namespace welcome {

class FrmWelPage;

// Ties the welcome page to the main frame it lives in: the title bar drags the frame, the window
// buttons minimise, maximise/restore and close it, the page's open requests become the frame's
// page switch, and the first close from the welcome page becomes the frame's fade-out. The two
// optional hooks carry the update notice (debug log, message to the manager).
struct WelcomeFrameHooks
{
    std::function<void(const QString&)> addDebugLine;
    std::function<void(const QString&)> sendToManager;
};
void LinkToMainFrame(FrmWelPage& page, shell::frmMain& frame, const WelcomeFrameHooks& hooks = {});

} // namespace welcome
