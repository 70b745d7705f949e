#include "companions/manager/CMain.h"

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "companions/common/DownloadReports.h"
#include "companions/common/HandOverFile.h"
#include "platform/AppPath.h"
#include "platform/InstallName.h"
#include "platform/FetchTrust.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/MessageFields.h"
#include "platform/process/ProcessList.h"
#include "shell/OutsideAddresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace companions {
namespace {

// How long after its "run" message an app's program is started.
constexpr qint64 kAppStartDelayMs = 300;

constexpr QLatin1String kHeadPrefix("downloadhead-");

// The file of the runtime folder in which the browser handed over the page's session for a
// download command (its HEAD field); "" when the command names none (or names no such file).
QString HeadOf(const QString& command)
{
    const QString name = platform::dde::MessageField(command, QStringLiteral("HEAD"));
    return name.startsWith(kHeadPrefix) && platform::IsPathElement(name) ? name : QString();
}

// The worker that takes a command reads its head file and removes it at once; a command that no
// worker takes (or a worker that ends first) leaves it to the manager.
void RemoveHead(const QString& name)
{
    const QString folder = platform::dde::RuntimeDir();
    if (!name.isEmpty() && !folder.isEmpty())
        ::unlink(QFile::encodeName(folder + QLatin1Char('/') + name).constData());
}

void RemoveHeadOf(const QString& command)
{
    RemoveHead(HeadOf(command));
}

} // namespace

CMain::CMain(QObject* parent)
    : QObject(parent)
    , m_server(new platform::dde::DdeServer(ManagerService(), ManagerTopic(), this))
    , m_sender(new platform::dde::DdeClient(this))
{
    connect(m_server, &platform::dde::DdeServer::Execute, this, &CMain::OnExecute);
    m_browserWatch.setInterval(500);
    connect(&m_browserWatch, &QTimer::timeout, this, &CMain::WatchBrowser);
    m_clock.start();
    m_appStart.setSingleShot(true);
    connect(&m_appStart, &QTimer::timeout, this, &CMain::StartAppProgram);
}

CMain::~CMain()
{
    if (m_browserFile >= 0)
        ::close(m_browserFile);
}

bool CMain::Start()
{
    // The browser that starts the manager runs the file in the folder now; it is known by it for
    // its whole life, also once an update has put another file in its place.
    m_browserFile = ::open(QFile::encodeName(platform::AppPath() + BrowserProgram()).constData(), O_RDONLY | O_CLOEXEC);
    struct stat held {};
    if (m_browserFile >= 0 && ::fstat(m_browserFile, &held) == 0 && S_ISREG(held.st_mode))
        m_browserAtStart = {quint64(held.st_dev), quint64(held.st_ino)};
    QFile::remove(platform::AppPath() + UpdateFileName());
    QFile::remove(platform::AppPath() + UpdateSourceFileName());
    // Commands left by the last run were for workers that ended with it, and so were the sessions
    // handed over for them.
    HandOverFile::Remove();
    const QString runtime = platform::dde::RuntimeDir();
    if (!runtime.isEmpty()) {
        const QStringList heads = QDir(runtime).entryList({kHeadPrefix + QLatin1Char('*')},
            QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : heads)
            RemoveHead(name);
    }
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
    Relay(text, m_server->TextSender());
}

bool CMain::IsOwnBrowser(const platform::dde::DdeServer::Sender& sender) const
{
    if (!sender.program.IsKnown())
        return false;
    return (m_browserAtStart.IsKnown() && sender.program == m_browserAtStart)
        || sender.program == platform::FileAt(platform::AppPath() + BrowserProgram());
}

void CMain::Refuse(const QString& text, const platform::dde::DdeServer::Sender& sender)
{
    qWarning("VeltranaManager: a request for an installer or the update from process %lld, not this folder's "
             "browser, was dropped",
             sender.process);
    const QString scheme = DownloadReports::ReplySchemeFor(text.toLower());
    if (scheme.isEmpty() || scheme == QLatin1String("veltranadownloaderback://"))
        return;
    // The report names the installer's place as the request gave it: the browser takes it only
    // for an install it is waiting for.
    const QString folder = platform::dde::MessageField(text, QStringLiteral("PATH"));
    const QString name = platform::dde::MessageField(text, QStringLiteral("NAME"));
    const QString id = platform::dde::MessageField(text, QStringLiteral("ID"));
    SendMessageToVeltrana(DownloadReports::Failure(scheme, id, 0, 0, QStringLiteral("refused"))
                          + QStringLiteral("PATH=") + folder + QLatin1Char('/') + name + QStringLiteral("\\\\\\"));
}

