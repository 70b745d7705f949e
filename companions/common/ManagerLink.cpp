/*
 * Sends each text to the manager's endpoint through a DdeClient owned as a child object; callers
 * learn nothing of the outcome.
 */
#include "companions/common/ManagerLink.h"

#include "companions/common/CompanionNames.h"

namespace companions {

ManagerLink::ManagerLink(QObject* parent)
    : QObject(parent)
    , m_sender(new platform::dde::DdeClient(this))
{
}

void ManagerLink::SendMessageToManager(const QString& text)
{
    m_sender->Execute(ManagerService(), ManagerTopic(), text); // blocking, no event loop
}

} // namespace companions
