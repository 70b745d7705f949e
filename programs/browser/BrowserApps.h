#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace apps {
class AppManagerHost;
}
namespace mainwindow {
class frmPage;
}

namespace shell {

class FrmLoadConfig;
class Settings;

// The app extensions in the running browser: the app manager window (made hidden once the first
// page is on the screen, its list and timer running from then on), and the app box of the page form's panel layer with
// what its tiles lead to.
class BrowserApps : public QObject
{
    Q_OBJECT
public:
    // `sendToManager` carries a text to the background manager. Everything given outlives this.
    BrowserApps(FrmLoadConfig& config, Settings& settings, std::function<void(const QString&)> sendToManager,
        QObject* parent = nullptr);
    ~BrowserApps() override;

    // The app box of the form's panel layer: its tiles, its manager button, the chosen tile, the
    // search extensions it finds, and the uninstalls of the manager that drop a tile.
    void JoinPageForm(mainwindow::frmPage& form);

    // Shows the manager's frame with the window inside it (not modal).
    void ShowAppManager();
    // Shows it, then the view: 1 all apps, 0 the running ones.
    void ShowAppManager(int view);

    // The app manager window, made hidden on its first need or with the other hidden windows.
    apps::AppManagerHost& Manager();
    void MakeManager();

    // What a tile chosen in the app box leads to, once the panel has closed: nothing for no tile,
    // the app store page for the add tile, else by the app's kind (its run message to the
    // manager, or its filled address opened in a page).
    void AppChosen(const QString& name, bool addTile);

    // The app store's start page, on the maker's site.
    static QString StorePage();

private:
    FrmLoadConfig& m_config;
    Settings& m_settings;
    std::function<void(const QString&)> m_sendToManager;
    mainwindow::frmPage* m_form = nullptr;
    std::unique_ptr<apps::AppManagerHost> m_manager;
};

} // namespace shell
