#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// What the message hub asks of the page form (tab strip, toolbar, address bar). The page form
// implements it.
class PageFormServices
{
public:
    virtual ~PageFormServices() = default;

    // Opens an address or a search text by the page form's input rule: in the current tab when it
    // is empty, else in a new tab.
    virtual void aOpenURL(const QString& url) = 0;
    // The exit choice back to "ask", so that the next close asks again.
    virtual void SetExitChooseZero() = 0;
    // Applies the current theme to the page form and its page views.
    virtual void DoLoadTheme() = 0;
    // The panel layer's message box over a capture of the browser area, only while the page form
    // is the current page.
    virtual void ShowMessageBox(const QString& title, const QString& text) = 0;
    virtual void ShowProperty(const QString& title, const QString& url) = 0;
    // The add-favourite panel; the favourite is stored only when the user confirms it.
    virtual void AppAddNewFav(const QString& url, const QString& title) = 0;
    virtual void MsgUpdateFinish() = 0;
    virtual void OpenDwmBox() = 0;
    virtual void OpenAppBox() = 0;
    virtual void OpenHisBox() = 0;
    // The privacy badge (tool 5): its visibility is the privacy-mode flag.
    virtual void SetPrivacyBadgeVisible(bool visible) = 0;
    // What a click on the privacy badge does: the privacy banner over a capture of the page form.
    virtual void ShowPrivacyBanner() = 0;
    // The address-bar caption: the current address, or "输入网址或搜索" on an empty tab.
    virtual QString AddressText() const = 0;
    // The captions of the tab records, one per tab position, in tab order.
    virtual QStringList TabTitles() const = 0;
    // Makes the page form visible inside the main frame; repaints it.
    virtual void ShowPage() = 0;
    virtual void Refresh() = 0;
};

} // namespace shell
