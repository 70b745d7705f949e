#pragma once

// The download panel: the list of downloads with their commands and menu.

#include "panels/layer/LayerCard.h"

namespace panels {

class DownloadPanel final : public LayerCard
{
public:
    explicit DownloadPanel(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Dwn_"))
    {
    }
    void Build() override;
    bool LeavesPageInUse() const override { return true; }
    void Wheel(bool up) override;
};

} // namespace panels
