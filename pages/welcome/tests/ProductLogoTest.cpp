// The welcome page's logo is the program's icon, with the product's one name beside it.

#include "pages/welcome/WelcomePictures.h"
#include "resources/Resources.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The icon is expected at (6, 8) in the logo, leaving 8 rows above and below its 44 in the height
// of 60.
TEST(ProductLogo, IsTheProgramIconBesideTheName)
{
    InitVeltranaResources();
    const QImage logo = welcome::pictures::ProductLogo().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(logo.size(), QSize(190, 60));
    const QImage icon = QIcon(QStringLiteral(":/res/ICO/ICO")).pixmap(QSize(44, 44)).toImage().convertToFormat(QImage::Format_ARGB32);
    // Both size checks must stop the test, since the loops read pixels at fixed positions.
    ASSERT_EQ(icon.size(), QSize(44, 44));
    int differing = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x) {
            const QRgb a = logo.pixel(6 + x, 8 + y), b = icon.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                    + std::abs(qAlpha(a) - qAlpha(b))
                > 24)
                ++differing;
        }
    // Whole-number division gives 1936 / 50 = 38, so at most 37 pixels may differ by more than 24
    // over the four channels.
    EXPECT_LT(differing, 44 * 44 / 50) << differing << " pixels differ from the program icon";
}

} // namespace
