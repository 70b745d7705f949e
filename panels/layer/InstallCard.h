#pragma once

// The install question: 安装 or 取消 before a store's installer is fetched and run.

#include "panels/layer/LayerCard.h"

namespace panels {

class InstallCard final : public LayerCard
{
public:
    explicit InstallCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Ins_"))
    {
    }
    void Build() override;
    void Close() override;
    bool AwaitsAnswer() const override;
    bool OwnsKeys() const override;
    bool KeyPress(QKeyEvent* e) override;
    void Hidden() override;
    bool Filter(QObject* watched, QEvent* e) override;
};

} // namespace panels