void CMain::Relay(const QString& text, const platform::dde::DdeServer::Sender& sender)
{
    const RelayAction action = DecideRelay(text, m_downloadIds);
    if (action.browserOnly && !IsOwnBrowser(sender)) {
        Refuse(text, sender);
        return;
    }
    switch (action.kind) {
    case RelayAction::Drop:
        break;
    case RelayAction::ToBrowser:
        SendMessageToVeltrana(action.text);
        break;
    case RelayAction::ToHandOver:
        PassOn(action.text);
        break;
    case RelayAction::StartWorker:
        if (action.program == DownloaderProgram())
            StartDownloadWorker(action.text, HandOverFile::IdOf(action.text), action.rememberId);
        else
            StartCompanion(action.program, action.text);
        break;
    case RelayAction::ToApp:
        // The name becomes a path below Apps/: only a name the app box would list is taken.
        if (!platform::IsInstallName(action.appName))
            break;
        SendMessageToApp(action.appName, action.text);
        // Told to end, the app is not started again by a start still waiting from an earlier
        // "run": what was asked for last stands.
        if (action.text == QLatin1String("end")) {
            m_pendingApps.erase(std::remove_if(m_pendingApps.begin(), m_pendingApps.end(),
                                               [&](const PendingApp& a) { return a.name == action.appName; }),
                                m_pendingApps.end());
            if (m_pendingApps.isEmpty())
                m_appStart.stop();
        }
        if (action.startApp) {
            // Each start comes a moment after its message (the app may take it first): every one
            // asked for is carried out, in order, however close together they came.
            m_pendingApps.append({action.appName, m_clock.elapsed() + kAppStartDelayMs});
            if (!m_appStart.isActive())
                ArmAppStart();
        }
        break;
    case RelayAction::UpdateRequest:
        StartDownloadWorker(UpdateRequest(shell::OutsideAddress("updateprogram"), platform::AppPath()),
                            QStringLiteral("update"), false);
        break;
    }
}

void CMain::StartDownloadWorker(const QString& request, const QString& id, bool remember)
{
    // A command left in the file for this ID belongs to no running worker: the new one must not
    // take it for its own.
    if (!WorkerRunsFor(id)) {
        if (const std::optional<QString> old = HandOverFile::Take(id))
            RemoveHeadOf(*old);
    }
    // Started as a child (detached in every other respect: no pipes, own working folder) so that
    // the manager learns when it ends.
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setWorkingDirectory(platform::AppPath());
    process->setProgram(platform::AppPath() + DownloaderProgram());
    process->setArguments({request});
    m_workers.append({process, id, request, remember, {}});
    if (const QString head = HeadOf(request); !head.isEmpty())
        m_workers.last().heads.append(head);
    if (remember)
        m_downloadIds.append(id);
    connect(process, &QProcess::finished, this, [this, process] { WorkerEnded(process, true); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            WorkerEnded(process, false);
    });
    process->start();
}

void CMain::WorkerEnded(QProcess* process, bool started)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_workers.size(); ++i) {
        if (m_workers.at(i).process == process)
            index = i;
    }
    if (index < 0)
        return;
    const DownloadWorkerProcess worker = m_workers.takeAt(index);
    process->deleteLater();
    if (worker.remembered)
        m_downloadIds.removeOne(worker.id);
    // A worker that never started: the browser would otherwise wait for its download for ever.
    // It is told once what the worker leaves is put away, and before any new worker of the ID
    // starts. (The manager takes a request's scheme in any letter case.)
    const auto tellIfNotStarted = [&] {
        if (!started)
            SendMessageToVeltrana(DownloadReports::Failure(DownloadReports::ReplySchemeFor(worker.request.toLower()),
                                                           worker.id, 0, 0));
    };
    // A command that came for the ID while its worker was ending waits in the file for nobody:
    // handled again now, it starts a new worker as it would have a moment later.
    if (WorkerRunsFor(worker.id)) {
        // Another worker of the ID runs on (an app's start): what waits in the file is for it.
        for (DownloadWorkerProcess& other : m_workers) {
            if (other.id == worker.id) {
                other.heads += worker.heads;
                break;
            }
        }
        tellIfNotStarted();
        return;
    }
    std::optional<QString> leftOver = HandOverFile::Take(worker.id);
    const bool again = leftOver && DecideRelay(*leftOver, m_downloadIds).kind == RelayAction::StartWorker;
    // The sessions handed over for this worker are of no use any more (it read each one it took);
    // the one of a command handled again goes on with it.
    const QString kept = again ? HeadOf(*leftOver) : QString();
    for (const QString& head : worker.heads) {
        if (head != kept)
            RemoveHead(head);
    }
    if (leftOver && !again)
        RemoveHeadOf(*leftOver);
    tellIfNotStarted();
    // Only download commands wait in the file, and they are anyone's to send.
    if (again)
        Relay(*leftOver, {});
}

