// The page engine's navigations and where the person's input landed: a link navigation of the
// page counts as the person's only when it goes where their click or Enter landed, which the page
// is asked in a world of the browser's own that its scripts cannot change. A click counts only on
// the link that was under the pointer as the button went down.

#include "pageview/AddressText.h"
#include "pageview/EnginePage.h"
#include "pageview/WebPageEngine.h"

#include <QPointer>
#include <QVariant>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace pageview {
namespace {

// How long after a click or Enter in the page a link navigation is taken as its result (the
// engine's own time for a transient user activation).
constexpr qint64 kUserInputMs = 5000;

// What the browser's world knows of links in a document: which link (a or area with an address)
// lies at a point of the view, through open shadow roots and frames of the page's own origin, or
// has the focus. Another origin's frame is as far as the page can see, and no link. Whether the
// person could see the link is not asked: a link that installs anything is put to the person in the
// browser's own question, which no page can answer.
const char kLinksAt[] = R"JS(
function linkOf(e) {
  while (e) {
    var a = e.closest ? e.closest('a[href],area[href]') : null;
    if (a) return a;
    var root = e.getRootNode ? e.getRootNode() : null;
    e = root && root.host ? root.host : null;
  }
  return null;
}
function hrefOf(a) { return a && typeof a.href === 'string' ? a.href : ''; }
function deepAt(d, x, y) {
  var e = d.elementFromPoint(x, y);
  while (e && e.shadowRoot) {
    var inner = e.shadowRoot.elementFromPoint(x, y);
    if (!inner || inner === e) break;
    e = inner;
  }
  return e;
}
function frameInside(e) {
  if (!e || (e.localName !== 'iframe' && e.localName !== 'frame')) return null;
  try { return e.contentDocument; } catch (err) { return null; }
}
function linkAt(x, y) {
  var d = document;
  for (var depth = 0; depth < 10; ++depth) {
    var e = deepAt(d, x, y);
    if (!e) return '';
    if (e.localName === 'iframe' || e.localName === 'frame') {
      var inside = frameInside(e);
      if (!inside) return '';
      var r = e.getBoundingClientRect();
      x -= r.left + e.clientLeft; y -= r.top + e.clientTop; d = inside;
      continue;
    }
    return hrefOf(linkOf(e));
  }
  return '';
}
function linkOfFocus() {
  var e = document.activeElement;
  for (var depth = 0; depth < 10 && e; ++depth) {
    if (e.shadowRoot && e.shadowRoot.activeElement) { e = e.shadowRoot.activeElement; continue; }
    var inside = frameInside(e);
    if (!inside || !inside.activeElement) break;
    e = inside.activeElement;
  }
  return hrefOf(linkOf(e));
}
)JS";

// Put into every top-level document of the page before its own scripts run, in the browser's world:
// the person's own presses, clicks and Enter (never a script's events) as the document takes them,
// before any of its handlers can move things. A click lands on the link that was under the pointer
// as its button went down and is still there; Enter on the focused link. The last
// such landing is taken once, by __veltranaTakeLanding.
const char kLandingWatch[] = R"JS(
(function() {
  %1
  var press = null, byPointer = false, landing = '';
  function down(e) {
    if (!e.isTrusted || e.button !== 0) return;
    if (e.type === 'mousedown' && byPointer) { byPointer = false; return; }
    byPointer = e.type === 'pointerdown';
    press = linkAt(e.clientX, e.clientY);
    landing = '';
  }
  addEventListener('pointerdown', down, true);
  addEventListener('mousedown', down, true);
  addEventListener('click', function(e) {
    // A link's click made by Enter has no press (detail 0); Enter told its own landing.
    if (!e.isTrusted || e.button !== 0 || e.detail === 0) return;
    landing = press && linkAt(e.clientX, e.clientY) === press ? press : '';
    press = null;
  }, true);
  addEventListener('keydown', function(e) {
    if (e.isTrusted && e.key === 'Enter') landing = linkOfFocus();
  }, true);
  window.__veltranaTakeLanding = function() { var l = landing; landing = ''; return l; };
})();
)JS";

const char kTakeLanding[] = "typeof __veltranaTakeLanding === 'function' ? __veltranaTakeLanding() : ''";

} // namespace

void WebPageEngine::WatchLandings()
{
    QWebEngineScript watch;
    watch.setName(QStringLiteral("veltrana-landing"));
    watch.setWorldId(QWebEngineScript::ApplicationWorld);
    watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watch.setRunsOnSubFrames(false);
    watch.setSourceCode(QString::fromLatin1(kLandingWatch).arg(QLatin1String(kLinksAt)));
    m_page->scripts().insert(watch);
}

bool WebPageEngine::AcceptNavigation(const QUrl& url, int type, bool isMainFrame)
{
    // Loads we asked for ourselves were reported by Navigate; a reload is no new navigation.
    if (isMainFrame && (type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeReload))
        return true;
    // The engine does not tell a link the user followed from a script's navigation (both come as
    // link navigations): a link navigation of the top-level page counts as followed only right
    // after a click or Enter in the page, only once, and only to the link that input landed on
    // (a script that goes somewhere after a click elsewhere follows nothing).
    const bool afterInput = isMainFrame && type == QWebEnginePage::NavigationTypeLinkClicked && TakeUserInput();
    bool followed = false;
    if (afterInput) {
        // An address that acts only when followed waits, unstarted, until the page has told where
        // the input landed.
        if (m_client && m_client->EngineActsOnlyWhenFollowed(AddressText(url))) {
            AskFollowed(url, false);
            return false;
        }
        followed = m_landing.waiting == 0 && m_landing.answered && !m_landing.link.isEmpty() && QUrl(m_landing.link) == url;
    }
    if (m_client && !m_client->EngineBeforeNavigate(AddressText(url), isMainFrame, followed))
        return false;
    if (isMainFrame)
        m_virtualAddress.clear();
    return true;
}

