#pragma once

// The quick-link editor with its pick list of history and bookmarks.

#include "panels/layer/LayerCard.h"

#include <QPointer>
#include <vector>

namespace controls {
class mTextBox;
}
namespace lists {
class kHisList;
}

namespace shell {
class BrowsingData;
}

namespace panels {

class LayerTicker;

class QuickLinkEditor final : public LayerCard
{
public:
    explicit QuickLinkEditor(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Qle_"))
    {
    }
    void Build() override;
    bool Asks() const override { return true; }
    bool TakesEnter() const override { return true; }
    void Enter() override;
    void Wheel(bool up) override;

    // Opens the editor on tile `qIndex` with its title and address.
    void Show(const QPixmap& mCutScreenPic, qint16 qIndex, const QString& qTitle, const QString& qUrl);
    // Fills the pick list with recent pages (`lHis`) or with bookmarks.
    void LoadList(bool lHis);

    // The history and bookmark tables the pick list reads; none reads as empty tables.
    void SetBrowsingData(const shell::BrowsingData* data) { m_data = data; }
    qint16 QleIndex() const { return m_qleIndex; }
    bool QleConfirmed() const { return m_qleConfirmed; }
    qint32 QleListTarget() const { return m_qleListTarget; }
    bool QleDragMoved() const { return m_qleDragMoved; }
    bool QleSliding() const;
    // Rows of the pick list in order, row 0 first.
    std::vector<lists::kHisList*> QleRows() const;
    controls::mTextBox* TextBox(const QString& name) const;

private:
    const shell::BrowsingData* m_data = nullptr;
    void QleFade(qint32 opacity);
    void QleOk();
    void QleCancel();
    void QleTab(int index);
    void QleCheckAddress();
    lists::kHisList* QleAppendRow();
    void ConnectQleRow(lists::kHisList* row);
    void QleRowClick(lists::kHisList* row);
    void QleRowDown(float y);
    void QleRowMove(float y);
    void QleRowUp();
    void QleSlideTick();
    void QleWheel(bool up);

    qint16 m_qleIndex = 0;
    bool m_qleConfirmed = false;
    bool m_qleDragging = false;
    qint16 m_qleDragY = 0;
    bool m_qleDragMoved = false;
    qint32 m_qleListTarget = 0;
    double m_qleListTop = 0; // the content's Top with the fractions of the slide kept
    std::vector<QPointer<lists::kHisList>> m_qleRows;
    LayerTicker* m_timQlELst = nullptr;
};

} // namespace panels
