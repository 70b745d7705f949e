#include "pageview/WebEngineFactory.h"

#include "pageview/EnginePage.h"
#include "pageview/WebPageEngine.h"
#include "platform/AppPath.h"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace pageview {

WebEngineFactory::WebEngineFactory(QObject* parent)
    : QObject(parent)
{
    const QString data = platform::AppPath() + QStringLiteral("User/WebData");
    QDir().mkpath(data);
    m_profile = new QWebEngineProfile(QStringLiteral("Veltrana"), this);
    m_profile->setPersistentStoragePath(data);
    m_profile->setCachePath(data + QStringLiteral("/Cache"));
    m_profile->setDownloadPath(data + QStringLiteral("/Downloads"));
    // Failed loads show our own error panel, not the engine's page.
    m_profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadRequest* request) {
        auto* page = qobject_cast<EnginePage*>(request->page());
        if (page && page->DownloadHook)
            page->DownloadHook(request);
        else
            request->cancel();
    });
}

WebEngineFactory::~WebEngineFactory() = default;

std::unique_ptr<PageEngine> WebEngineFactory::CreateEngine()
{
    return std::make_unique<WebPageEngine>(m_profile);
}

} // namespace pageview
