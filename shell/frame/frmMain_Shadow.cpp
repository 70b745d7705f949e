#include "shell/frame/frmMain_Shadow.h"

#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "platform/Trace.h"
#include "shell/Settings.h"
#include "shell/frame/MainFramePages.h"
#include "shell/frame/frmMain.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>

namespace shell {

namespace {

using controls::PixelsToTwips;
using controls::TwipsToPixels;

// Design inner size 16485 × 10095 twips; the window is 6 pixels larger.
constexpr int kDesignInnerWidthTwips = 16485;
constexpr int kDesignInnerHeightTwips = 10095;
// How many of the main window's last placements a late report of the window manager may name.
constexpr int kMainPlacesRemembered = 8;

QRect OffsetInTwips(const QRect& rect, int dx, int dy, int dw, int dh)
{
    const double left = double(PixelsToTwips(rect.x())) + dx;
    const double top = double(PixelsToTwips(rect.y())) + dy;
    const double width = double(PixelsToTwips(rect.width())) + dw;
    const double height = double(PixelsToTwips(rect.height())) + dh;
    return QRect(TwipsToPixels(left), TwipsToPixels(top), qMax(0, TwipsToPixels(width)),
        qMax(0, TwipsToPixels(height)));
}

// A saved number of twips: a whole 32-bit decimal, or nothing.
bool ReadTwips(const QString& text, qint32* value)
{
    bool ok = false;
    const qint32 number = text.trimmed().toInt(&ok);
    if (ok)
        *value = number;
    return ok;
}

} // namespace

QPoint frmMain_Shadow::PointerNow()
{
    QPoint where = QCursor::pos();
    controls::QueryPointer(&where, nullptr);
    return where;
}

QSize frmMain_Shadow::DesignSize()
{
    const int width = TwipsToPixels(double(kDesignInnerWidthTwips) + PixelsToTwips(2 * kBorder) - 100);
    const int height = TwipsToPixels(double(kDesignInnerHeightTwips) + PixelsToTwips(2 * kBorder));
    return QSize(width, height);
}

// The main window covers the frame's transparent interior exactly, so that the shadow shows as a
// band of 9 pixels on the left and on the right, 8 on top and 13 at the bottom. Offsets of
// 130 and 120 twips place its corner; narrower offsets for the size (−350, −331 twips) would
// leave a see-through slit of 5 pixels on the right and 1 at the bottom between window and
// shadow, so the size follows the bands: 18 pixels narrower (270 twips) and 21 lower (315).
QRect frmMain_Shadow::MainPlace(const QRect& frame)
{
    return OffsetInTwips(frame, 130, 120, -270, -315);
}

QRect frmMain_Shadow::FrameAround(const QRect& main)
{
    return OffsetInTwips(main, -130, -120, 270, 315);
}

frmMain_Shadow::frmMain_Shadow(frmMain& main, Settings& settings, QWidget* parent)
    : controls::LayeredFrame(QStringLiteral(":/res/THEME/101.png"), true, parent)
    , m_main(main)
    , m_settings(settings)
    , m_clock([] { return QTime::currentTime(); })
    , m_pointer(&frmMain_Shadow::PointerNow)
{
    setWindowTitle(main.windowTitle());
    const QRect screen = controls::PrimaryScreenRect();
    controls::SetWindowSizeLimits(this, 1000, 600, TwipsToPixels(double(PixelsToTwips(screen.width()))) - 10,
        TwipsToPixels(double(PixelsToTwips(screen.height()))) - 10);
    resize(DesignSize());
    // A tool window of no other window belongs to the whole program: a window manager would keep
    // it above the browser's window, whose page it would then cover.
    controls::LeaveWindowGroup(this);
    FirstPlacement();
    // The window stands where the saved state puts it (or centred): the next start would put it
    // there again, so only a change from here on is written.
    m_settings.WindowW = QString::number(PixelsToTwips(width()));
    m_settings.WindowH = QString::number(PixelsToTwips(height()));
    m_keptState = StateToKeep();
    m_timer.setInterval(kTimerMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &frmMain_Shadow::TimerTick);
    m_timer.start();
    m_sinceChange.start();
    // What the resting timer would otherwise poll for: the main window's events (the frame's
    // own come to event()) and a change of the screen's work area.
    m_main.installEventFilter(this);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        connect(screen, &QScreen::geometryChanged, this, &frmMain_Shadow::Wake);
        connect(screen, &QScreen::availableGeometryChanged, this, &frmMain_Shadow::Wake);
    }
    connect(&m_midnight, &platform::MidnightTimer::DayChanged, this, &frmMain_Shadow::MidnightClear);
    m_midnight.Start();
}

