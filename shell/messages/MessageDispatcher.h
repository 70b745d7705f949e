#pragma once

#include "shell/messages/BrowserServices.h"

#include <QString>

namespace platform {
class Trace;
}

namespace shell {

class AppCommands;
class InstallerRunner;
class Settings;

// Every text that reaches the browser's endpoint ends here. Kinds are tested in a fixed order,
// the first that matches acts, and a text that matches none is ignored. Schemes match in any
// letter case, except the hand-over "openveltrana://", which must match exactly.
class MessageDispatcher
{
public:
    // What a text was taken for; the order is the order of the tests.
    enum class Kind {
        None,
        DownloadReport,
        HandOver,
        HistoryPicture,
        QuickLinkPicture,
        RepairReport,
        Scroll,
        AppCommand,
        AppInstaller,
        ThemeInstaller,
        ManagerRunning,
        UpdateFinished,
    };

    MessageDispatcher(const BrowserServices& services, Settings& settings, AppCommands& appCommands,
                      InstallerRunner& installers);
    ~MessageDispatcher();
    MessageDispatcher(const MessageDispatcher&) = delete;
    MessageDispatcher& operator=(const MessageDispatcher&) = delete;

    // Recognises and acts; returns the kind it took the text for (None when ignored).
    Kind Dispatch(const QString& text);

    // The kind alone, without acting.
    static Kind Recognise(const QString& text);

    // The quote rule of the command line: a text whose last character is a double quote loses its
    // first and its last character, whatever the first one is.
    static QString DropQuotePair(const QString& text);

private:
    void HandOver(const QString& text);
    // An install a person asked for did not come (its report says it failed): a box says so.
    void TellInstallFailed(const QString& report, bool theme);
    void Scroll(const QString& text);
    // A repair report's word clears the engine's part of what that step cleans.
    void RepairEngineData(const QString& word);

    BrowserServices m_services;
    Settings& m_settings;
    AppCommands& m_appCommands;
    InstallerRunner& m_installers;
};

} // namespace shell
