#include "pageview/WebPageEngine.h"

#include "pageview/EnginePage.h"
#include "pageview/ProfileData.h"
#include "platform/StartMarks.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>
#include <QWebEngineScript>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace pageview {
namespace {

const QString kStartPage = QStringLiteral("about:startpage");
const QString kClosedPage = QStringLiteral("about:vtclose");
// Chromium's code for a load that was stopped or replaced by another one.
constexpr int kErrAborted = -3;
// How long after a click or Enter in the page a link navigation is taken as its result (the
// engine's own time for a transient user activation).
constexpr qint64 kUserInputMs = 5000;

// The address as text. Escapes that spell UTF-8 characters show as those characters (the
// engine's own way of showing an address); an address whose escapes stand for other bytes (a
// search sent in a legacy code page such as GB2312) shows fully escaped, exactly as it was
// sent, never half decoded into unrelated letters. Either form opens the same address again.
QString AddressText(const QUrl& url)
{
    const QByteArray sent = url.toEncoded();
    if (!sent.contains('%'))
        return url.toString();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString bytesAsUtf8 = utf8(QByteArray::fromPercentEncoding(sent));
    Q_UNUSED(bytesAsUtf8) // only whether they are UTF-8 counts
    return utf8.hasError() ? QString::fromLatin1(sent) : url.toString();
}

bool IsBlank(const QUrl& url)
{
    return url.toString() == QLatin1String("about:blank");
}

// Every engine page of a page view that is alive: the pages a renderer process serves are
// found among them.
QSet<QWebEnginePage*>& LivePages()
{
    static QSet<QWebEnginePage*> pages;
    return pages;
}

// The parent of process `pid`; 0 when it cannot be read.
qint64 ParentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

// The words of the command line of process `pid`; none when it has gone. A process that set its
// title shows it as one text with blanks between its words.
QList<QByteArray> CommandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> words;
    for (const QByteArray& word : file.readAll().replace('\0', ' ').split(' '))
        if (!word.isEmpty())
            words << word;
    return words;
}

bool IsEngineProcess(const QList<QByteArray>& words)
{
    return !words.isEmpty() && (words.first().endsWith("/QtWebEngineProcess") || words.first() == "QtWebEngineProcess");
}

// Whether process `pid` is the first of a process namespace of its own (its number there is 1).
bool StartsItsNamespace(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // "NSpid:" lists its number in each namespace it is in, outermost first.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("NSpid:"))
            continue;
        const QList<QByteArray> numbers = line.mid(6).simplified().split(' ');
        return numbers.size() > 1 && numbers.last() == "1";
    }
    return false;
}

// Whether `pid` is a renderer process of this browser's engine, and not a process that has taken
// the number since, nor one of another program. The engine reports its renderers by their number
// as this browser sees them, also with its sandbox on. Its renderers are forked from its zygote,
// whose command line they keep: without the sandbox browser → zygote → renderer; with it browser →
// the first process of a process namespace → zygote → renderer (each renderer in a namespace of its
// own below). Only with --no-zygote does the browser start renderers itself, named so. Neither
// zygote is a renderer, nor is anything the other zygote (--no-zygote-sandbox) starts: ending the
// zygote would end every page of the engine.
bool IsOwnRenderer(qint64 pid)
{
    const qint64 browser = ::getpid();
    if (pid <= 1 || pid == browser)
        return false;
    const QList<QByteArray> command = CommandLineOf(pid);
    if (!IsEngineProcess(command))
        return false;
    // The engine's processes between it and the browser, nearest first.
    QList<qint64> helpers;
    for (qint64 up = ParentOf(pid); up != browser; up = ParentOf(up)) {
        if (up <= 1 || helpers.size() == 2 || !IsEngineProcess(CommandLineOf(up)))
            return false;
        helpers << up;
    }
    if (helpers.isEmpty())
        return command.contains("--type=renderer");
    if (CommandLineOf(helpers.last()).contains("--no-zygote-sandbox"))
        return false;
    if (helpers.size() == 1)
        return !StartsItsNamespace(helpers.first());
    return StartsItsNamespace(helpers.last()) && !StartsItsNamespace(helpers.first());
}