void CMain::PassOn(const QString& command)
{
    const QString id = HandOverFile::IdOf(command);
    // A command still waiting for the ID is replaced, and with it goes its session.
    QString replaced;
    for (const QString& waiting : HandOverFile::Entries()) {
        if (HandOverFile::IdOf(waiting) == id)
            replaced = HeadOf(waiting);
    }
    const QString head = HeadOf(command);
    const bool written = HandOverFile::Write(command);
    if (replaced != head)
        RemoveHead(replaced);
    if (head.isEmpty())
        return;
    // The session waits for the worker of the ID; without one (or unwritten) nobody reads it.
    for (DownloadWorkerProcess& worker : m_workers) {
        if (written && worker.id == id) {
            worker.heads.append(head);
            return;
        }
    }
    RemoveHead(head);
}

bool CMain::WorkerRunsFor(const QString& id) const
{
    for (const DownloadWorkerProcess& worker : m_workers) {
        if (worker.id == id)
            return true;
    }
    return false;
}

void CMain::ArmAppStart()
{
    if (!m_pendingApps.isEmpty())
        m_appStart.start(int(qBound<qint64>(0, m_pendingApps.first().due - m_clock.elapsed(), kAppStartDelayMs)));
}

QString CMain::AppProgramInItsFolder(const QString& name)
{
    // An app's program is a file of its own folder: a link that leads out of it (to any program
    // of the system or of another folder) is never started.
    const QString appFolder = QFileInfo(platform::AppPath() + QStringLiteral("Apps/") + name).canonicalFilePath();
    const QString program = QFileInfo(platform::AppPath() + QStringLiteral("Apps/") + name + QLatin1Char('/') + name)
                                .canonicalFilePath();
    if (appFolder.isEmpty() || program.isEmpty() || !program.startsWith(appFolder + QLatin1Char('/'))) {
        qWarning("VeltranaManager: the program of the app %s lies outside its folder", qUtf8Printable(name));
        return {};
    }
    return program;
}

void CMain::StartAppProgram()
{
    const QString folder = platform::AppPath();
    const qint64 now = m_clock.elapsed();
    while (!m_pendingApps.isEmpty() && m_pendingApps.first().due <= now) {
        const QString program = AppProgramInItsFolder(m_pendingApps.takeFirst().name);
        if (!program.isEmpty())
            platform::StartProgram(program, {QStringLiteral("run")}, folder);
    }
    ArmAppStart();
}

void CMain::WatchBrowser()
{
    if (IsExeRunning(BrowserProgram())) {
        WaitForBrowserEnd();
        return;
    }
    m_browserWatch.stop();
    const QString update = platform::AppPath() + UpdateFileName();
    const QString source = platform::AppPath() + UpdateSourceFileName();
    if (QFileInfo::exists(update) || QFileInfo(update).isSymLink()) {
        // The update runs as a program: only the very bytes the worker fetched over https from
        // the update host.
        // The file is checked and run as one open file: what takes its name meanwhile never runs.
        QString why;
        const int fd = platform::OpenFetchedFileToRun(shell::OutsideAddress("updateprogram"), update, &why);
        if (fd >= 0) {
            if (!platform::SpawnOpenProgram(fd, update, {}, platform::AppPath()))
                qWarning("VeltranaManager: the program update could not be started");
            ::close(fd);
        } else {
            QFile::remove(update);
            qWarning("VeltranaManager: the program update was removed without running: %s", qUtf8Printable(why));
        }
    }
    QFile::remove(source);
    // The process ends at once after this; its socket is not to stay behind in the runtime folder.
    m_server->Close();
    Q_EMIT EndRequested();
}

void CMain::WaitForBrowserEnd()
{
    if (m_browserEnd)
        return;
    // The kernel tells when the browser's process ends (a process descriptor turns readable):
    // the watch wakes then, not twice a second. Without descriptors (older kernels) the timer
    // goes on asking.
    const QString path = CompanionPath(BrowserProgram());
    for (const qint64 pid : platform::ProcessIdsOfProgramAt(path)) {
        const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (fd < 0)
            return;
        // The id may have passed to another program between the look and the open.
        if (!platform::RunsProgramAt(pid, path)) {
            ::close(fd);
            continue;
        }
        m_browserEnd = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_browserEnd, &QSocketNotifier::activated, this, [this, fd] {
            m_browserEnd->deleteLater();
            m_browserEnd = nullptr;
            ::close(fd);
            // Another browser of this folder may run on: the look decides, as on a tick.
            m_browserWatch.start();
            WatchBrowser();
        });
        m_browserWatch.stop();
        return;
    }
}

} // namespace companions
