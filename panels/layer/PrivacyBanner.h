#pragma once

// The privacy banner: privacy mode is on, with 退出隐私模式.

#include "panels/layer/LayerCard.h"

namespace panels {

class PrivacyBanner final : public LayerCard
{
public:
    explicit PrivacyBanner(nMenu& layer)
        : LayerCard(layer, QStringLiteral("YSM_"))
    {
    }
    void Build() override;
};

} // namespace panels