// Ends renderer `pid` when it is this browser's own. The process is held by a descriptor of its
// own before it is looked at, so that the signal can only reach the process that was looked at.
void EndOwnRenderer(qint64 pid)
{
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (process < 0)
        return;
    if (IsOwnRenderer(pid))
        ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    ::close(process);
}

// How long the pages of a renderer process may take to answer a script before the process
// counts as stuck.
constexpr int kStuckAfterMs = 5000;

// A closed page's renderer process ends when it is stuck, so that the pages of its site, open
// and to come, are not held up by it for good. The engine ends a renderer that no page uses any
// more by itself, busy or not. One that other pages of the site still share stays: when none of
// them answers a script in time, its one thread is held (by a page looping in a script, say)
// and it is ended; the pages it served show their crash panel with its reload, and the site's
// next pages get a new process.
void EndRendererIfStuck(qint64 pid, bool askedBefore = false)
{
    auto answered = std::make_shared<bool>(false);
    bool asked = false;
    for (QWebEnginePage* page : std::as_const(LivePages())) {
        if (page->renderProcessPid() != pid)
            continue;
        asked = true;
        page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                            [answered](const QVariant&) { *answered = true; });
    }
    if (!asked && askedBefore)
        return;
    QTimer::singleShot(kStuckAfterMs, QCoreApplication::instance(), [pid, answered, asked] {
        if (*answered)
            return;
        // Pages that took the process since were not asked yet: they are, in their turn.
        if (!asked) {
            for (QWebEnginePage* page : std::as_const(LivePages())) {
                if (page->renderProcessPid() == pid) {
                    EndRendererIfStuck(pid, true);
                    return;
                }
            }
        }
        EndOwnRenderer(pid);
    });
}

// The view hands its context menu to the page view instead of showing the engine's own.
//
// It also stays hidden until its page has been given its first address. An engine page that is
// shown before it has loaded anything starts a renderer process of its own for its empty
// document and keeps it for whatever site it loads next; a page whose first load comes before
// it is shown goes straight to the process of that site, which every page of the site shares.
class EngineView : public QWebEngineView
{
public:
    std::function<void()> ContextMenuHook;

    void setVisible(bool visible) override
    {
        m_wanted = visible;
        // The process's first view shows at once: the engine prepares its drawing for the
        // window then, as the window comes up, and not later under the user's hands (a window
        // without a window manager loses its keyboard when that happens after it was activated).
        if (visible && !s_oneShown) {
            s_oneShown = true;
            m_holding = false;
        }
        QWebEngineView::setVisible(visible && !m_holding);
    }

    // The page has its first address: the view shows whenever it is asked to.
    void LetShow()
    {
        if (!m_holding)
            return;
        m_holding = false;
        if (m_wanted)
            QWebEngineView::setVisible(true);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        if (ContextMenuHook)
            ContextMenuHook();
    }

private:
    static inline bool s_oneShown = false;
    bool m_holding = true;
    bool m_wanted = false;
};

int ButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Renderer `pid` that a page left is looked at on the loop's next turn, once the page has gone
// (never while the browser ends).
void LookAtRendererLater(qint64 pid)
{
    if (pid > 0)
        QTimer::singleShot(0, QCoreApplication::instance(), [pid] { EndRendererIfStuck(pid); });
}

} // namespace

WebPageEngine::WebPageEngine(QWebEngineProfile* profile, ProfileData* storedData,
                             std::shared_ptr<QWebEngineProfile> keepProfile)
    : m_keepProfile(std::move(keepProfile))
    , m_view(std::make_unique<EngineView>())
    , m_storedData(storedData)
{
    if (m_storedData)
        connect(m_storedData, &ProfileData::Settled, this, &WebPageEngine::OnStoredDataSettled);
    static_cast<EngineView*>(m_view.get())->ContextMenuHook = [this] { OnContextMenu(); };
    m_view->installEventFilter(this);
    WatchRenderWidget();
    MakePage(profile);
}

