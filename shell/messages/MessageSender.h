#pragma once

#include <QObject>
#include <QString>

namespace platform {
class Trace;
namespace dde {
class DdeClient;
}
} // namespace platform

namespace shell {

// The browser's two send operations with its client (TxSender). A send queues its text for the
// endpoint and returns at once; the event loop delivers it, and every failure is ignored: the
// caller goes on as if the message had been delivered. What is still queued when the sender is
// destroyed is delivered first (bounded by the time-out), so a process may send and end.
class MessageSender : public QObject
{
    Q_OBJECT
public:
    explicit MessageSender(platform::Trace& trace, QObject* parent = nullptr);
    ~MessageSender() override;

    // To the manager "VeltranaManager|Veltrana4Manager", traced as "ToManager>>>" + text.
    void SendMessageToManager(const QString& text);
    // To the browser's own endpoint "bravikVeltrana|VeltranaConfig" (the hand-over of a second
    // start), not traced.
    void SendMessageToVeltrana(const QString& text);

    // Last text put into the link box, and whether the last send that settled was accepted
    // (false while it is still on its way).
    QString TxSender() const { return m_txSender; }
    bool LastSendAccepted() const { return m_lastAccepted; }

    // Waits, without running the event loop, until every queued text is accepted or has failed
    // (at most timeoutMs). For a process about to end.
    bool Flush(int timeoutMs = 3000);

    // How long a send waits for "accepted" (default 3000 ms).
    void SetTimeout(int ms) { m_timeoutMs = ms; }

private:
    void Send(const QString& service, const QString& topic, const QString& text);

    platform::Trace& m_trace;
    platform::dde::DdeClient* m_client; // child
    QString m_txSender;
    bool m_lastAccepted = false;
    int m_timeoutMs = 3000;
};

} // namespace shell
