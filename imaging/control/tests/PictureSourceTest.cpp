// A picture made at the control's first show: no pixels before, the same drawing after.

#include "imaging/control/tests/ControlFixture.h"

namespace imaging::test {
namespace {

class PictureSourceTest : public ControlTest
{
};

// A small picture with an edge and a soft corner, so that effects and drawing show.
QImage Face()
{
    QImage img(40, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 120, 220));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 36, 26), 8, 8);
    return img;
}

TEST_F(PictureSourceTest, MadeAtTheFirstShowAndDrawnAsAnEagerLoad)
{
    auto host = MakeHost(100, 60);
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->show();
    int made = 0;
    auto* lazy = new PngImage(host.get());
    lazy->hide();
    lazy->SetGrayScale(2); // a drawing property set before the picture exists
    lazy->setGeometry(0, 0, 40, 30);
    lazy->SetPictureSource([&made] {
        ++made;
        return Face();
    });
    auto* eager = new PngImage(host.get());
    eager->SetGrayScale(2);
    eager->setGeometry(50, 0, 40, 30);
    ASSERT_TRUE(eager->LoadImage_FromStdPicture(Face()));
    eager->show();

    EXPECT_EQ(made, 0);
    EXPECT_TRUE(lazy->PicturePending());
    EXPECT_EQ(lazy->SourceImage().handle(), 0u);

    lazy->show();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(lazy->PicturePending());
    EXPECT_EQ(lazy->SourceImage().Width(), 40);
    const QImage screen = RenderHost(*host);
    EXPECT_EQ(screen.copy(0, 0, 40, 30), screen.copy(50, 0, 40, 30));

    // Shown again later: made once only.
    lazy->hide();
    lazy->show();
    EXPECT_EQ(made, 1);
}

TEST_F(PictureSourceTest, ALoadBeforeTheFirstShowReplacesTheSource)
{
    auto host = MakeHost(100, 60);
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->show();
    int made = 0;
    auto* control = new PngImage(host.get());
    control->hide();
    control->SetPictureSource([&made] {
        ++made;
        return Face();
    });
    ASSERT_TRUE(control->LoadImage_FromStdPicture(Solid(8, 8, Qt::red)));
    EXPECT_FALSE(control->PicturePending());
    control->show();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(control->SourceImage().Width(), 8);

    // A source given to a control already on view is made at once.
    control->SetPictureSource([&made] {
        ++made;
        return Face();
    });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(control->SourceImage().Width(), 40);
}

} // namespace
} // namespace imaging::test
