#pragma once

#include "shell/frame/MainFramePages.h"

namespace pages {

class FrmOption;

// The main frame's page set with the settings page in place: every other page and operation is
// the wrapped set's, the settings page and its refresh are FrmOption's. A settings page of the
// wrapped set's own, where it has one, is kept hidden.
class OptionFramePages : public shell::MainFramePages
{
public:
    // Both outlive this object.
    OptionFramePages(shell::MainFramePages& others, FrmOption& option);

    QWidget* WelcomePage() override { return m_others.WelcomePage(); }
    QWidget* PageForm() override { return m_others.PageForm(); }
    QWidget* OptionPage() override;
    void aOpenURL(const QString& url) override { m_others.aOpenURL(url); }
    void OpenUrl(const QString& url) override { m_others.OpenUrl(url); }
    void SetExitMe() override { m_others.SetExitMe(); }
    void optRefreshMe() override;
    imaging::PngImage* WelcomeMaximiseButton() override { return m_others.WelcomeMaximiseButton(); }
    imaging::PngImage* PageMaximiseButton() override { return m_others.PageMaximiseButton(); }

private:
    shell::MainFramePages& m_others;
    FrmOption& m_option;
};

} // namespace pages
