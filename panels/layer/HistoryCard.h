#pragma once

// The history drop-down under the address bar.

#include "panels/layer/LayerCard.h"

class QPixmap;

namespace lists {
class kHisBox;
}
namespace shell {
class BrowsingData;
}

namespace panels {

class HistoryCard final : public LayerCard
{
public:
    explicit HistoryCard(nMenu& layer)
        : LayerCard(layer, QStringLiteral("His_"))
    {
    }
    void Build() override;
    void Wheel(bool up) override;

    // Opens the drop-down with the history loaded; open already, it stays as it is.
    void Show(const QPixmap& picture);
    // Where the history box and its choices read the history.
    void SetBrowsingData(const shell::BrowsingData* data);
    lists::kHisBox* HisBox() const { return m_hisBox; }

private:
    void Fade(qint32 opacity);
    void ListClick(const QString& section, int index);

    const shell::BrowsingData* m_data = nullptr;
    lists::kHisBox* m_hisBox = nullptr;
    bool m_hisCmdPressed = false;
};

} // namespace panels
