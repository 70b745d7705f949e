#pragma once

// The tool box with its zoom slider, find bar and browse-mode strip.

#include "panels/layer/LayerCard.h"

namespace panels {

class ToolBoxCard final : public LayerCard
{
public:
    explicit ToolBoxCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Tol_"))
    {
    }
    void Build() override;
    QString Background() const override { return QString(); }
    QString OpenBy() const override { return QStringLiteral("Tol_Pic"); }
    bool ClosesByFade() const override { return false; }
    void Close() override;
};

} // namespace panels
