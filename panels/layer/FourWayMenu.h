#pragma once

// The four-way menu of the mouse gesture.

#include "panels/layer/LayerCard.h"

#include <QPoint>

namespace panels {

class LayerTicker;

class FourWayMenu final : public LayerCard
{
public:
    explicit FourWayMenu(nMenu& layer)
        : LayerCard(layer, QStringLiteral("Msr_"))
    {
    }
    void Build() override;
    QString Background() const override { return QStringLiteral("Msr_N"); }
    QString OpenBy() const override { return QStringLiteral("Msr_R"); }
    void Close() override;

    // Opens the menu around the pointer.
    void Show(const QPixmap& mCutScreenPic);
    // The gesture's button was let go: the command is the one under the pointer there.
    void ButtonUp();
    // The gesture ended otherwise: the menu closes on the command under the pointer now.
    void HideMenu();

    QString QMenuCode() const { return m_qMenuCode; }
    bool QMenuClosing() const { return m_qMenuClosing; }

private:
    bool QMenuChosen() const;
    void QMenuLeave();
    void QMenuArmEnter(int arm);
    void QMenuItemEnter(int arm, int item);
    void QMenuItemExit(int arm, int item);
    void QMenuCentreEnter();
    void QMenuCentreFade(qint32 opacity);
    void QMenuFollowPointer();

    QString m_qMenuCode;
    bool m_qMenuClosing = false;
    // The gesture's button stays down on the page, whose view keeps the pointer's events: the
    // menu follows the pointer itself and shows its place to the control under it.
    LayerTicker* m_timQMenuPointer = nullptr;
    QPoint m_qMenuPointer;
};

} // namespace panels
