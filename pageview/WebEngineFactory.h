#pragma once

#include "pageview/PageEngine.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QWebEngineProfile;

namespace shell {
class EngineDataServices;
}

namespace pageview {

class EngineCookies;
class ProfileData;
class WebPageEngine;

// What a download fetched outside the engine sends so that it is asked for as the page's own
// request would be: the engine's cookies for the address, its user agent and its languages.
struct RequestHead {
    QByteArray cookie;
    QByteArray userAgent;
    QByteArray acceptLanguage;
};

// Makes QtWebEngine pages that share one profile whose cache and cookies live under
// "User\WebData\" of the program folder, or, in privacy mode, a profile that keeps nothing.
// Destroy every page view before the factory.
class WebEngineFactory : public QObject, public PageEngineFactory
{
    Q_OBJECT
public:
    // The engine's start switches; before anything in the process starts the engine.
    static void UseEngineSwitches();
    // Whether pages are drawn by the processor rather than through GL: on a machine with no
    // graphics chip to draw with (no render node this user may open, software GL asked for, or
    // the engine's GPU turned off among its switches). Decided once per process.
    static bool DrawsInSoftware();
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
    QWebEngineProfile* Profile() const { return m_profile; }
    // The profile's stored data (cache, cookies), cleared through the engine.
    shell::EngineDataServices& StoredData();
    // Privacy mode on: every page, those open now included (each loads its page again), runs
    // in a profile of its own that keeps nothing on disk and that no other page sees; each
    // time privacy mode is entered that profile starts empty. Leaving it ends the private
    // pages (each tab shows again its page from before, or the start page), the profile with
    // all it held, and the private folder.
    void SetPrivacyMode(bool on);
    bool PrivacyMode() const { return m_private != nullptr; }
    // The session pages use now: 0 for the stored profile, and a number of its own for each time
    // privacy mode is entered.
    int Session() const { return m_private ? m_privateSession : 0; }
    // The request head for `url` as the session `session` (see Session) makes it: the stored
    // profile's cookies, or privacy mode's while that same run of it lasts (they exist only in
    // memory and go with it: a private session that has ended has none left to give).
    RequestHead HeadFor(const QUrl& url, int session) const;

private:
    // The profiles' common ways: languages, error pages, downloads handed to their pages.
    void SetUpProfile(QWebEngineProfile* profile, const QString& downloads);
    std::unique_ptr<WebPageEngine> MakeEngine();
    // What runs of privacy mode left behind.
    static void RemovePrivateLeftovers();

    QWebEngineProfile* m_profile = nullptr;
    // Privacy mode's profile while it is on; its pages keep it alive after.
    std::shared_ptr<QWebEngineProfile> m_private;
    // Every engine made here that still lives, to move them into privacy mode's profile.
    QList<QPointer<WebPageEngine>> m_engines;
    std::unique_ptr<PageEngine> m_early;
    bool m_earlySent = true;
    std::unique_ptr<ProfileData> m_storedData;
    std::unique_ptr<EngineCookies> m_cookies;
    std::unique_ptr<EngineCookies> m_privateCookies;
    int m_privateSession = 0; // the number of the last privacy mode entered
    QString m_scratch; // the process's scratch user folders (removed with the factory)
};

} // namespace pageview
