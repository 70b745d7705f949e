#include "pageview/WebPageEngine.h"

#include "pageview/AddressText.h"
#include "pageview/EnginePage.h"
#include "pageview/RendererWatch.h"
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
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>


#include <utility>

namespace pageview {
namespace {

// Chromium's code for a load that was stopped or replaced by another one.
constexpr int kErrAborted = -3;

bool IsBlank(const QUrl& url)
{
    return url.toString() == QLatin1String("about:blank");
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

// A key that is no act of the person's on the page: a modifier held for another key, or Esc,
// which puts things away.
bool IsModifierOrEscape(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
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
    WatchLandings();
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
    // The view's widgets go after this engine's members: none of their events comes here then.
    for (QObject* child : m_view->children())
        child->removeEventFilter(this);
    m_view->removeEventFilter(this);
    disconnect(m_drawnWatch);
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

void WebPageEngine::HeldFromBeforePrivacy(const QString& url)
{
    // A page shown before privacy mode keeps what it showed then; the start page is no page.
    if (!IsPrivate() || !m_beforePrivate.isEmpty() || url.isEmpty() || url.startsWith(QLatin1String("about:")))
        return;
    m_beforePrivate = url;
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
    // The old page's last picture is no picture of the new one.
    m_shelved.Clear();
    EndStillPicture();
    m_pictureGivenBy = nullptr;
    m_hiddenRender = nullptr;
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

void WebPageEngine::ReportOwedStartPage()
{
    const QString owed = std::exchange(m_startPageOwed, QString());
    if (owed.isEmpty())
        return;
    // The engine's page, its address and title stay the early load's; only the view hears.
    const quint64 navigation = m_navigation;
    QTimer::singleShot(0, this, [this, navigation, owed] {
        if (navigation != m_navigation || !m_client)
            return;
        m_client->EngineNavigateComplete(owed);
        m_client->EngineTitleChange(owed);
        m_client->EngineDocumentComplete(owed);
    });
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
    m_startPageOwed.clear();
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
            ReportOwedStartPage();
        }
        return;
    }
    // A later request replaces a start page that is still on its way.
    ++m_navigation;
    const QString lower = text.toLower();
    QUrl url;
    if (lower == kStartPage || lower == kClosedPage) {
        if (!m_early.isEmpty()) {
            // A page view made for an early load is on its way to that load's address: the
            // start page it is made with is not reported (its panel would be made and shown for
            // a moment), unless the view refuses the address.
            m_startPageOwed = lower;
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
    OweLoadedPicture();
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

bool WebPageEngine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.get()) {
        WatchRenderChild(event);
        return QObject::eventFilter(watched, event);
    }
    auto* render = qobject_cast<QQuickWidget*>(watched);
    if (render && event->type() == QEvent::Paint && m_loadedPictureDrawn)
        TellLoadedPictureShown(render);
    if (render && KeepRenderPictureWhileShown(render, event))
        return true;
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
        if (!IsModifierOrEscape(key))
            m_client->EngineKeyDown();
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

} // namespace pageview
