// The cards' large pictures are made at their first opening, not with the layer: the layer
// holds no card pixels until a card opens, and an opened card draws the pictures an up-front
// build would have given it.

#include "panels/layer/CardPictures.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/tests/LayerFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace panels::test {
namespace {

QByteArray Pixels(const imaging::PngImage& image)
{
    QByteArray bytes;
    qint32 scan = 0;
    image.GetImageBytes(bytes, scan);
    return bytes;
}

TEST_F(LayerTest, CardPicturesWaitForTheirFirstOpening)
{
    for (const char* name : { "Msg_Bj", "Pg_Bj", "His_Bj", "Dwn_Bj", "Ndw_Bj", "App_Bj", "Qm_Bj", "Qm_tp", "Qm_Up",
             "Qle_Bj" }) {
        SCOPED_TRACE(name);
        imaging::PngImage* image = layer->Image(QLatin1String(name));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->PicturePending());
        EXPECT_EQ(image->SourceImage().handle(), 0u);
        EXPECT_GT(image->width(), 0); // laid out at the picture's size all the same
    }
    for (const char* name : { "Msg_Pic", "Pg_Pic", "His_Pic", "Dwn_Pic", "Qle_Pic" }) {
        SCOPED_TRACE(name);
        auto* box = qobject_cast<PictureBox*>(layer->Control(QLatin1String(name)));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->HoldsPicture());
    }
}

TEST_F(LayerTest, OpenedCardDrawsItsPicturesAndItsFaceGoesWhenItCloses)
{
    layer->aShowMsgBox(Picture(), QStringLiteral("提示"), QStringLiteral("正文"), true, "exit");
    Advance(1000);
    host->grab(); // drawn

    // The background is the picture an up-front load would have given.
    imaging::PngImage* bj = layer->Image(QStringLiteral("Msg_Bj"));
    EXPECT_FALSE(bj->PicturePending());
    imaging::PngImage eager;
    ASSERT_TRUE(eager.LoadImage_FromStdPicture(pictures::CardBackground(412, 231, 14)));
    EXPECT_EQ(Pixels(*bj), Pixels(eager));
    auto* face = qobject_cast<PictureBox*>(layer->Control(QStringLiteral("Msg_Pic")));
    EXPECT_TRUE(face->HoldsPicture());

    layer->aHideAll();
    EXPECT_FALSE(face->HoldsPicture());

    // Made again for the next opening, as it was drawn the first time.
    layer->aShowMsgBox(Picture(), QStringLiteral("提示"), QStringLiteral("正文"), true, "exit");
    Advance(1000);
    host->grab();
    EXPECT_TRUE(face->HoldsPicture());
    EXPECT_EQ(face->Picture(), pictures::MessageBackground(354, 174));
}

// A host that shows its window before any card is needed leaves them to their first need.
class LaterCardsTest : public LayerTest
{
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        later = std::make_unique<StandInHost>(&clock, QSize(1000, 700), nMenu::Build::OnFirstNeed);
        later->move(host->pos());
        later->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(later.get()));
    }
    void TearDown() override
    {
        later.reset();
        LayerTest::TearDown();
    }
    static QStringList Names(const QObject& layer)
    {
        QStringList names;
        for (const QObject* child : layer.children())
            if (child->isWidgetType())
                names << child->objectName();
        return names;
    }

    std::unique_ptr<StandInHost> later;
};

TEST_F(LaterCardsTest, CardsWaitAndAreThenBuiltInTheOrderAndStackingOfAnUpFrontBuild)
{
    EXPECT_FALSE(later->layer->CardsBuilt());
    EXPECT_FALSE(later->layer->Shown(QStringLiteral("Msg_Bj")));
    later->layer->aHideAll(); // nothing to hide builds nothing
    later->layer->SetScroll(true);
    EXPECT_FALSE(later->layer->CardsBuilt());
    EXPECT_TRUE(Names(*later->layer).isEmpty());

    later->layer->BuildCards();
    EXPECT_TRUE(later->layer->CardsBuilt());
    QStringList built;
    for (const auto& c : later->layer->Registry())
        built << (c ? c->objectName() : QString());
    QStringList upFront;
    for (const auto& c : layer->Registry())
        upFront << (c ? c->objectName() : QString());
    EXPECT_EQ(built, upFront);
    EXPECT_EQ(Names(*later->layer), Names(*layer)); // creation order is stacking order
}

// The page's right-button gesture can end before any card was needed: its end finds no menu to
// close and opens nothing.
TEST_F(LaterCardsTest, AGesturesEndBeforeAnyCardIsNoFault)
{
    later->layer->aMD();
    Advance(1000);
    EXPECT_FALSE(later->layer->isVisible());
}

TEST_F(LaterCardsTest, AFirstOpeningBuildsTheCardsAndShowsWhatAnUpFrontBuildShows)
{
    using Open = std::function<void(nMenu*, const QPixmap&)>;
    const std::vector<std::pair<const char*, Open>> openings = {
        { "Msg_Bj", [](nMenu* l, const QPixmap& p) { l->aShowMsgBox(p, QStringLiteral("提示"), QStringLiteral("正文"), true, "exit"); } },
        { "Dwn_Bj", [](nMenu* l, const QPixmap& p) { l->aShowDownload(p); } },
        { "His_Bj", [](nMenu* l, const QPixmap& p) { l->aShowHistory(p); } },
        { "App_Bj", [](nMenu* l, const QPixmap& p) { l->aShowAppBox(p); } },
        { "Pg_Bj", [](nMenu* l, const QPixmap& p) { l->aShowPagePPg(p, QStringLiteral("标题"), QStringLiteral("http://127.0.0.1/")); } },
    };
    for (const auto& [card, open] : openings) {
        SCOPED_TRACE(card);
        later = std::make_unique<StandInHost>(&clock, QSize(1000, 700), nMenu::Build::OnFirstNeed);
        later->move(host->pos());
        later->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(later.get()));
        ASSERT_FALSE(later->layer->CardsBuilt());
        layer->HideControl();
        Advance(1000);
        open(layer, Picture());
        open(later->layer, later->ScreenPicture());
        EXPECT_TRUE(later->layer->CardsBuilt());
        Advance(1000);
        EXPECT_TRUE(later->layer->Shown(QLatin1String(card)));
        EXPECT_EQ(later->grab().toImage(), host->grab().toImage());
    }
}

TEST_F(LaterCardsTest, WhatTheHostSetBeforeTheBuildHoldsAfterIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("a.zip")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList opened;
    later->layer->Downloads().SetDwnOpener([&opened](const QString& path) { opened << path; });
    ASSERT_FALSE(later->layer->CardsBuilt());

    later->layer->Downloads().DwnOpenFinished(QStringLiteral("a.zip"), folder.path());
    EXPECT_TRUE(later->layer->CardsBuilt());
    EXPECT_EQ(opened, QStringList { file.fileName() });
}

} // namespace
} // namespace panels::test
