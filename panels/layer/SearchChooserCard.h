#pragma once

// The search-engine chooser: a small drop-down card of six rows with a highlight bar that glides
// after the pointer.

#include "panels/layer/LayerCard.h"

#include <memory>

class QPixmap;

namespace controls {
class RepeatingTimer;
}

namespace panels {

class SearchChooserCard final : public LayerCard
{
public:
    explicit SearchChooserCard(nMenu& layer);
    ~SearchChooserCard() override;
    void Build() override;

    // The layer's aShowSearchMenu: the bar starts on the row of `aSearchType`.
    void Show(const QPixmap& mCutScreenPic, const QString& aSearchType);
    qint32 SchMarkTarget() const { return m_schMarkTarget; }
    bool SchTimerOn() const;

private:
    void SchFade(qint32 opacity);
    void SchTick();

    std::unique_ptr<controls::RepeatingTimer> m_schTimer;
    qint32 m_schMarkTarget = 0;
    double m_schBarTop = 0;
};

} // namespace panels
