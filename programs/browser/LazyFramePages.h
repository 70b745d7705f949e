#pragma once

#include "shell/frame/MainFramePages.h"

#include <functional>

namespace shell {

// The main frame's page set while some of its pages may not be made yet. The page form, with
// the web engine under it, is made by `make` the first time something needs it (or when the
// browser finds the time), so that the welcome page is drawn without waiting for the engine.
// The welcome page is made by `makeOthers` and the settings page by `makeOption` the first time
// each is to be shown, unless the browser has handed it over before (a start on an address shows
// the page form first and makes them afterwards; the settings page is not on view at the start). Once made, every page-form operation is the made set's.
class LazyFramePages final : public MainFramePages
{
public:
    // The welcome page, its maximise button and the settings page.
    struct OtherPages
    {
        QWidget* welcome = nullptr;
        imaging::PngImage* welcomeMaximise = nullptr;
        QWidget* option = nullptr;
    };
    struct Parts
    {
        // Makes the welcome page and hands it over with SetWelcome.
        std::function<void()> makeOthers;
        // Makes the settings page and hands it over with SetOption.
        std::function<void()> makeOption;
        // The settings page reads the settings again (once it is made).
        std::function<void()> optionRefresh;
        // The welcome page's exit choice, for a close before the page form is there.
        std::function<void()> welcomeExitMe;
        // Makes the page form and returns its page set (which outlives this object).
        std::function<MainFramePages*()> make;
    };
    explicit LazyFramePages(Parts parts);

    bool IsMade() const { return m_made != nullptr; }
    // The full page set, made now if it is not yet (null only while it is being made).
    MainFramePages* Made();
    void SetWelcome(QWidget* welcome, imaging::PngImage* maximise)
    {
        m_others.welcome = welcome;
        m_others.welcomeMaximise = maximise;
    }
    void SetOption(QWidget* option) { m_others.option = option; }
    bool OthersMade() const { return m_others.welcome != nullptr; }

    QWidget* WelcomePage() override;
    QWidget* WelcomePageIfMade() override { return m_others.welcome; }
    QWidget* PageForm() override;
    QWidget* PageFormIfMade() override { return m_made ? m_made->PageForm() : nullptr; }
    QWidget* OptionPage() override;
    QWidget* OptionPageIfMade() override { return m_others.option; }
    void aOpenURL(const QString& url) override;
    void OpenUrl(const QString& url) override;
    void SetExitMe() override;
    void optRefreshMe() override;
    // A page not made yet is not on view: its button is none.
    imaging::PngImage* WelcomeMaximiseButton() override { return m_others.welcomeMaximise; }
    imaging::PngImage* PageMaximiseButton() override { return m_made ? m_made->PageMaximiseButton() : nullptr; }

private:
    void MakeOthers();

    Parts m_parts;
    OtherPages m_others;
    MainFramePages* m_made = nullptr;
    bool m_making = false;
    bool m_makingOthers = false;
    bool m_makingOption = false;
};

} // namespace shell