void WebPageEngine::MakePage(QWebEngineProfile* profile)
{
    m_page = new EnginePage(profile, m_view.get());
    LivePages().insert(m_page);
    m_view->setPage(m_page);
    m_page->SetNavigationHook([this](const QUrl& url, QWebEnginePage::NavigationType type, bool main) {
        return AcceptNavigation(url, type, main);
    });
    m_page->DownloadHook = [this](QWebEngineDownloadRequest* request) { TakeDownload(request); };
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebPageEngine::OnLoadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &WebPageEngine::OnNewWindow);
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        m_progress = progress;
        if (m_loading && m_client)
            m_client->EngineProgressChange(progress, 100);
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebPageEngine::ReportTitle);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { OnRendererGone(status); });
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (m_client)
            m_client->EngineStatusTextChange(url);
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.isEmpty())
            return;
        // The page moved on: the failed address is no longer ahead of it.
        m_failedForward.clear();
        m_location = LocationOf(url);
        if (m_client)
            m_client->EngineNavigateComplete(m_location);
        // A page restored from the back-forward cache (and a move within the document) changes
        // the address without a load of its own: it is complete as it arrives. An address asked
        // for is shown before its load starts, in the same turn: only an address that no load
        // followed counts, and only in a page that has had a document (a script run in an
        // empty page would give it a renderer process of its own).
        if (!m_loading && !m_held && m_hadDocument) {
            const QString location = m_location;
            QTimer::singleShot(0, this, [this, location] {
                if (m_loading || m_held || m_location != location)
                    return;
                m_failed = false;
                CompleteDocument();
            });
        }
    });
}

WebPageEngine::~WebPageEngine()
{
    LivePages().remove(m_page);
    LookAtRendererLater(m_page->renderProcessPid());
    m_client = nullptr;
    static_cast<EngineView*>(m_view.get())->ContextMenuHook = nullptr;
    m_page->SetNavigationHook(nullptr);
    m_page->DownloadHook = nullptr;
    disconnect(m_page, nullptr, this, nullptr);
    // A source fetch under way ends with the page, unheard.
    if (m_source.download && !m_source.download->isFinished())
        m_source.download->cancel();
    m_source = SourceFetch();
}

void WebPageEngine::Discard()
{
    if (!m_everLoaded)
        return;
    EndEarlyWait();
    // The page that closes goes as a closed tab's does; the page that takes its place starts
    // afresh (a page stuck in a script would otherwise keep its renderer, and with it every later
    // page of its site, for good).
    const qint64 renderer = m_page->renderProcessPid();
    SwapPage(m_page->profile(), m_keepProfile);
    m_virtualAddress.clear();
    m_virtualBefore.clear();
    m_failedForward.clear();
    m_lastTitle.clear();
    LookAtRendererLater(renderer);
}

void WebPageEngine::EnterPrivate(QWebEngineProfile* profile, std::shared_ptr<QWebEngineProfile> keepProfile)
{
    if (!profile || m_page->profile() == profile)
        return;
    EndEarlyWait();
    // The start page and a page never loaded need nothing of the engine; any other page is
    // loaded again in the private profile.
    const QString shown = m_everLoaded && m_virtualAddress.isEmpty() ? m_location : QString();
    if (!IsPrivate())
        m_beforePrivate = shown;
    SwapPage(profile, std::move(keepProfile));
    if (!shown.isEmpty())
        Navigate(shown);
}

void WebPageEngine::LeavePrivate(QWebEngineProfile* stored)
{
    if (!stored || !IsPrivate())
        return;
    EndEarlyWait();
    // The private page ends here: nothing of it is loaded into the stored profile.
    const QString before = std::exchange(m_beforePrivate, QString());
    const bool startPage = !m_virtualAddress.isEmpty();
    SwapPage(stored, nullptr);
    if (!before.isEmpty())
        Navigate(before);
    else if (!startPage)
        Navigate(kStartPage);
}

