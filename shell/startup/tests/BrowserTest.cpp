/*
 * Runs whole browser starts inside the test process and checks what they leave in the window, the
 * settings, the program folder and the message endpoint. The fixture gives each test its own
 * program and runtime folders. One test walks through several command lines and sees the endpoint
 * go away after each; the other keeps a first browser alive while a second tries to start.
 */
#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/tests/DdeTestSupport.h"
#include "shell/startup/Browser.h"
#include "shell/startup/BrowserInstance.h"
#include "shell/startup/ThemeRepair.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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
        // Both settings hold for the whole process, so they are undone before the temporary
        // folders go away.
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
        // The icon written for the previous row would otherwise satisfy the existence check below.
        QFile::remove(program.path() + "/VeltranaIcon.ico");
        {
            // The inner block destroys the browser and then its instance, in reverse order of
            // declaration, before the endpoint is looked for again.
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
            platform::dde::DdeClient client;
            EXPECT_TRUE(dde_test::Send(client, "bravikVeltrana", "VeltranaConfig", "VeltranaManagerIsRunning"));
            // Made while the first instance still lives, which is what turns it into a second
            // launch.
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
    shell::BrowserInstance secondInstance;
    shell::Browser second(secondInstance);
    // A start that hands over returns false and creates neither window, so callers must expect
    // null from both getters.
    EXPECT_FALSE(second.StartBrowser({"http://127.0.0.1/"}));
    EXPECT_EQ(second.MainFrame(), nullptr);
    EXPECT_EQ(second.ConfigForm(), nullptr);
}

} // namespace
