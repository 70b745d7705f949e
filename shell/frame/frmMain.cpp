#include "shell/frame/frmMain.h"

#include "controls/window/FirstPictureHold.h"
#include "controls/window/WindowUtils.h"
#include "shell/OpenedBy.h"
#include "shell/Settings.h"
#include "shell/ThemeFiles.h"
#include "shell/frame/MainFramePages.h"
#include "shell/frame/frmMain_Shadow.h"
#include "platform/StartMarks.h"
#include "platform/Trace.h"
#include "platform/process/WorkingSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace shell {

frmMain::frmMain(Settings& settings, QWidget* parent)
    // No frame of the window manager's, but the functions its taskbar offers: maximise, minimise
    // and close (without them a manager refuses the maximised state).
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_settings(settings)
{
    setWindowTitle(QStringLiteral("星澜浏览器"));
    const QString custom = GetCustomBrowserName();
    if (!custom.isEmpty())
        setWindowTitle(custom);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Where the shadow frame will put it at its design size, so that the first show does not jump.
    resize(frmMain_Shadow::MainPlace(QRect(QPoint(0, 0), frmMain_Shadow::DesignSize())).size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // What comes in just after the first show (the start page's title, its first frame) is drawn
    // once the server has taken in the window's first picture; meanwhile the interface thread
    // keeps serving the web engine instead of waiting on the server.
    m_firstPicture = controls::FirstPictureHold::Install(this);

    m_fadeTimer.setInterval(kFadeMilliseconds);
    connect(&m_fadeTimer, &QTimer::timeout, this, &frmMain::FadeTick);
    m_trimTimer.setInterval(kTrimMilliseconds);
    m_trimTimer.setSingleShot(true);
    connect(&m_trimTimer, &QTimer::timeout, this, &frmMain::TrimWorkingSet);
    TrimSoon();
}

frmMain::~frmMain() = default;

void frmMain::DoNoShape()
{
    // Changing the flags re-creates the native window, so only when something crept back.
    if (!(windowFlags() & Qt::FramelessWindowHint)) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, true);
        if (wasVisible)
            show();
    }
}

void frmMain::LoadFrms()
{
    if (!m_pages)
        return;
    const QString& start = m_settings.StartPage;
    if (!m_startUrl.isEmpty()) {
        ShowPageWindow(m_pages->PageForm());
        // The tabs of the last session are not lost to an address given at the start (a link
        // opened from another program): they open first, the address after them and on view.
        if (start == QStringLiteral("打开未关闭的网页") && m_openLastPages)
            m_openLastPages();
        const OpenedBy start(OpenedBy::OtherProgram());
        m_pages->aOpenURL(m_startUrl);
    } else if (start == QStringLiteral("访问主页")) {
        ShowPageWindow(m_pages->PageForm());
        m_pages->OpenUrl(QStringLiteral("gohome"));
    } else if (start == QStringLiteral("打开未关闭的网页")) {
        ShowPageWindow(m_pages->PageForm());
        if (m_openLastPages)
            m_openLastPages();
    } else if (start == QStringLiteral("空白页面") || start == QStringLiteral("新标签页")) {
        ShowPageWindow(m_pages->PageForm());
    } else if (start == QStringLiteral("欢迎页面")) {
        ShowPageWindow(m_pages->WelcomePage());
    }
}

void frmMain::ChangePage(const QString& frmName, const QString& sOpenUrl)
{
    if (!m_pages)
        return;
    for (QWidget* page : { m_pages->WelcomePageIfMade(), m_pages->PageFormIfMade(), m_pages->OptionPageIfMade() }) {
        if (page)
            page->hide();
    }
    if (frmName == QLatin1String("frmwelpage")) {
        ShowPageWindow(m_pages->WelcomePage());
    } else if (frmName == QLatin1String("frmpage")) {
        ShowPageWindow(m_pages->PageForm());
        if (!sOpenUrl.isEmpty())
            m_pages->OpenUrl(sOpenUrl);
    } else if (frmName == QLatin1String("frmoption")) {
        ShowPageWindow(m_pages->OptionPage());
        m_pages->optRefreshMe();
    }
}

void frmMain::ShowPageWindow(QWidget* page)
{
    if (!page)
        return;
    page->setGeometry(rect());
    page->show();
    page->raise();
    // Each part shown asks to be drawn on the event loop's next pass. Marked now, they are drawn
    // in the window's next picture: a first show's picture may come before that pass, and they
    // would all be drawn a second time after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    // The page shown decides the maximise button the frame's timer keeps up to date.
    if (m_shadow)
        m_shadow->Wake();
    TrimSoon();
}

