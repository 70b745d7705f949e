#include "pageview/WebEngineFactory.h"

#include "pageview/EnginePage.h"
#include "pageview/ProfileData.h"
#include "pageview/WebPageEngine.h"
#include "platform/AppPath.h"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace pageview {

void WebEngineFactory::UseEngineSwitches()
{
    // Pages of one site share one renderer process: a new page of a site already open needs
    // no process of its own, which halves the time to open it and saves memory. The engine
    // reads its switches once, when it starts (the first profile of the process, whoever
    // makes it): the browser sets them before it makes any window.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--process-per-site")) {
        flags += flags.isEmpty() ? "--process-per-site" : " --process-per-site";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

WebEngineFactory::WebEngineFactory(QObject* parent)
    : QObject(parent)
{
    UseEngineSwitches();
    const QString data = platform::AppPath() + QStringLiteral("User/WebData");
    QDir().mkpath(data);
    m_profile = new QWebEngineProfile(QStringLiteral("Veltrana"), this);
    m_profile->setPersistentStoragePath(data);
    // A clearing of the cache moves it to a new folder for the rest of the run; each run
    // starts in the first one again, which the clearing emptied.
    // What a run that ended in privacy mode could not delete.
    RemovePrivateCaches();
    const QString cache = data + QStringLiteral("/Cache");
    for (const QString& later : ProfileData::LaterCacheFolders(cache))
        QDir(later).removeRecursively();
    m_profile->setCachePath(cache);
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
    m_storedData = std::make_unique<ProfileData>(m_profile);
}

WebEngineFactory::~WebEngineFactory()
{
    // The profile goes first, so that the engine has let go of a private cache (one privacy
    // mode still used, or one just left) before it is deleted.
    m_storedData.reset();
    delete m_profile;
    m_profile = nullptr;
    RemovePrivateCaches();
}

QString WebEngineFactory::PrivateCacheFolder()
{
    return platform::AppPath() + QStringLiteral("Temp/PrivateCache");
}

void WebEngineFactory::RemovePrivateCaches()
{
    const QString first = PrivateCacheFolder();
    QDir(first).removeRecursively();
    for (const QString& later : ProfileData::LaterCacheFolders(first))
        QDir(later).removeRecursively();
}

void WebEngineFactory::SetPrivacyMode(bool on)
{
    if (on)
        m_storedData->EnterPrivateCache(PrivateCacheFolder());
    else
        m_storedData->LeavePrivateCache();
}

shell::EngineDataServices& WebEngineFactory::StoredData()
{
    return *m_storedData;
}

std::unique_ptr<PageEngine> WebEngineFactory::CreateEngine()
{
    return std::make_unique<WebPageEngine>(m_profile, m_storedData.get());
}

} // namespace pageview
