// The page engine's navigations and where the person's input landed: a link navigation of the
// page counts as the person's only when it goes where their click or Enter landed, which the page
// is asked in a world of the browser's own that its scripts cannot change.

#include "pageview/AddressText.h"
#include "pageview/EnginePage.h"
#include "pageview/WebPageEngine.h"

#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <utility>

namespace pageview {
namespace {

// How long after a click or Enter in the page a link navigation is taken as its result (the
// engine's own time for a transient user activation).
constexpr qint64 kUserInputMs = 5000;
} // namespace

bool WebPageEngine::AcceptNavigation(const QUrl& url, int type, bool isMainFrame)
{
    // Loads we asked for ourselves were reported by Navigate; a reload is no new navigation.
    if (isMainFrame && (type == QWebEnginePage::NavigationTypeTyped || type == QWebEnginePage::NavigationTypeReload))
        return true;
    // The engine does not tell a link the user followed from a script's navigation (both come as
    // link navigations): a link navigation of the top-level page counts as followed only right
    // after a click or Enter in the page, only once, and only to the link that input landed on
    // (a script that goes somewhere after a click elsewhere follows nothing).
    const bool afterInput = isMainFrame && type == QWebEnginePage::NavigationTypeLinkClicked && m_userInput.isValid()
        && m_userInput.elapsed() < kUserInputMs;
    bool followed = false;
    if (afterInput) {
        m_userInput.invalidate();
        // The page may not have told yet where the input landed: an address that needs to know
        // waits for it, unstarted.
        if (m_landing.waiting > 0 && m_client && m_client->EngineActsOnlyWhenFollowed(AddressText(url))) {
            m_waitingFollow = { m_landing.serial, url };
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

namespace {

// The address of the link an element lies in (through open shadow roots), or "".
const char kLinkOf[] = "function linkOf(e) {"
                       "  while (e) {"
                       "    var a = e.closest ? e.closest('a[href],area[href]') : null;"
                       "    if (a) return typeof a.href === 'string' ? a.href : '';"
                       "    var root = e.getRootNode ? e.getRootNode() : null;"
                       "    e = root && root.host ? root.host : null;"
                       "  }"
                       "  return '';"
                       "}";

// The element at a point of the view, or the focused one, through open shadow roots and frames of
// the page's own origin (another origin's frame is as far as the page can see).
const char kLinkAtPoint[] = "(function(x, y) {"
                            "  %1"
                            "  var d = document, e = null;"
                            "  for (var depth = 0; depth < 10; ++depth) {"
                            "    e = d.elementFromPoint(x, y);"
                            "    while (e && e.shadowRoot) {"
                            "      var inner = e.shadowRoot.elementFromPoint(x, y);"
                            "      if (!inner || inner === e) break;"
                            "      e = inner;"
                            "    }"
                            "    var inside = null;"
                            "    try { inside = e && (e.localName === 'iframe' || e.localName === 'frame') ? e.contentDocument : null; } catch (err) {}"
                            "    if (!inside) break;"
                            "    var r = e.getBoundingClientRect();"
                            "    x -= r.left + e.clientLeft; y -= r.top + e.clientTop; d = inside;"
                            "  }"
                            "  return linkOf(e);"
                            "})(%2, %3)";

const char kLinkOfFocus[] = "(function() {"
                            "  %1"
                            "  var e = document.activeElement;"
                            "  for (var depth = 0; depth < 10 && e; ++depth) {"
                            "    if (e.shadowRoot && e.shadowRoot.activeElement) { e = e.shadowRoot.activeElement; continue; }"
                            "    var inside = null;"
                            "    try { inside = e.localName === 'iframe' || e.localName === 'frame' ? e.contentDocument : null; } catch (err) {}"
                            "    if (!inside || !inside.activeElement) break;"
                            "    e = inside.activeElement;"
                            "  }"
                            "  return linkOf(e);"
                            "})()";

} // namespace

void WebPageEngine::NewLanding()
{
    const quint64 serial = m_landing.serial + 1;
    m_landing = Landing();
    m_landing.serial = serial;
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
    // Asked in the page's own world of the browser, which the page's scripts cannot change; the
    // question goes to the page before the input it is about.
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    const QString script = QString::fromLatin1(kLinkAtPoint)
                               .arg(QLatin1String(kLinkOf))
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
    m_page->runJavaScript(QString::fromLatin1(kLinkOfFocus).arg(QLatin1String(kLinkOf)),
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
    if (--m_landing.waiting > 0 || m_waitingFollow.serial != serial)
        return;
    const QUrl url = std::exchange(m_waitingFollow, WaitingFollow()).url;
    const bool followed = !m_landing.link.isEmpty() && QUrl(m_landing.link) == url;
    if (m_client && m_client->EngineBeforeNavigate(AddressText(url), true, followed)) {
        m_virtualAddress.clear();
        m_page->load(url);
    }
}

} // namespace pageview
