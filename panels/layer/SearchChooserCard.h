#pragma once

// The search-engine chooser.

#include "panels/layer/LayerCard.h"

namespace panels {

class SearchChooserCard final : public LayerCard
{
public:
    explicit SearchChooserCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Sch_"))
    {
    }
    void Build() override;
};

} // namespace panels
