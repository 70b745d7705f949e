#pragma once

#include "shell/frame/MainFramePages.h"

#include <QStringList>
#include <functional>

namespace shell {

class Settings;
class StandInPage;

// The frame tests' page set: three quiet pages in the theme's colours in the place of the welcome
// page, the page form and the settings page, so that the frame can be tried on its own. They are
// children of the main frame and record themselves as the page on view when shown.
class StandInPages : public MainFramePages
{
public:
    struct Actions
    {
        std::function<void()> drag;
        std::function<void()> minimise;
        std::function<void()> maximise;
        std::function<void()> close;
    };

    // `frame` (the main frame) becomes the pages' parent; `settings` outlives the pages.
    StandInPages(QWidget* frame, Settings& settings, const Actions& actions);

    QWidget* WelcomePage() override;
    QWidget* PageForm() override;
    QWidget* OptionPage() override;
    void aOpenURL(const QString& url) override;
    void OpenUrl(const QString& url) override;
    void SetExitMe() override;
    void optRefreshMe() override;
    imaging::PngImage* WelcomeMaximiseButton() override;
    imaging::PngImage* PageMaximiseButton() override;

    // The page form's place holds `container` below its title bar (it owns the container from
    // now on), and the page form's two open operations are carried out by `openUrl` (in the
    // current page) and `aOpenUrl` (address or search text, current or new page).
    void SetPageContainer(QWidget* container, std::function<void(const QString&)> openUrl,
        std::function<void(const QString&)> aOpenUrl);

    // What the stand-ins were asked to do, for the curious (the trace box, tests).
    const QStringList& Requests() const { return m_requests; }

private:
    StandInPage* m_welcome;
    StandInPage* m_pageForm;
    StandInPage* m_option;
    QStringList m_requests;
    std::function<void(const QString&)> m_openUrl;
    std::function<void(const QString&)> m_aOpenUrl;
};

} // namespace shell
