#pragma once

// The tool box with its zoom slider, find bar and browse-mode strip: a narrow card of ten
// commands that slides in from the right over a backdrop of the page picture.

#include "panels/layer/LayerCard.h"

#include <QPoint>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

class QPixmap;

namespace controls {
class RepeatingTimer;
class mTimer;
} // namespace controls

namespace panels {

// What the tool box reads of its host at an opening and during a zoom drag: the top of the
// page area in the screen picture, the current page's zoom in percent, whether the page
// view shows the start or error panel (nullopt: it cannot be asked), whether privacy mode
// is on and the browse-mode state (0 normal, 1 eye-care, -1 night). Unset readers give
// 0, 100, nullopt, false and 0.
struct ToolBoxHost
{
    std::function<int()> pageTop;
    std::function<qint16()> pageZoom;
    std::function<std::optional<bool>()> noAnimation;
    std::function<bool()> privacyOn;
    std::function<qint16()> browserMode;
};

class ToolBoxCard final : public LayerCard
{
public:
    explicit ToolBoxCard(nMenu& layer);
    ~ToolBoxCard() override;
    void Build() override;
    QString Background() const override { return QString(); }
    QString OpenBy() const override { return QStringLiteral("Tol_Pic"); }
    bool ClosesByFade() const override { return false; }
    void Close() override;

    // The layer's aShowToolBox.
    void Show(const QPixmap& mCutScreenPic, qint16 rType);
    void ToolShowTip(qint16 iTop, const QString& iText);
    void ToolSetSearchType();

    void SetToolBoxHost(ToolBoxHost host) { m_toolHost = std::move(host); }
    bool TolPushMode() const { return m_tolPushMode; }
    qint32 TolZoomLevel() const { return m_tolZoomLevel; }
    bool TolZoomDragging() const { return m_tolZoomDragging; }
    QSize TolZoomTarget() const { return QSize(m_tolZoomWidth, m_tolZoomHeight); }
    qint32 TolTipTarget() const { return m_tolTipTarget; }
    bool TolSliding() const;
    // The command the box reports once it has slid out (-1: none).
    qint32 TolPendingCmd() const { return m_tolPendingCmd; }
    void SetTolPendingCmd(qint32 value) { m_tolPendingCmd = value; }
    qint32 TolSlideTarget() const { return m_tolSlideTarget; }
    QString FindText() const { return m_findText; }
    bool FindPending() const { return m_findPending; }
    qint32 BrowseModeChoice() const { return m_browseModeChoice; }

private:
    void BuildFindBar();
    void TolRestartSlide();
    void TolSlideTick();
    void TolTipTick();
    void TolTipFade(qint32 opacity);
    void TolCmdClick(int index);
    void TolCmdEnter(int index);
    void TolCmdExit(int index);
    void TolCmdDown(int index, float y);
    void TolCmdMove(int index, qint16 button, float x, float y);
    void StripDragOver(float x, float y);
    void TolCmdUp(int index);
    void TolReport(int command);
    void TolBackdropPressed();
    int TolPanelOffset() const;
    qint16 TolPageZoom() const;
    void ZoomPress(float y);
    void ZoomDrag(float y);
    // Where the zoom preview's top left corner stands: the page's own, as it is once the box has gone.
    QPoint ZoomCorner() const;
    void ZoomRelease();
    void ZoomTick();
    void FindBarReset();
    void FindBarFade(qint32 opacity);
    void FindSetButton(bool clear);
    void FindCommand();
    void FindButtonClick();
    void FindKeyPress(qint16& keyAscii);
    void StripReset();
    void StripOpen();
    void StripEnter(int index);
    void StripExit(int index);
    void StripChoose(int index);
    void StripFade(int index, qint32 opacity);
    void StripShowTip();
    void StripEndCheck();

    ToolBoxHost m_toolHost;
    // The layer's named callback timer for the tip bubble (see the constructor).
    controls::mTimer* m_timToolTipUI = nullptr;
    std::unique_ptr<controls::RepeatingTimer> m_timToolUI;
    std::unique_ptr<controls::RepeatingTimer> m_tolTipTimer;
    std::unique_ptr<controls::RepeatingTimer> m_timZoomPage;
    qint32 m_tolPendingCmd = -1;
    qint32 m_tolSlideTarget = 0;
    bool m_tolPushMode = false;
    qint32 m_tolTipTarget = 0;
    bool m_tolZoomDragging = false;
    qint32 m_tolZoomPressY = 0;
    qint32 m_tolZoomLevel = -1;
    qint32 m_tolZoomBaseWidth = 0;
    qint32 m_tolZoomBaseHeight = 0;
    qint32 m_tolZoomWidth = 0;
    qint32 m_tolZoomHeight = 0;
    QString m_findText;
    bool m_findPending = false;
    bool m_findReported = true;
    qint32 m_browseModeChoice = -1;
    bool m_stripChosen = false; // a strip button was chosen since the strip opened
    int m_stripDragHover = -1;
};

} // namespace panels
