#include "shell/startup/BrowserInstance.h"

#include "platform/Trace.h"
#include "shell/messages/MessageSender.h"

namespace shell {

BrowserInstance::BrowserInstance() : m_lock(QStringLiteral("Veltrana4")) {}

bool BrowserInstance::IsSecondLaunch()
{
    if (!m_tested) {
        m_second = !m_lock.TryLock();
        m_tested = true;
    }
    return m_second;
}

void BrowserInstance::HandOver(const QString& commandLine)
{
    // This process never serves the browser's endpoint: it only sends.
    platform::Trace trace;
    MessageSender sender(trace);
    sender.SendMessageToVeltrana(QStringLiteral("openveltrana://") + commandLine);
}

} // namespace shell
