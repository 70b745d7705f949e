#include "pageview/WebEngineFactory.h"

#include "pageview/EngineCookies.h"
#include "pageview/EnginePage.h"
#include "pageview/PrivateFiles.h"
#include "pageview/ProfileData.h"
#include "pageview/StoreLinks.h"
#include "pageview/WebPageEngine.h"
#include "platform/AppPath.h"
#include "platform/UserFolders.h"
#include "platform/Interface.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWebEngineSettings>

#include <unistd.h>

namespace pageview {

namespace {

// Notes the first request of one page and then leaves the page: the engine asks a page's
// watch about each of its requests on the main thread, so while one is there every request
// of the page (its pictures, its scripts' fetches) waits for that thread to be free.
class FirstRequestWatch final : public QWebEngineUrlRequestInterceptor
{
public:
    FirstRequestWatch(bool& sent, QWebEnginePage* page)
        : QWebEngineUrlRequestInterceptor(page)
        , m_sent(sent)
        , m_page(page)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo&) override
    {
        if (m_sent)
            return;
        m_sent = true;
        // Not from inside the engine's call: from the loop's next turn.
        QMetaObject::invokeMethod(
            this, [this] { m_page->setUrlRequestInterceptor(nullptr); }, Qt::QueuedConnection);
    }

private:
    bool& m_sent;
    QWebEnginePage* m_page;
};

// Where the engine puts what it writes before the stored profile has its own folders.
QString EngineStartFolder()
{
    return platform::AppPath() + QStringLiteral("Temp/EngineStart");
}

} // namespace

