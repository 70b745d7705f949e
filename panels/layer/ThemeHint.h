#pragma once

// The theme hint: shown while a theme is being changed.

#include "panels/layer/LayerCard.h"

namespace panels {

class ThemeHint final : public LayerCard
{
public:
    explicit ThemeHint(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Theme_"))
    {
    }
    void Build() override;
    QString Background() const override { return QString(); }
};

} // namespace panels
