#include "programs/browser/PageContainerAdapter.h"

#include "pageview/PageEngine.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "shell/Settings.h"

#include <QTimer>

namespace shell {

PageContainerAdapter::PageContainerAdapter(pageview::mWB& container, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_settings(settings)
{
    // A window the user asked a page for becomes a new page the way the page form makes it. A
    // window a page asks for on its own (OpenNewPage2) waits for the page form, which asks the
    // user first; until then it is not opened.
    m_placesNewPages = connect(&m_container, &pageview::mWB::NewPage, this,
        [this](qint16 index, const QString& url, const QString&, qint16 zoom) {
            m_container.ChangePage(index, -1, url);
            if (zoom > 0)
                m_container.zWebZoom(zoom, index);
        });
}

void PageContainerAdapter::LeaveNewPagesToPageForm()
{
    disconnect(m_placesNewPages);
}

void PageContainerAdapter::OpenUrl(const QString& url)
{
    m_container.OpenUrl(url);
}

void PageContainerAdapter::zRefresh()
{
    m_container.zRefresh();
}

void PageContainerAdapter::zSelectRefresh(const QString& title)
{
    m_container.zSelectRefresh(title);
}

// Print and save ask the user in a dialog of their own: they run after the message that asked
// for them has been handled, so that no message is left waiting inside the dialog's loop.
void PageContainerAdapter::zPrint()
{
    QTimer::singleShot(0, this, [this] { m_container.zPrint(); });
}

void PageContainerAdapter::zCode()
{
    m_container.zCode();
}

void PageContainerAdapter::zSaveAs()
{
    QTimer::singleShot(0, this, [this] { m_container.zSaveAs(); });
}

void PageContainerAdapter::zScrollUpMini()
{
    m_container.zScrollUpMini();
}

void PageContainerAdapter::zScrollDownMini()
{
    m_container.zScrollDownMini();
}

void PageContainerAdapter::ShowBrowserMode()
{
    if (m_showBrowserMode)
        m_showBrowserMode();
}

void PageContainerAdapter::UnloadBrowserMode()
{
    if (m_unloadBrowserMode)
        m_unloadBrowserMode();
}

void PageContainerAdapter::zWebZoom(int percent)
{
    if (percent < 1 || percent > 32767)
        return;
    m_container.zWebZoom(static_cast<qint16>(percent));
}

QString PageContainerAdapter::RePageTitle() const
{
    return m_container.RePageTitle();
}

} // namespace shell