void WebPageEngine::SwapPage(QWebEngineProfile* profile, std::shared_ptr<QWebEngineProfile> keepProfile)
{
    // Nothing of the old page goes on: its source fetch, a load held for a cache clearing.
    EndSourceFetch(false);
    m_held = nullptr;
    QPointer<EnginePage> old = m_page;
    LivePages().remove(old.data());
    old->SetNavigationHook(nullptr);
    old->DownloadHook = nullptr;
    disconnect(old, nullptr, this, nullptr);
    MakePage(profile);
    // The view deleted the page it held (it was the view's child); then the profile that
    // page needed may go.
    delete old.data();
    m_keepProfile = std::move(keepProfile);
    m_loading = false;
    m_hadDocument = false;
    m_failed = false;
    m_progress = 0;
    m_everLoaded = false;
    m_requestedThisTurn.clear();
    m_waitingFollow = WaitingFollow();
}

bool WebPageEngine::IsPrivate() const
{
    return m_page->profile()->isOffTheRecord();
}

bool WebPageEngine::HeldByClearing() const
{
    // Only the stored profile's cache is ever cleared; a private page has nothing to wait for.
    return m_storedData && m_storedData->Clearing() && !IsPrivate();
}

QWidget* WebPageEngine::Widget()
{
    return m_view.get();
}

QString WebPageEngine::LocationOf(const QUrl& url) const
{
    if (IsBlank(url) && !m_virtualAddress.isEmpty())
        return m_virtualAddress;
    return AddressText(url);
}

void WebPageEngine::SetClient(PageEngineClient* client)
{
    if (!m_early.isEmpty()) {
        m_waitingClient = client;
        return;
    }
    m_client = client;
}

void WebPageEngine::EndEarlyWait()
{
    if (m_early.isEmpty())
        return;
    m_early.clear();
    m_client = m_waitingClient;
    m_waitingClient = nullptr;
}

void WebPageEngine::StartEarly(const QUrl& url)
{
    m_early = url;
    m_everLoaded = true;
    Load(url);
}

void WebPageEngine::TakeOverEarlyLoad(const QUrl& url)
{
    EndEarlyWait();
    m_requestedThisTurn = url;
    QTimer::singleShot(0, this, [this] { m_requestedThisTurn.clear(); });
    // What the page view would have heard of the load so far, in the order it would have heard it.
    m_lastTitle.clear();
    if (!m_client)
        return;
    if (m_failed) {
        m_client->EngineNavigateError(m_location);
        m_client->EngineErrorPageComplete(m_location);
        return;
    }
    if (!m_location.isEmpty())
        m_client->EngineNavigateComplete(m_location);
    if (m_loading)
        m_client->EngineProgressChange(m_progress, 100);
    else if (m_hadDocument)
        CompleteDocument();
}

void WebPageEngine::Navigate(const QString& text)
{
    PageEngineClient* asked = m_early.isEmpty() ? m_client : m_waitingClient;
    if (asked && !asked->EngineBeforeNavigate(text, true, false)) {
        // An early load of an address the page view refuses (it becomes a download, say) ends.
        if (!m_early.isEmpty() && QUrl::fromUserInput(text) == m_early) {
            EndEarlyWait();
            m_page->triggerAction(QWebEnginePage::Stop);
        }
        return;
    }
    // A later request replaces a start page that is still on its way.
    ++m_navigation;
    const QString lower = text.toLower();
    QUrl url;
    if (lower == kStartPage || lower == kClosedPage) {
        if (!m_early.isEmpty()) {
            // While an early load waits for its page view the start page is only reported to
            // the view, on the next turn of the loop; the engine's page, its address and title
            // stay the early load's.
            const quint64 navigation = m_navigation;
            QTimer::singleShot(0, this, [this, navigation, lower] {
                PageEngineClient* view = m_early.isEmpty() ? m_client : m_waitingClient;
                if (navigation != m_navigation || !view)
                    return;
                view->EngineNavigateComplete(lower);
                view->EngineTitleChange(lower);
                view->EngineDocumentComplete(lower);
            });
            return;
        }
        m_virtualAddress = lower;
        if (!m_everLoaded) {
            // Nothing to clear in a fresh page: the start page needs no document of the
            // engine's (loading one would cost a renderer of its own before the first real
            // address), so it completes on the next turn of the loop.
            const quint64 navigation = m_navigation;
            QTimer::singleShot(0, this, [this, navigation] {
                if (navigation != m_navigation)
                    return;
                m_location = m_virtualAddress;
                if (m_client) {
                    m_client->EngineNavigateComplete(m_location);
                    ReportTitle(QString());
                    m_client->EngineDocumentComplete(m_location);
                }
            });
            return;
        }
        url = QUrl(QStringLiteral("about:blank"));
    } else {
        if (!m_virtualAddress.isEmpty())
            m_virtualBefore = m_virtualAddress;
        m_virtualAddress.clear();
        url = QUrl::fromUserInput(text);
    }
    if (!url.isValid())
        return;
    if (!m_early.isEmpty()) {
        if (url == m_early) {
            TakeOverEarlyLoad(url);
            return;
        }
        EndEarlyWait();
    }
    // The same address asked for twice within one turn of the loop (a page switch opens its
    // address before and after the page becomes current) is loaded once: a second load
    // would only restart the first.
    if (url == m_requestedThisTurn)
        return;
    m_requestedThisTurn = url;
    QTimer::singleShot(0, this, [this] { m_requestedThisTurn.clear(); });
    m_everLoaded = true;
    Load(url);
}

