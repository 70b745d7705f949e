#include "apps/AppManagerHost.h"

#include "apps/FrmAppManager.h"
#include "controls/frame/FrmAppManager_Shadow.h"

namespace apps {

AppManagerHost::AppManagerHost(QObject* parent, imaging::PngImageClock* clock)
    : QObject(parent)
    , m_window(std::make_unique<FrmAppManager>(nullptr, clock))
    , m_frame(std::make_unique<controls::FrmAppManager_Shadow>(m_window.get()))
{
    m_window->SetFrame(m_frame.get());
}

AppManagerHost::~AppManagerHost()
{
    // The frame carries the window: it goes first.
    m_frame.reset();
    m_window.reset();
}

void AppManagerHost::Show()
{
    m_frame->show();
    m_frame->TimerTick();
    // A manager minimised by the window manager comes back as it was.
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AppManagerHost::ShowWithView(int tab)
{
    Show();
    m_window->ShowManagerType(tab);
}

} // namespace apps
