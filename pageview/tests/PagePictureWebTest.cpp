// The page picture that a switch slides in is the page view's area exactly as a grab of the
// whole page view shows it, whether the page or a panel is on view.
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/LocalPageServer.h"
#include "pageview/tests/WaitFor.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

using pageview::test::WaitFor;

QImage Pixels(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

// A page whose four edges each have a colour of their own, so that a picture taken a pixel off
// in any direction differs from the page view's own.
const char* const kEdgesPage =
    "<html><head><title>Edges</title><style>html,body{margin:0;height:100%;overflow:hidden}"
    "body{box-sizing:border-box;border-style:solid;border-width:6px 8px 10px 12px;"
    "border-color:rgb(220,20,20) rgb(20,180,20) rgb(20,20,220) rgb(200,160,0);"
    "background:linear-gradient(90deg,#fff,#000)}</style></head><body></body></html>";

TEST(PagePictureWebTest, PictureEqualsTheWholePageViewWithThePageOrAPanelOnView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetAppPath(dir.path());
    LocalPageServer server;
    ASSERT_TRUE(server.Start());
    server.AddPage(QStringLiteral("/edges.html"), kEdgesPage);
    shell::Settings settings;
    {
        WebEngineFactory factory;
        mWB container(settings, PageServices {}, factory);
        container.resize(640, 480);
        container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
        mWN* page = container.Page(0);
        ASSERT_TRUE(page);
        // The start panel covers the new page: its picture is the panel's.
        ASSERT_TRUE(WaitFor([&] { return container.rNoAnimation(); }));
        EXPECT_EQ(Pixels(page->zGetPageScreenshot()), Pixels(page->grab()));

        container.OpenUrl(server.Url(QStringLiteral("/edges.html")));
        const auto red = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 60 && qBlue(c) < 60; };
        const auto ochre = [](QRgb c) { return qRed(c) > 160 && qGreen(c) > 120 && qBlue(c) < 60; };
        ASSERT_TRUE(WaitFor([&] {
            const QImage shot = Pixels(page->grab());
            return !container.rNoAnimation() && red(shot.pixel(shot.width() / 2, 1))
                && ochre(shot.pixel(4, shot.height() / 2));
        }));
        const QImage whole = Pixels(page->grab());
        const QImage picture = Pixels(page->zGetPageScreenshot());
        EXPECT_EQ(picture.size(), page->size());
        EXPECT_EQ(picture, whole);
        // The edges are where the page view shows them.
        EXPECT_TRUE(red(picture.pixel(picture.width() / 2, 0)));
        EXPECT_TRUE(ochre(picture.pixel(0, picture.height() / 2)));
    }
    platform::SetAppPath(QString());
}

} // namespace
