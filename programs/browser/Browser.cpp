#include "programs/browser/Browser.h"

#include "mainwindow/form/frmPage.h"
#include "pages/option/FrmOption.h"
#include "pages/option/OptionFramePages.h"
#include "pages/welcome/FrmWelPage.h"
#include "pages/welcome/WelcomeFrameLink.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "panels/layer/nMenu.h"
#include "platform/AppPath.h"
#include "platform/process/ProcessList.h"
#include "programs/browser/PageContainerAdapter.h"
#include "programs/browser/PageFormAdapter.h"
#include "shell/data/BrowsingData.h"
#include "shell/data/FrmLoadConfig.h"
#include "shell/frame/MainFramePages.h"
#include "shell/frame/frmMain.h"
#include "shell/messages/AppCommands.h"
#include "shell/messages/BrowserEndpoint.h"
#include "shell/messages/InstallerRunner.h"
#include "shell/messages/MessageDispatcher.h"
#include "shell/messages/MessageSender.h"
#include "shell/startup/ConfigFormAdapter.h"
#include "shell/startup/ThemeRepair.h"
#include "shell/startup/WindowIcon.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace shell {

namespace {

// The message hub's welcome page; the about box and the app manager are not there yet.
class BrowserPageWindows final : public PageWindowsServices
{
public:
    explicit BrowserPageWindows(welcome::FrmWelPage& welcome)
        : m_welcome(welcome)
    {
    }
    void ShowWelcomePage() override { m_welcome.ShowWelcomePage(); }
    void HistoryTileMessage(const QString& message) override { m_welcome.HistoryTileMessage(message); }
    QString VersionText() const override { return QStringLiteral("4.0.1.3"); }
    void ShowAppManager() override {}

private:
    welcome::FrmWelPage& m_welcome;
};

welcome::HistoryTable TableOf(const PairedList& list)
{
    return { list.Names(), list.Urls() };
}

} // namespace

Browser::Browser(BrowserInstance& instance, QObject* parent)
    : QObject(parent)
    , m_instance(instance)
    , m_sender(new MessageSender(m_trace, this))
{
}

Browser::~Browser() = default;

QWidget* Browser::MainFrame() const
{
    return m_mainFrame.get();
}

QString Browser::ManagerProgram()
{
    return platform::AppPath() + QStringLiteral("VeltranaManager");
}

bool Browser::StartBrowser(const QStringList& arguments)
{
    const QString commandLine = JoinArguments(arguments);
    if (m_instance.IsSecondLaunch()) {
        BrowserInstance::HandOver(commandLine);
        return false;
    }

    // The endpoint listens before anything slow is built, so that a second launch in these first
    // moments finds it; what arrives is held until the windows it acts on exist.
    m_endpoint = std::make_unique<BrowserEndpoint>();
    m_endpoint->Listen();

    // Reaching the frame creates it; its icon comes before the settings.
    m_mainFrame = std::make_unique<frmMain>(m_settings);
    SetMainWindowIcon(m_mainFrame.get());

    const StartCommand command = ParseCommandLine(commandLine);
    switch (command.kind) {
    case StartCommand::Kind::Empty:
        m_settings.NoLoadMode = false;
        m_settings.LoadSettings(&m_trace);
        break;
    case StartCommand::Kind::NoLoad:
        m_settings.NoLoadMode = true;
        m_mainFrame->show();
        m_settings.LoadDefaultSettings();
        break;
    case StartCommand::Kind::Address:
        m_settings.NoLoadMode = false;
        m_startUrl = command.address;
        m_settings.LoadSettings(&m_trace);
        break;
    }

    // A missing manager is not reported; it keeps itself to one instance.
    platform::StartProgram(ManagerProgram(), {}, platform::AppPath());

    m_settings.Theme = RepairTheme(m_settings.Theme);

    CreateWindows();
    m_mainFrame->SetStartUrl(m_startUrl);
    m_mainFrame->show();

    // The form serves the browser's endpoint from here until it goes. What came during the
    // start-up is handled, in the order it came, once the frame has chosen its first page (the
    // show above queued that first).
    BrowserEndpoint* endpoint = m_configForm->Host(std::move(m_endpoint));
    QTimer::singleShot(0, endpoint, [this, endpoint] { endpoint->SetDispatcher(*m_dispatcher); });

    // The desktop session's end: the session manager first asks for a save, then ends the loop.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { SaveState(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Browser::EndSession);
    return true;
}

void Browser::EndSession()
{
    if (m_ended || !m_mainFrame)
        return;
    // The page form lets the close go on without asking, as at the end of the fade-out; the
    // frame's close then saves and runs the shutdown steps.
    if (MainFramePages* pages = m_mainFrame->Pages())
        pages->SetExitMe();
    m_mainFrame->close();
    if (!m_ended) {
        // A page window kept the frame open: the session ends all the same.
        SaveSettingsAndWindowState();
        m_ended = true;
        m_configForm->close();
        QCoreApplication::quit();
    }
    // A history save still waiting is written now: a session's end may not wait for it.
    m_configForm->Data().FlushPendingSaves();
}

void Browser::SaveState()
{
    if (m_ended || !m_mainFrame)
        return;
    SaveSettingsAndWindowState();
    m_configForm->Data().FlushPendingSaves();
}

void Browser::SaveSettingsAndWindowState()
{
    m_settings.WindowS = m_settings.MaximizedFlag ? QStringLiteral("T") : QStringLiteral("F");
    m_settings.SaveSettings();
}

