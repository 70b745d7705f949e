// The slide's two pictures: the page being left is on the strip's first frame, the page being
// shown is on the strip by the time its half comes into the container.
#include "imaging/control/tests/SteppedClock.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/FakePageEngine.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

void Paint(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

QColor Middle(const QPixmap& picture)
{
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(SlidePictureTest, EachPictureIsOnTheStripBeforeItComesIntoView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetAppPath(dir.path());
    // The slide steps only as the test moves the clock on.
    imaging::test::SteppedClock clock;
    const imaging::test::DefaultClock installed(&clock);
    shell::Settings settings;
    FakeEngineFactory factory;
    {
        mWB container(settings, PageServices {}, factory);
        container.resize(1000, 600);
        container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
        const QColor colours[] = { QColor(200, 30, 30), QColor(30, 160, 30) };
        for (int i = 0; i < 2; ++i) {
            container.LoadNewIndex(static_cast<qint16>(i));
            factory.engines.at(static_cast<size_t>(i))->Complete(QStringLiteral("http://p%1.test/").arg(i));
            Paint(container.Page(i)->Engine().Widget(), colours[i]);
            ASSERT_FALSE(container.Page(i)->zNoAnimation());
        }
        const auto labels = container.SlideStrip()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        const auto inView = [&](QLabel* label) {
            return QRect(label->mapTo(&container, QPoint(0, 0)), label->size()).intersects(container.rect());
        };

        // From page 0 to 1 from the right, back to 0 from the left.
        for (const int direction : { -1, 1 }) {
            SCOPED_TRACE(direction);
            const int from = container.CurrentPageIndex();
            const int to = 1 - from;
            QSignalSpy finished(&container, &mWB::ChangeUIFinish);
            container.ChangePage(static_cast<qint16>(to), static_cast<qint16>(direction));
            ASSERT_TRUE(container.SlideStrip()->isVisible());
            // The first frame: the page being left fills the container, the other half is
            // beyond its edge.
            EXPECT_TRUE(inView(labels[0]));
            EXPECT_FALSE(inView(labels[1]));
            EXPECT_EQ(Middle(labels[0]->pixmap()), colours[from]);

            // Every tick: a half that shows holds its page's picture.
            int ticks = 0;
            bool shownEmpty = false;
            while (finished.isEmpty() && ticks * mWB::kSlideTickMs < 5000) {
                clock.Advance(mWB::kSlideTickMs);
                ++ticks;
                if (inView(labels[1]) && (labels[1]->pixmap().isNull() || Middle(labels[1]->pixmap()) != colours[to]))
                    shownEmpty = true;
            }
            ASSERT_EQ(finished.count(), 1);
            EXPECT_GT(ticks, 1);
            EXPECT_FALSE(shownEmpty);
            EXPECT_EQ(labels[1]->pixmap().size(), container.size());
            EXPECT_EQ(Middle(labels[1]->pixmap()), colours[to]);
        }
    }
    platform::SetAppPath(QString());
}

} // namespace
