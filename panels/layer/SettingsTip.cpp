#include "panels/layer/SettingsTip.h"

#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/nMenu.h"

namespace panels {

using imaging::PngImage;

void SettingsTip::Build()
{
    nMenu* layer = &Layer();
    // The tip only tells; a press on it is a press on the bare layer, which goes on beneath.
    auto* tip = NewImage(layer, QStringLiteral("Set_Tip"), pictures::SettingsTip());
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(tip, &PngImage::FadeTerminated, this, &SettingsTip::TipFade);
    auto* timer = NewImage(layer, QStringLiteral("Set_None"), pictures::Transparent(16));
    timer->setAttribute(Qt::WA_TransparentForMouseEvents);
    timer->move(772, 724);
    connect(timer, &PngImage::FadeTerminated, this, &SettingsTip::NoneFade);
}

void SettingsTip::Show(const QPixmap& picture)
{
    nMenu& layer = Layer();
    SetPicture(picture);
    emit layer.ChangeSize();
    emit layer.ChangeVisible(true);
    HideAll();
    PngImage* tip = Image(QStringLiteral("Set_Tip"));
    tip->move(Centre(layer.width(), tip->width()), Centre(layer.height(), tip->height()));
    tip->SetOpacity(100);
    tip->setVisible(true);
    PngImage* timer = Image(QStringLiteral("Set_None"));
    timer->SetOpacity(100);
    timer->setVisible(true);
    timer->FadeInOut(0, 5); // how long the tip stays
}

void SettingsTip::NoneFade(qint32 opacity)
{
    if (opacity == 0)
        FadeTo(QStringLiteral("Set_Tip"), 0, 5);
}

void SettingsTip::TipFade(qint32 opacity)
{
    if (opacity == 0)
        OutsideClick();
}

// ---- the layer's members for this card

void nMenu::aShowSettingTip(const QPixmap& mCutScreenPic) { SettingTip().Show(mCutScreenPic); }

} // namespace panels