void WebEngineFactory::UseEngineSwitches()
{
    // Pages of one site share one renderer process: a new page of a site already open needs
    // no process of its own, which halves the time to open it and saves memory. Every site is
    // kept in processes of its own as well: sharing by site alone puts all the sites the engine
    // does not isolate by itself (all of them, here) into one process, where a page stuck in a
    // script stops the pages of every site. The engine reads its switches once, when it starts
    // (the first profile of the process, whoever makes it): the browser sets them before it
    // makes any window.
    // The engine's own texts (form controls, its error texts) and the languages pages are asked
    // for are Chinese, whatever the desktop's language.
    platform::UseChineseEngineLanguage();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray& wanted : { QByteArray("--process-per-site"), QByteArray("--site-per-process") }) {
        if (!flags.contains(wanted))
            flags += flags.isEmpty() ? wanted : ' ' + wanted;
    }
    // With sites kept apart the engine also keeps a spare renderer started for the next new
    // site, some 10 MB all the time: none is kept (a site's first page starts its process).
    // The engine reads one list of features to turn off: the name joins a list already given.
    const QByteArray spare("SpareRendererForSitePerProcess");
    const QByteArray off("--disable-features=");
    if (!flags.contains(spare)) {
        const int at = flags.indexOf(off);
        if (at >= 0)
            flags.insert(at + off.size(), spare + ',');
        else
            flags += ' ' + off + spare;
    }
    // Without a graphics chip to draw with, pages and the window that shows them are drawn by
    // the processor: the engine composes a page's layers itself and hands each frame over as a
    // picture, which the view draws into the window's own backing store. Composing on a GL
    // surface there goes through the software GL driver, which the browser then holds all its
    // life (25 MB or more) for pictures that come out the same. With a chip, the engine draws on
    // it as it always does (WebGL included).
    if (DrawsInSoftware()) {
        if (!flags.split(' ').contains("--disable-gpu"))
            flags += " --disable-gpu";
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // Set once: after the engine has started, its threads read the environment without a lock.
    if (flags != qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

bool WebEngineFactory::DrawsInSoftware()
{
    static const bool software = [] {
        if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--disable-gpu"))
            return true;
        const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
        if (!forced.isEmpty() && forced != "0")
            return true;
        const QStringList nodes = QDir(QStringLiteral("/dev/dri")).entryList({ QStringLiteral("renderD*") }, QDir::System);
        for (const QString& node : nodes) {
            if (::access(QFile::encodeName(QStringLiteral("/dev/dri/") + node).constData(), R_OK | W_OK) == 0)
                return false;
        }
        return true;
    }();
    return software;
}

QString WebEngineFactory::StartProblem()
{
    if (::geteuid() != 0)
        return {};
    // The engine turns its sandbox off when the variable is there at all, whatever its value.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return {};
    return QStringLiteral("星澜浏览器以 root 身份运行时，网页引擎的沙盒无法启动，浏览器不能打开。\n"
                          "请以普通用户身份启动；一定要以 root 运行时，请先设置环境变量 "
                          "QTWEBENGINE_DISABLE_SANDBOX=1。");
}

WebEngineFactory::WebEngineFactory(QObject* parent)
    : QObject(parent)
{
    UseEngineSwitches();
    const QString data = platform::AppPath() + QStringLiteral("User/WebData");
    QDir().mkpath(data);
    // What the engine wrote in the last run before the profile had its folders (unless this
    // process uses it already).
    if (platform::ScratchUserFolders().isEmpty())
        QDir(EngineStartFolder()).removeRecursively();
    // A clearing of the cache moves it to a new folder for the rest of the run; each run
    // starts in the first one again, which the clearing emptied.
    // What a run that ended in privacy mode could not delete.
    RemovePrivateLeftovers();
    const QString cache = data + QStringLiteral("/Cache");
    for (const QString& later : ProfileData::LaterCacheFolders(cache))
        QDir(later).removeRecursively();
    // The engine gives a profile made with a storage name a settings file in the user's data
    // folder ($XDG_DATA_HOME/<program>/QtWebEngine/<name>/user_prefs.json) from the moment it
    // makes the profile, and writes it out there once the profile is given its own storage path;
    // its cache starts out in the user's cache folder the same way. The browser keeps what it has
    // beside itself, so the user's folders are a scratch folder of the program folder for this
    // process, from before the first profile starts the engine, and stay so: the engine's threads
    // and its helper processes read them when they will (see platform/UserFolders.h).
    m_scratch = platform::UseScratchUserFolders(EngineStartFolder());
    m_profile = new QWebEngineProfile(QStringLiteral("Veltrana"), this);
    m_profile->setPersistentStoragePath(data);
    m_profile->setCachePath(cache);
    m_cookies = std::make_unique<EngineCookies>(m_profile->cookieStore());
    SetUpProfile(m_profile, data + QStringLiteral("/Downloads"));
    m_storedData = std::make_unique<ProfileData>(m_profile);
}

WebEngineFactory::~WebEngineFactory()
{
    // A page started early and never taken goes before its profile.
    m_early.reset();
    m_storedData.reset();
    m_privateCookies.reset();
    m_cookies.reset();
    m_private.reset();
    delete m_profile;
    m_profile = nullptr;
    RemovePrivateLeftovers();
    QDir(m_scratch).removeRecursively();
}

void WebEngineFactory::SetUpProfile(QWebEngineProfile* profile, const QString& downloads)
{
    profile->setHttpAcceptLanguage(platform::EngineAcceptLanguage());
    profile->setDownloadPath(downloads);
    // Failed loads show our own error panel, not the engine's page.
    profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(profile, &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadRequest* request) {
        auto* page = qobject_cast<EnginePage*>(request->page());
        if (page && page->DownloadHook)
            page->DownloadHook(request);
        else
            request->cancel();
    });
}

void WebEngineFactory::RemovePrivateLeftovers()
{
    RemovePrivateFiles();
    // Earlier versions cached privacy mode's pages here.
    const QString cache = platform::AppPath() + QStringLiteral("Temp/PrivateCache");
    QDir(cache).removeRecursively();
    for (const QString& later : ProfileData::LaterCacheFolders(cache))
        QDir(later).removeRecursively();
}

void WebEngineFactory::SetPrivacyMode(bool on)
{
    if (on == PrivacyMode())
        return;
    m_engines.removeAll(nullptr);
    if (!on) {
        // Every private page ends; with the last of them the profile goes, and all it held.
        for (const QPointer<WebPageEngine>& engine : std::as_const(m_engines))
            engine->LeavePrivate(m_profile);
        m_privateCookies.reset();
        m_private.reset();
        RemovePrivateFiles();
        return;
    }
    // A profile with no storage name keeps cookies, site storage, favicons and its cache in
    // memory only, and shares nothing with the stored profile.
    ++m_privateSession;
    m_private = std::shared_ptr<QWebEngineProfile>(new QWebEngineProfile());
    SetUpProfile(m_private.get(), PrivateFolder());
    m_privateCookies = std::make_unique<EngineCookies>(m_private->cookieStore());
    for (const QPointer<WebPageEngine>& engine : std::as_const(m_engines))
        engine->EnterPrivate(m_private.get(), m_private);
}

RequestHead WebEngineFactory::HeadFor(const QUrl& url, int session) const
{
    const bool privateNow = m_private && session == m_privateSession;
    QWebEngineProfile* profile = privateNow ? m_private.get() : m_profile;
    const EngineCookies* cookies = nullptr;
    if (session == 0)
        cookies = m_cookies.get();
    else if (privateNow)
        cookies = m_privateCookies.get();
    RequestHead head;
    if (cookies)
        head.cookie = cookies->HeaderFor(url);
    head.userAgent = profile->httpUserAgent().toUtf8();
    head.acceptLanguage = profile->httpAcceptLanguage().toUtf8();
    return head;
}

shell::EngineDataServices& WebEngineFactory::StoredData()
{
    return *m_storedData;
}

void WebEngineFactory::StartEarly(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (m_early || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    // A store link is never loaded as a page: its tab's view asks the person first.
    if (ParseStoreLink(url.toString(QUrl::FullyEncoded), MakerSite()).kind != StoreLink::Kind::None)
        return;
    auto engine = MakeEngine();
    m_earlySent = false;
    QWebEnginePage* page = engine->View()->page();
    page->setUrlRequestInterceptor(new FirstRequestWatch(m_earlySent, page));
    engine->StartEarly(url);
    m_early = std::move(engine);
}

std::unique_ptr<PageEngine> WebEngineFactory::CreateEngine()
{
    if (m_early)
        return std::move(m_early);
    return MakeEngine();
}

std::unique_ptr<WebPageEngine> WebEngineFactory::MakeEngine()
{
    auto engine = m_private ? std::make_unique<WebPageEngine>(m_private.get(), m_storedData.get(), m_private)
                            : std::make_unique<WebPageEngine>(m_profile, m_storedData.get());
    m_engines.removeAll(nullptr);
    m_engines << engine.get();
    return engine;
}

} // namespace pageview
