#pragma once

#include "platform/dde/DdeEndpoint.h"

#include <QObject>

namespace companions {

// A worker's sending side: every report goes to the manager's endpoint as one execute. A worker
// serves no endpoint, so it may wait for the "accepted" on its own socket without an event
// loop (nothing can run inside the send), and a report is out before the call returns: the
// worker may end its process right after its last one. A manager that is absent or does not
// accept in time loses the report; nothing is retried.
class ManagerLink : public QObject
{
    Q_OBJECT
public:
    explicit ManagerLink(QObject* parent = nullptr);

    void SendMessageToManager(const QString& text);

private:
    platform::dde::DdeClient* m_sender; // TxSendMessage
};

} // namespace companions
