#include "shell/data/RunningApps.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/process/ProcessList.h"
#include "shell/data/AppFolderList.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThread>

namespace shell {

// One pass over the app folders and the process list. A process's app is worked out once, when
// it is first seen with its executable, and kept while it lives with that executable: a pass
// over an unchanged machine reads one link for each process and nothing else.
class RunningApps::Scanner
{
public:
    QStringList Pass(const ProcessQuery& isRunning, const AppTypeQuery& appType)
    {
        QMutexLocker locked(&m_lock);
        QStringList programs;
        for (const QString& name : AppFolderNames()) {
            if ((appType ? appType(name) : AppTypeFromDescriptor(name)) == QLatin1String("EXE"))
                programs.append(name);
        }
        if (isRunning) {
            QStringList running;
            for (const QString& name : programs)
                if (isRunning(name))
                    running.append(name);
            return running;
        }
        if (programs.isEmpty()) {
            m_known.clear();
            return {};
        }
        const QSet<QString> apps = RunningAppFolders();
        QStringList running;
        for (const QString& name : programs)
            if (apps.contains(name))
                running.append(name);
        return running;
    }

private:
    struct Seen {
        QString executable;
        QString app; // the app folder its program lies in, or ""
    };

    // The names of the app folders that one of this user's processes runs a program from.
    QSet<QString> RunningAppFolders()
    {
        const QString apps = QFileInfo(platform::AppFile(QStringLiteral("Apps\\"))).canonicalFilePath();
        if (apps != m_apps) {
            m_apps = apps;
            m_known.clear();
        }
        QSet<QString> found;
        if (apps.isEmpty())
            return found;
        const QString folder = apps + QLatin1Char('/');
        QHash<qint64, Seen> now;
        for (const qint64 pid : platform::AllProcessIds()) {
            const QString executable = platform::ExecutablePath(pid);
            if (executable.isEmpty())
                continue; // ended, or another user's
            const auto it = m_known.constFind(pid);
            Seen seen;
            if (it != m_known.constEnd() && it->executable == executable) {
                seen = *it;
            } else {
                seen.executable = executable;
                const QString program = platform::ProgramFileInside(pid, folder);
                seen.app = program.mid(folder.size()).section(QLatin1Char('/'), 0, 0);
            }
            if (!seen.app.isEmpty())
                found.insert(seen.app);
            now.insert(pid, seen);
        }
        m_known = std::move(now);
        return found;
    }

    QMutex m_lock;
    QString m_apps;
    QHash<qint64, Seen> m_known;
};

RunningApps::RunningApps(QObject* parent)
    : QObject(parent)
    , m_scanner(std::make_shared<Scanner>())
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RunningApps::Tick);
}

RunningApps::~RunningApps()
{
    if (m_thread) {
        // A pass under way ends first; what it sends back goes with this object.
        m_thread->quit();
        m_thread->wait();
        delete m_worker;
        delete m_thread;
    }
}

void RunningApps::SetProcessQuery(ProcessQuery query)
{
    if (query)
        m_isRunning = std::move(query);
}

void RunningApps::SetAppTypeQuery(AppTypeQuery query)
{
    if (query)
        m_appType = std::move(query);
}

QString RunningApps::AppTypeFromDescriptor(const QString& name)
{
    return platform::KeyValue(AppDescriptorText(name), QStringLiteral("type="));
}

void RunningApps::Refresh()
{
    Take(m_scanner->Pass(m_isRunning, m_appType));
}

void RunningApps::Tick()
{
    if (m_isRunning || m_appType) {
        Refresh();
        return;
    }
    if (m_passRunning)
        return; // the last pass has not come back yet: no passes pile up
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("RunningApps"));
        m_worker = new QObject;
        m_worker->moveToThread(m_thread);
        m_thread->start(QThread::LowPriority);
    }
    m_passRunning = true;
    const std::shared_ptr<Scanner> scanner = m_scanner;
    QMetaObject::invokeMethod(m_worker, [this, scanner] {
        const QStringList running = scanner->Pass({}, {});
        QMetaObject::invokeMethod(this, [this, running] {
            m_passRunning = false;
            Take(running);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void RunningApps::Take(const QStringList& running)
{
    if (running != m_running) {
        m_running = running;
        Q_EMIT Changed();
    }
}

} // namespace shell
