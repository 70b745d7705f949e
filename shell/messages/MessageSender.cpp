/*
 * Queues texts for two fixed endpoints through one client and keeps the outcome of the send that
 * settled last. Both public sends store the text, then go through Send, which clears the outcome
 * and posts. The client's Settled signal sets the outcome later, from the event loop.
 */
#include "shell/messages/MessageSender.h"

#include "platform/Trace.h"
#include "platform/dde/DdeEndpoint.h"
#include "shell/messages/Endpoints.h"

namespace shell {

MessageSender::MessageSender(platform::Trace& trace, QObject* parent)
    : QObject(parent), m_trace(trace), m_client(new platform::dde::DdeClient(this))
{
    connect(m_client, &platform::dde::DdeClient::Settled, this,
            [this](const QString&, bool accepted) { m_lastAccepted = accepted; });
}

MessageSender::~MessageSender()
{
    // A second start hands its command line over and ends: what is queued goes out first.
    m_client->Flush(m_timeoutMs);
}

bool MessageSender::Flush(int timeoutMs)
{
    return m_client->Flush(timeoutMs);
}

void MessageSender::SendMessageToManager(const QString& text)
{
    m_txSender = text;
    m_trace.AddDebugLine(QStringLiteral("ToManager>>>") + text);
    Send(endpoints::ManagerService, endpoints::ManagerTopic, text);
}

void MessageSender::SendMessageToVeltrana(const QString& text)
{
    m_txSender = text;
    Send(endpoints::BrowserService, endpoints::BrowserTopic, text);
}

void MessageSender::Send(const QString& service, const QString& topic, const QString& text)
{
    // Cleared before the post, so an earlier send's true is not read as the answer to this one.
    m_lastAccepted = false;
    m_client->Post(service, topic, text, m_timeoutMs);
}

} // namespace shell
