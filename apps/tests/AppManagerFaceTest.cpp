// The app manager window at the height its frame shows it: the permission lines stay clear of
// the buttons beneath them (read back from the window's picture).

#include "apps/FrmAppManager.h"
#include "controls/button/mButton.h"
#include "controls/frame/FrmAppManager_Shadow.h"
#include "imaging/codecs/CodecRegistration.h"
#include "resources/Resources.h"

#include <QImage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(AppManagerFace, LastPermissionLineStandsClearOfTheButtons)
{
    InitVeltranaResources();
    imaging::RegisterCodecs();
    apps::FrmAppManager window;
    // The size the frame gives the window (its frame opens at 574 × 320).
    window.setGeometry(controls::FrmAppManager_Shadow::ManagerPlace(QRect(100, 100, 574, 320)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SelectRow(0); // the manager's own row lists all four permissions
    ASSERT_EQ(window.PermissionsText().count(QLatin1Char('\n')), 3);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int buttonsTop = window.EndButton()->y();
    // The lowest dark pixel of the lines, in their column, above the buttons' bottom.
    int lowest = -1;
    for (int y = 184; y < buttonsTop + window.EndButton()->height(); ++y)
        for (int x = 232; x < window.EndButton()->x() - 1; ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) < 3 * 120)
                lowest = y;
        }
    ASSERT_GE(lowest, 0) << "no permission line drawn";
    EXPECT_LE(lowest, buttonsTop - 4) << "the last line reaches row " << lowest << ", the buttons start at " << buttonsTop;
}

} // namespace