void WebPageEngine::Load(const QUrl& url)
{
    if (HeldByClearing()) {
        // Held back, the load looks started to everyone but the engine: it is busy under the
        // new address, and a later address for this page replaces it as it would a running load.
        m_held = [this, url] {
            m_page->load(url);
            static_cast<EngineView*>(m_view.get())->LetShow();
        };
        m_loading = true;
        m_location = LocationOf(url);
        if (m_client)
            m_client->EngineNavigateComplete(m_location);
        return;
    }
    m_held = nullptr;
    platform::StartMark("load asked");
    m_page->load(url);
    static_cast<EngineView*>(m_view.get())->LetShow();
}

bool WebPageEngine::Hold(std::function<void()> start)
{
    if (!HeldByClearing())
        return false;
    m_held = std::move(start);
    m_loading = true;
    return true;
}

void WebPageEngine::OnStoredDataSettled()
{
    if (m_held) {
        // Let go before it starts: from here on it is an ordinary running load.
        const std::function<void()> start = std::move(m_held);
        m_held = nullptr;
        start();
        return;
    }
    // A load under way while the engine renewed its network connection may never finish:
    // it starts again (a private page's profile renewed nothing).
    if (m_loading && !IsPrivate() && !m_page->requestedUrl().isEmpty())
        m_page->load(m_page->requestedUrl());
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

void WebPageEngine::ReportTitle(const QString& title)
{
    // An untitled document is reported under its address, as the engine does for web pages.
    const QUrl shown = m_page->url();
    const bool virtualShown = !m_virtualAddress.isEmpty() && (IsBlank(shown) || shown.isEmpty());
    const QString reported = virtualShown ? m_virtualAddress : title;
    if (reported == m_lastTitle)
        return;
    m_lastTitle = reported;
    if (m_client)
        m_client->EngineTitleChange(reported);
}

void WebPageEngine::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_loading = true;
        m_loadFailed = false;
        m_failedForward.clear();
        // Another address on its way: a reload is that load's, not the failed one's.
        if (AddressText(info.url()) != m_location)
            m_failed = false;
        // A load from anywhere (a restored history, a script) gives the page its process too.
        static_cast<EngineView*>(m_view.get())->LetShow();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_loading = false;
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        platform::StartMark("load finished");
        m_hadDocument = true;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_loading = false;
        // A stopped or superseded load (the container opens some addresses twice on purpose)
        // is no error; the load that replaced it reports for itself.
        if (info.errorCode() == kErrAborted)
            return;
        // A server's error status comes with the server's own page, which is shown.
        if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            const QString failed = AddressText(info.url());
            m_location = failed;
            m_failed = true;
            m_loadFailed = true;
            // The page view shows its error title now: the next document's title is news, even
            // when it is the one shown before.
            m_lastTitle.clear();
            if (m_client) {
                m_client->EngineNavigateError(failed);
                m_client->EngineErrorPageComplete(failed);
            }
            return;
        }
        break;
    }
    m_loading = false;
    m_failed = false;
    m_location = LocationOf(info.url());
    CompleteDocument();
}

