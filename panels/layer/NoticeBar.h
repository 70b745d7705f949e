#pragma once

// The notice bar: a finished download's or a page's notice at the foot of the browser area.

#include "panels/layer/LayerCard.h"

namespace panels {

class NoticeBar final : public LayerCard
{
public:
    explicit NoticeBar(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Nwd_"))
    {
    }
    void Build() override;
    bool TakesEnter() const override { return true; }
    controls::mButton* DefaultButton() const override;
    bool LeavesPageInUse() const override { return true; }
    bool Filter(QObject* watched, QEvent* e) override;
};

} // namespace panels
