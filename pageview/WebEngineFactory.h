#pragma once

#include "pageview/PageEngine.h"

#include <QObject>

#include <memory>

class QWebEngineProfile;

namespace shell {
class EngineDataServices;
}

namespace pageview {

class ProfileData;

// Makes QtWebEngine pages that share one profile whose cache and cookies live under
// "User\WebData\" of the program folder. Destroy every page view before the factory.
class WebEngineFactory : public QObject, public PageEngineFactory
{
    Q_OBJECT
public:
    // The engine's start switches; before anything in the process starts the engine.
    static void UseEngineSwitches();
    // Why the engine cannot start in this process, for the person who started it; empty when it
    // can. Run as root, the engine's sandbox refuses to start unless it is turned off
    // (QTWEBENGINE_DISABLE_SANDBOX=1 or --no-sandbox among its switches), and the engine ends
    // the whole program without a word.
    static QString StartProblem();
    explicit WebEngineFactory(QObject* parent = nullptr);
    ~WebEngineFactory() override;

    std::unique_ptr<PageEngine> CreateEngine() override;
    // Makes the first page now and starts loading `address` in it (an http or https address;
    // anything else is left to the page view): the next CreateEngine hands that page out, and
    // the page view that asks it for the same address takes the load over.
    void StartEarly(const QString& address);
    // Whether the early load's request has gone to the network (or there is none to wait for).
    bool EarlyRequestSent() const { return m_earlySent; }
    // Whether the early load has ended, with the page's load event or a failure (or there is
    // none to wait for).
    bool EarlyLoadEnded() const { return m_earlyEnded; }
    QWebEngineProfile* Profile() const { return m_profile; }
    // The profile's stored data (cache, cookies), cleared through the engine.
    shell::EngineDataServices& StoredData();
    // Privacy mode on: the cache goes to a folder under "Temp\" until it is off again, when it
    // is cleared. Its folders are deleted at the end of the run and at the next start.
    void SetPrivacyMode(bool on);
    // Where privacy mode caches.
    static QString PrivateCacheFolder();

Q_SIGNALS:
    // The early load has ended (see EarlyLoadEnded), whichever page view holds it by then.
    void EarlyLoadFinished();

private:
    static void RemovePrivateCaches();

    QWebEngineProfile* m_profile = nullptr;
    std::unique_ptr<PageEngine> m_early;
    bool m_earlySent = true;
    bool m_earlyEnded = true;
    std::unique_ptr<ProfileData> m_storedData;
};

} // namespace pageview
