#pragma once

#include "platform/dde/DdeEndpoint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace dde_test {

// Runs events until `done` holds or `ms` passed; returns whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    // Asked once a round: a condition may act (send, type) as it asks.
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return held;
}

// Posts one text and runs events until it settles: whether it was accepted.
inline bool Send(platform::dde::DdeClient& client, const QString& service, const QString& topic,
                 const QString& text, int timeoutMs = 3000)
{
    std::optional<bool> result;
    const auto c = QObject::connect(&client, &platform::dde::DdeClient::Settled, &client,
                                    [&](const QString&, bool accepted) {
                                        if (!result)
                                            result = accepted;
                                    });
    if (client.Post(service, topic, text, timeoutMs))
        WaitUntil([&] { return result.has_value(); }, timeoutMs + 5000);
    QObject::disconnect(c);
    return result.value_or(false);
}

// An endpoint served by a thread of its own, for sends that block the test's thread.
class ThreadedReceiver
{
public:
    ThreadedReceiver(const QString& service, const QString& topic)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this, service, topic] {
                m_server = new platform::dde::DdeServer(service, topic);
                m_listening = m_server->Listen();
                QObject::connect(m_server, &platform::dde::DdeServer::Execute, m_server,
                                 [this](const QString& text) {
                                     QMutexLocker lock(&m_mutex);
                                     m_texts << text;
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    ~ThreadedReceiver()
    {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool IsListening() const { return m_listening; }
    // Waits without running the caller's event loop.
    bool WaitForCount(int count, int ms = 5000) const
    {
        QDeadlineTimer deadline(ms);
        while (Texts().size() < count && !deadline.hasExpired())
            QThread::msleep(1);
        return Texts().size() >= count;
    }
    QStringList Texts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_texts;
    }

private:
    QThread m_thread;
    QObject m_context;
    platform::dde::DdeServer* m_server = nullptr;
    bool m_listening = false;
    mutable QMutex m_mutex;
    QStringList m_texts;
};

// Every test gets a private runtime folder, so endpoints never meet those of other tests.
class RuntimeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void TearDown() override { qunsetenv("VELTRANA_RUNTIME_DIR"); }

    QTemporaryDir m_runtime;
};

} // namespace dde_test
