#pragma once

// The history drop-down under the address bar.

#include "panels/layer/LayerCard.h"

namespace panels {

class HistoryCard final : public LayerCard
{
public:
    explicit HistoryCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("His_"))
    {
    }
    void Build() override;
    void Wheel(bool up) override;
};

} // namespace panels
