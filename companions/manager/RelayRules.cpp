/*
 * Sorts each text that reaches the manager by its opening and returns a RelayAction saying what to
 * do with it; nothing is sent or started here. CMain::Relay passes in the text with the IDs of the
 * running downloads, checks the sender where browserOnly is set, then carries the action out. No
 * state is kept between calls, so the same text and ID list give the same action.
 */
#include "companions/manager/RelayRules.h"

#include "companions/common/CompanionNames.h"
#include "platform/dde/MessageFields.h"

namespace companions {
namespace {

bool HasScheme(const QString& message, const char* scheme)
{
    return message.startsWith(QLatin1String(scheme), Qt::CaseInsensitive);
}

RelayAction Forward(const QString& message)
{
    RelayAction a;
    a.kind = RelayAction::ToBrowser;
    a.text = message;
    return a;
}

RelayAction Start(const QString& program, const QString& message, const QString& id = QString())
{
    RelayAction a;
    a.kind = RelayAction::StartWorker;
    a.program = program;
    a.text = message;
    a.id = id;
    return a;
}

// An installer's download: the browser's request, made on a person's 安装, and no one else's.
RelayAction InstallerRequest(const QString& message)
{
    RelayAction a = Start(DownloaderProgram(), message);
    a.browserOnly = true;
    return a;
}

RelayAction DownloadCommand(const QString& message, const QStringList& knownIds)
{
    const QString id = platform::dde::MessageField(message, QStringLiteral("ID"));
    // The ID of the update the manager fetches itself (UpdateRequest): a command from outside
    // never stands for it.
    if (id == QLatin1String("update"))
        return RelayAction();
    // A stop goes to the hand-over file even for an unknown ID, so it never starts a worker. With
    // "7" as the only known ID, a start for 7 is handed over and one for 8 gets a new worker.
    if (message.endsWith(QLatin1String("stop\\\\\\")) || knownIds.contains(id)) {
        RelayAction a;
        a.kind = RelayAction::ToHandOver;
        a.text = message;
        a.id = id;
        return a;
    }
    RelayAction a = Start(DownloaderProgram(), message, id);
    // Makes CMain list the ID until the worker ends, which sends later commands for it to the
    // branch above.
    a.rememberId = true;
    return a;
}

RelayAction AppRelay(const QString& message)
{
    RelayAction a;
    a.kind = RelayAction::ToApp;
    // Taken as sent; CMain::Relay checks the name before using it in a path.
    a.appName = platform::dde::MessageField(message, QStringLiteral("NAME"));
    a.text = platform::dde::MessageField(message, QStringLiteral("MSG"));
    a.startApp = a.text == QLatin1String("run");
    return a;
}

} // namespace

RelayAction DecideRelay(const QString& message, const QStringList& knownIds)
{
    if (HasScheme(message, "veltranadownload://"))
        return DownloadCommand(message, knownIds);
    if (message == QLatin1String("openveltrana"))
        return Forward(message);
    if (HasScheme(message, "veltranadownloaderback://"))
        return Forward(message);
    if (HasScheme(message, "veltranascreenshot://"))
        return Start(ScreenshotProgram(), message);
    if (HasScheme(message, "veltranascreenshotback://"))
        return Forward(message);
    if (HasScheme(message, "veltranarepairnet://"))
        return Start(RepairProgram(), message);
    if (HasScheme(message, "veltranarepairnetre://"))
        return Forward(message);
    if (HasScheme(message, "veltranaapp://"))
        return Forward(message);
    if (HasScheme(message, "veltranasendtoapp://"))
        return AppRelay(message);
    if (HasScheme(message, "veltranainstallapp://"))
        return InstallerRequest(message);
    if (HasScheme(message, "veltranainstallappback://"))
        return Forward(message);
    if (HasScheme(message, "veltranadownloadtheme://"))
        return InstallerRequest(message);
    if (HasScheme(message, "veltranadownloadthemeback://"))
        return Forward(message);
    // Only the opening counts: the rest of the text is ignored, and CMain builds the download
    // command itself with UpdateRequest.
    if (HasScheme(message, "veltranaupdate")) {
        RelayAction a;
        a.kind = RelayAction::UpdateRequest;
        a.browserOnly = true;
        return a;
    }
    return RelayAction();
}

// The result goes straight to StartDownloadWorker; passed through DecideRelay it would be turned
// away for its ID "update". Three backslashes close each field, the last included.
QString UpdateRequest(const QString& address, const QString& programFolder)
{
    const QString end = QStringLiteral("\\\\\\");
    return QStringLiteral("veltranadownload://ID=update") + end + QStringLiteral("URL=") + address + end
        + QStringLiteral("TYPE=start") + end + QStringLiteral("PATH=") + programFolder + end
        + QStringLiteral("NAME=") + UpdateFileName() + end;
}

} // namespace companions
