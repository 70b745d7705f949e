#pragma once

#include "companions/manager/RelayRules.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/process/ProcessList.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QProcess;
class QSocketNotifier;

namespace companions {

// The manager's hidden window: the endpoint "VeltranaManager|Veltrana4Manager" and the hub
// between the browser, the workers and the app extensions. It relays every message by the
// rules of DecideRelay, watches the browser (every 500 ms, or, where the kernel can tell of a
// process's end, by waiting for that end) and, once the browser has ended, starts a waiting
// program update and asks to end the process.
class CMain : public QObject
{
    Q_OBJECT
public:
    explicit CMain(QObject* parent = nullptr);
    ~CMain() override;

    // The load step: removes a program update left by the last run, opens the endpoint, sends
    // the start notice and starts the browser watch. False when the endpoint cannot be opened.
    bool Start();

    // One execute to the browser's endpoint; failures are ignored. The text joins the browser's
    // outgoing queue and the call returns at once: the relay never waits on a receiver, so a
    // silent app endpoint holds up only the texts for that app.
    void SendMessageToVeltrana(const QString& text);
    // One execute to an app extension's endpoint "<name>|veltranaapp", queued likewise.
    void SendMessageToApp(const QString& name, const QString& text);

    // The relay for one incoming text (what the endpoint's execute handler runs) from `sender`
    // (empty: unknown). The endpoint never runs it inside another, so texts for one receiver
    // leave in the order they came. What only the browser may ask for (an installer's download,
    // the update) is dropped, with a line on the error output, for any other sender.
    void Relay(const QString& text, const platform::dde::DdeServer::Sender& sender);

    // The IDs of the downloads whose worker runs, in the order of their first request. An ID is
    // forgotten when its worker ends (or could not be started), so a later request with it starts
    // a new worker.
    const QStringList& LstDwnID() const { return m_downloadIds; }

Q_SIGNALS:
    // The browser has ended (after a waiting update was started): the process should end now.
    void EndRequested();

private:
    void OnExecute(const QString& text);
    // Whether `sender` is the browser of this program folder: it runs this folder's very browser
    // program (its file, by device and inode, not a program of that name elsewhere), the one in
    // the folder now or the one that was there when the manager started (a package update
    // replaces the file while the browser started from it runs on).
    bool IsOwnBrowser(const platform::dde::DdeServer::Sender& sender) const;
    // A request only the browser may make came from another program (or a browser the manager
    // does not know): dropped, and an installer's request is answered with a failure, so that the
    // browser tells the person and takes back what it made for the install.
    void Refuse(const QString& text, const platform::dde::DdeServer::Sender& sender);
    void StartAppProgram(); // TimYCRunAPP
    // The program of the app `name`, links resolved, when it lies inside the app's folder; else "".
    static QString AppProgramInItsFolder(const QString& name);
    void ArmAppStart();
    void WatchBrowser();    // TimVeltranaRun
    // While the browser runs, waits for its process to end instead of asking on every tick.
    void WaitForBrowserEnd();

    // A download worker for `request` (its ID is remembered when `remember`). One that cannot be
    // started gets the failure report its worker would have sent.
    void StartDownloadWorker(const QString& request, const QString& id, bool remember);
    void WorkerEnded(QProcess* process, bool started);
    // Writes `command` to the hand-over file for the running worker of its ID.
    void PassOn(const QString& command);
    bool WorkerRunsFor(const QString& id) const;

    struct DownloadWorkerProcess {
        QProcess* process;
        QString id;
        QString request;
        bool remembered;
        // The head files (the page's session) of the commands handed to it, removed once it ends.
        QStringList heads;
    };
    QList<DownloadWorkerProcess> m_workers;

    // The folder's browser program as it was at the manager's start, held open for the manager's
    // life: while it is held its file (and so its inode) cannot pass to another file.
    int m_browserFile = -1;
    platform::FileIdentity m_browserAtStart;

    platform::dde::DdeServer* m_server;
    platform::dde::DdeClient* m_sender; // TxSendMessage
    QStringList m_downloadIds;          // LstDwnID
    // The app programs to start, in the order they were asked for, each when its delay is over.
    struct PendingApp {
        QString name;
        qint64 due; // on m_clock
    };
    QList<PendingApp> m_pendingApps;
    QElapsedTimer m_clock;
    QTimer m_browserWatch;              // TimVeltranaRun
    QSocketNotifier* m_browserEnd = nullptr; // the browser's process descriptor, while waited on
    QTimer m_appStart;                  // TimYCRunAPP

    // The mouse-wheel relay joins here: it arms its hook from Start() and sends its scroll
    // messages through SendMessageToVeltrana.
};

} // namespace companions
