#pragma once

#include "platform/Trace.h"
#include "shell/Settings.h"
#include "shell/messages/BrowserServices.h"
#include "shell/startup/BrowserInstance.h"
#include "shell/startup/CommandLine.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace mainwindow {
class frmPage;
}
namespace pages {
class FrmAbout;
class FrmOption;
} // namespace pages
namespace welcome {
class FrmWelPage;
}
namespace pageview {
class FrmBrowserMode;
class WebEngineFactory;
class mWB;
} // namespace pageview

namespace shell {

class AppCommands;
class BrowserApps;
class BrowserEndpoint;
class ConfigFormAdapter;
class FrmLoadConfig;
class InstallerRunner;
class LastPagesKeeper;
class LazyFramePages;
class MessageDispatcher;
class MessageSender;
class PageContainerAdapter;
class PageFormAdapter;
class frmMain;

// The browser process: builds its services and windows at start-up and owns them until exit.
// Each window has its place in the creation order below.
class Browser : public QObject
{
    Q_OBJECT
public:
    // `instance` outlives the browser.
    explicit Browser(BrowserInstance& instance, QObject* parent = nullptr);
    ~Browser() override;

    // The start-up, in order: program folder and command line; a second launch hands its command
    // line to the running browser ("openveltrana://" + the text as received) and returns false at
    // once (no icon, settings, manager or window), unless that browser was ending and has gone
    // meanwhile: this one then starts as the first; otherwise the icon file, the command-line rule,
    // the manager, the theme repair, the windows, and the main frame shown. True: run the loop.
    // main() asks the instance before it opens the display, so that a second launch hands over
    // with only a core application; asking again here gives the same answer.
    bool StartBrowser(const QStringList& arguments);

    Settings& settings() { return m_settings; }
    platform::Trace& trace() { return m_trace; }
    const QString& StartUrl() const { return m_startUrl; }
    QWidget* MainFrame() const;
    FrmLoadConfig* ConfigForm() const { return m_configForm.get(); }
    MessageSender& Sender() { return *m_sender; }
    // The page container inside the page form (null before the windows are made; made on
    // first need after that).
    pageview::mWB* PageContainer();
    // The page form with its tabs, a child of the main frame (null before the windows are made;
    // made on first need after that).
    mainwindow::frmPage* PageForm();
    // How the page form tells at each activation whether the manager runs (before StartBrowser;
    // tests in one process with no manager of their own answer for it).
    void SetManagerCheck(std::function<bool()> running) { m_managerCheck = std::move(running); }
    PageFormAdapter* PageFormWiring();
    // The night and eye-care tint over the main frame (null until a browse mode first shows it).
    pageview::FrmBrowserMode* BrowserModeWindow() const { return m_browserMode; }

    // The manager program started at every start.
    static QString ManagerProgram();

