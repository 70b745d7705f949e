#pragma once

// The bookmark card: a bookmark's name and folder, to add, change or delete it.

#include "panels/layer/LayerCard.h"

namespace panels {

class BookmarkCard final : public LayerCard
{
public:
    explicit BookmarkCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Fav_"))
    {
    }
    void Build() override;
    bool Asks() const override { return true; }
    void Close() override;
};

} // namespace panels
