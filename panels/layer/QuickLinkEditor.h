#pragma once

// The quick-link editor with its pick list of history and bookmarks.

#include "panels/layer/LayerCard.h"

namespace panels {

class QuickLinkEditor final : public LayerCard
{
public:
    explicit QuickLinkEditor(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Qle_"))
    {
    }
    void Build() override;
    bool Asks() const override { return true; }
    bool TakesEnter() const override { return true; }
    void Enter() override;
    void Wheel(bool up) override;
};

} // namespace panels
