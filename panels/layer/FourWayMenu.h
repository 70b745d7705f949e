#pragma once

// The four-way menu of the mouse gesture.

#include "panels/layer/LayerCard.h"

namespace panels {

class FourWayMenu final : public LayerCard
{
public:
    explicit FourWayMenu(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Msr_"))
    {
    }
    void Build() override;
    QString Background() const override { return QStringLiteral("Msr_N"); }
    QString OpenBy() const override { return QStringLiteral("Msr_R"); }
    void Close() override;
};

} // namespace panels
