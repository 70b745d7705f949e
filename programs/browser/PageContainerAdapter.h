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

// The message hub's view of the page container, and the page form's open operations until the
// page form with its tabs arrives: every call goes to the container's own entry points, the
// tint window's to the overlay the browser hands in.
class PageContainerAdapter : public QObject, public PageContainerServices
{
    Q_OBJECT
public:
    // `container` and `settings` outlive the adapter.
    PageContainerAdapter(pageview::mWB& container, Settings& settings, QObject* parent = nullptr);

    // The page form's input rule: an address opens as it stands, any other text is searched for
    // with the search setting; in the current page while it shows nothing yet, else in a new page.
    void aOpenURL(const QString& text);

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

    // Whether `text` is taken for an address rather than for words to search.
    static bool LooksLikeAddress(const QString& text);

    // The page form places new pages in its tabs from now on: the adapter no longer brings them
    // into view itself.
    void LeaveNewPagesToPageForm();
    // True while page `index` has neither an address nor one on its way.
    bool ShowsNothing(qint16 index) const;
    // Opens `url` in page `index` (which need not be on view yet).
    void OpenUrlInPage(const QString& url, qint16 index);

private:
    void OpenInNewPage(const QString& url);

    pageview::mWB& m_container;
    Settings& m_settings;
    QSet<qint16> m_sentAddress; // pages an address was sent to
    QMetaObject::Connection m_placesNewPages;
    std::function<void()> m_showBrowserMode;
    std::function<void()> m_unloadBrowserMode;
};

} // namespace shell
