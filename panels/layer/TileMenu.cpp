// The quick-link tile menu.

#include "panels/layer/TileMenu.h"

#include "imaging/control/PngImage.h"
#include "panels/layer/LayerTicker.h"
#include "panels/layer/QuickLinkPictures.h"
#include "panels/layer/nMenu.h"

#include <cmath>

namespace panels {

using imaging::PngImage;

void TileMenu::Build()
{
    PngImage* bj = AdoptLazy(QStringLiteral("Qm_Bj"), pictures::TileMenuCard);
    PngImage* band = AdoptLazy(QStringLiteral("Qm_tp"), pictures::TileMenuBand);
    PngImage* rows = AdoptLazy(QStringLiteral("Qm_Up"), pictures::TileMenuRows);
    band->SetOpacity(0);
    band->SetShadowColor(0);
    band->SetShadowDepth(0);
    band->SetShadowOffsetX(0);
    band->SetShadowOffsetY(0);
    // The band follows the pointer through this ticker: a move over the rows sets the target and
    // restarts it, and QmBandTick stops it on arrival.
    band->SetShadowOpacity(100);
    m_timQm = new LayerTicker(this, Clock(), 15, [this] { QmBandTick(); });

    connect(bj, &PngImage::FadeTerminated, this, &TileMenu::QmFade);
    connect(rows, &PngImage::MouseEnter, band, [band] { band->FadeInOut(100); });
    connect(rows, &PngImage::MouseMove, this, [this, bj](qint16, qint16, float, float y) {
        static const int bandTops[] = { 10, 51, 90 };
        // The offsets count from the card's top: with the card at y 200, the second row sends the
        // band to 251.
        m_qmBandTarget = bj->y() + bandTops[QmRowAt(y) - 1];
        m_timQm->Restart();
    });
    connect(rows, &PngImage::MouseExit, this, [this, band] {
        band->FadeInOut(0);
        // Leaving the rows forgets a press, not the row a release has chosen: that one is
        // carried out when the menu has faded.
        if (!Answered(QStringLiteral("Qm_Bj")))
            m_qmChoice = 0;
        band->SetShadowEnabled(false);
    });
    connect(rows, &PngImage::MouseDown, band, [band] {
        band->FadeInOut(80);
        band->SetShadowEnabled(true);
    });
    connect(rows, &PngImage::MouseUp, this, [this, band](qint16, qint16, float, float y) {
        // The band's shadow doubles as the mark of a press. MouseDown sets it and leaving the rows
        // clears it, so a release chooses a row only if the pointer stayed on the rows since the
        // press.
        if (band->ShadowEnabled() && !Answered(QStringLiteral("Qm_Bj"))) {
            OutsideClick();
            m_qmChoice = qint16(QmRowAt(y));
        }
        band->FadeInOut(0);
        band->SetShadowEnabled(false);
    });
}

int TileMenu::QmRowAt(float y) const
{
    // Values outside the picture fall to the first or last row, so the result is 1 to 3 and can
    // index the band tops after subtracting 1. Row 0 is kept for no choice.
    return y < 41 ? 1 : y < 80 ? 2 : 3;
}

bool TileMenu::QmBandSliding() const
{
    return m_timQm && m_timQm->Enabled();
}

void TileMenu::Show(const QPixmap& mCutScreenPic, qint16 iQLIndex, const QString& iQLUrl, const QString& iQLtitle)
{
    SetPicture(mCutScreenPic);
    PngImage* bj = Image(QStringLiteral("Qm_Bj"));
    PngImage* band = Image(QStringLiteral("Qm_tp"));
    PngImage* rows = Image(QStringLiteral("Qm_Up"));
    m_qmChoice = 0;
    rows->SetOpacity(0);
    bj->SetOpacity(0);
    band->SetOpacity(0);
    m_qmUrl = iQLUrl;
    m_qmTitle = iQLtitle;
    m_qmIndex = iQLIndex;
    emit Layer().ChangeSize();
    emit Layer().ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Qm_"));
    // A slide left over from the last opening would pull the band away from the place it gets
    // below.
    m_timQm->SetEnabled(false);
    // The pointer's tip comes to lie on the cursor; the card is not kept inside the layer.
    const QPoint cursor = CursorInLayer();
    bj->move(cursor.x() - 4, cursor.y() - 28);
    band->move(bj->x() + 9, bj->y() + 10);
    rows->move(bj->x() + 16, bj->y() + 16);
    bj->FadeInOut(100);
    band->FadeInOut(0);
    rows->FadeInOut(100);
}

void TileMenu::QmBandTick()
{
    QWidget* band = Control(QStringLiteral("Qm_tp"));
    // Each tick covers a third of the way left. From 41 pixels the steps are 14, 9, 6, 4, 3, 2, 1,
    // 1; the last pixel rounds to a step of 0, so the band is set on its target there.
    const int d = int(std::nearbyint(double(m_qmBandTarget - band->y())));
    const int step = int(std::nearbyint(d / 3.0));
    band->move(band->x(), band->y() + step);
    if (step == 0) {
        m_timQm->SetEnabled(false);
        band->move(band->x(), m_qmBandTarget);
    }
}

void TileMenu::QmFade(qint32 opacity)
{
    // Close fades the card to 1 instead of 0, which tells the end of a closing from other fades.
    // The choice is reported even when it is 0, after the layer is hidden.
    if (opacity != 1)
        return;
    HideLayer();
    emit Layer().QMMMenuClick(m_qmIndex, m_qmChoice, Layer().Background(), m_qmUrl, m_qmTitle);
}

void TileMenu::Close()
{
    FadeTo(QStringLiteral("Qm_Bj"), 1);
    FadeTo(QStringLiteral("Qm_tp"), 0);
    FadeTo(QStringLiteral("Qm_Up"), 0);
}

// ---- the layer's members for this card

void nMenu::aShowQMMenu(const QPixmap& mCutScreenPic, qint16 iQLIndex, const QString& iQLUrl, const QString& iQLtitle)
{
    Tiles().Show(mCutScreenPic, iQLIndex, iQLUrl, iQLtitle);
}

} // namespace panels
