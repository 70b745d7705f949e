#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace companions {

// Every worker ends as soon as its manager is gone: the watch asks every 10 ms whether the
// manager of this program folder runs and emits ManagerGone once when it does not.
class ManagerWatch : public QObject
{
    Q_OBJECT
public:
    using Probe = std::function<bool()>;

    // The probe defaults to IsExeRunning for the manager's executable.
    explicit ManagerWatch(QObject* parent = nullptr, Probe managerRunning = {});

    void Start(int intervalMs = 10);
    void Stop();
    bool IsActive() const { return m_timer.isActive(); }

    // One test now; true when the manager runs (emits ManagerGone otherwise).
    bool Check();

Q_SIGNALS:
    void ManagerGone();

private:
    Probe m_probe;
    QTimer m_timer;
};

} // namespace companions
