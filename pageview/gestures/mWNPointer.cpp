// The page view's pointer features: the right-button gesture, the touch long press and
// smooth scrolling.
#include "pageview/mWN.h"

#include "controls/window/WindowUtils.h"
#include "platform/Trace.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

namespace pageview {

void mWN::BuildPointer()
{
    PointerPosition = [] { return QCursor::pos(); };
    TouchRightClick = [] { controls::DoTouchRightClick(); };
    m_timQMenu = new QTimer(this);
    m_timQMenu->setInterval(250);
    connect(m_timQMenu, &QTimer::timeout, this, &mWN::GestureTick);
    m_timTouchClick = new QTimer(this);
    m_timTouchClick->setInterval(100);
    connect(m_timTouchClick, &QTimer::timeout, this, &mWN::TouchTick);
    m_timPMove = new QTimer(this);
    m_timPMove->setInterval(10);
    connect(m_timPMove, &QTimer::timeout, this, &mWN::ScrollTick);
    m_timSCDown = new QTimer(this);
    m_timSCDown->setInterval(20);
    connect(m_timSCDown, &QTimer::timeout, this, &mWN::DecayTick);
}

void mWN::EngineKeyDown()
{
    m_downloadGate.PersonActed();
}

void mWN::EngineMouseDown(int button, const QPoint& global)
{
    m_downloadGate.PersonActed();
    m_press = global;
    if (button == 1) {
        QWidget* active = QApplication::activeWindow();
        if (active && active == window() && m_settings.CurrentPageName == QLatin1String("frmpage") &&
            !m_services.PanelVisible())
            m_timTouchClick->start();
        m_stillTicks = 0;
    } else if (button == 2) {
        m_rightDown = true;
        m_gestureActive = false;
        m_contextPending = false;
        m_timQMenu->stop();
        m_timQMenu->start();
    }
}

void mWN::EngineMouseUp(int button)
{
    m_timQMenu->stop();
    m_timTouchClick->stop();
    emit ShowQMenu(false);
    if (button == 1) {
        // A click in the document; the host also hears of the text it leaves selected.
        emit PageMouseDown(1);
        const QString selected = m_engine->SelectedText();
        if (!selected.isEmpty())
            emit ReSelectText(selected);
    }
    if (button == 2) {
        m_rightDown = false;
        if (m_contextPending)
            ShowContextMenu();
    }
}

bool mWN::EngineWheel()
{
    // While smooth scrolling is on the page moves only by the wheel notches the manager relays.
    return shell::Settings::IsOn(m_settings.ComicPage);
}

void mWN::GestureTick()
{
    m_timQMenu->stop();
    if (!shell::Settings::IsOn(m_settings.MouseSign))
        return;
    const QPoint now = PointerPosition();
    if (!m_engine->SelectedText().isEmpty())
        return;
    if (now != m_press) {
        m_gestureActive = true;
        m_timTouchClick->stop();
        emit ShowQMenu(true);
    }
}

void mWN::TouchTick()
{
    if (!shell::Settings::IsOn(m_settings.TouchMode))
        return;
    const QPoint now = PointerPosition();
    const QRect main = window()->frameGeometry();
    if (now.x() > main.x() + main.width() - 18 || now.y() > main.y() + main.height() - 18)
        m_timTouchClick->stop();
    if (now == m_touch)
        ++m_stillTicks;
    else
        m_stillTicks = 0;
    m_touch = now;
    if (m_stillTicks > 6) {
        m_timTouchClick->stop();
        if (TouchRightClick)
            TouchRightClick();
    }
}

void mWN::ScrollNotch(SmoothScroll::Notch notch)
{
    m_scroll.Add(notch);
    m_timSCDown->start();
    m_timPMove->stop();
    m_timPMove->start();
}

void mWN::scUm()
{
    if (shell::Settings::IsOn(m_settings.ComicPage) && !m_services.PanelVisible())
        ScrollNotch(SmoothScroll::Notch::Up);
}

void mWN::scDm()
{
    if (shell::Settings::IsOn(m_settings.ComicPage) && !m_services.PanelVisible())
        ScrollNotch(SmoothScroll::Notch::Down);
}

void mWN::scUP()
{
    if (!m_services.PanelVisible())
        ScrollNotch(SmoothScroll::Notch::PageUp);
}

void mWN::scDP()
{
    if (!m_services.PanelVisible())
        ScrollNotch(SmoothScroll::Notch::PageDown);
}

void mWN::ScrollTick()
{
    const int pixels = m_scroll.AnimationTick();
    if (!m_scroll.Animating()) {
        m_timPMove->stop();
        if (platform::PaintTraceOn())
            platform::PaintTrace(QStringLiteral("page glide ended"));
        return;
    }
    // The engine draws the page; each step is traced as it is sent to the page, so that the glide
    // can be read back in order whatever the renderer's pace (a slow one shows several in one
    // frame). Where the page came to is the page's to tell.
    if (platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("page glide step sent by %1").arg(pixels));
    QString key = m_pageUrl;
    key.remove(QLatin1Char('/'));
    // The theme store's page lies on its side: it scrolls across.
    if (key.toLower().endsWith(QLatin1String("veltrana4theme")))
        m_engine->RunScript(QStringLiteral("window.scrollBy(%1,0)").arg(pixels));
    else
        m_engine->RunScript(QStringLiteral("window.scrollBy(0,%1)").arg(pixels));
}

void mWN::DecayTick()
{
    m_scroll.DecayTick();
    if (!m_scroll.Decaying())
        m_timSCDown->stop();
}

} // namespace pageview
