#include "panels/layer/tests/LayerFixture.h"
#include "panels/layer/ToolBoxCard.h"

#include "panels/layer/FourWayMenu.h"

#include <QLineEdit>
#include <QMenu>

#include <functional>
#include <vector>

namespace panels::test {
namespace {

// Every carrier the outside click tests, in its order. Each row is checked with every later
// card shown as well, so a card that answers out of turn shows up.
struct OrderRow
{
    const char* shown; // what the click tests
    const char* fading; // what must take one step down (null: the layer hides at once)
};
const OrderRow kOrder[] = {
    { "Fav_Bj", "Fav_Bj" },
    { "Msg_Bj", "Msg_Bj" },
    { "His_Bj", "His_Bj" },
    { "Tol_Pic", "Tol_SearchTextBj" },
    { "Url_Pic", nullptr },
    { "Dwn_Bj", "Dwn_Bj" },
    { "Ndw_Bj", "Ndw_Bj" },
    { "YSM_Bj", "YSM_Bj" },
    { "Msr_R", "Msr_R" },
    { "App_Bj", "App_Bj" },
    { "Sch_Bj", "Sch_Bj" },
    { "Qm_Bj", "Qm_Bj" },
    { "Qle_Bj", "Qle_Bj" },
    { "Pg_Pic", "Pg_Bj" },
    { "Nwd_Bj", "Nwd_Bj" },
    { "Theme_Change", nullptr },
};

TEST_F(LayerTest, OutsideClickActsOnTheFirstShownCardOnly)
{
    const int n = int(std::size(kOrder));
    for (int row = 0; row < n; ++row) {
        SCOPED_TRACE(kOrder[row].shown);
        layer->setGeometry(0, 0, host->width(), host->height());
        layer->show();
        QStringList carriers;
        for (int i = row; i < n; ++i) {
            layer->Control(QLatin1String(kOrder[i].shown))->show();
            for (const char* c : { kOrder[i].shown, kOrder[i].fading }) {
                if (c && layer->Image(QLatin1String(c))) {
                    layer->Image(QLatin1String(c))->SetOpacity(100);
                    carriers << QLatin1String(c);
                }
            }
        }
        qobject_cast<QLineEdit*>(layer->Control(QStringLiteral("Url_Txt")))->setText(QStringLiteral("abc"));
        host->Take();

        layer->OutsideClick();

        if (!kOrder[row].fading) {
            EXPECT_TRUE(host->log.contains(QStringLiteral("ChangeVisible(0)")));
            EXPECT_EQ(host->log.contains(QStringLiteral("zChangeUrl(abc)")), row == 4);
            for (const QString& c : carriers)
                EXPECT_TRUE(layer->Control(c)->isHidden()) << c.toStdString();
        } else {
            EXPECT_TRUE(host->log.isEmpty()) << host->log.join(' ').toStdString();
            const QString fading = QLatin1String(kOrder[row].fading);
            EXPECT_EQ(layer->Image(fading)->Opacity(), 90);
            for (const QString& c : carriers) {
                if (c != fading) {
                    EXPECT_EQ(layer->Image(c)->Opacity(), 100) << c.toStdString();
                }
            }
        }
        if (row == 3) {
            EXPECT_EQ(layer->ToolBox().TolSlideTarget(), layer->width());
        }
        layer->aHideAll();
    }
    // Nothing shown: the layer goes.
    host->Take();
    layer->OutsideClick();
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, HidingPassesOverThePopupMenus)
{
    // The names are the layer's real pop-up menus (shown here without reaching the screen, so
    // that no pop-up takes the shared display's pointer).
    const char* const menus[] = { "MnTextMenu", "MnDownload", "MnNewDownload" };
    for (const char* menu : menus) {
        auto* popup = qobject_cast<QMenu*>(layer->Control(QLatin1String(menu)));
        ASSERT_NE(popup, nullptr) << menu;
        EXPECT_FALSE(popup->actions().isEmpty()) << menu;
        popup->setAttribute(Qt::WA_DontShowOnScreen);
        popup->show();
    }
    layer->aShowMsgBox(Picture(), "t", "m");
    layer->HideControl();
    for (const char* menu : menus)
        EXPECT_TRUE(Shown(menu)) << menu;
    EXPECT_FALSE(Shown("Msg_Bj"));
    for (const char* menu : menus)
        layer->Control(QLatin1String(menu))->hide();
}

TEST_F(LayerTest, OpeningAnotherCardDropsTheOpenOneWithoutItsResult)
{
    layer->aShowMsgBox(Picture(), "t", "m", true, "exit");
    Advance(1000);
    Press("Msg_Ok2"); // closing with the answer OK...
    Advance(60);
    layer->aShowNwd(Picture(), "u", "text", "");
    Advance(2000);
    EXPECT_FALSE(Shown("Msg_Bj"));
    EXPECT_FALSE(host->log.join(' ').contains("MsgBoxChoose")); // ...never reported
    EXPECT_TRUE(Shown("Nwd_Bj"));
    EXPECT_EQ(Opacity("Nwd_Bj"), 100);
}

// A card replaced while it still fades (in or out) does not come back when its fade would have
// ended: its buttons stay hidden and its closing does not take the layer from the new card.
TEST_F(LayerTest, ACardReplacedMidFadeStaysGone)
{
    for (const bool closing : { false, true }) {
        SCOPED_TRACE(closing ? "closing" : "opening");
        layer->aShowNwd(Picture(), "u", "text", "download", "/tmp");
        Advance(closing ? 1000 : 30);
        if (closing)
            layer->OutsideClick();
        Advance(30);
        host->Take();
        layer->aShowDownload(Picture());
        Advance(3000);
        for (const char* notice : { "Nwd_Bj", "Nwd_Text", "Nwd_Ok", "Nwd_Cancel" })
            EXPECT_FALSE(Shown(notice)) << notice;
        EXPECT_TRUE(Shown("Dwn_Bj"));
        EXPECT_FALSE(host->log.contains(QStringLiteral("ChangeVisible(0)"))) << host->log.join(' ').toStdString();
        layer->HideControl();
    }
}

TEST_F(LayerTest, AnyButtonOnTheBareLayerClosesTheCard)
{
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        layer->aShowNwd(Picture(), "u", "text", "");
        Advance(1000);
        host->Take();
        PressLayer(button, QPoint(500, 600));
        Advance(1000);
        EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
    }
}

TEST_F(LayerTest, OutsideClickDuringTheClosingFadeGoesOnFromWhereItStands)
{
    layer->aShowNwd(Picture(), "u", "text", "");
    Advance(1000);
    host->Take();
    layer->OutsideClick();
    Advance(60);
    EXPECT_EQ(Opacity("Nwd_Bj"), 70);
    layer->OutsideClick();
    EXPECT_EQ(Opacity("Nwd_Bj"), 60);
    Advance(2000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, EnterActsOnlyOnCardsWithADefaultButton)
{
    layer->setGeometry(0, 0, host->width(), host->height());
    layer->show();
    for (const char* card : { "Fav_Bj", "His_Bj", "YSM_Bj", "Qle_Bj" }) {
        layer->Control(QLatin1String(card))->show();
        host->Take();
        layer->setOKCommand();
        EXPECT_TRUE(host->log.isEmpty()) << card;
        layer->aHideAll();
    }
}

TEST_F(LayerTest, aMDClosesLikeAPressAndStopsTheQuickMenuHover)
{
    layer->aShowYSM(Picture());
    Advance(1000);
    host->Take();
    layer->aMD();
    EXPECT_TRUE(layer->FourWay().QMenuClosing());
    Advance(1000);
    EXPECT_EQ(host->Take(), QStringList { "ChangeVisible(0)" });
}

TEST_F(LayerTest, ThePictureStaysAfterClosingUntilTheNextOpening)
{
    const QPixmap first = Picture();
    layer->aShowYSM(first);
    EXPECT_EQ(layer->Background().cacheKey(), first.cacheKey());
    layer->HideControl();
    EXPECT_EQ(layer->Background().cacheKey(), first.cacheKey());
    const QPixmap second = Picture();
    layer->aShowSettingTip(second);
    EXPECT_EQ(layer->Background().cacheKey(), second.cacheKey());
}

} // namespace
} // namespace panels::test

