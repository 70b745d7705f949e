// The cards' large pictures are made at their first opening, not with the layer: the layer
// holds no card pixels until a card opens, and an opened card draws the pictures an up-front
// build would have given it.

#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/tests/LayerFixture.h"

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

} // namespace
} // namespace panels::test
