#pragma once

#include "platform/Trace.h"
#include "platform/process/SingleInstance.h"
#include "shell/Settings.h"
#include "shell/messages/BrowserServices.h"
#include "shell/startup/CommandLine.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace shell {

class AppCommands;
class BrowserEndpoint;
class ConfigFormAdapter;
class FrmLoadConfig;
class InstallerRunner;
class MessageDispatcher;
class MessageSender;
class PlainMainFrame;

// The browser process: builds its services and windows at start-up and owns them until exit.
// Windows of later parts of the browser plug in here, each in its place of the creation order.
class Browser : public QObject
{
    Q_OBJECT
public:
    explicit Browser(QObject* parent = nullptr);
    ~Browser() override;

    // The start-up, in order: program folder and command line; a second launch hands its command
    // line to the running browser ("openveltrana://" + the text as received) and returns false at
    // once (no icon, settings, manager or window); otherwise the icon file, the command-line rule,
    // the manager, the theme repair, the windows, and the main frame shown. True: run the loop.
    // The previous-instance test needs no window system: main() asks IsSecondLaunch() before it
    // opens the display, and a second launch calls HandOver() with only a core application.
    bool StartBrowser(const QStringList& arguments);

    // True when another browser of this user already runs; otherwise this process now holds the
    // browser's lock. Sets the application name the lock records, so it works before any
    // application object exists.
    bool IsSecondLaunch();

    // "openveltrana://" + the command line to the running browser; a failed send is silent.
    void HandOver(const QString& commandLine);

    Settings& settings() { return m_settings; }
    platform::Trace& trace() { return m_trace; }
    const QString& StartUrl() const { return m_startUrl; }
    QWidget* MainFrame() const;
    FrmLoadConfig* ConfigForm() const { return m_configForm.get(); }
    MessageSender& Sender() { return *m_sender; }

    // The manager program started at every start.
    static QString ManagerProgram();

private:
    void CreateWindows();

    platform::Trace m_trace;
    Settings m_settings;
    platform::SingleInstance m_instance;
    bool m_secondLaunch = false;
    bool m_instanceTested = false;
    MessageSender* m_sender; // child
    QString m_startUrl;

    // Stand-ins for the windows that later parts of the browser bring.
    std::unique_ptr<PageFormServices> m_pageForm;
    std::unique_ptr<PageContainerServices> m_pages;
    std::unique_ptr<PanelLayerServices> m_panels;
    std::unique_ptr<PageWindowsServices> m_pageWindows;
    std::unique_ptr<PlainMainFrame> m_mainFrame;
    BrowserServices m_services;

    std::unique_ptr<InstallerRunner> m_installers;
    std::unique_ptr<AppCommands> m_appCommands;
    std::unique_ptr<MessageDispatcher> m_dispatcher;
    // Declared last: the form, and the endpoint it hosts, go before what they call.
    std::unique_ptr<ConfigFormAdapter> m_configAdapter;
    std::unique_ptr<FrmLoadConfig> m_configForm;
};

} // namespace shell