namespace panels::test {
namespace {

TEST_F(LayerTest, MessageHubSeesTheLayersOwnVisibility)
{
    shell::PanelLayerServices& services = *layer;
    EXPECT_FALSE(services.IsVisible());
    layer->aShowPagePPg(Picture(), "t", "https://a.cn/");
    EXPECT_TRUE(services.IsVisible());
    layer->HideControl();
    EXPECT_FALSE(services.IsVisible());
}

TEST_F(LayerTest, VeilWithoutTheBoxPassesPressesToTheOutsideClick)
{
    // The new-download dialog stands on the veil without the message box.
    layer->setGeometry(0, 0, host->width(), host->height());
    layer->show();
    layer->Control("Msg_Bj2")->show();
    layer->Control("Ndw_Bj")->show();
    layer->Image("Ndw_Bj")->SetOpacity(100);
    layer->Image("Msg_Bj2")->SetOpacity(100);
    PressLayer();
    EXPECT_EQ(Opacity("Ndw_Bj"), 90);
    EXPECT_EQ(Opacity("Msg_Bj2"), 90);
}

TEST_F(LayerTest, CloseButtonsShowTheirHoverAndPressedLooks)
{
    layer->aShowMsgBox(Picture(), "t", "m");
    Advance(1000);
    imaging::PngImage* close = layer->Image("Msg_Close");
    EXPECT_EQ(close->Opacity(), 20);
    emit close->MouseEnter();
    Advance(1000);
    EXPECT_EQ(close->Opacity(), 50);
    emit close->MouseExit();
    Advance(1000);
    EXPECT_EQ(close->Opacity(), 20);

    layer->aShowPagePPg(Picture(), "t", "u");
    Advance(1000);
    imaging::PngImage* pg = layer->Image("Pg_Close");
    EXPECT_EQ(pg->Opacity(), 30);
    EXPECT_EQ(pg->grayScale(), 6);
    emit pg->MouseDown(1, 0, 0, 0);
    EXPECT_TRUE(pg->ShadowEnabled());
    Advance(1000);
    EXPECT_EQ(pg->Opacity(), 50);
    emit pg->MouseUp(1, 0, 0, 0);
    EXPECT_FALSE(pg->ShadowEnabled());
    Advance(1000);
    EXPECT_EQ(pg->Opacity(), 30);
}

// An app may send an open command again and again. Asked again while it fades in or stands, a
// panel keeps its fade and its face: the face comes halfway through the first fade and stays,
// and the host is asked to show the layer once. Asked again while it closes, it opens anew.
TEST_F(LayerTest, OpeningAnOpenOrOpeningPanelAgainLeavesItsFadeAndFace)
{
    struct Row
    {
        const char* background;
        const char* face;
        std::function<void()> open;
    };
    const std::vector<Row> rows = {
        { "Dwn_Bj", "Dwn_Pic", [this] { layer->aShowDownload(Picture()); } },
        { "His_Bj", "His_Pic", [this] { layer->aShowHistory(Picture()); } },
        { "App_Bj", "App_Box", [this] { layer->aShowAppBox(Picture()); } },
        { "YSM_Bj", "YSM_Cmd", [this] { layer->aShowYSM(Picture()); } },
        { "Pg_Bj", "Pg_Pic", [this] { layer->aShowPagePPg(Picture(), "t", "http://127.0.0.1/"); } },
        { "Fav_Bj", "Fav_Pic", [this] { layer->aShowAddFav(Picture(), "t", "http://127.0.0.1/"); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.background);
        host->Take();
        row.open();
        // Faster than a fade reaches halfway, for longer than the whole fade takes.
        for (int i = 0; i < 40; ++i) {
            Advance(30);
            row.open();
        }
        EXPECT_EQ(Opacity(row.background), 100);
        EXPECT_TRUE(Shown(row.face));
        EXPECT_EQ(host->log.count(QStringLiteral("ChangeVisible(1)")), 1) << host->log.join(' ').toStdString();

        // Closing: the command opens it again, and the face comes back.
        layer->OutsideClick();
        Advance(30);
        row.open();
        Advance(2000);
        EXPECT_TRUE(Shown(row.background));
        EXPECT_EQ(Opacity(row.background), 100);
        EXPECT_TRUE(Shown(row.face));
        layer->HideControl();
    }
}

// The page-properties card asked about another page while it stands shows that page at once.
TEST_F(LayerTest, PagePropertiesAskedAgainShowTheNewPageWithoutANewFade)
{
    layer->aShowPagePPg(Picture(), "一", "http://127.0.0.1/one");
    Advance(2000);
    layer->aShowPagePPg(Picture(), "二", "https://127.0.0.1/two");
    EXPECT_EQ(Opacity("Pg_Bj"), 100);
    EXPECT_TRUE(Shown("Pg_Pic"));
    EXPECT_EQ(layer->Label("Pg_Title")->text(), QStringLiteral("网页标题：二"));
    EXPECT_EQ(layer->Label("Pg_Url")->text(), QStringLiteral("网页地址：https://127.0.0.1/two"));
    EXPECT_EQ(layer->Label("Pg_Link")->text(), QStringLiteral("与网站之间的连接已加密"));
}

} // namespace
} // namespace panels::test
