#pragma once

#include "shell/messages/PageFormServices.h"

#include <functional>

namespace shell {

// What the message hub asks of the page form, until the page form with its tabs, toolbar and
// address bar arrives: the page form is brought on view and addresses go to the page container;
// everything else has no window yet and does nothing.
class StandInPageForm final : public PageFormServices
{
public:
    // `showPage` brings the page form on view; `openText` opens an address or search text.
    StandInPageForm(std::function<void()> showPage, std::function<void(const QString&)> openText)
        : m_showPage(std::move(showPage))
        , m_openText(std::move(openText))
    {
    }

    void aOpenURL(const QString& url) override
    {
        if (m_showPage)
            m_showPage();
        if (m_openText)
            m_openText(url);
    }
    void ShowPage() override
    {
        if (m_showPage)
            m_showPage();
    }
    void SetExitChooseZero() override {}
    void DoLoadTheme() override {}
    void ShowMessageBox(const QString&, const QString&) override {}
    void ShowProperty(const QString&, const QString&) override {}
    void AppAddNewFav(const QString&, const QString&) override {}
    void MsgUpdateFinish() override {}
    void OpenDwmBox() override {}
    void OpenAppBox() override {}
    void OpenHisBox() override {}
    void SetPrivacyBadgeVisible(bool) override {}
    void ShowPrivacyBanner() override {}
    QString AddressText() const override { return {}; }
    QStringList TabTitles() const override { return {}; }
    void Refresh() override {}

private:
    std::function<void()> m_showPage;
    std::function<void(const QString&)> m_openText;
};

} // namespace shell
