#include "controls/frame/FrmAppManager_Shadow.h"

#include "controls/window/WindowUtils.h"

#include <QEvent>

namespace controls {

namespace {

// Design inner size 575 × 314 pixels; the window is 6 pixels larger, less 100 twips of width.
constexpr int kOuterHeight = 314 + 6;
int OuterWidth()
{
    return TwipsToPixels(double(PixelsToTwips(575 + 6)) - 100);
}

// A frame rectangle in twips, offset and shrunk by twips, back to pixels.
QRect TwipsPlace(const QRect& frame, int dx, int dy, int dw, int dh)
{
    const double left = double(PixelsToTwips(frame.x())) + dx;
    const double top = double(PixelsToTwips(frame.y())) + dy;
    const double width = double(PixelsToTwips(frame.width())) + dw;
    const double height = double(PixelsToTwips(frame.height())) + dh;
    return QRect(TwipsToPixels(left), TwipsToPixels(top), qMax(0, TwipsToPixels(width)),
        qMax(0, TwipsToPixels(height)));
}

// The top of a panel along the screen's bottom edge, 0 when there is none there.
int TaskbarTop()
{
    const QRect screen = PrimaryScreenRect();
    const QRect work = WorkArea();
    if (work.isValid() && work.bottom() < screen.bottom() && work.top() == screen.top())
        return work.bottom() + 1;
    return 0;
}

} // namespace

FrmAppManager_Shadow::FrmAppManager_Shadow(QWidget* manager, QWidget* parent)
    : LayeredFrame(QStringLiteral(":/res/THEME/102.png"), false, parent)
    , m_manager(manager)
{
    setWindowTitle(QStringLiteral("应用管理"));
    SetWindowSizeLimits(this, 250, 63, 0, TaskbarTop());
    const QRect screen = PrimaryScreenRect();
    const QSize outer(OuterWidth(), kOuterHeight);
    setGeometry(QRect(screen.center() - QPoint(outer.width() / 2, outer.height() / 2), outer));
    SetTopMost(this);
    if (m_manager)
        SetTopMost(m_manager);
    m_timer.setInterval(kTimerMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &FrmAppManager_Shadow::TimerTick);
    // The timer runs while the frame is on the screen (see event()): a hidden frame carries
    // nothing anyone sees, and would wake the program sixty times a second for nothing.
}

void FrmAppManager_Shadow::SetManagerWindow(QWidget* manager)
{
    m_manager = manager;
    if (m_manager)
        SetTopMost(m_manager);
}

QRect FrmAppManager_Shadow::ManagerPlace(const QRect& frame)
{
    return TwipsPlace(frame, 140, 120, -320, -320);
}

QRect FrmAppManager_Shadow::ManagerPlaceAfterResize(const QRect& frame)
{
    return TwipsPlace(frame, 140, 130, -240, -320);
}

void FrmAppManager_Shadow::PlaceManager(const QRect& place)
{
    if (m_manager && m_manager->geometry() != place)
        m_manager->setGeometry(place);
}

void FrmAppManager_Shadow::TimerTick()
{
    PlaceManager(ManagerPlace(geometry()));
}

void FrmAppManager_Shadow::BeforeCompose()
{
    PlaceManager(ManagerPlaceAfterResize(geometry()));
}

void FrmAppManager_Shadow::swD()
{
    RunMoveLoop();
}

void FrmAppManager_Shadow::swM()
{
    PaintCaptionNormal();
    TimerTick();
    if (m_manager)
        m_manager->lower();
}

void FrmAppManager_Shadow::SurfacePressed(Qt::MouseButton)
{
    swD();
}

void FrmAppManager_Shadow::CloseClicked()
{
    QPointer<QWidget> manager = m_manager;
    close();
    if (manager)
        manager->close();
}

void FrmAppManager_Shadow::CloseRequested()
{
    CloseClicked();
}

void FrmAppManager_Shadow::MinimiseFrame()
{
    // A window manager iconifies the frame as before. Without one nobody would answer that
    // request: frame and manager window would stay on the screen, half drawn. Both are taken
    // off it together, and the next opening of the manager shows them whole.
    if (WindowManagerRunning()) {
        LayeredFrame::MinimiseFrame();
        return;
    }
    hide();
    if (m_manager)
        m_manager->hide();
}

bool FrmAppManager_Shadow::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Shown again after a minimise without a window manager: the frame is a normal one again.
        if (WindowState() == Minimised)
            SetWindowState(Normal);
        TimerTick();
        m_timer.start();
    } else if (event->type() == QEvent::Hide) {
        m_timer.stop();
    }
    if (event->type() == QEvent::WindowActivate && m_manager) {
        m_manager->show();
        m_manager->activateWindow();
    }
    return LayeredFrame::event(event);
}

} // namespace controls
