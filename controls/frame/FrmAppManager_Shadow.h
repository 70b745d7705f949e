#pragma once

#include "controls/frame/LayeredFrame.h"

#include <QPointer>
#include <QTimer>

namespace controls {

// The layered drop-shadow frame around the app manager window. It opens centred on the screen,
// carries the manager window inside itself on every tick of its timer (which runs while the
// frame is shown), and both stay above the windows of other programs. The user cannot resize it; its size changes only from code.
class FrmAppManager_Shadow : public LayeredFrame
{
    Q_OBJECT
public:
    // The timer's period: the system's least timer period stands in for the 1 ms asked for.
    static constexpr int kTimerMilliseconds = 15;

    // `manager` (the app manager window, may be null until it exists) is carried along.
    explicit FrmAppManager_Shadow(QWidget* manager, QWidget* parent = nullptr);

    void SetManagerWindow(QWidget* manager);
    QWidget* ManagerWindow() const { return m_manager; }

    // Drags the frame (and with it the manager) until the left button is up.
    void swD();
    // Repaints the caption strip, places the manager and sends it to the back.
    void swM();

    // One tick of the timer: the manager window to its place inside the frame.
    void TimerTick();
    // Whether the timer runs: from the frame's show to its hide.
    bool Ticking() const { return m_timer.isActive(); }

    // Where the manager stands for a frame at `frame`: the timer's place, and the place the
    // composition uses for the one tick after a size change.
    static QRect ManagerPlace(const QRect& frame);
    static QRect ManagerPlaceAfterResize(const QRect& frame);

protected:
    void BeforeCompose() override;
    void SurfacePressed(Qt::MouseButton button) override;
    void CloseClicked() override;
    void CloseRequested() override;
    void MinimiseFrame() override;
    bool event(QEvent* event) override;

private:
    void PlaceManager(const QRect& place);

    QPointer<QWidget> m_manager;
    QTimer m_timer;
};

} // namespace controls
