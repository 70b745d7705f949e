#pragma once

#include <QObject>
#include <QString>

namespace platform::dde {
class DdeServer;
}

namespace shell {

class MessageDispatcher;

// The browser's endpoint "bravikVeltrana|VeltranaConfig": keeps the text being handled (TxGetter)
// and hands every text to the dispatcher after the sender has been told "accepted".
class BrowserEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit BrowserEndpoint(MessageDispatcher& dispatcher, QObject* parent = nullptr);
    ~BrowserEndpoint() override;

    // False when the endpoint cannot be served (unsafe runtime folder, or another browser serves
    // it already).
    bool Listen();
    void Close();
    bool IsListening() const;

    QString TxGetter() const { return m_txGetter; }

Q_SIGNALS:
    void Received(const QString& text);

private:
    MessageDispatcher& m_dispatcher;
    platform::dde::DdeServer* m_server; // child
    QString m_txGetter;
};

} // namespace shell
