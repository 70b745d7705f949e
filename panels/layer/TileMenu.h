#pragma once

// The quick-link tile menu.

#include "panels/layer/LayerCard.h"

namespace panels {

class LayerTicker;

class TileMenu final : public LayerCard
{
public:
    explicit TileMenu(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Qm_"))
    {
    }
    void Build() override;
    void Close() override;

    // Opens the menu of tile `iQLIndex` (its address and title) at the pointer.
    void Show(const QPixmap& mCutScreenPic, qint16 iQLIndex, const QString& iQLUrl, const QString& iQLtitle);

    qint16 QmChoice() const { return m_qmChoice; }
    qint32 QmBandTarget() const { return m_qmBandTarget; }
    bool QmBandSliding() const;

private:
    int QmRowAt(float y) const;
    void QmFade(qint32 opacity);
    void QmBandTick();

    qint16 m_qmIndex = 0;
    QString m_qmUrl;
    QString m_qmTitle;
    qint16 m_qmChoice = 0;
    qint32 m_qmBandTarget = 0;
    LayerTicker* m_timQm = nullptr;
};

} // namespace panels
