#pragma once

#include <QString>

class QWidget;

namespace imaging {
class PngImage;
}

namespace shell {

// What the main frame needs of its three page windows: the welcome page, the page form with the
// tabs and the settings page. The pages are child windows of the frame; it shows one at a time.
class MainFramePages
{
public:
    virtual ~MainFramePages() = default;

    virtual QWidget* WelcomePage() = 0;
    virtual QWidget* PageForm() = 0;
    // The page form if it has been made, else null: asked where the frame only hides, lays out
    // or closes its pages, so that a page set making its form on first need is not made to.
    virtual QWidget* PageFormIfMade() { return PageForm(); }
    virtual QWidget* OptionPage() = 0;
    // The settings page if it has been made, else null (asked where PageFormIfMade is).
    virtual QWidget* OptionPageIfMade() { return OptionPage(); }

    // The page form's address-or-search rule with its choice of tab.
    virtual void aOpenURL(const QString& url) = 0;
    // The page form's page container opens `url` in the current tab ("gohome": the home page).
    virtual void OpenUrl(const QString& url) = 0;
    // The page form's exit choice becomes "exit without asking".
    virtual void SetExitMe() = 0;
    // The settings page reads the settings into its controls again.
    virtual void optRefreshMe() = 0;

    // The maximise/restore button (window button 1) of the welcome page and of the page form,
    // whose picture and tooltip the shadow frame keeps in step with the maximised state.
    virtual imaging::PngImage* WelcomeMaximiseButton() = 0;
    virtual imaging::PngImage* PageMaximiseButton() = 0;
};

} // namespace shell
