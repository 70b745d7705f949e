#pragma once

#include "shell/messages/BrowserServices.h"

#include <QString>
#include <QStringList>

namespace platform {
class Trace;
}

namespace shell {

class MessageSender;
class Settings;

// The command set of app extensions: "veltranaapp://" messages whose MSG field holds one
// command. Commands are matched as exact-case prefixes in the order of the table; answers go back
// through the manager as "veltranasendtoapp://" messages for the extension named by APPNAME.
class AppCommands
{
public:
    AppCommands(const BrowserServices& services, Settings& settings, MessageSender& sender,
                platform::Trace& trace);

    // `text` is the message with its scheme removed ("APPNAME=...\\\MSG=...\\\"). Every step that
    // fails is skipped; an unknown command has no effect.
    void SendAppActive(const QString& text);

    // The keywords in the order they are tried.
    static QStringList Keywords();

    // "veltranasendtoapp://NAME=<app>\\\MSG=<answer>\\\"
    static QString ReplyMessage(const QString& appName, const QString& answer);

private:
    struct Command;
    static const Command* Table(int* count);

    void Reply(const QString& appName, const QString& answer);
    void SetBrowserMode(qint16 state);
    void AddNewFavourite(const QString& rest);

    BrowserServices m_services;
    Settings& m_settings;
    MessageSender& m_sender;
    platform::Trace& m_trace;
};

} // namespace shell
