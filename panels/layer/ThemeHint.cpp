/*
 * Fades one picture in at the middle of the layer, over the given page picture; the size signal
 * goes out first because the centring reads the layer's width and height.
 */
#include "panels/layer/ThemeHint.h"

#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/nMenu.h"

namespace panels {

using imaging::PngImage;

void ThemeHint::Build() { NewImage(&Layer(), QStringLiteral("Theme_Change"), pictures::ThemeHint()); }

void ThemeHint::Show(const QPixmap& picture)
{
    nMenu& layer = Layer();
    SetPicture(picture);
    emit layer.ChangeSize();
    emit layer.ChangeVisible(true);
    HideAll();
    PngImage* hint = Image(QStringLiteral("Theme_Change"));
    hint->move(Centre(layer.width(), hint->width()), Centre(layer.height(), hint->height()));
    // Starting from 0 makes the fade to 100 visible even if an earlier showing left the picture
    // opaque.
    hint->SetOpacity(0);
    hint->setVisible(true);
    hint->FadeInOut(100);
}

// ---- the layer's members for this card

void nMenu::aShowThemechange(const QPixmap& mCutScreenPic) { ThemeChange().Show(mCutScreenPic); }

} // namespace panels
