#pragma once

// The page-properties card: the page's title and address, its connection, and 复制信息.

#include "panels/layer/LayerCard.h"

namespace panels {

class PagePropsCard final : public LayerCard
{
public:
    explicit PagePropsCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Pg_"))
    {
    }
    void Build() override;
    QString OpenBy() const override { return QStringLiteral("Pg_Pic"); }
    bool Filter(QObject* watched, QEvent* e) override;
};

} // namespace panels
