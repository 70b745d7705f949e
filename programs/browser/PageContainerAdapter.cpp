#include "programs/browser/PageContainerAdapter.h"

#include "pageview/PageEngine.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "shell/Settings.h"

#include <QTimer>

namespace shell {

namespace {

bool OpensSomething(const QString& url)
{
    return !url.isEmpty() && url != QLatin1String("about:startpage") && url != QLatin1String("about:vtclose");
}

} // namespace

PageContainerAdapter::PageContainerAdapter(pageview::mWB& container, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_settings(settings)
{
    // A window the user asked a page for becomes a new page the way the page form makes it. A
    // window a page asks for on its own (OpenNewPage2) waits for the page form, which asks the
    // user first; until then it is not opened.
    connect(&m_container, &pageview::mWB::NewPage, this, [this](qint16 index, const QString& url) {
        // A new-tab request of the browser carries its address behind the new-tab prefix.
        QString address = url;
        if (address.startsWith(QLatin1String("veltrananewtabpage://"), Qt::CaseInsensitive))
            address = address.mid(int(qstrlen("veltrananewtabpage://")));
        if (OpensSomething(address) && address != QLatin1String("about:Loading"))
            m_sentAddress.insert(index);
    });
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

bool PageContainerAdapter::ShowsNothing(qint16 index) const
{
    // A page still loading its first address has no address of its own yet, but is not empty.
    if (m_sentAddress.contains(index))
        return false;
    pageview::mWN* page = m_container.Page(index);
    if (!page)
        return true;
    const QString url = page->PageUrl();
    return url.isEmpty() || url == QLatin1String("about:blank") || url == QLatin1String("about:startpage");
}

void PageContainerAdapter::OpenUrlInPage(const QString& url, qint16 index)
{
    if (OpensSomething(url))
        m_sentAddress.insert(index);
    m_container.OpenUrl(url, index);
}

void PageContainerAdapter::OpenUrl(const QString& url)
{
    if (OpensSomething(url))
        m_sentAddress.insert(m_container.CurrentPageIndex());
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
