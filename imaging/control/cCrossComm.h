#pragma once

// The state all image controls of one container share: the "GDI+" start-up kept alive for the
// top-level window around them, and the one control of the container that holds the hover.

#include <QtGlobal>
#include <vector>

class QWidget;

namespace imaging {

class ICrossComm;
class PngImageClock;

class cCrossComm
{
public:
    cCrossComm() = default;
    cCrossComm(const cCrossComm&) = delete;
    cCrossComm& operator=(const cCrossComm&) = delete;

    // The hover holder, or null. Recording a different holder (or null) while one holds the
    // hover first makes that holder let go (ReleaseMouseCapture, which raises its MouseExit).
    ICrossComm* CapturedControl() const { return m_captured; }
    void SetCapturedControl(ICrossComm* ucPointer);

    // 0 = the layer is not started for this container; -1 = started and owned by the keeper of
    // the top-level window; anything else = the start-up this object made for its new keeper.
    qint32 gdiToken() const { return m_gdiToken; }

    // Registration of the container's controls (a set: adding twice keeps one entry).
    void AddRef(ICrossComm* ucPointer);
    // Removes the control; when it holds the hover the holder becomes null without telling it.
    void RemoveRef(ICrossComm* ucPointer);
    bool IsRegistered(ICrossComm* ucPointer) const;
    int RegisteredCount() const { return int(m_members.size()); }

    // Finds or places the keeper of the top-level window around `container` and sets gdiToken.
    // A null container does nothing. `clock` runs the keeper's delayed shut-down (null: the
    // system clock).
    void ManageGDIToken(QWidget* container, PngImageClock* clock = nullptr);

private:
    ICrossComm* m_captured = nullptr;
    qint32 m_gdiToken = 0;
    std::vector<ICrossComm*> m_members; // sorted by address
};

} // namespace imaging