void WebPageEngine::OnRendererGone(int status)
{
    // A renderer that ended normally had nothing left to draw; only one that died leaves its
    // pages empty.
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // A load held back for the cache clearing starts the page afresh on its own.
    if (m_held)
        return;
    const bool wasLoading = m_loading;
    m_loading = false;
    m_loadFailed = false;
    // A load cut short left no document of its address: a reload asks for the address again.
    if (wasLoading)
        m_failed = true;
    if (m_client)
        m_client->EngineRendererGone(wasLoading);
}

void WebPageEngine::CompleteDocument()
{
    // The title may still be on its way; the document's completion must come after it.
    ReportTitle(m_page->title());
    if (m_client)
        m_client->EngineDocumentComplete(m_location);
}

void WebPageEngine::OnNewWindow(QWebEngineNewWindowRequest& request)
{
    // Never opened in the engine: the browser decides whether it becomes a tab.
    if (m_client)
        m_client->EngineNewWindow(AddressText(request.requestedUrl()), request.isUserInitiated());
}

void WebPageEngine::TakeDownload(QWebEngineDownloadRequest* request)
{
    if (request->isSavePageDownload()) {
        request->accept();
        return;
    }
    if (IsSourceDownload(request)) {
        TakeSourceDownload(request);
        return;
    }
    const QString url = request->url().toString();
    request->cancel();
    if (m_client)
        m_client->EngineDownloadRequested(url);
}

bool WebPageEngine::FailedOverDocument() const
{
    if (!m_failed || !m_loadFailed || m_loading || m_held || !m_hadDocument)
        return false;
    const QUrl shown = m_page->url();
    return !shown.isEmpty() && AddressText(shown) != m_location;
}

bool WebPageEngine::GoBack()
{
    if (FailedOverDocument()) {
        // Back from the error panel is the page before it, which the engine still holds as it
        // was: it is shown again as it stands, and forward asks for the failed address anew.
        m_failedForward = m_location;
        m_failed = false;
        if (IsBlank(m_page->url()) && !m_virtualBefore.isEmpty())
            m_virtualAddress = m_virtualBefore;
        m_location = LocationOf(m_page->url());
        m_lastTitle.clear();
        if (m_client)
            m_client->EngineNavigateComplete(m_location);
        CompleteDocument();
        return true;
    }
    if (!m_page->history()->canGoBack())
        return false;
    if (Hold([this] { m_page->triggerAction(QWebEnginePage::Back); }))
        return true;
    m_page->triggerAction(QWebEnginePage::Back);
    return true;
}

bool WebPageEngine::GoForward()
{
    if (!m_page->history()->canGoForward() && !m_failedForward.isEmpty() && !m_failed) {
        const QString failed = m_failedForward;
        m_failedForward.clear();
        Navigate(failed);
        return true;
    }
    if (!m_page->history()->canGoForward())
        return false;
    if (Hold([this] { m_page->triggerAction(QWebEnginePage::Forward); }))
        return true;
    m_page->triggerAction(QWebEnginePage::Forward);
    return true;
}

bool WebPageEngine::Reload()
{
    // A held load is what a reload would start again: it starts on its own when released.
    if (m_held)
        return true;
    // A load that failed left no document of its address behind (the engine's own error page is
    // off), so the engine's reload would repeat the page before it: the address is asked for again.
    auto reload = [this] {
        if (m_failed && !m_location.isEmpty())
            m_page->load(QUrl(m_location));
        else
            m_page->triggerAction(QWebEnginePage::Reload);
    };
    if (Hold(reload))
        return true;
    reload();
    return true;
}

