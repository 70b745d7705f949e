#include "platform/process/SingleInstance.h"

#include "platform/dde/DdeEndpoint.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace platform {

namespace {

// Program names become file names: keep letters, digits and a few safe marks.
QString SafeName(const QString& name)
{
    QString safe;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            safe += c;
        else
            safe += QLatin1Char('_');
    }
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

} // namespace

SingleInstance::SingleInstance(const QString& programName) : m_program(programName) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockFilePath() const
{
    const QString dir = dde::RuntimeDir();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/") + SafeName(m_program) + QStringLiteral(".lock");
}

bool SingleInstance::TryLock()
{
    if (m_lock && m_lock->isLocked())
        return true;
    const QString path = LockFilePath();
    if (path.isEmpty())
        return true;
    // The lock records its holder's program name, and a live holder whose process has another
    // name is taken for a stale lock: before any application object exists, record the
    // executable's own name.
    if (QCoreApplication::applicationName().isEmpty()) {
        const QString self = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
        if (!self.isEmpty())
            QCoreApplication::setApplicationName(self);
    }
    m_lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale, never its age.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

} // namespace platform
