#include "shell/startup/BrowserInstance.h"

#include "platform/Trace.h"
#include "shell/messages/MessageSender.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace shell {

BrowserInstance::BrowserInstance() : m_lock(QStringLiteral("Veltrana4")) {}

bool BrowserInstance::IsSecondLaunch()
{
    if (!m_tested) {
        // The lock records its holder's program name, and a live holder whose process has another
        // name counts as stale: record the executable's own name.
        if (QCoreApplication::applicationName().isEmpty()) {
            const QString self =
                QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
            QCoreApplication::setApplicationName(self.isEmpty() ? QStringLiteral("Veltrana4") : self);
        }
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
