/*
 * Links the app manager window and the page form's app box to the configuration form, the settings
 * and the background manager. The manager window is built on first demand, while the box is wired
 * when the page form is joined, and either may come first. A chosen tile is turned into a launch
 * kind, which opens a page, sends a text to the manager or does neither.
 */
#include "programs/browser/BrowserApps.h"

#include "shell/OpenedBy.h"
#include "apps/AppLaunch.h"
#include "apps/AppManagerHost.h"
#include "apps/FrmAppManager.h"
#include "mainwindow/form/frmPage.h"
#include "pageview/StoreLinks.h"
#include "pageview/mWB.h"
#include "panels/layer/nMenu.h"
#include "shell/Settings.h"
#include "shell/data/BrowsingData.h"
#include "shell/data/FrmLoadConfig.h"

namespace shell {

BrowserApps::BrowserApps(FrmLoadConfig& config, Settings& settings,
    std::function<void(const QString&)> sendToManager, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_settings(settings)
    , m_sendToManager(std::move(sendToManager))
{
}

BrowserApps::~BrowserApps() = default;

apps::AppManagerHost& BrowserApps::Manager()
{
    MakeManager();
    return *m_manager;
}

void BrowserApps::MakeManager()
{
    // Later calls keep the first window, so references handed out by Manager() stay valid.
    if (m_manager)
        return;
    m_manager = std::make_unique<apps::AppManagerHost>();
    apps::FrmAppManager& window = m_manager->Window();
    // The running view lists what the configuration form's timer found running.
    window.SetRunningSource([this] { return m_config.LstAppRun(); });
    connect(&window, &apps::FrmAppManager::SendToManager, this, [this](const QString& text) {
        if (m_sendToManager)
            m_sendToManager(text);
    });
    // An uninstall drops the app's tile from the box.
    connect(&window, &apps::FrmAppManager::AppsChanged, this, [this] {
        // Checked when the signal arrives, since the window can exist before a page form has been
        // joined.
        if (m_form)
            m_form->mMenu()->LoadAppData();
    });
}

void BrowserApps::JoinPageForm(mainwindow::frmPage& form)
{
    // Join a form once: a second call would connect its signals again, and one tile click would
    // run AppChosen twice.
    m_form = &form;
    panels::nMenu* layer = form.mMenu();
    // Captured by reference, so each call reads the current AutoRunApp and not its value at
    // joining.
    layer->SetAutoRunAppSource([&settings = m_settings] { return settings.AutoRunApp; });
    connect(layer, &panels::nMenu::AppShowManager, this, [this] { ShowAppManager(); });
    connect(layer, &panels::nMenu::AppSearchTables, this, [this](const QStringList& names, const QStringList& urls) {
        m_config.Data().Sch().Assign(names, urls);
    });
    connect(layer, &panels::nMenu::AppBoxClick, this, &BrowserApps::AppChosen);
}

void BrowserApps::ShowAppManager()
{
    Manager().Show();
}

void BrowserApps::ShowAppManager(int view)
{
    Manager().ShowWithView(view);
}

QString BrowserApps::StorePage()
{
    return pageview::MakerSite() + QStringLiteral("/veltrana4appstore/");
}

void BrowserApps::AppChosen(const QString& name, bool addTile)
{
    if (!m_form)
        return;
    // The panel has closed; nothing of the layer stays on view.
    m_form->mMenu()->aHideAll();
    // An empty name ends here even with addTile set, after the layer has been hidden.
    if (name.isEmpty())
        return;
    const mainwindow::TabModel& tabs = m_form->Tabs();
    const int current = tabs.CurrentTabIndex();
    // Guards Record(): with 3 tabs, indexes 0 to 2 pass, while -1 or 3 gives an empty caption and
    // address.
    const bool hasTab = current >= 0 && current < tabs.Count();
    const apps::AppLaunch launch = apps::ChooseAppLaunch(name, hasTab ? tabs.Record(current).Caption : QString(),
        hasTab ? tabs.Record(current).URL : QString(), addTile);
    switch (launch.kind) {
    case apps::AppLaunch::OpenStore:
        m_form->aOpenURL(StorePage());
        break;
    case apps::AppLaunch::OpenAddress: {
        // Lives until the closing brace, so it spans the aOpenURL call.
        const shell::OpenedBy app(shell::OpenedBy::App(name));
        m_form->aOpenURL(launch.text);
        break;
    }
    case apps::AppLaunch::SendToManager:
        // The manager passes "run" to the app's endpoint and starts its program.
        if (m_sendToManager)
            m_sendToManager(launch.text);
        break;
    case apps::AppLaunch::Nothing:
    case apps::AppLaunch::Refresh:
        break;
    }
    m_form->fWeb()->RefreshMe();
    m_form->update();
}

} // namespace shell
