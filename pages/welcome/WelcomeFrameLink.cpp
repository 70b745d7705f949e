#include "pages/welcome/WelcomeFrameLink.h"

#include "pages/welcome/FrmWelPage.h"
#include "shell/frame/frmMain.h"

namespace welcome {

void LinkToMainFrame(FrmWelPage& page, shell::frmMain& frame, const WelcomeFrameHooks& hooks)
{
    QObject::connect(&page, &FrmWelPage::OpenPage, &frame,
        [&frame](const QString& name, const QString& url) { frame.ChangePage(name, url); });
    QObject::connect(&page, &FrmWelPage::DragWindow, &frame, [&frame] { frame.Drag(); });
    QObject::connect(&page, &FrmWelPage::MinimiseWindow, &frame, [&frame] { frame.Minimise(); });
    QObject::connect(&page, &FrmWelPage::ToggleMaximise, &frame, [&frame] { frame.ToggleMaximised(); });
    // The close button closes the frame, which asks its pages first: the welcome page turns the
    // first close into the fade-out, and the frame's own close at the end of it goes through.
    QObject::connect(&page, &FrmWelPage::CloseWindow, &frame, [&frame] { frame.close(); });
    QObject::connect(&page, &FrmWelPage::FadeOutRequested, &frame, [&frame] { frame.UnloadFrmmain(); });
    if (hooks.addDebugLine)
        QObject::connect(&page, &FrmWelPage::DebugLine, &frame, hooks.addDebugLine);
    if (hooks.sendToManager)
        QObject::connect(&page, &FrmWelPage::SendToManager, &frame, hooks.sendToManager);
}

} // namespace welcome
