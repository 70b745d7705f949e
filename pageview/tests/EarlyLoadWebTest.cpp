// The early load of a start-up address: the engine's first page starts loading before any page
// view exists, and the page view that is handed that page takes the load over when it asks for
// the same address, whether the load is still on its way or has already finished.
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/panels/StartPanel.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pageview {
namespace {

int Count(const QStringList& requests, const QString& path)
{
    return int(std::count(requests.begin(), requests.end(), path));
}

TEST(EarlyLoadWebTest, PageViewTakesTheEarlyLoadOverWithoutAskingAgain)
{
    struct Case {
        const char* name;
        int delayMs; // the page's answer held back that long
        bool waitForLoad; // the page view comes after the page's load event
    };
    for (const Case c : { Case { "still loading", 400, false }, Case { "already loaded", 0, true } }) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        LocalPageServer server;
        ASSERT_TRUE(server.Start());
        server.AddPage(QStringLiteral("/early.html"),
            "<html><head><title>Early Page</title></head><body><p>early</p><script>"
            "addEventListener('load', () => fetch('/loaded'));</script></body></html>",
            "text/html; charset=utf-8", c.delayMs);
        server.AddPage(QStringLiteral("/loaded"), "", "text/plain");
        const QString address = server.Url(QStringLiteral("/early.html"));

        shell::Settings settings;
        auto factory = std::make_unique<WebEngineFactory>();
        factory->StartEarly(address);
        if (c.waitForLoad)
            ASSERT_TRUE(QTest::qWaitFor([&] { return Count(server.Requested(), "/loaded") == 1; }, 30000)) << c.name;
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return Count(server.Requested(), "/early.html") == 1; }, 30000)) << c.name;

        auto main = std::make_unique<QWidget>();
        main->resize(900, 600);
        auto* container = new mWB(settings, PageServices {}, *factory, main.get());
        container->setGeometry(0, 0, 900, 600);
        main->show();
        container->OpenUrl(address);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return container->CurrentPage()->PageTitle() == QStringLiteral("Early Page")
                && !container->CurrentPage()->Engine().IsBusy() && Count(server.Requested(), "/loaded") >= 1;
        }, 30000)) << c.name << " " << container->CurrentPage()->PageTitle().toStdString();
        EXPECT_EQ(container->CurrentPage()->Engine().Location(), address) << c.name;
        // Taken over, not asked for again (a second load would have kept the engine busy until
        // its own request had been answered).
        EXPECT_EQ(Count(server.Requested(), "/early.html"), 1) << c.name;
        EXPECT_EQ(Count(server.Requested(), "/loaded"), 1) << c.name;
        // The start page the view was made with never showed: no start panel was even made.
        EXPECT_EQ(container->CurrentPage()->findChild<StartPanel*>(), nullptr) << c.name;
        main.reset();
        factory.reset();
        platform::SetAppPath(QString());
    }
}

// An early address the page view does not open as a page (a download link, handed on) leaves
// the view on the start page it was made with.
TEST(EarlyLoadWebTest, PageViewThatHandsTheEarlyAddressOnShowsTheStartPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetAppPath(dir.path());
    LocalPageServer server;
    ASSERT_TRUE(server.Start());
    server.AddPage(QStringLiteral("/setup.zip"), "PK", "application/zip");
    const QString address = server.Url(QStringLiteral("/setup.zip"));

    shell::Settings settings;
    auto factory = std::make_unique<WebEngineFactory>();
    factory->StartEarly(address);
    auto main = std::make_unique<QWidget>();
    main->resize(900, 600);
    auto* container = new mWB(settings, PageServices {}, *factory, main.get());
    container->setGeometry(0, 0, 900, 600);
    main->show();
    QString handedOn;
    QObject::connect(container->CurrentPage(), &mWN::ReFileDownload, [&](const QString& link) { handedOn = link; });
    container->OpenUrl(address);
    EXPECT_FALSE(handedOn.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return container->CurrentPage()->PageTitle() == QStringLiteral("起始页")
            && container->CurrentPage()->StartPanel()->isVisible();
    }, 30000)) << container->CurrentPage()->PageTitle().toStdString();
    main.reset();
    factory.reset();
    platform::SetAppPath(QString());
}

} // namespace
} // namespace pageview
