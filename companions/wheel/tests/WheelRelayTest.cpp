/*
 * Drives the relay against a throwaway Xvfb server: clicks are injected with XTest over one
 * connection, the relay watches the root window over its own, and the texts it sends are collected
 * in arrival order. Most tests send through a real DDE client to an endpoint in this same process,
 * while the slow-send test puts in a sender of its own. The relay's timer and socket notifier need
 * a turning event loop, which Pump and PumpUntil supply. A test therefore starts the relay, pumps
 * until Armed has fired, clicks, and pumps again before it looks at the result.
 */
#include "companions/wheel/WheelRelay.h"

#include "platform/dde/DdeEndpoint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using companions::WheelRelay;

namespace {

void Pump(int ms)
{
    // Runs for the full time even when nothing happens, which lets a test show that no further
    // message arrives.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one met during the last pass still counts,
    // and one already true returns without handling events.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// An X server of the test's own: clicks injected there reach no other test's windows, and
// it can be taken away.
class PrivateDisplay
{
public:
    // The display name (":N"), or empty when no Xvfb could be started.
    QString Start()
    {
        // Standard output has to stay readable here because the display number arrives on it; only
        // the error output is passed through.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -displayfd the server picks a free display number itself and writes it to
        // descriptor 1 once it is ready, so parallel runs don't collide.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24")});
        if (!m_server.waitForStarted(5000) || !m_server.waitForReadyRead(10000))
            return QString();
        // The line "99\n" becomes ":99".
        return QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
    }
    void Stop()
    {
        // Makes a second call harmless: the destructor calls Stop again after a test has already
        // taken the server away.
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    ~PrivateDisplay() { Stop(); }

private:
    QProcess m_server;
};

// The browser's endpoint in this process, and the manager's way of sending to it.
class WheelRelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_display = m_server.Start();
        // A skip here leaves out the test body, but TearDown still runs, with no relay and no
        // injector.
        if (m_display.isEmpty())
            GTEST_SKIP() << "Xvfb is not available";
        ASSERT_TRUE(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("VELTRANA_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        // MakeRelay posts to this same pair of names; they have to change together.
        m_browser = std::make_unique<platform::dde::DdeServer>(QStringLiteral("bravikVeltrana"),
                                                               QStringLiteral("VeltranaConfig"));
        ASSERT_TRUE(m_browser->Listen());
        QObject::connect(m_browser.get(), &platform::dde::DdeServer::Execute,
                         [this](const QString& text) { m_received.append(text); });
        m_injector = XOpenDisplay(m_display.toLocal8Bit().constData());
        ASSERT_NE(m_injector, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(m_injector, &event, &error, &major, &minor));
    }

    void TearDown() override
    {
        // The relay goes first, while the X server normally still runs, so its Stop can withdraw
        // the event selection over a working connection.
        m_relay.reset();
        if (m_injector)
            XCloseDisplay(m_injector);
    }

    std::unique_ptr<WheelRelay> MakeRelay()
    {
        return std::make_unique<WheelRelay>([this](const QString& text) {
            m_sender.Post(QStringLiteral("bravikVeltrana"), QStringLiteral("VeltranaConfig"), text);
        });
    }

    void Click(unsigned int button)
    {
        // The relay selects presses only, so the release adds no message; it leaves the button up
        // for the next click.
        XTestFakeButtonEvent(m_injector, button, True, CurrentTime);
        XTestFakeButtonEvent(m_injector, button, False, CurrentTime);
        XFlush(m_injector);
    }

    // Declared first and so destroyed last: the server outlives the relay's connection to it.
    PrivateDisplay m_server;
    QString m_display;
    QTemporaryDir m_runtime;
    std::unique_ptr<platform::dde::DdeServer> m_browser;
    platform::dde::DdeClient m_sender;
    QStringList m_received;
    Display* m_injector = nullptr;
    std::unique_ptr<WheelRelay> m_relay;
};

// Spelled out instead of calling UpMessage and DownMessage, so a change to the wire text fails
// these tests.
const QString Up = QStringLiteral("veltrana.page.scroll:up");
const QString Down = QStringLiteral("veltrana.page.scroll:down");

TEST_F(WheelRelayTest, NothingInTheFirstSecondsThenOneMessagePerNotch)
{
    m_relay = MakeRelay();
    QSignalSpy armed(m_relay.get(), &WheelRelay::Armed);
    QElapsedTimer clock;
    // Started before the relay's timer, so the measured time cannot come out shorter than the real
    // wait for arming.
    clock.start();
    ASSERT_TRUE(m_relay->Start(m_display));

    // Notches before the watch is armed go unseen.
    Pump(300);
    Click(4);
    Click(5);
    ASSERT_TRUE(PumpUntil([&] { return !armed.isEmpty(); }, WheelRelay::ArmIntervalMs + 2000));
    EXPECT_GE(clock.elapsed(), WheelRelay::ArmIntervalMs - 50);
    // Gives a message from the two early clicks time to arrive before the list is checked for
    // being empty.
    Pump(200);
    EXPECT_TRUE(m_received.isEmpty()) << m_received.join(QLatin1Char(' ')).toStdString();

    // Five quick notches: five messages in their order. The horizontal wheel (6, 7), the
    // buttons and moves send nothing.
    Click(4);
    Click(6);
    Click(4);
    Click(1);
    Click(5);
    Click(7);
    Click(3);
    XTestFakeRelativeMotionEvent(m_injector, 5, 5, CurrentTime);
    XFlush(m_injector);
    Click(5);
    Click(4);
    const QStringList expected{Up, Up, Down, Down, Up};
    EXPECT_TRUE(PumpUntil([&] { return m_received.size() >= expected.size(); }));
    // PumpUntil stops at the fifth message; the extra time would let a surplus sixth one show up.
    Pump(300);
    EXPECT_EQ(m_received, expected);
}

TEST_F(WheelRelayTest, RenewedWatchStillSendsOneMessagePerNotch)
{
    m_relay = MakeRelay();
    m_relay->SetArmInterval(100);
    QSignalSpy armed(m_relay.get(), &WheelRelay::Armed);
    ASSERT_TRUE(m_relay->Start(m_display));
    // By now the selection has been made three times. If selections added up, the single click
    // below would give several messages.
    ASSERT_TRUE(PumpUntil([&] { return armed.size() >= 3; }));
    Click(5);
    ASSERT_TRUE(PumpUntil([&] { return !m_received.isEmpty(); }));
    Pump(300);
    EXPECT_EQ(m_received, QStringList{Down});
}

TEST_F(WheelRelayTest, NotchesDuringASlowSendFollowInTheirOrder)
{
    // The first send waits for the browser and lets events run meanwhile (as the message layer
    // does); the notches that come in during the wait are sent after it, one at a time.
    QStringList sent;
    int depth = 0;
    int deepest = 0;
    // The sender refers to locals that are gone when TearDown destroys the relay. That works
    // because Stop clears the queue without sending.
    m_relay = std::make_unique<WheelRelay>([&](const QString& text) {
        ++depth;
        deepest = std::max(deepest, depth);
        sent.append(text);
        // Only the first send injects clicks, otherwise each send would cause more of them. Pump
        // then lets the relay read the three clicks while its outer send is still running.
        if (sent.size() == 1) {
            Click(4);
            Click(4);
            Click(5);
            Pump(400);
        }
        --depth;
    });
    m_relay->SetArmInterval(50);
    QSignalSpy armed(m_relay.get(), &WheelRelay::Armed);
    ASSERT_TRUE(m_relay->Start(m_display));
    ASSERT_TRUE(PumpUntil([&] { return !armed.isEmpty(); }));
    Click(5);
    EXPECT_TRUE(PumpUntil([&] { return sent.size() >= 4; }));
    Pump(200);
    // Down is the click that began the slow send; Up, Up, Down are the 4, 4, 5 queued during it. A
    // depth of 1 shows that SendPending returned at once when entered again.
    EXPECT_EQ(sent, (QStringList{Down, Up, Up, Down}));
    EXPECT_EQ(deepest, 1);
}

TEST_F(WheelRelayTest, OtherProgramsStillReceiveTheirWheel)
{
    // A window of another client under the pointer, asking for button presses.
    Display* other = XOpenDisplay(m_display.toLocal8Bit().constData());
    ASSERT_NE(other, nullptr);
    const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 200, 200, 0,
                                              0, 0);
    XSelectInput(other, window, ButtonPressMask | ExposureMask);
    XMapRaised(other, window);
    XSync(other, False);
    Pump(200);
    // Puts the pointer inside the 200x200 window at the origin, since a button press is delivered
    // to the window under the pointer.
    XTestFakeMotionEvent(m_injector, -1, 100, 100, CurrentTime);
    XFlush(m_injector);

    m_relay = MakeRelay();
    m_relay->SetArmInterval(50);
    QSignalSpy armed(m_relay.get(), &WheelRelay::Armed);
    ASSERT_TRUE(m_relay->Start(m_display));
    ASSERT_TRUE(PumpUntil([&] { return !armed.isEmpty(); }));
    Pump(100);
    Click(4);
    ASSERT_TRUE(PumpUntil([&] { return !m_received.isEmpty(); }));

    bool gotWheel = false;
    // The round trip brings in what the server has sent so far, and False keeps those events
    // queued for the loop below.
    XSync(other, False);
    while (XPending(other) > 0) {
        XEvent event;
        XNextEvent(other, &event);
        if (event.type == ButtonPress && event.xbutton.button == 4)
            gotWheel = true;
    }
    EXPECT_TRUE(gotWheel);
    EXPECT_EQ(m_received, QStringList{Up});
    XDestroyWindow(other, window);
    XCloseDisplay(other);
}

TEST_F(WheelRelayTest, NoDisplayMeansNoRelay)
{
    m_relay = MakeRelay();
    // XOpenDisplay finds no server under this number, so Start returns before it creates a
    // notifier or starts the timer.
    EXPECT_FALSE(m_relay->Start(QStringLiteral(":65000")));
    EXPECT_FALSE(m_relay->IsRunning());
}

TEST_F(WheelRelayTest, LostDisplayStopsTheRelayAndNotTheProgram)
{
    m_relay = MakeRelay();
    m_relay->SetArmInterval(50);
    QSignalSpy armed(m_relay.get(), &WheelRelay::Armed);
    QSignalSpy lost(m_relay.get(), &WheelRelay::DisplayLost);
    ASSERT_TRUE(m_relay->Start(m_display));
    ASSERT_TRUE(PumpUntil([&] { return !armed.isEmpty(); }));
    // The injector is not among the relay's displays, so a break on it would reach Xlib's usual
    // handler and end the test program. It is closed before the server dies, and set to null so
    // TearDown doesn't close it twice.
    XCloseDisplay(m_injector);
    m_injector = nullptr;
    m_server.Stop();
    // The break surfaces when the notifier or the next arming touches the connection: the exit
    // handler sets the lost flag, and ReadEvents then stops the relay and emits DisplayLost.
    EXPECT_TRUE(PumpUntil([&] { return !lost.isEmpty(); }));
    EXPECT_FALSE(m_relay->IsRunning());
}

} // namespace
