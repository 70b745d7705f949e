#include "shell/startup/BrowserInstance.h"

#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/EndpointFolder.h"
#include "shell/messages/Endpoints.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStringList>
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

// The note beside the data by which the running copy names its endpoint folder.
const QByteArray kEndpointNote = QByteArrayLiteral("endpoint=");
// The note of a copy that has begun to end: its endpoint is closed, its locks go with it.
const QByteArray kEndingNote = QByteArrayLiteral("ending");

bool Answers(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool answered = probe.waitForConnected(100);
    probe.abort();
    return answered;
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
        // data, and a second launch that finds that one held hands over all the same: to the
        // endpoint that copy names beside it.
        if (const QString data = DataFolder(); !data.isEmpty())
            m_dataLock.emplace(QStringLiteral("Veltrana4"), data);
        m_runtimeHeld = !m_lock.TryLock();
        m_second = m_runtimeHeld || (m_dataLock && !m_dataLock->TryLock());
        // Only hands over from here on: a third launch under the same runtime folder must not
        // take this one for the running browser and wait for an endpoint that never comes.
        if (m_second)
            m_lock.Release();
        m_tested = true;
    }
    return m_second;
}

void BrowserInstance::NameEndpointFolder(const QString& folder)
{
    // Percent-encoded: any folder name fits on the note's one line.
    if (m_dataLock)
        m_dataLock->SetNote(kEndpointNote + QFile::encodeName(folder).toPercentEncoding("/"));
}

void BrowserInstance::NoteEnding()
{
    if (m_dataLock)
        m_dataLock->SetNote(kEndingNote);
}

std::optional<QString> BrowserInstance::NamedEndpointFolder(const std::optional<QByteArray>& note) const
{
    if (!note || !note->startsWith(kEndpointNote))
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromPercentEncoding(note->mid(kEndpointNote.size())));
}

bool BrowserInstance::TakeLocks()
{
    // In the order of the first test, and all or nothing: a launch that holds only one of them
    // would keep a third launch out with no browser behind it.
    if (!m_lock.TryLock())
        return false;
    if (m_dataLock && !m_dataLock->TryLock()) {
        m_lock.Release();
        return false;
    }
    m_second = false;
    m_runtimeHeld = false;
    return true;
}

void BrowserInstance::SetHandOverWaits(int endpointMs, int acceptedMs)
{
    g_endpointWaitMs = endpointMs;
    g_handOverTimeoutMs = acceptedMs;
}

BrowserInstance::Outcome BrowserInstance::HandOver(const QString& commandLine)
{
    const QString text = QStringLiteral("openveltrana://") + commandLine;
    const QDeadlineTimer deadline(g_endpointWaitMs);
    for (;;) {
        const std::optional<QByteArray> note = m_dataLock ? m_dataLock->HolderNote() : std::nullopt;
        // A browser that has begun to end has closed its endpoint: a text handed to it would be
        // lost with its windows.
        const bool ending = note == kEndingNote;
        const std::optional<QString> named = NamedEndpointFolder(note);
        if (!ending) {
            // The runtime folder's endpoint first: its browser is the one that keeps this launch
            // out when it holds that folder's lock. Then the one the copy beside the data names,
            // which a launch under another runtime folder, or with none, reaches only that way.
            QStringList folders { platform::dde::RuntimeDir() };
            if (named && !named->isEmpty() && !folders.contains(*named))
                folders << *named;
            for (const QString& folder : folders) {
                const platform::dde::EndpointFolder held(folder);
                const QString path = held.SocketPath(endpoints::BrowserService, endpoints::BrowserTopic);
                if (path.isEmpty() || !Answers(path))
                    continue;
                // This process serves no endpoint of its own, so it may wait for the answer.
                platform::dde::DdeClient client;
                if (client.ExecuteAt(path, text, g_handOverTimeoutMs))
                    return Outcome::HandedOver;
                // Not taken: that browser began to end meanwhile (it closes its endpoint first
                // thing) and is looked at again below.
                break;
            }
        }
        // The browser that kept this launch out is gone: this launch is the browser now.
        if (TakeLocks())
            return Outcome::Start;
        if (deadline.hasExpired())
            return Outcome::Lost;
        if (ending) {
            // Woken as it lets go of its locks (or ends).
            m_dataLock->WaitWhileHeld(int(deadline.remainingTime()));
            m_lock.WaitWhileHeld(int(deadline.remainingTime()));
            continue;
        }
        // The copy that keeps this launch out said it listens nowhere: nothing to wait for.
        if (!m_runtimeHeld && named && named->isEmpty())
            return Outcome::Lost;
        QThread::msleep(20);
    }
}

} // namespace shell
