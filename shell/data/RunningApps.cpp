#include "shell/data/RunningApps.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/process/ProcessList.h"
#include "shell/data/AppFolderList.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace shell {

// One pass over the app folders and the process list. The program apps are listed again only
// after a reported change (or on a thorough pass). A process's app is worked out once, when it is
// first seen with its executable; a light pass looks only for new processes, a thorough one
// reads every process's executable again (a process may have started another program since).
class RunningApps::Scanner
{
public:
    struct Result {
        QStringList running;
        bool listed = false;
        QStringList folders; // when listed: every app folder
    };

    Scanner()
        : m_look { platform::AllProcessIds, platform::ExecutablePath, platform::HasCommandLine,
            platform::ProgramFileInside }
    {
    }

    void SetLook(ProcessLook look)
    {
        QMutexLocker locked(&m_lock);
        m_look = std::move(look);
    }
    void MarkChanged() { m_changed = true; }
    void SetUnwatched(bool unwatched) { m_unwatched = unwatched; }
    // True when a light pass could find nothing: the folders were listed and are watched, none
    // changed since, and no app is a program app. Such a pass needs no thread to wake.
    bool NothingToFind() const { return m_noPrograms && !m_changed && !m_unwatched; }

    Result Pass(const ProcessQuery& isRunning, const AppTypeQuery& appType, bool thorough)
    {
        QMutexLocker locked(&m_lock);
        Result result;
        const bool changed = m_changed.exchange(false);
        if (thorough || changed || m_unwatched || appType || !m_listed) {
            m_listed = true;
            result.listed = true;
            result.folders = AppFolderNames();
            m_programs.clear();
            for (const QString& name : result.folders) {
                if ((appType ? appType(name) : AppTypeFromDescriptor(name)) == QLatin1String("EXE"))
                    m_programs.append(name);
            }
            m_noPrograms = m_programs.isEmpty();
        }
        if (isRunning) {
            for (const QString& name : m_programs)
                if (isRunning(name))
                    result.running.append(name);
            return result;
        }
        if (m_programs.isEmpty()) {
            m_known.clear();
            return result;
        }
        const QSet<QString> apps = RunningAppFolders(thorough);
        for (const QString& name : m_programs)
            if (apps.contains(name))
                result.running.append(name);
        return result;
    }

private:
    struct Seen {
        QString executable;
        QString app; // the app folder its program lies in, or ""
    };

    // The names of the app folders that one of this user's processes runs a program from.
    QSet<QString> RunningAppFolders(bool thorough)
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
        now.reserve(m_known.size() + 16);
        for (const qint64 pid : m_look.ids()) {
            const auto it = m_known.constFind(pid);
            Seen seen;
            if (it != m_known.constEnd() && !thorough) {
                seen = *it;
            } else {
                const QString executable = m_look.executable(pid);
                if (executable.isEmpty())
                    continue; // ended, or another user's
                if (it != m_known.constEnd() && it->executable == executable) {
                    seen = *it;
                } else {
                    // Looked at between an exec and the new program's command line, the process
                    // is looked at again next time, not remembered as no app's. Its command line
                    // is asked for before the look: one that came only after the look began
                    // would vouch for a look that saw none, and the app would never be listed.
                    const bool commandLine = m_look.hasCommandLine(pid);
                    seen.executable = executable;
                    const QString program = m_look.programInside(pid, folder);
                    seen.app = program.mid(folder.size()).section(QLatin1Char('/'), 0, 0);
                    if (seen.app.isEmpty() && !commandLine)
                        continue;
                }
            }
            if (!seen.app.isEmpty())
                found.insert(seen.app);
            now.insert(pid, seen);
        }
        m_known = std::move(now);
        return found;
    }

    QMutex m_lock;
    ProcessLook m_look;
    std::atomic<bool> m_changed { false };
    std::atomic<bool> m_unwatched { true };
    std::atomic<bool> m_noPrograms { false }; // set once a listing found no program app
    bool m_listed = false;
    QStringList m_programs;
    QString m_apps;
    QHash<qint64, Seen> m_known;
};

namespace {

// A light pass looks only for new processes; every this many passes one looks at all of them.
constexpr int kThoroughEvery = 8;

} // namespace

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

void RunningApps::SetProcessLook(ProcessLook look)
{
    if (look.ids && look.executable && look.hasCommandLine && look.programInside)
        m_scanner->SetLook(std::move(look));
}

QString RunningApps::AppTypeFromDescriptor(const QString& name)
{
    return platform::KeyValue(AppDescriptorText(name), QStringLiteral("type="));
}

void RunningApps::Refresh()
{
    Take(m_scanner->Pass(m_isRunning, m_appType, true).running);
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
        m_watcher = new QFileSystemWatcher(this);
        const auto changed = [this] {
            m_scanner->MarkChanged();
            // A resting timer has a folder or a descriptor to look at again.
            if (m_resting) {
                m_resting = false;
                m_timer.start();
            }
        };
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("RunningApps"));
        m_worker = new QObject;
        m_worker->moveToThread(m_thread);
        m_thread->start(QThread::LowPriority);
    }
    if (m_running.isEmpty() && m_scanner->NothingToFind()) {
        // No program app, and every folder is watched: no pass could find anything until the
        // watcher reports a change, which starts the timer again. Until then it rests.
        m_resting = true;
        m_timer.stop();
        return;
    }
    const bool thorough = m_passes++ % kThoroughEvery == 0;
    m_passRunning = true;
    const std::shared_ptr<Scanner> scanner = m_scanner;
    QMetaObject::invokeMethod(m_worker, [this, scanner, thorough] {
        const Scanner::Result result = scanner->Pass({}, {}, thorough);
        QMetaObject::invokeMethod(this, [this, result] {
            m_passRunning = false;
            if (result.listed)
                Watch(result.folders);
            Take(result.running);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void RunningApps::Watch(const QStringList& folders)
{
    // The program folder (Apps/ may come later), Apps/, every app folder and its descriptor.
    QStringList paths { QDir::cleanPath(platform::AppPath()) };
    const QString apps = QDir::cleanPath(platform::AppFile(QStringLiteral("Apps\\")));
    if (QFileInfo(apps).isDir())
        paths.append(apps);
    for (const QString& name : folders) {
        paths.append(apps + QLatin1Char('/') + name);
        const QString descriptor = apps + QLatin1Char('/') + name + QStringLiteral("/app.ini");
        if (QFileInfo(descriptor).isFile())
            paths.append(descriptor);
    }
    QStringList watched = m_watcher->directories() + m_watcher->files();
    std::sort(paths.begin(), paths.end());
    std::sort(watched.begin(), watched.end());
    if (paths == watched)
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    const QStringList failed = m_watcher->addPaths(paths);
    // Without a watch on everything every pass looks at the folders again.
    m_scanner->SetUnwatched(!failed.isEmpty());
    // A change between the listing and the new watches would go unseen: one more listing.
    m_scanner->MarkChanged();
}

void RunningApps::Take(const QStringList& running)
{
    if (running != m_running) {
        m_running = running;
        Q_EMIT Changed();
    }
}

} // namespace shell
