#pragma once

// The address box: the address being typed over the address bar, with its suggestions and text menu.

#include "panels/layer/LayerCard.h"

namespace panels {

class AddressBoxCard final : public LayerCard
{
public:
    explicit AddressBoxCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Url_"))
    {
    }
    void Build() override;
    QString Background() const override { return QString(); }
    QString OpenBy() const override { return QStringLiteral("Url_Pic"); }
    bool ClosesByFade() const override { return false; }
    bool AwaitsAnswer() const override;
    void Close() override;
};

} // namespace panels