frmMain_Shadow::~frmMain_Shadow()
{
    m_main.removeEventFilter(this);
}

void frmMain_Shadow::CentreOnScreen()
{
    const QRect screen = controls::PrimaryScreenRect();
    const qint64 left = PixelsToTwips(screen.width()) / 2 - PixelsToTwips(width()) / 2;
    const qint64 top = PixelsToTwips(screen.height()) / 2 - PixelsToTwips(height()) / 2;
    move(screen.x() + TwipsToPixels(double(left)), screen.y() + TwipsToPixels(double(top)));
}

void frmMain_Shadow::FirstPlacement()
{
    // A maximised start keeps the saved normal place and size for the restore: the frame stays
    // there, hidden, while the window covers the work area.
    if (m_settings.WindowS == QStringLiteral("T"))
        m_settings.MaximizedFlag = true;
    if (m_settings.WindowX.isEmpty()) {
        // No place kept yet (the first start, or a window never moved since): centred, and that
        // place is kept from now on, so that a window ended maximised restores to it next time.
        CentreOnScreen();
        m_settings.WindowX = QString::number(PixelsToTwips(x()));
        m_settings.WindowY = QString::number(PixelsToTwips(y()));
        RememberPlace();
        return;
    }
    qint32 x = 0, y = 0, w = 0, h = 0;
    if (!ReadTwips(m_settings.WindowX, &x) || !ReadTwips(m_settings.WindowY, &y)
        || !ReadTwips(m_settings.WindowW, &w) || !ReadTwips(m_settings.WindowH, &h)) {
        // An unreadable saved state: the window comes up centred at its design size.
        CentreOnScreen();
        RememberPlace();
        return;
    }
    const QSize size = controls::ClampToSizeLimits(this, QSize(TwipsToPixels(w), TwipsToPixels(h)));
    if (x < 0 || y < 0) {
        resize(size);
        CentreOnScreen();
    } else {
        // The screen may have changed since (or the file been edited): the caption and the
        // window buttons must be reachable, so the saved place is brought inside the work area.
        setGeometry(controls::FitInside(
            QRect(QPoint(TwipsToPixels(x), TwipsToPixels(y)), size), controls::WorkArea()));
    }
    m_settings.WindowX = QString::number(PixelsToTwips(this->x()));
    m_settings.WindowY = QString::number(PixelsToTwips(this->y()));
    if (!m_settings.MaximizedFlag)
        SetMainGeometry(MainPlace(geometry()));
    RememberPlace();
}

void frmMain_Shadow::KeepOnScreen()
{
    const QRect inside = controls::FitInside(geometry(), controls::WorkArea());
    if (inside != geometry())
        setGeometry(inside);
}

void frmMain_Shadow::RememberPlace()
{
    // The follow timer's move test starts from here: being placed is no move by the user.
    m_lastLeft = PixelsToTwips(x());
    m_lastTop = PixelsToTwips(y());
}

void frmMain_Shadow::SetMainGeometry(const QRect& place)
{
    if (m_main.geometry() == place)
        return;
    m_main.setGeometry(place);
    m_placedMain.removeAll(place);
    m_placedMain.append(place);
    if (m_placedMain.size() > kMainPlacesRemembered)
        m_placedMain.removeFirst();
}

