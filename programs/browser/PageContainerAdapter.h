#pragma once

#include "shell/messages/PageContainerServices.h"

#include <QObject>
#include <QSet>
#include <functional>

namespace pageview {
class mWB;
}

namespace shell {

class Settings;

// The message hub's view of the page container: every call goes to the container's own entry
// points, the tint window's to the overlay the browser hands in. Text typed or handed over is
// opened by the page form's URL-or-search rule (frmPage::aOpenURL), not here.
class PageContainerAdapter : public QObject, public PageContainerServices
{
    Q_OBJECT
public:
    // `container` and `settings` outlive the adapter.
    PageContainerAdapter(pageview::mWB& container, Settings& settings, QObject* parent = nullptr);

    void OpenUrl(const QString& url) override;
    void zRefresh() override;
    void zSelectRefresh(const QString& title) override;
    void zPrint() override;
    void zCode() override;
    void zSaveAs() override;
    void zScrollUpMini() override;
    void zScrollDownMini() override;
    void zWebZoom(int percent) override;
    QString RePageTitle() const override;
    void ShowBrowserMode() override;
    void UnloadBrowserMode() override;
    // The tint overlay's show and unload (unset: the tint app commands show nothing).
    void SetBrowserModeWindow(std::function<void()> show, std::function<void()> unload)
    {
        m_showBrowserMode = std::move(show);
        m_unloadBrowserMode = std::move(unload);
    }

    // The page form places new pages in its tabs from now on: the adapter no longer brings them
    // into view itself.
    void LeaveNewPagesToPageForm();

private:
    pageview::mWB& m_container;
    Settings& m_settings;
    QMetaObject::Connection m_placesNewPages;
    std::function<void()> m_showBrowserMode;
    std::function<void()> m_unloadBrowserMode;
};

} // namespace shell
