#pragma once

// The quick-link tile menu.

#include "panels/layer/LayerCard.h"

namespace panels {

class TileMenu final : public LayerCard
{
public:
    explicit TileMenu(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Qm_"))
    {
    }
    void Build() override;
    void Close() override;
};

} // namespace panels
