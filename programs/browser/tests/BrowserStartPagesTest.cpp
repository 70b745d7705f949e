// Which of the frame's pages the browser makes at its start, in this process: with an address on
// the command line the page comes first and the welcome and settings pages are made afterwards,
// or at once when something asks for one of them; a start without an address makes the welcome
// page at once and the settings page and about box after its opening. Pages come from a server
// on 127.0.0.1.
//
// With VELTRANA_SHOTS_DIR set, the frame's picture with each page made on its first need is
// saved there.

#include "mainwindow/form/frmPage.h"
#include "pageview/tests/LocalPageServer.h"
#include "pages/option/FrmOption.h"
#include "pages/welcome/FrmWelPage.h"
#include "platform/AppPath.h"
#include "programs/browser/Browser.h"
#include "shell/frame/frmMain.h"
#include "shell/startup/BrowserInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BrowserStartPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(runtime.isValid());
        platform::SetAppPath(program.path());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        ASSERT_TRUE(server.Start());
        server.AddPage("/one", "<!DOCTYPE html><html><head><title>one</title></head><body></body></html>");
    }
    void TearDown() override
    {
        browser.reset();
        instance.reset();
        qunsetenv("VELTRANA_RUNTIME_DIR");
        platform::SetAppPath(QString());
    }

    shell::frmMain* Start(const QStringList& arguments)
    {
        browser.reset();
        instance = std::make_unique<shell::BrowserInstance>();
        browser = std::make_unique<shell::Browser>(*instance);
        // No manager runs for a browser inside the test: the page form is told one does.
        browser->SetManagerCheck([] { return true; });
        if (!browser->StartBrowser(arguments))
            return nullptr;
        return qobject_cast<shell::frmMain*>(browser->MainFrame());
    }

    static void SaveShot(QWidget& frame, const char* name)
    {
        if (const QByteArray dir = qgetenv("VELTRANA_SHOTS_DIR"); !dir.isEmpty())
            frame.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
    }

    template <typename Page>
    Page* Made(shell::frmMain& frame)
    {
        const QList<Page*> pages = frame.findChildren<Page*>(Qt::FindDirectChildrenOnly);
        EXPECT_LE(pages.size(), 1);
        return pages.value(0);
    }

    QTemporaryDir program;
    QTemporaryDir runtime;
    pageview::LocalPageServer server;
    std::unique_ptr<shell::BrowserInstance> instance;
    std::unique_ptr<shell::Browser> browser;
};

// Asked for before the browser has made them (no turn of the loop since the start), the
// settings page and then the welcome page are made and shown, one at a time, each once; the
// about box, whose check the welcome page reads, comes with them.
TEST_F(BrowserStartPagesTest, AddressStartMakesTheSettingsAndWelcomePagesWhenFirstAskedFor)
{
    shell::frmMain* frame = Start({ server.Url("/one") });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Made<welcome::FrmWelPage>(*frame), nullptr);
    EXPECT_EQ(Made<pages::FrmOption>(*frame), nullptr);
    EXPECT_EQ(browser->About(), nullptr);

    // Only the page asked for is made.
    frame->ChangePage(QStringLiteral("frmoption"));
    auto* option = Made<pages::FrmOption>(*frame);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(Made<welcome::FrmWelPage>(*frame), nullptr);
    EXPECT_TRUE(option->isVisible());
    EXPECT_EQ(option->geometry(), frame->rect());
    SaveShot(*frame, "settings-on-first-need.png");

    frame->ChangePage(QStringLiteral("frmwelpage"));
    auto* welcomePage = Made<welcome::FrmWelPage>(*frame);
    ASSERT_NE(welcomePage, nullptr);
    EXPECT_TRUE(welcomePage->isVisible());
    EXPECT_FALSE(option->isVisible());
    EXPECT_EQ(Made<welcome::FrmWelPage>(*frame), welcomePage);
    EXPECT_EQ(Made<pages::FrmOption>(*frame), option);
    SaveShot(*frame, "welcome-on-first-need.png");

    // The page form, made afterwards, leaves for the welcome page it was given.
    ASSERT_NE(browser->PageForm(), nullptr);
    frame->ChangePage(QStringLiteral("frmpage"));
    EXPECT_FALSE(welcomePage->isVisible());
    EXPECT_TRUE(browser->PageForm()->isVisible());
}

// Left alone, a start on an address makes the two pages by itself once its page is up (loaded
// and given its moment to be drawn: the making holds the thread the page is drawn on), also when
// the page loads just before the usual time for them; a start without one makes the welcome
// page at once and the settings page and about box after the welcome page's opening.
TEST_F(BrowserStartPagesTest, WelcomeAndSettingsPagesAreMadeAfterTheAddressOrAtOnceWithout)
{
    server.AddPage("/late", "<!DOCTYPE html><html><head><title>late</title></head><body></body></html>",
        "text/html; charset=utf-8", 800);
    shell::frmMain* frame = Start({ server.Url("/late") });
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Made<welcome::FrmWelPage>(*frame), nullptr);
    bool madeBeforeThePageWasUp = false;
    QObject::connect(frame, &shell::frmMain::StartHasFinished, frame,
        [&] { madeBeforeThePageWasUp = Made<welcome::FrmWelPage>(*frame) != nullptr; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Made<welcome::FrmWelPage>(*frame) != nullptr; }, 30000));
    EXPECT_TRUE(frame->StartFinished());
    EXPECT_FALSE(madeBeforeThePageWasUp);
    EXPECT_NE(Made<pages::FrmOption>(*frame), nullptr);
    EXPECT_NE(browser->About(), nullptr);
    EXPECT_FALSE(Made<welcome::FrmWelPage>(*frame)->isVisible());
    EXPECT_TRUE(browser->PageForm()->isVisible());

    frame = Start({});
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(Made<welcome::FrmWelPage>(*frame), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Made<pages::FrmOption>(*frame) != nullptr; }, 30000));
    EXPECT_NE(browser->About(), nullptr);
    EXPECT_FALSE(Made<pages::FrmOption>(*frame)->isVisible());
}

} // namespace
