#pragma once

#include <QString>

namespace shell {

// What the message hub asks of the page container (the page form's page views) and of the
// night and eye-care tint window; the page container implements it.
class PageContainerServices
{
public:
    virtual ~PageContainerServices() = default;

    // Opens `url` in the current page view ("gohome" and "" are the page view's to replace).
    virtual void OpenUrl(const QString& url) = 0;
    virtual void zRefresh() = 0;
    // Reloads the first page view whose title equals `title` and traces the result itself.
    virtual void zSelectRefresh(const QString& title) = 0;
    virtual void zPrint() = 0;
    virtual void zCode() = 0;
    virtual void zSaveAs() = 0;
    // One smooth wheel step of the current page view.
    virtual void zScrollUpMini() = 0;
    virtual void zScrollDownMini() = 0;
    // Zoom percentage of the current page view.
    virtual void zWebZoom(int percent) = 0;
    // Title of the current page view.
    virtual QString RePageTitle() const = 0;
    // The tint window: shown (it reads BrowserModeState and NightOnciont when shown) or unloaded.
    virtual void ShowBrowserMode() = 0;
    virtual void UnloadBrowserMode() = 0;
};

} // namespace shell