void frmMain_Shadow::swD()
{
    m_dragging = true;
    Wake();
    if (m_halfSnapped && m_savedSize.isValid())
        resize(m_savedSize);
    controls::SetFormAlpha(&m_main, 180);
    RunMoveLoop();
    TimerTick();
    const QPoint cursor = m_pointer ? m_pointer() : PointerNow();
    const QRect work = controls::WorkArea();
    controls::SetFormAlpha(&m_main, 255);
    RestackSoon();
    ApplyEdgeRules(cursor, work);
    m_settings.WindowX = QString::number(PixelsToTwips(x()));
    m_settings.WindowY = QString::number(PixelsToTwips(y()));
    m_settings.WindowS = m_settings.MaximizedFlag ? QStringLiteral("T") : QStringLiteral("F");
    m_dragging = false;
    KeepWindowState();
}

std::array<QString, 5> frmMain_Shadow::StateToKeep() const
{
    return { m_settings.WindowX, m_settings.WindowY, m_settings.WindowW, m_settings.WindowH,
        m_settings.MaximizedFlag ? QStringLiteral("T") : QStringLiteral("F") };
}

void frmMain_Shadow::KeepWindowState()
{
    m_settings.WindowS = m_settings.MaximizedFlag ? QStringLiteral("T") : QStringLiteral("F");
    const std::array<QString, 5> now = StateToKeep();
    if (now == m_keptState)
        return;
    // Kept as written even when the write fails (a folder that cannot be written): the ticks
    // do not try again and again, and the end of the session tries once more.
    m_keptState = now;
    m_settings.SaveWindowState();
}

void frmMain_Shadow::ApplyEdgeRules(const QPoint& cursor, const QRect& work)
{
    // Edges as the classic work-area rectangle: right and bottom lie just outside.
    const int left = work.x();
    const int top = work.y();
    const int right = work.x() + work.width();
    const int bottom = work.y() + work.height();
    if (cursor.y() < top + 2) {
        m_settings.MaximizedFlag = !m_settings.MaximizedFlag;
        m_halfSnapped = false;
        return;
    }
    if (cursor.y() > bottom - 2) {
        hide();
        // Centred in the work area, where a restore from the taskbar brings it back.
        move(left + work.width() / 2 - width() / 2, top + work.height() / 2 - height() / 2);
        m_main.Minimise();
        m_halfSnapped = false;
        return;
    }
    const bool toLeft = cursor.x() < left + 2;
    const bool toRight = cursor.x() > right - 2;
    if (!toLeft && !toRight) {
        m_halfSnapped = false;
        return;
    }
    if (!m_halfSnapped)
        m_savedSize = size();
    // The half of the work area: its width and height, whatever its corner.
    const int halfWidth = TwipsToPixels(double(PixelsToTwips(work.width())) / 2);
    const QRect half = toLeft ? QRect(left, top, halfWidth, work.height())
                              : QRect(right - halfWidth, top, halfWidth, work.height());
    // Snapped before the frame moves: the composition that the move runs ticks the timer.
    m_halfSnapped = true;
    m_settings.MaximizedFlag = false;
    SetMainGeometry(half);
    setGeometry(FrameAround(half));
    m_main.SetWindowStateNormal();
}

void frmMain_Shadow::UpdateMaximiseButton()
{
    MainFramePages* pages = m_main.Pages();
    if (!pages)
        return;
    imaging::PngImage* button = nullptr;
    QString section;
    if (m_settings.CurrentPageName == QLatin1String("frmwelpage")) {
        button = pages->WelcomeMaximiseButton();
        section = QStringLiteral("WELPAGE");
    } else if (m_settings.CurrentPageName == QLatin1String("frmpage")) {
        button = pages->PageMaximiseButton();
        section = QStringLiteral("PAGE");
    }
    if (!button)
        return;
    const QString tip
        = m_settings.MaximizedFlag ? QStringLiteral("还原窗口大小") : QStringLiteral("最大化窗口");
    if (button->toolTip() == tip)
        return;
    button->LoadImage_FromResource(
        section, m_settings.MaximizedFlag ? QStringLiteral("RESIZE") : QStringLiteral("MAXSIZE"));
    button->setToolTip(tip);
}

