#pragma once

// The app box panel at the right edge of the browser area.

#include "panels/layer/LayerCard.h"

namespace panels {

class AppBoxPanel final : public LayerCard
{
public:
    explicit AppBoxPanel(nMenu& layer)
        : LayerCard(layer, QStringLiteral("App_"))
    {
    }
    void Build() override;
};

} // namespace panels
