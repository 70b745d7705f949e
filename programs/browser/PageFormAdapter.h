#pragma once

#include "mainwindow/window/CloseDecision.h"
#include "shell/frame/MainFramePages.h"
#include "shell/messages/PageFormServices.h"

#include <QObject>
#include <functional>

namespace mainwindow {
class frmPage;
}

namespace shell {

class PageContainerAdapter;
class Settings;
class frmMain;

// Joins the page form with the rest of the browser: it is the message hub's page form, the main
// frame's set of pages (the page form and the welcome page; the settings page is added by the
// set that wraps this one), and it carries the form's window requests to the frame. It also takes
// the form's part of the frame's close with the real situation.
class PageFormAdapter : public QObject, public PageFormServices, public MainFramePages
{
    Q_OBJECT
public:
    // Everything outlives the adapter.
    PageFormAdapter(mainwindow::frmPage& form, frmMain& frame, Settings& settings, PageContainerAdapter& pages,
        QObject* parent = nullptr);
    ~PageFormAdapter() override;

    // Shows the page form and opens the text by its URL-or-search rule (frmPage::aOpenURL).
    void aOpenURL(const QString& url) override;
    // The start panel's navigation button: the welcome page comes up on its Navigation sub-page.
    void ShowWelcomeNavigation();

    // PageFormServices.
    void SetExitChooseZero() override;
    void DoLoadTheme() override;
    void ShowMessageBox(const QString& title, const QString& text) override;
    void ShowProperty(const QString& title, const QString& url) override;
    void AppAddNewFav(const QString& url, const QString& title) override;
    void MsgUpdateFinish() override;
    void OpenDwmBox() override;
    void OpenAppBox() override;
    void OpenHisBox() override;
    void SetPrivacyBadgeVisible(bool visible) override;
    void ShowPrivacyBanner() override;
    QString AddressText() const override;
    QStringList TabTitles() const override;
    void ShowPage() override;
    void Refresh() override;

    // MainFramePages.
    QWidget* WelcomePage() override;
    QWidget* PageForm() override;
    QWidget* OptionPage() override;
    void OpenUrl(const QString& url) override;
    void SetExitMe() override;
    void optRefreshMe() override;
    imaging::PngImage* WelcomeMaximiseButton() override;
    imaging::PngImage* PageMaximiseButton() override;

    // The welcome page, its maximise button and its exit choice (until set the frame has none).
    void SetWelcomePage(QWidget* page, imaging::PngImage* maximiseButton, std::function<void()> exitMe)
    {
        m_welcome = page;
        m_welcomeMaximise = maximiseButton;
        m_welcomeExitMe = std::move(exitMe);
    }

    // Makes the welcome page's Navigation sub-page the current one (hiding its Home sub-page),
    // before the frame shows the welcome page.
    void SetWelcomeNavigation(std::function<void()> showNav) { m_welcomeShowNav = std::move(showNav); }

    // Whether a download runs; the panel layer's download list answers unless this is set.
    void SetDownloadsRunning(std::function<bool()> running) { m_downloadsRunning = std::move(running); }
    // What the close decision is told when the main frame is closed now.
    mainwindow::CloseDecision::Situation CloseSituation() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mainwindow::frmPage& m_form;
    frmMain& m_frame;
    Settings& m_settings;
    PageContainerAdapter& m_pages;
    std::function<bool()> m_downloadsRunning;
    QWidget* m_welcome = nullptr;
    imaging::PngImage* m_welcomeMaximise = nullptr;
    std::function<void()> m_welcomeExitMe;
    std::function<void()> m_welcomeShowNav;
};

} // namespace shell
