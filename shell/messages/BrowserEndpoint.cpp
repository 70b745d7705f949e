#include "shell/messages/BrowserEndpoint.h"

#include "platform/dde/DdeEndpoint.h"
#include "shell/messages/Endpoints.h"
#include "shell/messages/MessageDispatcher.h"

namespace shell {

BrowserEndpoint::BrowserEndpoint(MessageDispatcher& dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher),
      m_server(new platform::dde::DdeServer(endpoints::BrowserService, endpoints::BrowserTopic, this))
{
    connect(m_server, &platform::dde::DdeServer::Execute, this, [this](const QString& text) {
        m_txGetter = text;
        Q_EMIT Received(text);
        m_dispatcher.Dispatch(text);
    });
}

BrowserEndpoint::~BrowserEndpoint() = default;

bool BrowserEndpoint::Listen()
{
    return m_server->Listen();
}

void BrowserEndpoint::Close()
{
    m_server->Close();
}

bool BrowserEndpoint::IsListening() const
{
    return m_server->IsListening();
}

} // namespace shell
