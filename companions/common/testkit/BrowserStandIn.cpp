/*
 * Records every text its endpoint receives and lets a test wait for one while events run. The
 * waits search everything received since the last Clear, so a text that came before the call
 * counts too.
 */
#include "BrowserStandIn.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

BrowserStandIn::BrowserStandIn(const QString& service, const QString& topic, QObject* parent)
    : QObject(parent)
    , m_server(service, topic)
{
    connect(&m_server, &platform::dde::DdeServer::Execute, this,
            [this](const QString& text) { m_received.append(text); });
}

bool BrowserStandIn::WaitFor(const std::function<bool(const QString&)>& match, int timeoutMs)
{
    return WaitUntil(
        [&] {
            for (const QString& text : m_received) {
                if (match(text))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

bool BrowserStandIn::WaitForText(const QString& text, int timeoutMs)
{
    return WaitFor([&](const QString& t) { return t == text; }, timeoutMs);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    // The loop is the timer's context object, so a timeout still pending when the wait ends early
    // is dropped with it.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(2);
    loop.exec();
    // Tested afresh because the loop ends the same way for a match and a timeout.
    return condition();
}
