#pragma once

// The privacy banner: privacy mode is on, with 退出隐私模式 (which the host hears as YSMCancel).

#include "panels/layer/LayerCard.h"

class QPixmap;

namespace panels {

class PrivacyBanner final : public LayerCard
{
public:
    explicit PrivacyBanner(nMenu& layer)
        : LayerCard(layer, QStringLiteral("YSM_"))
    {
    }
    void Build() override;

    void Show(const QPixmap& picture);

private:
    void Fade(qint32 opacity);
    void CancelPressed();
};

} // namespace panels