void Browser::CreateWindows()
{
    // The configuration form, then the page form with its container, the welcome page and the
    // settings page; the frame gets its page set once all three are made.
    m_configForm = std::make_unique<FrmLoadConfig>(m_trace);
    m_configForm->SetSendToManager([this](const QString& text) { m_sender->SendMessageToManager(text); });
    m_configAdapter = std::make_unique<ConfigFormAdapter>(*m_configForm);
    // The frame's exact-second hook fires on every tick of 00:00:00; the data clears a day
    // once and writes a save still waiting for the ended day first.
    m_mainFrame->SetMidnightClear([this] { m_configForm->Data().CheckNewDay(); });
    // After the frame saved the settings: the other windows go, then the process ends.
    m_mainFrame->SetShutdownSteps([this] {
        m_ended = true;
        m_configForm->close();
        QCoreApplication::quit();
    });

    // The page form holds the page container; the web engine's profile is made first.
    pageview::PageServices pageServices;
    pageServices.SendMessageToManager = [this](const QString& text) { m_sender->SendMessageToManager(text); };
    pageServices.AddDebugLine = [this](const QString& line) { m_configForm->AddDebugLine(line); };
    pageServices.ShowMonitor = [this] { m_configForm->ShowMonitor(); };
    // The start panel's tiles, and whether a card of the panel layer is open over the pages.
    pageServices.QuickLinkTable = [this]() -> const QuickLinks* { return &m_configForm->Data().QuickLink(); };
    pageServices.PanelLayerVisible = [this] { return m_form && m_form->mMenu()->isVisible(); };
    pageServices.KeepCopiedPicture = [this](const QImage& picture) {
        if (m_form)
            m_form->mMenu()->SetCopiedPicture(picture);
    };
    pageServices.LoadAppData = [this] {
        if (m_form)
            m_form->mMenu()->LoadAppData();
    };
    m_engineFactory = std::make_unique<pageview::WebEngineFactory>();
    m_container = new pageview::mWB(m_settings, std::move(pageServices), *m_engineFactory);
    m_pages = std::make_unique<PageContainerAdapter>(*m_container, m_settings);
    m_form = new mainwindow::frmPage(m_container, m_mainFrame.get());
    m_form->SetSettings(&m_settings);
    if (m_managerCheck)
        m_form->SetManagerCheck(m_managerCheck);
    m_form->SetBrowsingData(&m_configForm->Data());
    connect(m_form, &mainwindow::frmPage::ManagerMessage, this,
        [this](const QString& text) { m_sender->SendMessageToManager(text); });
    // The panel layer's cards: the browsing data they list, and what they send to the manager.
    panels::nMenu* layer = m_form->mMenu();
    layer->SetBrowsingData(&m_configForm->Data());
    connect(layer, &panels::nMenu::DwnSendToManager, this,
        [this](const QString& text) { m_sender->SendMessageToManager(text); });
    connect(layer, &panels::nMenu::AppSendToManager, this,
        [this](const QString& text) { m_sender->SendMessageToManager(text); });
    connect(layer, &panels::nMenu::DownloadPathAccepted, this, [this](const QString& folder) {
        m_settings.DownloadPath = folder;
    });
    m_formAdapter = std::make_unique<PageFormAdapter>(*m_form, *m_mainFrame, m_settings, *m_pages);

    // The welcome page: the start page with the default settings and after the last tab closes.
    m_welcome = new welcome::FrmWelPage(m_settings, platform::AppPath(), m_mainFrame.get());
    m_welcome->hide();
    welcome::WelcomeFrameHooks hooks;
    hooks.addDebugLine = [this](const QString& line) { m_configForm->AddDebugLine(line); };
    hooks.sendToManager = [this](const QString& text) { m_sender->SendMessageToManager(text); };
    welcome::LinkToMainFrame(*m_welcome, *m_mainFrame, hooks);
    m_welcome->SetHistorySource([this] {
        const BrowsingData& data = m_configForm->Data();
        return std::vector<welcome::HistoryTable> { TableOf(data.HisToday()), TableOf(data.HisYesterday()),
            TableOf(data.HisBefore()) };
    });
    m_formAdapter->SetWelcomePage(m_welcome, m_welcome->MaximiseButton(), [this] { m_welcome->SetExitMe(); });
    m_pageWindows = std::make_unique<BrowserPageWindows>(*m_welcome);
    // The settings page.
    pages::FrmOption::Actions optionActions;
    optionActions.changePage = [this](const QString& page, const QString& url) { m_mainFrame->ChangePage(page, url); };
    optionActions.setShowSettingTip = [this] { m_form->SetShowSettingTip(); };
    optionActions.drag = [this] { m_mainFrame->Drag(); };
    m_option = new pages::FrmOption(m_settings, optionActions, m_mainFrame.get());
    m_option->hide();
    m_framePagesWithOption = std::make_unique<pages::OptionFramePages>(*m_formAdapter, *m_option);
    m_mainFrame->SetPages(m_framePagesWithOption.get());

    m_services.pageForm = m_formAdapter.get();
    m_services.pages = m_pages.get();
    m_services.panels = m_form->mMenu();
    m_services.mainFrame = m_mainFrame.get();
    m_services.pageWindows = m_pageWindows.get();
    m_services.configForm = m_configAdapter.get();
    m_services.engineData = &m_engineFactory->StoredData();

    m_installers = std::make_unique<InstallerRunner>(m_trace);
    m_appCommands = std::make_unique<AppCommands>(m_services, m_settings, *m_sender, m_trace);
    m_dispatcher = std::make_unique<MessageDispatcher>(m_services, m_settings, *m_appCommands, *m_installers);
}

} // namespace shell
