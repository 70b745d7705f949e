#pragma once

#include "platform/dde/DdeEndpoint.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Serves an endpoint in the test process (by default the browser's) and keeps every text it
// receives, in order.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    explicit BrowserStandIn(const QString& service = QStringLiteral("bravikVeltrana"),
                            const QString& topic = QStringLiteral("VeltranaConfig"), QObject* parent = nullptr);

    bool Listen() { return m_server.Listen(); }
    const QStringList& Received() const { return m_received; }
    void Clear() { m_received.clear(); }

    // Runs events until a received text satisfies `match` (true) or the time is up (false).
    bool WaitFor(const std::function<bool(const QString&)>& match, int timeoutMs = 10000);
    bool WaitForText(const QString& text, int timeoutMs = 10000);

private:
    platform::dde::DdeServer m_server;
    QStringList m_received;
};

// Runs events until `condition` holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
