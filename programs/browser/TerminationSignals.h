#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace shell {

// SIGTERM and SIGHUP (the end of a desktop session, a service stop, a closed terminal) turned
// into a Qt signal on the event loop, so that the browser can save and close as it does when
// the user closes it. The handler only writes the signal number to a pipe (all it may safely
// do); the notifier on the other end of the pipe raises Received. One per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up (the signals then end the
    // process as before).
    bool IsWatching() const { return m_watching; }

Q_SIGNALS:
    void Received(int signalNumber);

private:
    void Drain();

    bool m_watching = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace shell