bool WebPageEngine::TakeUserInput()
{
    if (!m_userInput.isValid() || m_userInput.elapsed() >= kUserInputMs)
        return false;
    m_userInput.invalidate();
    return true;
}

void WebPageEngine::OnNewWindow(QWebEngineNewWindowRequest& request)
{
    // Never opened in the engine: the browser decides whether it becomes a tab. The engine counts
    // anything a script does during a click as the user's; an address that acts only when followed
    // is the user's only when their input landed on its link, as in the page itself.
    if (!m_client)
        return;
    const QString address = AddressText(request.requestedUrl());
    if (!m_client->EngineActsOnlyWhenFollowed(address)) {
        m_client->EngineNewWindow(address, request.isUserInitiated());
        return;
    }
    if (TakeUserInput())
        AskFollowed(request.requestedUrl(), true);
    else
        m_client->EngineNewWindow(address, false);
}

void WebPageEngine::AskFollowed(const QUrl& url, bool newWindow)
{
    // One at a time: one still waiting was not the input's.
    if (m_waitingFollow.ask != 0)
        SettleFollow(true);
    m_waitingFollow = WaitingFollow();
    m_waitingFollow.ask = ++m_followAsks;
    m_waitingFollow.serial = m_landing.serial;
    m_waitingFollow.url = url;
    m_waitingFollow.newWindow = newWindow;
    QPointer<WebPageEngine> self(this);
    const quint64 ask = m_waitingFollow.ask;
    m_page->runJavaScript(QString::fromLatin1(kTakeLanding), QWebEngineScript::ApplicationWorld,
                          [self, ask](const QVariant& link) {
                              if (!self || self->m_waitingFollow.ask != ask)
                                  return;
                              self->m_waitingFollow.pageAnswered = true;
                              self->m_waitingFollow.pageLink = link.toString();
                              self->SettleFollow(false);
                          });
}

void WebPageEngine::SettleFollow(bool now)
{
    if (m_waitingFollow.ask == 0)
        return;
    const bool sameLanding = m_waitingFollow.serial == m_landing.serial;
    if (!now && ((sameLanding && m_landing.waiting > 0) || !m_waitingFollow.pageAnswered))
        return;
    const WaitingFollow waiting = std::exchange(m_waitingFollow, WaitingFollow());
    // Followed when both the answers about the input (asked as it came) and the document's own
    // record of it (made as it took it) name the link.
    const bool followed = !now && sameLanding && m_landing.answered && !m_landing.link.isEmpty()
        && QUrl(m_landing.link) == waiting.url && QUrl(waiting.pageLink) == waiting.url;
    if (!m_client)
        return;
    if (waiting.newWindow) {
        m_client->EngineNewWindow(AddressText(waiting.url), followed);
    } else if (m_client->EngineBeforeNavigate(AddressText(waiting.url), true, followed)) {
        m_virtualAddress.clear();
        m_page->load(waiting.url);
    }
}

void WebPageEngine::NewLanding()
{
    const quint64 serial = m_landing.serial + 1;
    m_landing = Landing();
    m_landing.serial = serial;
    // A link navigation still waiting was not this input's.
    SettleFollow(false);
}

void WebPageEngine::AskLanding(bool press, const QPointF& at)
{
    if (!m_everLoaded)
        return;
    // A release belongs to the press before it; one without its press is a landing of its own.
    if (press || !m_landing.pressed)
        NewLanding();
    m_landing.pressed = press;
    ++m_landing.waiting;
    // Asked in the page's own world of the browser, which the page's scripts cannot change.
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    const QString script = QStringLiteral("(function() { %1 return linkAt(%2, %3); })()")
                               .arg(QLatin1String(kLinksAt))
                               .arg(at.x() / zoom)
                               .arg(at.y() / zoom);
    QPointer<WebPageEngine> self(this);
    const quint64 serial = m_landing.serial;
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, serial](const QVariant& link) {
        if (self)
            self->TakeLandingAnswer(serial, link.toString());
    });
}

void WebPageEngine::AskLandingOfFocus()
{
    if (!m_everLoaded)
        return;
    NewLanding();
    m_landing.waiting = 1;
    QPointer<WebPageEngine> self(this);
    const quint64 serial = m_landing.serial;
    m_page->runJavaScript(QStringLiteral("(function() { %1 return linkOfFocus(); })()").arg(QLatin1String(kLinksAt)),
                          QWebEngineScript::ApplicationWorld, [self, serial](const QVariant& link) {
                              if (self)
                                  self->TakeLandingAnswer(serial, link.toString());
                          });
}

void WebPageEngine::TakeLandingAnswer(quint64 serial, const QString& link)
{
    if (serial != m_landing.serial || m_landing.waiting <= 0)
        return;
    // Pressed on one link and let go on another (or off it) is a click on neither.
    m_landing.link = m_landing.answered && m_landing.link != link ? QString() : link;
    m_landing.answered = true;
    if (--m_landing.waiting == 0)
        SettleFollow(false);
}

} // namespace pageview
