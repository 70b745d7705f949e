#pragma once

#include <QString>

namespace shell {

// What the message hub asks of the welcome page, the about box and the app manager.
class PageWindowsServices
{
public:
    virtual ~PageWindowsServices() = default;

    // Makes the welcome page visible inside the main frame.
    virtual void ShowWelcomePage() = 0;
    // A screenshot report for a history tile ("qh" ID) of the welcome page's history sub-page.
    virtual void HistoryTileMessage(const QString& message) = 0;
    // The about box's version caption.
    virtual QString VersionText() const = 0;
    // Shows the app manager's frame window without waiting.
    virtual void ShowAppManager() = 0;
};

} // namespace shell
