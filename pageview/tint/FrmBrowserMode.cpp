#include "pageview/tint/FrmBrowserMode.h"

#include "shell/Settings.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace pageview {

const QColor FrmBrowserMode::kEyeCareColour(133, 216, 143);

FrmBrowserMode::FrmBrowserMode(QWidget* mainWindow, shell::Settings& settings, Inputs inputs)
    : QWidget(mainWindow)
    , m_main(mainWindow)
    , m_settings(settings)
    , m_inputs(std::move(inputs))
    , m_timRefresh(new QTimer(this))
    , m_timAlpha(new QTimer(this))
{
    setObjectName(QStringLiteral("VeltranaBrsMode"));
    setWindowTitle(QStringLiteral("VeltranaBrsMode"));
    // Clicks go to whatever lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 160, 150);
    // The window and the mode are looked at as often as the fade steps: often enough to follow
    // a moving window, without waking the program every millisecond.
    m_timRefresh->setInterval(15);
    connect(m_timRefresh, &QTimer::timeout, this, &FrmBrowserMode::RefreshSize);
    m_timAlpha->setInterval(15);
    connect(m_timAlpha, &QTimer::timeout, this, &FrmBrowserMode::FadeTick);
    show();
    raise();
    m_timRefresh->start();
}

void FrmBrowserMode::SetTimersRunning(bool running)
{
    m_timersAllowed = running;
    if (running) {
        if (!m_unloaded)
            m_timRefresh->start();
        if (m_fade.Running())
            m_timAlpha->start();
    } else {
        m_timRefresh->stop();
        m_timAlpha->stop();
    }
}

void FrmBrowserMode::Unload()
{
    m_unloaded = true;
    m_timRefresh->stop();
    GAlpha(0);
}

bool FrmBrowserMode::Resting() const
{
    return m_unloaded && !m_timAlpha->isActive();
}

void FrmBrowserMode::Show()
{
    m_unloaded = false;
    if (m_timersAllowed)
        m_timRefresh->start();
    RefreshSize();
}

bool FrmBrowserMode::MainActive() const
{
    if (m_inputs.MainWindowActive)
        return m_inputs.MainWindowActive();
    QWidget* active = QApplication::activeWindow();
    return active && active == m_main->window();
}

void FrmBrowserMode::RefreshSize()
{
    const bool active = MainActive();
    const QRect area = m_main->rect();
    if (active && m_settings.BrowserModeState == -1) {
        setGeometry(area);
        m_colour = Qt::black;
        int strength = 0;
        // A strength that is not a number keeps the current target; one out of range is
        // held to what an alpha can be.
        if (shell::Settings::ParseClamped(m_settings.NightOnciont, 0, 255, &strength))
            GAlpha(static_cast<qint16>(strength));
    } else if (active && m_settings.BrowserModeState == 1 && m_settings.CurrentPageName == QLatin1String("frmpage") &&
               !(m_inputs.PanelLayerVisible && m_inputs.PanelLayerVisible())) {
        const int top = m_inputs.PageContainerTop ? m_inputs.PageContainerTop() : 0;
        setGeometry(0, top, area.width(), area.height() - top);
        m_colour = kEyeCareColour;
        GAlpha(kEyeCareAlpha);
    } else {
        GAlpha(0);
    }
    // Stay above everything the main window holds (a window added later would cover it).
    if (m_main->children().last() != this)
        raise();
    QRect dialog = m_inputs.OwnDialogArea ? m_inputs.OwnDialogArea() : QRect();
    if (!dialog.isEmpty())
        dialog.translate(-pos());
    if (dialog != m_dialog) {
        m_dialog = dialog;
        update();
    }
}

void FrmBrowserMode::GAlpha(qint16 nNum)
{
    const bool wasRunning = m_fade.Running();
    m_fade.GAlpha(nNum);
    if (m_fade.Running() && !wasRunning && m_timersAllowed)
        m_timAlpha->start();
}

void FrmBrowserMode::FadeTick()
{
    if (!m_fade.Tick() || !m_fade.Running())
        m_timAlpha->stop();
    if (m_alpha == m_fade.Current())
        return;
    m_alpha = m_fade.Current();
    update();
}

void FrmBrowserMode::paintEvent(QPaintEvent*)
{
    if (m_alpha <= 0)
        return;
    QPainter painter(this);
    QColor colour = m_colour;
    colour.setAlpha(qBound(0, static_cast<int>(m_alpha), 255));
    if (m_dialog.isEmpty()) {
        painter.fillRect(rect(), colour);
        return;
    }
    // Around the dialog's face, whose corners are rounded as the cards' are.
    QPainterPath tinted;
    tinted.addRect(rect());
    QPainterPath face;
    face.addRoundedRect(QRectF(m_dialog), kDialogRadius, kDialogRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(tinted.subtracted(face), colour);
}

} // namespace pageview
