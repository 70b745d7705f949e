#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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
    // Without a dispatcher yet: the endpoint can listen from the first moment of the start-up,
    // long before the windows the dispatcher acts on exist. Texts are accepted and held.
    explicit BrowserEndpoint(QObject* parent = nullptr);
    ~BrowserEndpoint() override;

    // Hands the held texts to `dispatcher` in the order they came, then every later one.
    // `dispatcher` outlives the endpoint.
    void SetDispatcher(MessageDispatcher& dispatcher);

    // False when the endpoint cannot be served (unsafe runtime folder, or another browser serves
    // it already).
    bool Listen();
    void Close();
    bool IsListening() const;

    QString TxGetter() const { return m_txGetter; }
    // Texts accepted and waiting for a dispatcher.
    bool HasHeldTexts() const { return !m_dispatcher && !m_held.isEmpty(); }

Q_SIGNALS:
    void Received(const QString& text);
    // A text was accepted while there is no dispatcher yet: it waits for one.
    void TextHeld(const QString& text);

private:
    void HandleHeld();

    MessageDispatcher* m_dispatcher = nullptr;
    platform::dde::DdeServer* m_server; // child
    QString m_txGetter;
    QStringList m_held; // accepted, not yet handed to the dispatcher
    bool m_handling = false;
};

} // namespace shell
