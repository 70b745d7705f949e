/*
 * Shows a banner at the layer's right edge with a button for leaving privacy mode. Show places
 * both and starts a fade, and Fade uses the opacity reached as its stage: 50 reveals the button
 * and continues to 100, 49 hides it and continues to 1, and 1 hides the layer. A press on the
 * button starts the closing and then tells the host.
 */
#include "panels/layer/PrivacyBanner.h"

#include "controls/button/mButton.h"
#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/nMenu.h"

namespace panels {

using imaging::PngImage;

void PrivacyBanner::Build()
{
    nMenu* layer = &Layer();
    auto* ysm = NewImage(layer, QStringLiteral("YSM_Bj"), pictures::PrivacyBanner());
    connect(ysm, &PngImage::FadeTerminated, this, &PrivacyBanner::Fade);
    controls::mButton* cmd = NewButton(layer, QStringLiteral("YSM_Cmd"), QStringLiteral("退出隐私模式"));
    cmd->resize(138, 41);
    cmd->SetFont(controls::InterfaceFont(9));
    connect(cmd, &controls::mButton::Click, this, &PrivacyBanner::CancelPressed);
}

void PrivacyBanner::Show(const QPixmap& picture)
{
    nMenu& layer = Layer();
    // A banner that is open or opening is left untouched, picture included, so a repeated call
    // does not restart the fade.
    if (OpenOrOpening(QStringLiteral("YSM_Bj")))
        return;
    SetPicture(picture);
    emit layer.ChangeSize();
    PngImage* bj = Image(QStringLiteral("YSM_Bj"));
    controls::mButton* cmd = Button(QStringLiteral("YSM_Cmd"));
    // The banner runs 7 pixels past the right edge: in a layer 1000 wide, one 300 wide starts at
    // 707. The button is placed from the banner's corner, so the banner must be moved first.
    bj->move(layer.width() - bj->width() + 7, 49);
    cmd->move(bj->x() + 45, bj->y() + 156);
    emit layer.ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("YSM_"), { QStringLiteral("YSM_Cmd") });
    bj->SetOpacity(0);
    bj->FadeInOut(50);
    cmd->SetEnabled(true);
}

void PrivacyBanner::Fade(qint32 opacity)
{
    QWidget* cmd = Control(QStringLiteral("YSM_Cmd"));
    if (opacity == 50) {
        FadeTo(QStringLiteral("YSM_Bj"), 100);
        cmd->setVisible(true);
    } else if (opacity == 49) {
        cmd->setVisible(false);
        FadeTo(QStringLiteral("YSM_Bj"), 1);
    } else if (opacity == 1) {
        HideLayer();
    }
}

void PrivacyBanner::CancelPressed()
{
    // The closing begins before the host hears of it, so the banner may still be fading while the
    // host handles the signal.
    OutsideClick();
    emit Layer().YSMCancel();
}

// ---- the layer's members for this card

void nMenu::aShowYSM(const QPixmap& mCutScreenPic) { Privacy().Show(mCutScreenPic); }

} // namespace panels
