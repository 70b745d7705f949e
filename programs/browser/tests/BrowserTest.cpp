#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/tests/DdeTestSupport.h"
#include "programs/browser/Browser.h"
#include "shell/frame/frmMain.h"
#include "shell/startup/BrowserInstance.h"
#include "shell/startup/ThemeRepair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The browser's start-up inside the test process, in a temporary program folder.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(runtime.isValid());
        platform::SetAppPath(program.path());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override
    {
        qunsetenv("VELTRANA_RUNTIME_DIR");
        platform::SetAppPath(QString());
    }
    QString Endpoint() const { return platform::dde::EndpointPath("bravikVeltrana", "VeltranaConfig"); }

    QTemporaryDir program;
    QTemporaryDir runtime;
};

TEST_F(BrowserTest, StartsServesAndLeavesNoEndpointBehind)
{
    struct Row
    {
        const char* name;
        QStringList arguments;
        bool noLoad;
        QString startUrl;
    } rows[] = {
        {"Empty", {}, false, ""},
        {"NoLoad", {"noload"}, true, ""},
        {"QuotedAddress", {"\"http://127.0.0.1/a\""}, false, "http://127.0.0.1/a"},
    };
    for (const Row& row : rows) {
        QFile::remove(program.path() + "/VeltranaIcon.ico");
        {
            shell::BrowserInstance instance;
            shell::Browser browser(instance);
            ASSERT_TRUE(browser.StartBrowser(row.arguments)) << row.name;
            EXPECT_EQ(browser.settings().NoLoadMode, row.noLoad) << row.name;
            EXPECT_EQ(browser.StartUrl(), row.startUrl) << row.name;
            EXPECT_EQ(browser.settings().Theme, shell::DefaultThemeName) << row.name;
            ASSERT_NE(browser.MainFrame(), nullptr);
            EXPECT_TRUE(browser.MainFrame()->isVisible());
            EXPECT_EQ(browser.MainFrame()->windowTitle(), QStringLiteral("星澜浏览器"));
            EXPECT_FALSE(browser.MainFrame()->windowIcon().isNull());
            EXPECT_TRUE(QFile::exists(program.path() + "/VeltranaIcon.ico"));

            // Its endpoint takes messages, and a second start in the same folder hands over.
            // The endpoint answers from this thread, which first finishes showing the frame and
            // the engine's view: on a busy machine that takes longer than a send's usual wait.
            platform::dde::DdeClient client;
            EXPECT_TRUE(dde_test::Send(client, "bravikVeltrana", "VeltranaConfig", "VeltranaManagerIsRunning", 30000))
                << row.name;
            shell::BrowserInstance second;
            EXPECT_TRUE(second.IsSecondLaunch());
        }
        EXPECT_FALSE(QFileInfo::exists(Endpoint())) << row.name;
    }
}

TEST_F(BrowserTest, SecondBrowserObjectHandsOverInsteadOfStarting)
{
    shell::BrowserInstance firstInstance;
    shell::Browser first(firstInstance);
    ASSERT_TRUE(first.StartBrowser({}));
    // Both ends live in this process, and a send does not run the loop: the first cannot answer,
    // so the hand-over gives up quickly instead of waiting as long as a real launch would.
    shell::BrowserInstance::SetHandOverWaits(200, 200);
    shell::BrowserInstance secondInstance;
    shell::Browser second(secondInstance);
    EXPECT_FALSE(second.StartBrowser({"http://127.0.0.1/"}));
    shell::BrowserInstance::SetHandOverWaits(15000, 60000);
    EXPECT_EQ(second.MainFrame(), nullptr);
    EXPECT_EQ(second.ConfigForm(), nullptr);
}

TEST_F(BrowserTest, EndOfTheEventLoopSavesLikeAClose)
{
    // Something ends the loop without closing the window: the settings and the window state are
    // written all the same, before the loop returns.
    shell::BrowserInstance instance;
    shell::Browser browser(instance);
    ASSERT_TRUE(browser.StartBrowser({}));
    // Once the frame has placed itself from the (missing) window state, it is maximised.
    auto* frame = qobject_cast<shell::frmMain*>(browser.MainFrame());
    ASSERT_NE(frame, nullptr);
    QDeadlineTimer deadline(30000);
    while (!frame->Activated() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(frame->Activated());
    browser.settings().NightOnciont = QStringLiteral("40");
    browser.settings().MaximizedFlag = true;
    // exit() ends the loop without the close events that quit() sends to the windows first.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    QFile settings(program.path() + "/User/Vt4Setting.dat");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("<NightOnciont>=40\r\n"));
    QFile state(program.path() + "/User/Vt4Run.dat");
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray stateText = state.readAll();
    EXPECT_TRUE(stateText.contains("<s>T</s>")) << stateText.toStdString();
    EXPECT_FALSE(browser.MainFrame()->isVisible());
}

} // namespace
