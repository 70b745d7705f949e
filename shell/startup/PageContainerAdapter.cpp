#include "shell/startup/PageContainerAdapter.h"

#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "shell/Settings.h"
#include "shell/UrlEncode.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QWheelEvent>

namespace shell {

namespace {

// A page that has not been sent anywhere yet (or only to the start page) takes the next address
// itself; any other opens a new page.
bool ShowsNothing(pageview::mWN* page)
{
    if (!page)
        return true;
    const QString url = page->PageUrl();
    return url.isEmpty() || url == QLatin1String("about:blank") || url == QLatin1String("about:startpage");
}

} // namespace

PageContainerAdapter::PageContainerAdapter(pageview::mWB& container, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_settings(settings)
{
    // A window the user asked a page for, and the start panel's "open in a new page", become new
    // pages the way the page form makes them.
    connect(&m_container, &pageview::mWB::NewPage, this,
        [this](qint16 index, const QString& url, const QString&, qint16 zoom) {
            m_container.ChangePage(index, -1, url);
            if (zoom > 0)
                m_container.zWebZoom(zoom, index);
        });
    connect(&m_container, &pageview::mWB::OpenNewPage2, this, &PageContainerAdapter::OpenInNewPage);
}

bool PageContainerAdapter::LooksLikeAddress(const QString& text)
{
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("about:"), Qt::CaseInsensitive))
        return true;
    // One word with a dot or a port: "example.com", "127.0.0.1:8000/x", "localhost:8080".
    static const QRegularExpression word(QStringLiteral("^[^\\s/]+(\\.[^\\s/.]+|:\\d+)(/\\S*)?$"));
    return word.match(text).hasMatch();
}

void PageContainerAdapter::aOpenURL(const QString& text)
{
    const QString input = text.trimmed();
    if (input.isEmpty())
        return;
    const QString url = LooksLikeAddress(input) ? input : FillSearchTemplate(m_settings.SearchUrl, input);
    if (url.isEmpty())
        return;
    if (ShowsNothing(m_container.CurrentPage()))
        m_container.OpenUrl(url);
    else
        OpenInNewPage(url);
}

void PageContainerAdapter::OpenInNewPage(const QString& url)
{
    m_container.ChangePage(m_container.LoadNewPage(), -1, url);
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

void PageContainerAdapter::zScrollUpMini()
{
    WheelStep(true);
}

void PageContainerAdapter::zScrollDownMini()
{
    WheelStep(false);
}

void PageContainerAdapter::WheelStep(bool up)
{
    // One notch of the wheel over the middle of the page on view; the gliding scroll of the page
    // view will take its place.
    pageview::mWN* page = m_container.CurrentPage();
    if (!page || !page->isVisible())
        return;
    QWidget* holder = page->PageHolder();
    const QPoint centre = holder->rect().center();
    QWidget* target = holder->childAt(centre);
    if (!target)
        target = holder;
    const QPointF at = target->mapFrom(holder, centre);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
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
