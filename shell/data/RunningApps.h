#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QThread;

namespace shell {

// The list of app extensions whose program is running (LstAppRun), refreshed by the timer
// TimAppLst every 250 ms: the sub-folders N of the program folder's Apps/ whose app.ini says
// "type=EXE" and one of whose programs runs as a process of this user (its executable, a link it
// was started through, or a script its interpreter runs, lies in Apps/N/; the way an uninstall
// tells the app's processes apart).
//
// The timer's pass costs the interface thread nothing: the app folders and descriptors are
// looked at again only when the file system reports a change in them, and the process list is
// looked at on a thread of its own, only while some app is a program app (a new process at once,
// every other one every few passes, in case it started another program); a result that differs
// from the list before comes back as Changed. While no app is a program app (and the folders are
// watched) there is nothing to find: the timer rests until the file system reports a change.
class RunningApps : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;

    // True when the app `name`'s program runs (a stand-in for the process list).
    using ProcessQuery = std::function<bool(const QString& name)>;
    // How a pass looks at the processes one by one (the process list by default, see
    // platform/process/ProcessList.h): their ids, a process's executable, whether its command
    // line is there yet, and the program file inside a folder that it runs.
    struct ProcessLook {
        std::function<QList<qint64>()> ids;
        std::function<QString(qint64 pid)> executable;
        std::function<bool(qint64 pid)> hasCommandLine;
        std::function<QString(qint64 pid, const QString& folder)> programInside;
    };
    // The app type of the extension in Apps/<name>/ ("EXE", "SEARCH", ...).
    using AppTypeQuery = std::function<QString(const QString& name)>;

    explicit RunningApps(QObject* parent = nullptr);
    ~RunningApps() override;

    const QStringList& LstAppRun() const { return m_running; }
    QTimer& TimAppLst() { return m_timer; }
    // The timer stopped itself: no app is a program app; a change in the folders starts it.
    bool Resting() const { return m_resting; }

    // Stand-ins, for tests; a pass with either runs on the calling thread.
    void SetProcessQuery(ProcessQuery query);
    void SetAppTypeQuery(AppTypeQuery query);
    // A stand-in for the process list, for tests (every part must be given).
    void SetProcessLook(ProcessLook look);

    // One whole pass, done on the calling thread before it returns.
    void Refresh();

    // "type=" of Apps/<name>/app.ini; empty when the file or key is missing.
    static QString AppTypeFromDescriptor(const QString& name);

Q_SIGNALS:
    // The list differs from the one before.
    void Changed();

private:
    class Scanner;
    void Tick();
    void Take(const QStringList& running);
    void Watch(const QStringList& folders);

    QTimer m_timer;
    QStringList m_running;
    ProcessQuery m_isRunning;
    AppTypeQuery m_appType;
    std::shared_ptr<Scanner> m_scanner;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr; // lives on m_thread
    bool m_passRunning = false;
    bool m_resting = false; // stopped by itself while nothing can be found
    int m_passes = 0;
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace shell
