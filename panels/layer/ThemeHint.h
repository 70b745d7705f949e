#pragma once

// The theme hint: shown while a theme is being changed.

#include "panels/layer/LayerCard.h"

class QPixmap;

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

    void Show(const QPixmap& picture);
};

} // namespace panels
