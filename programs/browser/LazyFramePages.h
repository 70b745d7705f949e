#pragma once

#include "shell/frame/MainFramePages.h"

#include <functional>

namespace shell {

// The main frame's page set while the page form may not be made yet. The welcome page is there
// from the start, the settings page from its first need; the page form, with the web engine under it, is made by
// `make` the first time something needs it (or when the browser finds the time), so that the
// welcome page is drawn without waiting for the engine. Once made, every page-form operation is
// the made set's.
class LazyFramePages final : public MainFramePages
{
public:
    struct Parts
    {
        QWidget* welcome = nullptr;
        imaging::PngImage* welcomeMaximise = nullptr;
        // The settings page, made now if it is not yet; and the page if it has been made.
        std::function<QWidget*()> option;
        std::function<QWidget*()> optionIfMade;
        std::function<void()> optionRefresh;
        // The welcome page's exit choice, for a close before the page form is there.
        std::function<void()> welcomeExitMe;
        // Makes the page form and returns the full page set (which outlives this object).
        std::function<MainFramePages*()> make;
    };
    explicit LazyFramePages(Parts parts);

    bool IsMade() const { return m_made != nullptr; }
    // The full page set, made now if it is not yet (null only while it is being made).
    MainFramePages* Made();

    QWidget* WelcomePage() override { return m_parts.welcome; }
    QWidget* PageForm() override;
    QWidget* PageFormIfMade() override { return m_made ? m_made->PageForm() : nullptr; }
    QWidget* OptionPage() override { return m_parts.option ? m_parts.option() : nullptr; }
    QWidget* OptionPageIfMade() override { return m_parts.optionIfMade ? m_parts.optionIfMade() : nullptr; }
    void aOpenURL(const QString& url) override;
    void OpenUrl(const QString& url) override;
    void SetExitMe() override;
    void optRefreshMe() override;
    imaging::PngImage* WelcomeMaximiseButton() override { return m_parts.welcomeMaximise; }
    imaging::PngImage* PageMaximiseButton() override { return m_made ? m_made->PageMaximiseButton() : nullptr; }

private:
    Parts m_parts;
    MainFramePages* m_made = nullptr;
    bool m_making = false;
};

} // namespace shell
