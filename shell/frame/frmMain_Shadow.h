#pragma once

#include "controls/frame/LayeredFrame.h"
#include "platform/MidnightTimer.h"

#include <QElapsedTimer>
#include <QTime>
#include <QTimer>
#include <array>
#include <functional>

namespace shell {

class Settings;
class frmMain;

// The layered shadow frame around the main window, and the master of its place and size: the
// first placement from the saved window state, the drag with its edge rules (top: maximise,
// bottom: minimise, sides: half of the work area), resizing from eight handles within the size
// limits, and the follow timer that keeps the main window inside the frame. The window state
// file is written whenever the place, the size or the maximised state has changed (once a drag
// or a resize is over), so that a crash brings the window back as it last stood.
//
// Positions and sizes of the saved state are twips (15 to the pixel), read as 32-bit numbers.
class frmMain_Shadow : public controls::LayeredFrame
{
    Q_OBJECT
public:
    // The timer asks for 1 ms; the system's least period (about 15 ms) is what it gets. When
    // nothing has moved, sized or changed state for a second it rests, so that the idle browser
    // does not wake at all. What it would find otherwise comes as an event of the two windows
    // (a move, size, show, hide, state or activation change, also the window manager's) or of
    // the screen, and every such event brings it back at its fast period. The midnight clear
    // has a wait of its own aimed at midnight.
    static constexpr int kTimerMilliseconds = 15;
    static constexpr int kIdleAfterMilliseconds = 1000;

    frmMain_Shadow(frmMain& main, Settings& settings, QWidget* parent = nullptr);
    ~frmMain_Shadow() override;

    // The frame's outer size before any saved state: the design size less 100 twips of width.
    static QSize DesignSize();
    // Where the main window stands inside a frame at `frame`, and the frame around a main
    // window at `main`: the shadow shows as a band of 9 pixels left and right, 8 on top and 13
    // at the bottom.
    static QRect MainPlace(const QRect& frame);
    static QRect FrameAround(const QRect& main);

    // Starts a drag of the whole browser window; returns after the button is up and the edge
    // rules have run.
    void swD();
    // Does nothing (kept for callers of the frame's members).
    void swM() { }

    // The edge rules at the end of a drag, for a pointer at `cursor` and the work area `work`.
    void ApplyEdgeRules(const QPoint& cursor, const QRect& work);
    // One tick of the follow timer.
    void TimerTick();
    // While held back the frame follows the window without showing: a start with an address
    // leaves the thread to the page until it has loaded. Let go, it shows at once.
    void HoldBack() { m_heldBack = true; }
    void LetShow();
    // Puts the window inside the frame, as the follow timer does (a maximised window stays
    // where it is: the timer gives it the work area).
    void PlaceMain();
    // Something changed (a window moved, sized, shown, hidden or changed state): the timer runs
    // at its fast period again.
    void Wake();
    int TimerInterval() const { return m_timer.interval(); }
    bool TimerActive() const { return m_timer.isActive(); }
    // Centres the frame on the screen, size unchanged.
    void CentreOnScreen();
    // The first placement from the saved window state (run once by the constructor). A saved
    // place that no longer fits the work area is brought inside it.
    void FirstPlacement();
    // Brings the frame wholly inside the work area (smaller when it is larger), moving it the
    // least way; a frame already inside stays where the user put it.
    void KeepOnScreen();

    bool HalfSnapped() const { return m_halfSnapped; }
    QSize SavedSize() const { return m_savedSize; }

    // The clock the tick's midnight rule reads and the pointer the drag's end and the move test
    // read (tests set their own: they share one display). The wait for midnight has its own.
    void SetClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    platform::MidnightTimer& Midnight() { return m_midnight; }
    void SetPointer(std::function<QPoint()> pointer) { m_pointer = std::move(pointer); }
    // Where the display's pointer is now.
    static QPoint PointerNow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BeforeCompose() override;
    void SizeLoopEnded() override;
    void moveEvent(QMoveEvent* event) override;
    void SurfacePressed(Qt::MouseButton button) override;
    void CloseRequested() override;

private:
    void UpdateMaximiseButton();
    void RememberPlace();
    // Writes the window state file when the place, size or maximised state differs from what it
    // last held.
    void KeepWindowState();
    // The window state file's x, y, w, h and s for the window as it stands.
    std::array<QString, 5> StateToKeep() const;
    // Keeps the window manager's maximised state and the browser's own in step.
    void AgreeWithWindowManager();
    void SetMainGeometry(const QRect& place);
    // The frame lies below the window it surrounds: after a show, an activation or a drag, the
    // ticks that follow put it back there until the display says it is.
    void KeepBelowMain();
    // Shows the frame already below the window: mapped on top and lowered after, it would
    // make the display ask the whole window to be drawn again.
    void ShowBelowMain();
    void RestackSoon();
    // Empties today's history for the day `day`, once a day, unless the main window is closed.
    void MidnightClear(const QDate& day);

    frmMain& m_main;
    Settings& m_settings;
    QTimer m_timer;
    qint64 m_lastLeft = 0; // twips
    qint64 m_lastTop = 0;
    bool m_halfSnapped = false;
    QSize m_savedSize; // pixels: the size before the first of a row of side snaps
    std::function<QTime()> m_clock;
    std::function<QPoint()> m_pointer;
    bool m_inTick = false;
    bool m_heldBack = false;
    int m_restackTries = 0; // ticks left in which the frame is put below the window
    QElapsedTimer m_sinceChange;
    QRect m_lastMainGeometry;
    QRect m_lastFrameGeometry;
    // The last places given to the main window: a window manager reports each placement on its
    // own time, so during a drag the window can be reported a moment at a place it has left.
    QList<QRect> m_placedMain;
    bool m_lastVisible = false;
    bool m_toldMaximised = false; // what the window manager was last told
    bool m_maximiseSeen = false;
    bool m_seenShown = false;
    bool m_seenWanted = false;
    platform::MidnightTimer m_midnight;
    QDate m_clearedDay; // the day whose midnight clear has run
    // The state as last written, or as the window first stood.
    std::array<QString, 5> m_keptState;
    bool m_dragging = false; // within swD: the state is kept once the drag is over
};

} // namespace shell