void frmMain::TrimSoon()
{
    if (!m_shuttingDown)
        m_trimTimer.start();
}

void frmMain::LayoutPages()
{
    if (!m_pages)
        return;
    for (QWidget* page : { m_pages->WelcomePageIfMade(), m_pages->PageFormIfMade(), m_pages->OptionPageIfMade() }) {
        if (page && page->geometry() != rect())
            page->setGeometry(rect());
    }
}

void frmMain::UnloadFrmmain()
{
    // The frame hides at its next tick once the window is closed (the caller marks that just
    // before or after this call); a resting timer would leave it standing through the fade.
    if (m_shadow)
        m_shadow->Wake();
    m_fadeAlpha = 255;
    m_fadeOut = true;
    m_fadeTimer.stop();
    m_fadeTimer.start();
}

void frmMain::ShowFrmmain()
{
    if (m_shadow)
        m_shadow->Wake();
    m_fadeAlpha = 0;
    m_fadeOut = false;
    m_fadeTimer.stop();
    m_fadeTimer.start();
    show();
}

bool frmMain::OnView() const
{
    return isVisible() && !(windowState() & Qt::WindowMinimized) && !m_fadeTimer.isActive()
        && controls::FormAlpha(this) == 255;
}

void frmMain::BringForward()
{
    if (m_shadow)
        m_shadow->Wake();
    raise();
    activateWindow();
}

void frmMain::FadeTick()
{
    if (m_fadeOut) {
        m_fadeAlpha = qint16(m_fadeAlpha - kFadeStep);
        if (m_fadeAlpha >= 0) {
            SetFormAlpha(m_fadeAlpha);
            return;
        }
        m_fadeAlpha = 0;
        hide();
        m_fadeTimer.stop();
        if (m_settings.QuickReView == Settings::Off) {
            if (m_pages)
                m_pages->SetExitMe();
            close();
        } else {
            // Resident: hidden and transparent until the next launch hands over.
            SetFormAlpha(0);
        }
        return;
    }
    m_fadeAlpha = qint16(m_fadeAlpha + kFadeStep);
    if (m_fadeAlpha > 255) {
        m_fadeAlpha = 255;
        show();
        if (m_shadow)
            m_shadow->show();
        m_fadeTimer.stop();
    }
    SetFormAlpha(m_fadeAlpha);
}

bool frmMain::IsActiveWindow() const
{
    return isActiveWindow() || QApplication::activeWindow() == this;
}

