#include "companions/manager/CMain.h"

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "companions/common/HandOverFile.h"
#include "companions/common/SafeNames.h"
#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/process/ProcessList.h"
#include "shell/OutsideAddresses.h"

#include <QFile>

namespace companions {

CMain::CMain(QObject* parent)
    : QObject(parent)
    , m_server(new platform::dde::DdeServer(ManagerService(), ManagerTopic(), this))
    , m_sender(new platform::dde::DdeClient(this))
{
    connect(m_server, &platform::dde::DdeServer::Execute, this, &CMain::OnExecute);
    m_browserWatch.setInterval(500);
    connect(&m_browserWatch, &QTimer::timeout, this, &CMain::WatchBrowser);
    m_appStart.setInterval(300);
    m_appStart.setSingleShot(true);
    connect(&m_appStart, &QTimer::timeout, this, &CMain::StartAppProgram);
}

CMain::~CMain() = default;

bool CMain::Start()
{
    QFile::remove(platform::AppPath() + UpdateFileName());
    const bool listening = m_server->Listen();
    SendMessageToVeltrana(QStringLiteral("VeltranaManagerIsRunning"));
    m_browserWatch.start();
    return listening;
}

void CMain::SendMessageToVeltrana(const QString& text)
{
    m_sender->Post(BrowserService(), BrowserTopic(), text);
}

void CMain::SendMessageToApp(const QString& name, const QString& text)
{
    m_sender->Post(name, AppTopic(), text);
}

void CMain::OnExecute(const QString& text)
{
    Relay(text);
}

void CMain::Relay(const QString& text)
{
    const RelayAction action = DecideRelay(text, m_downloadIds);
    switch (action.kind) {
    case RelayAction::Drop:
        break;
    case RelayAction::ToBrowser:
        SendMessageToVeltrana(action.text);
        break;
    case RelayAction::ToHandOver:
        HandOverFile::Write(action.text);
        break;
    case RelayAction::StartWorker:
        StartCompanion(action.program, action.text);
        // Remembered even when the start failed: later commands for it only reach the file.
        if (action.rememberId)
            m_downloadIds.append(action.id);
        break;
    case RelayAction::ToApp:
        // The name becomes a path below Apps/: anything but one plain folder name is refused.
        if (!IsPlainName(action.appName))
            break;
        SendMessageToApp(action.appName, action.text);
        if (action.startApp) {
            m_pendingAppName = action.appName;
            m_appStart.start();
        }
        break;
    case RelayAction::UpdateRequest:
        StartCompanion(DownloaderProgram(),
                       UpdateRequest(shell::OutsideAddress("updateprogram"), platform::AppPath()));
        break;
    }
}

void CMain::StartAppProgram()
{
    if (m_pendingAppName.isEmpty())
        return;
    const QString folder = platform::AppPath();
    platform::StartProgram(folder + QStringLiteral("Apps/") + m_pendingAppName + QLatin1Char('/') + m_pendingAppName,
                           {QStringLiteral("run")}, folder);
    m_pendingAppName.clear();
}

void CMain::WatchBrowser()
{
    if (IsExeRunning(BrowserProgram()))
        return;
    m_browserWatch.stop();
    const QString update = platform::AppPath() + UpdateFileName();
    if (QFile::exists(update)) {
        // The update was fetched on request from the update address; it runs as a program.
        QFile::setPermissions(update, QFile::permissions(update) | QFileDevice::ExeOwner);
        platform::StartProgram(update, {}, platform::AppPath());
    }
    Q_EMIT EndRequested();
}

} // namespace companions