    // The end of the session, of the service or a termination signal: saves as the user's
    // close does (settings, window state, data files) and ends the event loop, without asking
    // and without the fade. Also run when the event loop is ended by anyone else.
    void EndSession();
    // The session manager asks for the state to be saved; the browser may go on afterwards.
    void SaveState();
    // The about box in the middle of the frame (page form's menu, "veltrana://about/").
    void ShowAbout();
    pages::FrmAbout* About() const { return m_about.get(); } // null until made

private:
    void CreateWindows();
    // The welcome page, if it is not made yet.
    void MakeOtherPages();
    // The about box, if it is not made yet.
    void MakeAbout();
    // The welcome page and the hidden windows once the early load has ended (or a while).
    void MakeOtherPagesAfterTheFirstLoad();
    // The page form's welcome page, maximise button and exit choice (both made).
    void JoinWelcomeToPageForm();
    // The settings page, if it is not made yet.
    void MakeOptionPage();
    // The windows not on view at the start (app manager, about box, settings page) and the
    // background manager: after the welcome page's opening, or once the first page has loaded.
    void MakeHiddenWindows();
    void MakeApps();
    // The background manager, once per run.
    void StartManager();
    // The about box's update check reaches the welcome page's notice (once both are made).
    void JoinAboutToWelcome();
    // The page form, the web engine under it and the message hub's services over them.
    void MakePageForm();
    // Lets the engine run its queued work while an early load runs and the windows are made.
    void LetEngineWork();
    // Leaves the thread to the engine until the early load's request has gone (or a while).
    void WaitForEarlyRequest();
    // The tint overlay, made on its first showing; it follows the browse mode by itself.
    void ShowBrowserMode();
    // Messages still waiting for the page form are handled now (before a save at the end).
    void HandleHeldMessages();
    // The first step of the end: the endpoint closes and the lock says so, and a start from now
    // on waits for this browser to be gone and opens its address itself.
    void StopTakingHandOvers();
    // The frame's closing step without the frame: its window state and the settings.
    void SaveSettingsAndWindowState();
    // The start choice "打开未关闭的网页" holds for this start.
    bool OpensLastPages() const;
    // Where a download came from: the page on view as it started and the engine's session then.
    struct DownloadOrigin
    {
        QString page;
        int session = 0;
    };
    // The origin a download's request of the panel goes out with (kept for its start, forgotten
    // with its row).
    DownloadOrigin DownloadOriginFor(const QString& request);

    platform::Trace m_trace;
    Settings m_settings;
    BrowserInstance& m_instance;
    MessageSender* m_sender; // child
    QString m_startUrl;
    std::function<bool()> m_managerCheck;
    bool m_ended = false; // the shutdown has run
    bool m_managerStarted = false;
    // Listening from the start; handed to the configuration form once the windows are made.
    std::unique_ptr<BrowserEndpoint> m_endpoint;
    BrowserEndpoint* m_hostedEndpoint = nullptr; // owned by the configuration form

    // The web engine's pages share its profile: it goes after the frame and the page container.
    std::unique_ptr<pageview::WebEngineFactory> m_engineFactory;
    pageview::mWB* m_container = nullptr; // owned by the page form
    std::unique_ptr<PageContainerAdapter> m_pages;
    pageview::FrmBrowserMode* m_browserMode = nullptr; // child of the main frame

    // The welcome page, the about box and the app manager as the message hub reaches them.
    std::unique_ptr<PageWindowsServices> m_pageWindows;
    welcome::FrmWelPage* m_welcome = nullptr; // child of the main frame (made on first need)
    pages::FrmOption* m_option = nullptr;      // child of the main frame (made with the welcome page)
    std::unique_ptr<pages::FrmAbout> m_about; // a window of its own (made with the welcome page)
    // The frame's page set, making the page form on first need; goes after the frame.
    std::unique_ptr<LazyFramePages> m_lazyPages;
    std::unique_ptr<frmMain> m_mainFrame;
    mainwindow::frmPage* m_form = nullptr; // a child of the main frame
    // The page form's place in the frame and in the message hub; goes before the frame.
    std::unique_ptr<PageFormAdapter> m_formAdapter;
    // The tabs kept for the next start; reads the form and its pages, so it goes before them.
    std::unique_ptr<LastPagesKeeper> m_lastPages;
    BrowserServices m_services;
    // By download ID, for this run's downloads.
    QHash<QString, DownloadOrigin> m_downloadOrigins;

    std::unique_ptr<InstallerRunner> m_installers;
    std::unique_ptr<AppCommands> m_appCommands;
    std::unique_ptr<MessageDispatcher> m_dispatcher;
    // Declared last: the form, and the endpoint it hosts, go before what they call.
    std::unique_ptr<ConfigFormAdapter> m_configAdapter;
    std::unique_ptr<FrmLoadConfig> m_configForm;
    // The app manager and the app box's wiring; they read the configuration form: they go first.
    std::unique_ptr<BrowserApps> m_apps;
};

} // namespace shell
