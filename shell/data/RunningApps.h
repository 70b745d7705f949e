#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace shell {

// The list of app extensions whose program is running (LstAppRun), refreshed by the timer
// TimAppLst every 250 ms: the sub-folders N of the program folder's Apps/ whose app.ini says
// "type=EXE" and whose program Apps/N/N runs.
class RunningApps : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;

    // True when a process with this executable file name runs.
    using ProcessQuery = std::function<bool(const QString& executable)>;
    // The app type of the extension in Apps/<name>/ ("EXE", "SEARCH", ...).
    using AppTypeQuery = std::function<QString(const QString& name)>;

    explicit RunningApps(QObject* parent = nullptr);

    const QStringList& LstAppRun() const { return m_running; }
    QTimer& TimAppLst() { return m_timer; }

    void SetProcessQuery(ProcessQuery query);
    void SetAppTypeQuery(AppTypeQuery query);

    // One pass of the timer.
    void Refresh();

    // "type=" of Apps/<name>/app.ini; empty when the file or key is missing.
    static QString AppTypeFromDescriptor(const QString& name);

Q_SIGNALS:
    // The list differs from the one before.
    void Changed();

private:
    QTimer m_timer;
    QStringList m_running;
    ProcessQuery m_isRunning;
    AppTypeQuery m_appType;
};

} // namespace shell
