#include "shell/messages/MessageSender.h"

#include "platform/Trace.h"
#include "platform/dde/DdeEndpoint.h"
#include "shell/messages/Endpoints.h"

namespace shell {

MessageSender::MessageSender(platform::Trace& trace, QObject* parent)
    : QObject(parent), m_trace(trace), m_client(new platform::dde::DdeClient(this))
{
}

MessageSender::~MessageSender() = default;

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
    m_lastAccepted = m_client->Execute(service, topic, text, m_timeoutMs);
}

} // namespace shell
