/*
 * Checks what a sender delivers, traces and reports as accepted, first with nobody listening and
 * then against servers opened inside the test itself. Each test gets its own temporary folder,
 * named in an environment variable for as long as the test runs. Servers must be listening before
 * the first send, and arrival is waited for, not assumed.
 */
#include "shell/messages/MessageSender.h"

#include "platform/Trace.h"
#include "platform/dde/DdeEndpoint.h"
#include "shell/messages/Endpoints.h"
#include "platform/dde/tests/DdeTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::dde::DdeServer;
namespace endpoints = shell::endpoints;

namespace {

class MessageSenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs with the variable unset.
        ASSERT_TRUE(runtime.isValid());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override { qunsetenv("VELTRANA_RUNTIME_DIR"); }

    QTemporaryDir runtime;
    platform::Trace trace;
    // Built from the trace, so it is declared after it and destroyed before it. Both exist before
    // SetUp sets the variable; only the sends come later.
    shell::MessageSender sender{trace};
};

TEST_F(MessageSenderTest, SendingToAMissingManagerIsTracedAndOtherwiseSilent)
{
    sender.SendMessageToManager("veltranarepairnet://TYPE=all\\\\\\");
    // The text is kept even though nobody took it. The literal ends in three backslashes, which
    // must come through unchanged.
    EXPECT_EQ(sender.TxSender(), "veltranarepairnet://TYPE=all\\\\\\");
    EXPECT_FALSE(sender.LastSendAccepted());
    EXPECT_EQ(trace.Lines(), QStringList({"ToManager>>>veltranarepairnet://TYPE=all\\\\\\"}));
}

TEST_F(MessageSenderTest, EachOperationReachesItsOwnEndpoint)
{
    DdeServer manager(endpoints::ManagerService, endpoints::ManagerTopic);
    DdeServer browser(endpoints::BrowserService, endpoints::BrowserTopic);
    ASSERT_TRUE(manager.Listen());
    ASSERT_TRUE(browser.Listen());
    QStringList atManager, atBrowser;
    QObject::connect(&manager, &DdeServer::Execute, &manager, [&](const QString& t) { atManager << t; });
    QObject::connect(&browser, &DdeServer::Execute, &browser, [&](const QString& t) { atBrowser << t; });

    sender.SendMessageToManager(QStringLiteral("成功"));
    sender.SendMessageToVeltrana("openveltrana://");
    ASSERT_TRUE(dde_test::WaitUntil([&] { return atManager.size() == 1 && atBrowser.size() == 1; }));
    // Acceptance is waited for separately, since the texts having arrived does not show that the
    // sender has its answer yet.
    EXPECT_TRUE(dde_test::WaitUntil([&] { return sender.LastSendAccepted(); }));

    EXPECT_EQ(atManager, QStringList({QStringLiteral("成功")}));
    EXPECT_EQ(atBrowser, QStringList({"openveltrana://"}));
    // Only the send to the manager is traced.
    EXPECT_EQ(trace.Lines(), QStringList({QStringLiteral("ToManager>>>成功")}));
}

TEST_F(MessageSenderTest, AHandOverIsOutBeforeTheSecondStartEnds)
{
    // The second start sends its command line and ends at once: its sender delivers what is
    // queued before it goes.
    dde_test::ThreadedReceiver browser(endpoints::BrowserService, endpoints::BrowserTopic);
    ASSERT_TRUE(browser.IsListening());
    {
        // The inner block destroys the sender before the checks below, as the end of a process
        // would.
        platform::Trace ownTrace;
        shell::MessageSender second(ownTrace);
        second.SendMessageToVeltrana("openveltrana://a");
    }
    EXPECT_TRUE(browser.WaitForCount(1));
    EXPECT_EQ(browser.Texts(), QStringList({"openveltrana://a"}));
}

} // namespace