bool WebPageEngine::Stop()
{
    if (!m_loading)
        return false;
    if (m_held) {
        // As a load stopped before it got anywhere, the page is back at the address it shows.
        m_held = nullptr;
        m_loading = false;
        if (!m_page->url().isEmpty()) {
            m_location = LocationOf(m_page->url());
            if (m_client)
                m_client->EngineNavigateComplete(m_location);
        }
        return true;
    }
    m_page->triggerAction(QWebEnginePage::Stop);
    return true;
}

bool WebPageEngine::CanGoBack() const
{
    return FailedOverDocument() || m_page->history()->canGoBack();
}

bool WebPageEngine::CanGoForward() const
{
    return m_page->history()->canGoForward() || (!m_failed && !m_failedForward.isEmpty());
}

QString WebPageEngine::Title() const
{
    const QString title = m_page->title();
    const QUrl url = m_page->url();
    // The engine names an untitled document by its address; the document itself has no title.
    if (title == url.toString() || title == url.toString(QUrl::RemoveScheme).mid(2) || IsBlank(url))
        return QString();
    return title;
}

QString WebPageEngine::SelectedText() const
{
    return m_page->selectedText();
}

void WebPageEngine::RunScript(const QString& script)
{
    // Before its first address the page has no document a script could change (the next load
    // replaces the empty one), and running one would give the page a renderer process of its own
    // instead of its site's.
    if (!m_everLoaded)
        return;
    m_page->runJavaScript(script);
}

QPixmap WebPageEngine::Grab()
{
    return m_view->grab();
}

} // namespace pageview

namespace pageview {

void WebPageEngine::WatchRenderWidget()
{
    // The engine makes its render widget (the view's focus proxy) when a page first shows;
    // the view's child events tell us when.
    for (QObject* child : m_view->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

bool WebPageEngine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.get()) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child && child->isWidgetType()) {
                child->removeEventFilter(this);
                child->installEventFilter(this);
            }
            // The render widget draws through a scene of its own with its own frame buffers,
            // about 10 MB at a common window size. A page in a tab behind others lets them go
            // while it is hidden; the engine draws the page anew when it shows again.
            if (auto* render = qobject_cast<QQuickWidget*>(child); render && event->type() == QEvent::ChildPolished)
                render->quickWindow()->setPersistentSceneGraph(false);
        }
        return QObject::eventFilter(watched, event);
    }
    if (!m_client)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            AskLanding(true, mouse->position());
        m_client->EngineMouseDown(ButtonNumber(mouse->button()), mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_userInput.start();
            AskLanding(false, mouse->position());
        }
        m_client->EngineMouseUp(ButtonNumber(mouse->button()));
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_userInput.start();
            AskLandingOfFocus();
        }
        break;
    }
    case QEvent::Wheel:
        if (m_client->EngineWheel())
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WebPageEngine::OnContextMenu()
{
    QWebEngineContextMenuRequest* request = m_view->lastContextMenuRequest();
    if (!request || !m_client)
        return;
    ContextRequest info;
    info.image = request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
    info.linkUrl = request->linkUrl().toString();
    info.selectedText = request->selectedText();
    info.editable = request->isContentEditable();
    // The engine tells nothing of the focused element's kind: ask the document, then report.
    QPointer<WebPageEngine> self(this);
    m_page->runJavaScript(
        QStringLiteral("(function(){var e=document.activeElement;if(!e)return ['',''];"
                       "return [String(e.tagName||'').toLowerCase(),String(e.type||'').toLowerCase()];})()"),
        [self, info](const QVariant& result) mutable {
            if (!self || !self->m_client)
                return;
            const QVariantList parts = result.toList();
            if (parts.size() == 2) {
                info.activeTag = parts.at(0).toString();
                info.activeType = parts.at(1).toString();
            }
            self->m_client->EngineContextMenu(info);
        });
}

void WebPageEngine::Edit(EditCommand command)
{
    switch (command) {
    case EditCommand::Copy:
        m_page->triggerAction(QWebEnginePage::Copy);
        break;
    case EditCommand::Cut:
        m_page->triggerAction(QWebEnginePage::Cut);
        break;
    case EditCommand::Paste:
        m_page->triggerAction(QWebEnginePage::Paste);
        break;
    case EditCommand::CopyImage:
        m_page->triggerAction(QWebEnginePage::CopyImageToClipboard);
        break;
    }
}

