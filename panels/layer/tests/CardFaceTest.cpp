// What the page-properties card and the message box show above their first lines (read back
// from their pictures): a header with the logo and the card's name, and the logo before the
// message's title.

#include "panels/layer/tests/LayerFixture.h"
#include "resources/Resources.h"

#include <QImage>

namespace panels::test {
namespace {

// How many dark pixels `area` of the widget's picture holds.
int DarkPixels(QWidget* widget, const QRect& area)
{
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) < 3 * 200)
                ++dark;
        }
    return dark;
}

TEST_F(LayerTest, PropertiesCardAndMessageBoxCarryAHeadAboveTheirLines)
{
    InitVeltranaResources();
    layer->aShowPagePPg(Picture(), QStringLiteral("标题"), QStringLiteral("http://a.cn/"));
    QWidget* card = layer->Control(QStringLiteral("Pg_Pic"));
    ASSERT_NE(card, nullptr);
    // The first section starts 72 pixels down; the band above it names the card.
    EXPECT_GT(DarkPixels(card, QRect(20, 8, card->width() - 40, 56)), 80) << "the card's head is empty";

    layer->aShowMsgBox(Picture(), QStringLiteral("开启隐私模式"), QStringLiteral("说明"), true, QStringLiteral("flag"));
    QWidget* box = layer->Control(QStringLiteral("Msg_Pic"));
    ASSERT_NE(box, nullptr);
    // The title stands 76 pixels in; the logo fills the place before it, level with it.
    EXPECT_GT(DarkPixels(box, QRect(24, 6, 48, 40)), 80) << "nothing before the title";
}

} // namespace
} // namespace panels::test
