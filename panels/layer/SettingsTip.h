#pragma once

// The settings tip: a hint that stands a moment and fades by itself.

#include "panels/layer/LayerCard.h"

class QPixmap;

namespace panels {

class SettingsTip final : public LayerCard
{
public:
    explicit SettingsTip(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Set_"))
    {
    }
    void Build() override;
    QString Background() const override { return QString(); }
    bool LeavesPageInUse() const override { return true; }

    void Show(const QPixmap& picture);

private:
    // Set_None's fade is the tip's time on the screen; then the tip fades and the layer goes.
    void NoneFade(qint32 opacity);
    void TipFade(qint32 opacity);
};

} // namespace panels
