// A card's face tells the debug trace once when it first reaches the window on screen after it
// was shown: from then on its controls are on view and take clicks, which the tests of the
// running browser wait for before they click. A picture taken of it is no such paint.

#include "panels/layer/PictureBox.h"
#include "platform/Trace.h"
#include "tests/support/StandardError.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace panels::test {
namespace {

using testsupport::StandardErrorOf;

// The paint trace is read as on or off once, at the program's first paint: on from the start.
const bool kTraceOn = qputenv("VELTRANA_TRACE", "1");

TEST(PictureBoxTrace, AFaceIsPaintedOnceEachTimeItComesOnScreen)
{
    ASSERT_TRUE(kTraceOn && platform::PaintTraceOn());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    auto host = std::make_unique<QWidget>();
    host->resize(120, 80);
    auto* face = new PictureBox(host.get());
    face->setObjectName(QStringLiteral("Ndw_Pic"));
    face->setGeometry(10, 12, 40, 30);
    face->SetPicture(picture);
    auto* unnamed = new PictureBox(host.get());
    unnamed->setGeometry(60, 12, 40, 30);
    unnamed->SetPicture(picture);
    const QByteArray line = "painted Ndw_Pic at 10,12 40x30\n";

    // Taken as a picture before the window ever showed: off screen.
    const QByteArray grabbed = StandardErrorOf([&] { (void)host->grab(); });
    EXPECT_EQ(grabbed.toStdString(), "drawn off screen Ndw_Pic at 10,12 40x30\n");

    // Each stage and what the trace gets meanwhile: the first paint on screen once, then nothing
    // while it stays (a glowing button repaints it), and once more after it was hidden and shown.
    QByteArray shown = StandardErrorOf([&] {
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        face->repaint();
    });
    EXPECT_EQ(shown.count(line), 1) << shown.constData();
    EXPECT_FALSE(shown.contains("at 60,12")) << "an unnamed box in the trace: " << shown.constData();
    const QByteArray again = StandardErrorOf([&] {
        face->repaint();
        (void)face->grab(); // a snapshot meanwhile, nothing either
        face->repaint();
    });
    EXPECT_EQ(again.toStdString(), "");
    const QByteArray back = StandardErrorOf([&] {
        face->hide();
        face->show();
        face->repaint();
        face->repaint();
    });
    EXPECT_EQ(back.toStdString(), line.toStdString());
}

} // namespace
} // namespace panels::test
