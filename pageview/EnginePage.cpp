#include "pageview/EnginePage.h"

namespace pageview {

EnginePage::EnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_hook ? m_hook(url, type, isMainFrame) : true;
}

QWebEnginePage* EnginePage::createWindow(WebWindowType)
{
    return nullptr;
}

} // namespace pageview
