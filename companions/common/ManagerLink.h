#pragma once

#include "platform/dde/DdeEndpoint.h"

#include <QObject>

namespace companions {

// A worker's sending side: every report goes to the manager's endpoint as one execute. A
// manager that is absent or busy loses the report; nothing is retried or queued.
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
