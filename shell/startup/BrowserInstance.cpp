#include "shell/startup/BrowserInstance.h"

#include "platform/AppPath.h"
#include "platform/Trace.h"
#include "platform/dde/DdeEndpoint.h"
#include "shell/messages/Endpoints.h"
#include "shell/messages/MessageSender.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace shell {

namespace {

// The running browser takes its lock first thing but opens its endpoint only once its display is
// up: a launch right after it finds the lock taken and nobody listening yet. On a busy machine
// that gap alone can last seconds.
int g_endpointWaitMs = 15000;
// It answers "accepted" once its start-up is through; building the web engine can take tens of
// seconds on a loaded machine, and a sender that gives up first may lose its text. This process
// has no window, so waiting costs the user nothing.
int g_handOverTimeoutMs = 60000;

bool WaitForEndpoint(const QString& path, int ms)
{
    if (path.isEmpty())
        return false;
    QDeadlineTimer deadline(ms);
    for (;;) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(100)) {
            probe.abort();
            return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

// The browser's data folder, "User/" of the program folder.
QString DataFolder()
{
    const QString program = platform::AppPathBeforeApplication();
    return program.isEmpty() ? QString() : program + QStringLiteral("User");
}

} // namespace

BrowserInstance::BrowserInstance()
    : m_lock(QStringLiteral("Veltrana4"))
{
}

bool BrowserInstance::IsSecondLaunch()
{
    if (!m_tested) {
        // The runtime folder's lock first: a copy that holds it serves the endpoint a second
        // launch hands over to. A copy that could not take it still holds the one beside the
        // data, and a second launch that finds that one held hands over all the same (the
        // running copy listens when it can).
        if (const QString data = DataFolder(); !data.isEmpty())
            m_dataLock.emplace(QStringLiteral("Veltrana4"), data);
        m_second = !m_lock.TryLock() || (m_dataLock && !m_dataLock->TryLock());
        m_tested = true;
    }
    return m_second;
}

void BrowserInstance::SetHandOverWaits(int endpointMs, int acceptedMs)
{
    g_endpointWaitMs = endpointMs;
    g_handOverTimeoutMs = acceptedMs;
}

void BrowserInstance::HandOver(const QString& commandLine)
{
    WaitForEndpoint(platform::dde::EndpointPath(endpoints::BrowserService, endpoints::BrowserTopic),
                    g_endpointWaitMs);
    // This process never serves the browser's endpoint: it only sends.
    platform::Trace trace;
    MessageSender sender(trace);
    sender.SetTimeout(g_handOverTimeoutMs);
    sender.SendMessageToVeltrana(QStringLiteral("openveltrana://") + commandLine);
}

} // namespace shell
