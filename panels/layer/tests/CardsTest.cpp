/*
 * Checks the page-properties card, the privacy banner, the settings tip and the theme hint: their
 * texts and places, the timing of their fades, and when the host is told to hide the layer. Tests
 * open a card, move the time on with Advance and read the host's log. Take() also empties that
 * log, so calling it just before a press leaves only the effects of that press to be compared.
 */
#include "panels/layer/tests/LayerFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace panels::test {
namespace {

TEST_F(LayerTest, PropertiesShowTheEncryptedLineOnlyForExactHttps)
{
    // The match is case-sensitive and starts at the first character, so capitals or a leading
    // space count as not encrypted. The address line still shows the text exactly as given.
    const struct
    {
        const char* url;
        bool encrypted;
    } cases[] = { { "https://a.cn/", true }, { "HTTPS://a.cn/", false }, { " https://a.cn/", false },
        { "http://a.cn/", false }, { "https:/", false }, { "", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        layer->aShowPagePPg(Picture(), "", QString::fromUtf8(c.url));
        EXPECT_EQ(layer->Label("Pg_Link")->text(),
            c.encrypted ? QStringLiteral("与网站之间的连接已加密")
                        : QStringLiteral("与网站之间的连接未加密"));
        EXPECT_EQ(layer->Label("Pg_Title")->text(), QStringLiteral("网页标题："));
        EXPECT_EQ(layer->Label("Pg_Url")->text(), QStringLiteral("网页地址：") + QString::fromUtf8(c.url));
    }
}

TEST_F(LayerTest, PropertiesCopyPutsTitleAndAddressOnTheClipboard)
{
    layer->aShowPagePPg(Picture(), QStringLiteral("首页"), "https://a.cn/");
    Advance(1000);
    QLabel* link = layer->Label("Pg_Lb(3)");
    EXPECT_EQ(link->text(), QStringLiteral("复制信息"));
    // The first click changes the link's own text; the second shows that copying still works and
    // gives the same text after that.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(
            QGuiApplication::clipboard()->text(), QStringLiteral("网页标题：首页  网页地址：https://a.cn/"));
    }
    EXPECT_EQ(link->text(), QStringLiteral("已经复制标题和地址"));
    EXPECT_TRUE(Shown("Pg_Bj")); // the press on the link did not close the card
    EXPECT_EQ(Opacity("Pg_Bj"), 100);
    // Opening the card again must bring back the link's first text, which the copy replaced.
    layer->aShowPagePPg(Picture(), "x", "y");
    EXPECT_EQ(link->text(), QStringLiteral("复制信息"));
}

TEST_F(LayerTest, PropertiesPressBeforeTheContentShowsHidesTheLayerAtOnce)
{
    layer->aShowPagePPg(Picture(), "t", "u");
    // Early enough that the content is not shown yet; a press now skips the fade and hides the
    // layer at once.
    Advance(60);
    host->Take();
    PressLayer();
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
    EXPECT_FALSE(Shown("Pg_Bj"));
    // Once open, the close button fades it out: 49 → 1, then the layer goes.
    layer->aShowPagePPg(Picture(), "t", "u");
    Advance(1000);
    host->Take();
    Press("Pg_Close2");
    // Half of the closing: the content is already gone, but the host hears nothing until the card
    // itself has faded.
    Advance(150);
    EXPECT_FALSE(Shown("Pg_Pic"));
    EXPECT_TRUE(host->log.isEmpty());
    Advance(150);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, PrivacyBannerOnlyItsButtonLeavesPrivacyMode)
{
    layer->aShowYSM(Picture());
    // The banner reaches 7 pixels past the right edge: 1000 - 230 + 7 = 777. Its button stands 45
    // and 156 pixels inside it, at 822, 205.
    EXPECT_EQ(layer->Control("YSM_Bj")->geometry(), QRect(1000 - 230 + 7, 49, 230, 219));
    EXPECT_EQ(layer->Control("YSM_Cmd")->pos(), QPoint(1000 - 230 + 7 + 45, 49 + 156));
    EXPECT_FALSE(Shown("YSM_Cmd"));
    Advance(120);
    EXPECT_TRUE(Shown("YSM_Cmd"));
    Advance(1000);
    host->Take();
    Press("YSM_Cmd");
    EXPECT_EQ(host->Take(), QStringList { "YSMCancel" }); // after the close began
    EXPECT_EQ(Opacity("YSM_Bj"), 90);
    Advance(1000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });

    layer->aShowYSM(Picture());
    Advance(1000);
    host->Take();
    // A press beside the banner closes it too, but without YSMCancel, so privacy mode stays on.
    PressLayer();
    Advance(1000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, PrivacyBannerOverhangsTheRightEdgeOfANarrowLayer)
{
    host->resize(200, 400);
    layer->aShowYSM(Picture());
    // This gives -23: the left side is cut off, as the position is not held at 0.
    EXPECT_EQ(layer->Control("YSM_Bj")->x(), 200 - 230 + 7);
}

TEST_F(LayerTest, SettingsTipStaysThenFadesAndClosesTheLayer)
{
    layer->aShowSettingTip(Picture());
    EXPECT_EQ(Opacity("Set_Tip"), 100);
    // Centred in the layer: (1000 - 253) / 2 = 373.5 comes out as 374, and (700 - 78) / 2 = 311.
    EXPECT_EQ(layer->Control("Set_Tip")->geometry(), QRect(374, 311, 253, 78));
    host->Take();
    // Set_None 100 → 0 in steps of 5: first at once, then 19 × 30 ms = 570 ms.
    Advance(569);
    EXPECT_EQ(Opacity("Set_Tip"), 100);
    Advance(1);
    EXPECT_EQ(Opacity("Set_Tip"), 95);
    // The tip's own fade takes as long as the wait: from 95 to 0 are 19 steps of 30 ms, so the
    // layer goes at 570 ms and not one earlier.
    Advance(569);
    EXPECT_TRUE(host->log.isEmpty());
    Advance(1);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, SettingsTipEndsAtAPressAndLeavesALaterCardAlone)
{
    layer->aShowSettingTip(Picture());
    Advance(100);
    PressLayer();
    EXPECT_EQ(host->log.last(), "ChangeVisible(0)");
    host->Take();
    // Far longer than the tip's whole course of 1140 ms, so a timer left running would show up as
    // a second ChangeVisible(0).
    Advance(3000);
    EXPECT_TRUE(host->log.isEmpty());

    layer->aShowSettingTip(Picture());
    // The fade began at 570 ms and has made four more steps since, which puts the tip at 75 when
    // the next card takes over. What is left of that fade must not close the layer under the new
    // card.
    Advance(700); // the tip is fading out
    layer->aShowNwd(Picture(), "u", "t", "");
    host->Take();
    Advance(3000);
    EXPECT_TRUE(host->log.isEmpty());
    EXPECT_EQ(Opacity("Nwd_Bj"), 100);
}

TEST_F(LayerTest, ThemeHintStaysButAPressClosesIt)
{
    layer->aShowThemechange(Picture());
    Advance(1000);
    EXPECT_EQ(Opacity("Theme_Change"), 100);
    host->Take();
    // Enter does not close the hint; only the press below does, and at once, without a fade.
    layer->setOKCommand();
    EXPECT_TRUE(host->log.isEmpty());
    EXPECT_TRUE(Shown("Theme_Change"));
    PressLayer();
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
    EXPECT_FALSE(Shown("Theme_Change"));
}

} // namespace
} // namespace panels::test
