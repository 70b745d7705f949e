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

// The browser's two send operations with its one client link (TxSender). A send is synchronous
// and every failure is ignored: the caller goes on as if the message had been delivered.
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

    // Last text put into the link box, and whether its send was accepted.
    QString TxSender() const { return m_txSender; }
    bool LastSendAccepted() const { return m_lastAccepted; }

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
