#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QObject;

namespace shell {
class QuickLinks;
}

namespace pageview {

// What a page view needs of the rest of the browser: the configuration form (trace box, send
// to the manager), the about box, the panel layer and the page form. Each is a plain callable
// handed in by whoever builds the container, so the page view never depends on those windows
// being built yet; an empty callable is an honest "nothing there" (nothing happens, a query
// answers false or empty).
struct PageServices {
    // The configuration form's send operation: traces and delivers one message to the manager.
    std::function<void(const QString&)> SendMessageToManager;
    // One line for the trace box.
    std::function<void(const QString&)> AddDebugLine;
    // "veltrana://monitor/": show the trace box at the screen's top-left corner.
    std::function<void()> ShowMonitor;
    // "veltrana://about/": show the about box.
    std::function<void()> ShowAbout;
    // Whether the overlay panel layer shows a panel over the pages.
    std::function<bool()> PanelLayerVisible;
    // The panel layer reads the installed apps again (a new app folder was made).
    std::function<void()> LoadAppData;
    // The page form applies the current theme (to itself and, through the container, to pages).
    std::function<void()> DoLoadTheme;
    // The page form's message box (shown only while the page form is on view).
    std::function<void(const QString& title, const QString& text)> ShowMessageBox;
    // The same box; `confirmed` runs once the person has answered it with 确定 (not when it was
    // closed another way). Unset: ShowMessageBox, and nothing follows it.
    std::function<void(const QString& title, const QString& text, std::function<void()> confirmed)> ShowMessageBoxThen;
    // The placeholder icon written into a new app's folder; empty when it cannot be had.
    // Unset: the program's THEME/APPINSTALL picture resource.
    std::function<QByteArray()> AppInstallIcon;
    // The configuration form's quick-link table (the start panel's tiles); null or unset: none.
    std::function<const shell::QuickLinks*()> QuickLinkTable;
    // The configuration form's hidden picture holder: the picture the download dialog saves.
    std::function<void(const QImage&)> KeepCopiedPicture;
    // The person said 安装: the installer at `installerUrl` is to be fetched into `folder` (a
    // theme's when `theme`, else an app's). Told just before the request goes to the manager: the
    // browser runs only an installer whose report answers such a request, once.
    std::function<void(bool theme, const QString& installerUrl, const QString& folder, const QObject* page)> InstallRequested;
    // Asks the user for a file to write; "" when cancelled. Unset: the system's save dialog.
    std::function<QString(const QString& title, const QString& suggestedName)> ChooseSaveFile;

    void Send(const QString& text) const
    {
        if (SendMessageToManager)
            SendMessageToManager(text);
    }
    void Trace(const QString& line) const
    {
        if (AddDebugLine)
            AddDebugLine(line);
    }
    bool PanelVisible() const { return PanelLayerVisible && PanelLayerVisible(); }
};

} // namespace pageview
