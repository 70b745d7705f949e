// The page view's start and error panels: building them, filling the tiles, laying them out
// and passing their clicks on.
#include "pageview/mWN.h"

#include "controls/quicklink/mQuickLink.h"
#include "pageview/panels/ErrorPanel.h"
#include "pageview/panels/StartPanel.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"
#include "shell/data/QuickLinks.h"

#include <QTimer>

namespace pageview {

// The panels are made when first shown: a tab that opens an address never shows its start
// panel, nor a tab whose pages all load its error panel, and their pictures and tiles are the
// bulk of what a new page view costs to make.
pageview::StartPanel& mWN::StartPanelParts()
{
    if (m_startPanel)
        return *m_startPanel;
    m_startPanel = new pageview::StartPanel(m_picBlank);
    connect(m_startPanel, &pageview::StartPanel::NavButton, this, &mWN::NavButton);
    connect(m_startPanel, &pageview::StartPanel::TileClick, this, [this](int i) {
        // A panel of the panel layer lies over the tiles: the click was not meant for them.
        if (m_services.PanelVisible())
            return;
        const controls::mQuickLink* tile = m_startPanel->Tile(i);
        emit QLClick(1, tile->ql_Url(), tile->ql_Caption(), static_cast<qint16>(i));
    });
    connect(m_startPanel, &pageview::StartPanel::TileRightClick, this, [this](int i) {
        const controls::mQuickLink* tile = m_startPanel->Tile(i);
        emit QLClick(2, tile->ql_Url(), tile->ql_Caption(), static_cast<qint16>(i));
    });
    connect(m_startPanel, &pageview::StartPanel::TileMouseDown, this, [this](int) {
        m_stillTicks = 0;
        m_timTouchClick->start();
    });
    connect(m_startPanel, &pageview::StartPanel::TileMouseUp, this, [this](int) { m_timTouchClick->stop(); });
    connect(m_startPanel, &pageview::StartPanel::TileSearch, this, [this](const QString& address) { m_engine->Navigate(address); });
    connect(m_startPanel, &pageview::StartPanel::SurfacePress, this, &mWN::PanelPress);
    connect(m_startPanel, &pageview::StartPanel::SurfaceRelease, this, [this](int) { PanelRelease(); });
    if (m_themeApplied)
        m_startPanel->SetBackground(BackPicture());
    if (!platform::AppPath().isEmpty())
        LoadQl();
    return *m_startPanel;
}

pageview::ErrorPanel& mWN::ErrorPanelParts()
{
    if (m_errorPanel)
        return *m_errorPanel;
    pageview::ErrorPanel::Hooks hooks;
    hooks.SendToManager = [this](const QString& text) { m_services.Send(text); };
    hooks.Reload = [this] { m_engine->Reload(); };
    m_errorPanel = new pageview::ErrorPanel(m_picError, m_settings, std::move(hooks));
    connect(m_errorPanel, &pageview::ErrorPanel::SurfacePress, this, &mWN::PanelPress);
    connect(m_errorPanel, &pageview::ErrorPanel::SurfaceRelease, this, [this](int) { PanelRelease(); });
    if (m_themeApplied)
        m_errorPanel->SetBackground(BackPicture());
    return *m_errorPanel;
}

void mWN::ShowStartPanel()
{
    StartPanelParts();
    m_picBlank->show();
}

void mWN::ShowErrorPanel(ErrorPanel::Cause cause)
{
    ErrorPanelParts().ShowCause(cause);
    m_picError->show();
    m_picError->raise();
}

void mWN::LoadQl()
{
    if (!m_startPanel || !m_services.QuickLinkTable)
        return;
    if (const shell::QuickLinks* links = m_services.QuickLinkTable())
        m_startPanel->LoadQl(*links);
}

void mWN::ApplyPanelBackgrounds()
{
    m_themeApplied = true;
    if (m_startPanel)
        m_startPanel->SetBackground(BackPicture());
    if (m_errorPanel)
        m_errorPanel->SetBackground(BackPicture());
}

void mWN::LayoutPanels()
{
    if (m_startPanel && !m_picBlank->isHidden())
        m_startPanel->Layout(m_settings.BackPicAlign);
    if (m_errorPanel && !m_picError->isHidden())
        m_errorPanel->Layout(m_settings.BackPicAlign);
}

void mWN::PanelPress(int button, const QPoint& global)
{
    m_press = global;
    if (button == 2) {
        m_gestureActive = false;
        m_timQMenu->stop();
        m_timQMenu->start();
    }
}

void mWN::PanelRelease()
{
    m_timQMenu->stop();
    emit ShowQMenu(false);
}

} // namespace pageview