void frmMain_Shadow::TimerTick()
{
    // A tick that moves or shows a window can reach the composition, which ticks again.
    if (m_inTick)
        return;
    m_inTick = true;
    UpdateMaximiseButton();
    // A half-snapped window fills its half from the work area's top, so its frame reaches a few
    // pixels above it on purpose; pushing that frame down would leave the window hanging below.
    if (y() < 0 && !m_halfSnapped)
        move(x(), 0);
    const qint64 left = PixelsToTwips(x());
    const qint64 top = PixelsToTwips(y());
    if ((left != m_lastLeft || top != m_lastTop) && m_settings.MaximizedFlag) {
        // A drag that starts on the maximised window ends the maximised state.
        move(m_pointer ? m_pointer() : PointerNow());
        m_settings.MaximizedFlag = false;
    }
    m_main.DoNoShape();
    AgreeWithWindowManager();
    // Never while the window is minimised: a window manager gives the focus to the frame when it
    // iconifies the window, and an activation would call the window straight back.
    if (QApplication::activeWindow() == this && !m_main.isMinimized())
        m_main.activateWindow();
    // A hidden main window (resident, or not shown yet) counts as closed.
    if (m_settings.MainWindowClosed || !m_main.isVisible()) {
        if (isVisible())
            hide();
    } else if (m_main.isMinimized()) {
        if (isVisible())
            hide();
    } else if (m_settings.MaximizedFlag) {
        // A window manager asked to maximise the window places it itself; a placement of ours
        // meanwhile could read to it as the user ending the maximised state.
        if (!m_toldMaximised && !m_main.windowState().testFlag(Qt::WindowMaximized))
            SetMainGeometry(controls::WorkArea());
        if (isVisible())
            hide();
    } else {
        const QRect place = MainPlace(geometry());
        const QRect main = m_main.geometry();
        // The window manager moved the window itself (its keyboard or Alt-drag move, a pager)
        // while frame and window stood in step: the frame goes along instead of pulling the
        // window back to where the manager took it from. A place the frame gave the window a
        // moment ago is the manager's late word on that placement, not a move of its own.
        if (main != place && main != m_lastMainGeometry && main.size() == m_lastMainGeometry.size()
            && geometry() == m_lastFrameGeometry && m_lastMainGeometry == MainPlace(m_lastFrameGeometry)
            && !m_placedMain.contains(main))
            move(pos() + (main.topLeft() - place.topLeft()));
        else
            SetMainGeometry(place);
        if (!isVisible() && !m_heldBack)
            ShowBelowMain();
        KeepBelowMain();
    }
    const QTime now = m_clock ? m_clock() : QTime::currentTime();
    if (now.hour() == 0 && now.minute() == 0 && now.second() == 0)
        MidnightClear(QDate::currentDate());
    const bool changed = PixelsToTwips(x()) != m_lastLeft || PixelsToTwips(y()) != m_lastTop
        || m_main.geometry() != m_lastMainGeometry || isVisible() != m_lastVisible;
    m_lastLeft = PixelsToTwips(x());
    m_lastTop = PixelsToTwips(y());
    m_lastMainGeometry = m_main.geometry();
    m_lastFrameGeometry = geometry();
    m_lastVisible = isVisible();
    if (changed)
        Wake();
    else if (m_sinceChange.elapsed() > kIdleAfterMilliseconds)
        m_timer.stop();
    // Not in the middle of a drag or a resize: once the button is up.
    if (!m_dragging && !Sizing())
        KeepWindowState();
    m_inTick = false;
}

void frmMain_Shadow::MidnightClear(const QDate& day)
{
    // The tick during the second after midnight and the wait aimed at midnight may both come.
    if (m_clearedDay == day || m_settings.MainWindowClosed || !m_main.MidnightClear())
        return;
    m_clearedDay = day;
    m_main.MidnightClear()();
}

