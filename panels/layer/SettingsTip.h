#pragma once

// The settings tip: a hint that stands a moment and fades by itself.

#include "panels/layer/LayerCard.h"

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
};

} // namespace panels