void WebPageEngine::PrintToPdf(const QString& file, std::function<void(bool)> done)
{
    QPointer<WebPageEngine> self(this);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
                          [connection, done, file](const QString& path, bool ok) {
                              if (path != file)
                                  return;
                              QObject::disconnect(*connection);
                              if (done)
                                  done(ok);
                          });
    m_page->printToPdf(file);
}

void WebPageEngine::Print(QPrinter* printer, std::function<void(bool)> done)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_view.get(), &QWebEngineView::printFinished, this, [connection, done](bool ok) {
        QObject::disconnect(*connection);
        if (done)
            done(ok);
    });
    m_view->print(printer);
}

void WebPageEngine::SavePage(const QString& file)
{
    m_page->save(file, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

void WebPageEngine::FetchSource(const QString& address, const QString& file, qint64 limit,
                                std::function<void(bool)> done)
{
    EndSourceFetch(false);
    const QUrl url = QUrl::fromUserInput(address);
    if (address.isEmpty() || !url.isValid() || file.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    m_source.file = file;
    m_source.limit = limit;
    m_source.done = done ? std::move(done) : [](bool) {};
    m_source.serial = ++m_sourceSerial;
    m_source.name = QStringLiteral("source-%1-%2.txt")
                        .arg(m_source.serial)
                        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // The engine's own download of the address: the request goes out as the page's own would,
    // with its cookies. It comes back through the profile as a download of this page.
    m_page->download(url, m_source.name);
    // A download the engine never starts (an address it will not fetch) ends the wait.
    const quint64 serial = m_source.serial;
    QTimer::singleShot(15000, this, [this, serial] {
        if (m_source.serial == serial && m_source.done && !m_source.download)
            EndSourceFetch(false);
    });
}

bool WebPageEngine::IsSourceDownload(const QWebEngineDownloadRequest* request) const
{
    // The engine names a download asked for with a name by that name, whatever the server says;
    // the page cannot know the name (a redirect may have changed the address).
    return m_source.done && !m_source.download && request->suggestedFileName() == m_source.name;
}

void WebPageEngine::TakeSourceDownload(QWebEngineDownloadRequest* request)
{
    m_source.download = request;
    if (request->totalBytes() > m_source.limit) {
        request->cancel();
        EndSourceFetch(false);
        return;
    }
    // Next to the file it becomes, under a name of its own until it is whole.
    const QFileInfo target(m_source.file);
    const QString partial = target.fileName() + QStringLiteral(".part");
    QFile::remove(target.absoluteDir().filePath(partial));
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(partial);
    const quint64 serial = m_source.serial;
    auto over = [this, request, serial] {
        return m_source.serial != serial || m_source.download != request;
    };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, request, over] {
        if (over())
            return;
        if (request->receivedBytes() > m_source.limit || request->totalBytes() > m_source.limit) {
            request->cancel();
            EndSourceFetch(false);
        }
    });
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request, over] {
        if (!request->isFinished())
            return;
        const QString written = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
        // A fetch given up (too large, replaced) leaves no part of its file behind.
        if (over()) {
            QFile::remove(written);
            return;
        }
        const bool whole = request->state() == QWebEngineDownloadRequest::DownloadCompleted
            && request->receivedBytes() <= m_source.limit;
        const QString file = m_source.file;
        bool ok = false;
        if (whole) {
            QFile::remove(file);
            ok = QFile::rename(written, file);
        }
        if (!ok)
            QFile::remove(written);
        EndSourceFetch(ok);
    });
    request->accept();
}

void WebPageEngine::EndSourceFetch(bool ok)
{
    if (!m_source.done)
        return;
    if (m_source.download && !m_source.download->isFinished())
        m_source.download->cancel();
    const std::function<void(bool)> done = std::move(m_source.done);
    m_source = SourceFetch();
    done(ok);
}

} // namespace pageview