void frmMain_Shadow::AgreeWithWindowManager()
{
    const Qt::WindowStates states = m_main.windowState();
    const bool shown = states.testFlag(Qt::WindowMaximized);
    const bool wanted = m_settings.MaximizedFlag;
    // The display is asked only when one of the two changed, not on every tick.
    if (m_maximiseSeen && shown == m_seenShown && wanted == m_seenWanted)
        return;
    if (controls::WindowManagerRunning()) {
        // The manager and its taskbar learn the browser's own maximise; a maximise or restore
        // chosen from the manager's side becomes the browser's.
        if (wanted != m_toldMaximised) {
            controls::AskWindowManagerToMaximise(&m_main, wanted);
            m_toldMaximised = wanted;
        } else if (shown != m_toldMaximised) {
            m_settings.MaximizedFlag = shown;
            m_toldMaximised = shown;
        }
    } else {
        // Nobody to tell: the browser maximises by itself, and a maximise from elsewhere is undone.
        m_toldMaximised = false;
        if (shown)
            m_main.setWindowState(states & ~Qt::WindowMaximized);
    }
    m_maximiseSeen = true;
    m_seenShown = m_main.windowState().testFlag(Qt::WindowMaximized);
    m_seenWanted = m_settings.MaximizedFlag;
}

void frmMain_Shadow::LetShow()
{
    if (!m_heldBack)
        return;
    m_heldBack = false;
    Wake();
    TimerTick();
}

void frmMain_Shadow::PlaceMain()
{
    if (!m_settings.MaximizedFlag)
        SetMainGeometry(MainPlace(geometry()));
}

void frmMain_Shadow::ShowBelowMain()
{
    if (!testAttribute(Qt::WA_WState_Created))
        winId();
    controls::StackBelow(this, &m_main);
    show();
}

void frmMain_Shadow::RestackSoon()
{
    // About a second of ticks: the window manager maps and stacks a window in its own time.
    m_restackTries = kIdleAfterMilliseconds / kTimerMilliseconds;
    Wake();
}

void frmMain_Shadow::KeepBelowMain()
{
    if (m_restackTries <= 0 || !isVisible() || !m_main.isVisible())
        return;
    if (controls::StacksBelow(this, &m_main)) {
        m_restackTries = 0;
        return;
    }
    --m_restackTries;
    controls::StackBelow(this, &m_main);
}

void frmMain_Shadow::Wake()
{
    m_sinceChange.restart();
    if (m_timer.interval() != kTimerMilliseconds)
        m_timer.setInterval(kTimerMilliseconds);
    if (!m_timer.isActive())
        m_timer.start();
}

namespace {

// The events of either window after which the follow timer has work: the window manager moved,
// sized, (de)iconified, maximised, mapped or activated one of them.
bool WakesTheTimer(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        return true;
    default:
        return false;
    }
}

// The events after which a window manager may have stacked either window anew.
bool MayRestack(QEvent::Type type)
{
    return type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::ActivationChange;
}

} // namespace

bool frmMain_Shadow::event(QEvent* event)
{
    if (event->type() == QEvent::Hide && platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("shadow frame hidden"));
    if (event->type() == QEvent::Show && platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("shadow frame shown"));
    if (MayRestack(event->type()))
        RestackSoon();
    if (WakesTheTimer(event->type()))
        Wake();
    return controls::LayeredFrame::event(event);
}

bool frmMain_Shadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main && MayRestack(event->type()))
        RestackSoon();
    if (watched == &m_main && WakesTheTimer(event->type()))
        Wake();
    return controls::LayeredFrame::eventFilter(watched, event);
}

void frmMain_Shadow::moveEvent(QMoveEvent* event)
{
    controls::LayeredFrame::moveEvent(event);
    // The window manager's move loop moves the frame: the main window follows at once.
    Wake();
}

void frmMain_Shadow::BeforeCompose()
{
    Wake();
    TimerTick();
    // A resize from the left or top edge moves the frame as well.
    m_settings.WindowX = QString::number(PixelsToTwips(x()));
    m_settings.WindowY = QString::number(PixelsToTwips(y()));
    m_settings.WindowW = QString::number(PixelsToTwips(width()));
    m_settings.WindowH = QString::number(PixelsToTwips(height()));
}

void frmMain_Shadow::SizeLoopEnded()
{
    KeepWindowState();
}

void frmMain_Shadow::SurfacePressed(Qt::MouseButton)
{
    swD();
}

void frmMain_Shadow::CloseRequested()
{
    m_main.UnloadFrmmain();
}

} // namespace shell
