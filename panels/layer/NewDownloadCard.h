#pragma once

// The new-download dialog: the file's name and folder before a download starts.

#include "panels/layer/LayerCard.h"

namespace panels {

class NewDownloadCard final : public LayerCard
{
public:
    explicit NewDownloadCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Ndw_"))
    {
    }
    void Build() override;
    bool Asks() const override { return true; }
    bool TakesEnter() const override { return true; }
    controls::mButton* DefaultButton() const override;
    void Close() override;
};

} // namespace panels