void frmMain::SetWindowStateNormal()
{
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void frmMain::RestoreWindowState()
{
    Qt::WindowStates states = windowState() & ~Qt::WindowMinimized;
    if (!m_settings.MaximizedFlag)
        states &= ~Qt::WindowMaximized;
    setWindowState(states);
}

void frmMain::SetFormAlpha(int alpha)
{
    controls::SetFormAlpha(this, alpha);
    // The window's fades, step by step as its opacity is set, for the debug trace. The opacity is
    // the window's property, which only a compositing manager shows: it is set, not painted.
    if (platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("main window opacity set to %1").arg(controls::FormAlpha(this)));
}

void frmMain::CentreOnScreen()
{
    // A window the user placed keeps its place when a later launch brings the browser back; it
    // is only brought inside the screen. Before the frame exists the window is centred.
    if (m_shadow) {
        m_shadow->KeepOnScreen();
        return;
    }
    const QRect screen = controls::PrimaryScreenRect();
    move(screen.center() - rect().center());
}

void frmMain::Drag()
{
    if (m_shadow)
        m_shadow->swD();
}

void frmMain::ToggleMaximised()
{
    m_settings.MaximizedFlag = !m_settings.MaximizedFlag;
    if (m_shadow) {
        m_shadow->Wake();
        m_shadow->TimerTick();
    }
}

void frmMain::Minimise()
{
    // A window manager iconifies the window and offers it back on its taskbar. Without one nobody
    // answers the request: the window would stay on the screen marked minimised, no longer
    // drawn, with its shadow gone. It is taken off the screen instead, as an iconified window is
    // (the shadow frame follows at its next tick); the next launch's hand-over shows it again.
    if (controls::WindowManagerRunning())
        showMinimized();
    else
        hide();
}

void frmMain::QueueFirstActivation()
{
    if (m_activated || m_activationQueued)
        return;
    // Start-up may still be applying settings (a "noload" start shows the frame first), so the
    // first page is chosen once start-up has returned to the event loop.
    m_activationQueued = true;
    QTimer::singleShot(0, this, &frmMain::FirstActivation);
}

void frmMain::MakeShadow()
{
    if (m_shadow)
        return;
    m_shadow = std::make_unique<frmMain_Shadow>(*this, m_settings);
    // An address given at the start loads on this thread: its page comes first, the frame
    // once it has loaded and been drawn (or has had its time).
    if (!m_startUrl.isEmpty() && !m_startPageLoaded)
        m_shadow->HoldBack();
    if (!isVisible())
        m_shadow->PlaceMain();
}

void frmMain::FirstActivation()
{
    if (m_activated)
        return;
    platform::StartMark("first activation");
    DoNoShape();
    LoadFrms();
    MakeShadow();
    m_shadow->TimerTick();
    m_activated = true;
    // Start-up has built and drawn what the first page needs: what it left behind goes after
    // the first picture (queued behind it), not at the trim's first tick. An address given at
    // the start loads on this thread too (the engine's steps run between the toolkit's events):
    // then the trim waits until its page has been drawn in the window, or until it has had its
    // time.
    if (m_startUrl.isEmpty() || m_startPageDrawn)
        FinishStart();
    else
        QTimer::singleShot(kStartPageWaitMilliseconds, this, &frmMain::FinishStart);
}

void frmMain::PageLoaded()
{
    m_startPageLoaded = true;
    if (!m_activated || m_startFinished)
        return;
    // Its picture comes after the load (PageDrawn); the window's drawing may still be held for
    // its first picture meanwhile, so the wait for a page drawn before its load ended starts
    // once it is no longer held.
    if (m_firstPicture && m_firstPicture->Holding()) {
        connect(m_firstPicture, &controls::FirstPictureHold::Released, this,
            [this] { QTimer::singleShot(kStartPageDrawMilliseconds, this, &frmMain::FinishStart); },
            Qt::SingleShotConnection);
        return;
    }
    QTimer::singleShot(kStartPageDrawMilliseconds, this, &frmMain::FinishStart);
}

void frmMain::PageDrawn()
{
    m_startPageDrawn = true;
    if (m_activated)
        FinishStart();
}

void frmMain::FinishStart()
{
    if (m_startFinished || m_shuttingDown)
        return;
    m_startFinished = true;
    if (m_shadow)
        m_shadow->LetShow();
    QTimer::singleShot(0, this, &frmMain::TrimWorkingSet);
    Q_EMIT StartHasFinished();
}

void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shadow)
        m_shadow->Wake();
    // Without a window manager nothing activates the window; being shown stands for it.
    QueueFirstActivation();
}

void frmMain::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("main window hidden"));
    TrimSoon();
    // The shadow frame goes with the window at once, not at its next tick.
    // (right after the hide has finished, when the window reads as hidden).
    if (m_shadow) {
        m_shadow->Wake();
        QTimer::singleShot(0, m_shadow.get(), &frmMain_Shadow::TimerTick);
    }
}

bool frmMain::focusNextPrevChild(bool next)
{
    QWidget* focused = focusWidget();
    if (!focused || focused->isVisible())
        return QWidget::focusNextPrevChild(next); // the user's Tab or Shift+Tab
    // The focused widget is being hidden (a page left for another tab, a card closing), and the
    // toolkit hands the focus on along the tab chain as a Tab key would. A web page taking it
    // for a Tab moves into its first link and marks it with the keyboard focus ring. The focus
    // goes the same way, but for no key.
    for (QWidget* w = next ? focused->nextInFocusChain() : focused->previousInFocusChain(); w && w != focused;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void frmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_shadow)
        m_shadow->Wake();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QueueFirstActivation();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_shuttingDown) {
        event->accept();
        return;
    }
    if (m_pages) {
        // The page windows close first; their own handlers may keep them (and the browser) open.
        for (QWidget* page : { m_pages->PageFormIfMade(), m_pages->WelcomePageIfMade(), m_pages->OptionPageIfMade() }) {
            if (page && !page->close()) {
                page->show();
                event->ignore();
                return;
            }
        }
    }
    m_shuttingDown = true;
    m_settings.WindowS = m_settings.MaximizedFlag ? QStringLiteral("T") : QStringLiteral("F");
    m_settings.SaveSettings();
    m_fadeTimer.stop();
    m_trimTimer.stop();
    if (m_shadow)
        m_shadow->close();
    event->accept();
    if (m_shutdownSteps)
        m_shutdownSteps();
    else
        QCoreApplication::quit();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPages();
}

void frmMain::paintEvent(QPaintEvent*)
{
    // Shows only while no page is on view.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF7, 0xF9, 0xFC));
}

void frmMain::TrimWorkingSet()
{
    platform::TrimWorkingSet();
}

} // namespace shell
