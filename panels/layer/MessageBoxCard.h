#pragma once

// The message box: a centred card with a title, a message and OK (or OK and Cancel) over the veil.

#include "panels/layer/LayerCard.h"

namespace panels {

class MessageBoxCard final : public LayerCard
{
public:
    explicit MessageBoxCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Msg_"))
    {
    }
    void Build() override;
    bool Asks() const override { return true; }
    bool TakesEnter() const override { return true; }
    controls::mButton* DefaultButton() const override;
    void Close() override;
};

} // namespace panels
