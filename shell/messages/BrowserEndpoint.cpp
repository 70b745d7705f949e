#include "shell/messages/BrowserEndpoint.h"

#include "platform/dde/DdeEndpoint.h"
#include "shell/messages/Endpoints.h"
#include "shell/messages/MessageDispatcher.h"

#include <QPointer>

namespace shell {

BrowserEndpoint::BrowserEndpoint(MessageDispatcher& dispatcher, QObject* parent) : BrowserEndpoint(parent)
{
    m_dispatcher = &dispatcher;
}

BrowserEndpoint::BrowserEndpoint(QObject* parent)
    : QObject(parent),
      m_server(new platform::dde::DdeServer(endpoints::BrowserService, endpoints::BrowserTopic, this))
{
    connect(m_server, &platform::dde::DdeServer::Execute, this, [this](const QString& text) {
        m_held << text;
        if (!m_dispatcher)
            Q_EMIT TextHeld(text);
        else if (!m_handling)
            HandleHeld();
    });
}

void BrowserEndpoint::SetDispatcher(MessageDispatcher& dispatcher)
{
    m_dispatcher = &dispatcher;
    if (!m_handling)
        HandleHeld();
}

void BrowserEndpoint::HandleHeld()
{
    // One text at a time, in the order they came: a text let in while a handler waits on a send
    // of its own joins the queue instead of running inside that handler.
    QPointer<BrowserEndpoint> self(this);
    m_handling = true;
    while (!m_held.isEmpty()) {
        m_txGetter = m_held.takeFirst();
        Q_EMIT Received(m_txGetter);
        m_dispatcher->Dispatch(m_txGetter);
        if (!self)
            return; // the handler ended the endpoint
    }
    m_handling = false;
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
