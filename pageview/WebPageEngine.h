#pragma once

#include "pageview/PageEngine.h"
#include "pageview/ShelvedPicture.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class QLabel;
class QQuickWidget;
class QTimer;

namespace pageview {

class EnginePage;
class ProfileData;

// PageEngine on QtWebEngine. The internal start page addresses have no page of their own in
// the engine: they load an empty document and are reported under their own address.
class WebPageEngine : public QObject, public PageEngine
{
    Q_OBJECT
public:
    // `storedData` (may be null) is the stored profile's data; loads of a page in that profile
    // wait while it clears the cache. `keepProfile` keeps the profile alive while the page is in it.
    explicit WebPageEngine(QWebEngineProfile* profile, ProfileData* storedData = nullptr,
                           std::shared_ptr<QWebEngineProfile> keepProfile = {});
    ~WebPageEngine() override;

    void SetClient(PageEngineClient* client) override;
    // Starts loading `url` before any page view holds this engine (the address a start-up was
    // given, asked for while the windows are still being built). The page view that takes the
    // engine asks for the same address in its turn: it is then told where that load has got to
    // instead of starting it again. Any other address replaces the early load as usual.
    void StartEarly(const QUrl& url);
    QWidget* Widget() override;
    void Navigate(const QString& url) override;
    void Discard() override;
    bool GoBack() override;
    bool GoForward() override;
    bool Reload() override;
    bool Stop() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    bool IsBusy() const override { return m_loading; }
    bool IsPrivate() const override;
    // Privacy mode: the page moves into `profile` (kept alive by `keepProfile` while the page is
    // there) and the page shown, if any, is loaded again there, with a history of its own.
    void EnterPrivate(QWebEngineProfile* profile, std::shared_ptr<QWebEngineProfile> keepProfile);
    // Privacy mode left: the private page ends; the tab shows again, from `stored`, the page it
    // had before privacy mode, or the start page when it was opened in privacy mode.
    void LeavePrivate(QWebEngineProfile* stored);
    void HeldFromBeforePrivacy(const QString& url) override;
    QString Location() const override { return m_location; }
    QString Title() const override;
    QString SelectedText() const override;
    void RunScript(const QString& script) override;
    QPixmap Grab() override;
    void Edit(EditCommand command) override;
    void PrintToPdf(const QString& file, std::function<void(bool)> done) override;
    void Print(QPrinter* printer, std::function<void(bool)> done) override;
    void SavePage(const QString& file) override;
    void FetchSource(const QString& url, const QString& file, qint64 limit, std::function<void(bool)> done) override;

    // The profile's download of a file this page met (the browser downloads it itself).
    void TakeDownload(QWebEngineDownloadRequest* request);
    QWebEngineView* View() const { return m_view.get(); }

protected:
    // Mouse presses, releases and the wheel in the page's render widget.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A new engine page in `profile`, joined to this engine and shown in the view.
    void MakePage(QWebEngineProfile* profile);
    // The view's page replaced by a new one in `profile`; nothing of the old one goes on.
    void SwapPage(QWebEngineProfile* profile, std::shared_ptr<QWebEngineProfile> keepProfile);
    // Loads wait for the stored profile's cache clearing under way.
    bool HeldByClearing() const;
    void WatchRenderWidget();
    // A child event of the view: its render widget is watched, and lets its frame buffers go while hidden.
    void WatchRenderChild(QEvent* event);
    // Drawing in software: the render widget's picture let go while the page is hidden (true:
    // `event` was handled here).
    bool KeepRenderPictureWhileShown(QQuickWidget* render, QEvent* event);
    void GiveRenderPictureUp();
    // The page's first picture after a finished load: owed from the load's end, drawn once the
    // render widget's scene has been drawn since (an engine frame: nothing else changes that
    // scene), told to the client once that drawing reaches the window on screen.
    void OweLoadedPicture();
    void SceneRendered();
    void TellLoadedPictureShown(QQuickWidget* render);
    void ShowStillPicture(QQuickWidget* render, QImage picture);
    void EndStillPicture();
    void OnContextMenu();
    bool AcceptNavigation(const QUrl& url, int type, bool isMainFrame);
    // A left button press or release at `at` (render widget), or Enter: asks the page what link
    // the input landed on.
    void NewLanding();
    void AskLanding(bool press, const QPointF& at);
    void AskLandingOfFocus();
    void TakeLandingAnswer(quint64 serial, const QString& link);
    // The person's presses, clicks and Enter as each top-level document takes them.
    void WatchLandings();
    // Whether a click or Enter came a moment ago and no link navigation took it yet; takes it.
    bool TakeUserInput();
    // An address that acts only when followed, to be opened (in a new window when `newWindow`)
    // once the page has told where the last input landed; SettleFollow then tells the client,
    // as not followed when `now` or when the answers name another link.
    void AskFollowed(const QUrl& url, bool newWindow);
    void SettleFollow(bool now);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnRendererGone(int status);
    void OnNewWindow(QWebEngineNewWindowRequest& request);
    QString LocationOf(const QUrl& url) const;
    void ReportTitle(const QString& title);
    void CompleteDocument();
    // A failed load leaves no entry in the engine's history (its own error page is off): the
    // document before it is still the page's. True while the error panel stands over it.
    bool FailedOverDocument() const;
    void Load(const QUrl& url);
    // The early load, taken over by the page view that asked for its address.
    void TakeOverEarlyLoad(const QUrl& url);
    // The early load is no longer waited for: the page view hears of everything from now.
    void EndEarlyWait();
    void ReportOwedStartPage();
    // Keeps `start` for the end of a cache clearing under way (false when none is).
    bool Hold(std::function<void()> start);
    void OnStoredDataSettled();
    // Whether `request` is the download the engine made for the source fetch under way.
    bool IsSourceDownload(const QWebEngineDownloadRequest* request) const;
    // The download the engine made for FetchSource.
    void TakeSourceDownload(QWebEngineDownloadRequest* request);
    void EndSourceFetch(bool ok);

    // Declared before the view: the page goes with the view, then the profile it needed.
    std::shared_ptr<QWebEngineProfile> m_keepProfile;
    std::unique_ptr<QWebEngineView> m_view;
    EnginePage* m_page = nullptr; // owned by m_view
    PageEngineClient* m_client = nullptr;
    QString m_virtualAddress; // "about:startpage" or "about:vtclose" while one is shown
    QString m_location;
    QString m_lastTitle;
    bool m_loading = false;
    bool m_hadDocument = false; // a load of this page has succeeded
    // The last load failed without a document: a reload asks for its address again.
    bool m_failed = false;
    // The last failure was the load's own (an address nobody answers), not a renderer's end.
    bool m_loadFailed = false;
    // The failed address that back left, which forward asks for again (empty: none).
    QString m_failedForward;
    // The start or closed page shown before the last address was asked for.
    QString m_virtualBefore;
    bool m_everLoaded = false; // the engine has been given a document to load
    // The render widget let its picture go as the page hid; the page's last picture waits on the
    // shelf, and stands still over the page as it shows again until the engine draws it anew.
    QPointer<QQuickWidget> m_pictureGivenBy;
    QPointer<QQuickWidget> m_hiddenRender; // hidden, still holding its picture
    QTimer* m_giveUpTimer = nullptr;
    ShelvedPicture m_shelved;
    QPointer<QLabel> m_still;
    QTimer* m_stillTimer = nullptr;
    QMetaObject::Connection m_drawnWatch;
    bool m_loadedPictureOwed = false;
    bool m_loadedPictureDrawn = false;
    quint64 m_navigation = 0;  // counts Navigate calls
    QUrl m_requestedThisTurn;
    QUrl m_early; // the early load's address until a page view asks for it
    QElapsedTimer m_userInput; // since the last click or Enter in the page not yet taken by a link
    // Where the last click or Enter in the page landed, as the page tells: the link there (empty:
    // none). A click lands on a link when it was pressed and let go on that link.
    struct Landing {
        quint64 serial = 0;
        int waiting = 0; // answers still to come
        bool answered = false;
        bool pressed = false; // the click's press was asked about
        QString link;
    };
    Landing m_landing;
    // A link navigation or new window that acts only when followed, waiting for the answers of
    // landing `serial` and for the document's own record of the input (ask 0: none waits).
    struct WaitingFollow {
        quint64 ask = 0;
        quint64 serial = 0;
        QUrl url;
        bool newWindow = false;
        bool pageAnswered = false;
        QString pageLink;
    };
    WaitingFollow m_waitingFollow;
    quint64 m_followAsks = 0;
    // The page view that holds the engine while the early load waits for it: it hears of that
    // load only when it asks for its address (m_client stays empty until then).
    PageEngineClient* m_waitingClient = nullptr;
    QString m_startPageOwed; // the start page a view waiting for the early load was made with
    int m_progress = 0; // the engine's last progress report
    QString m_beforePrivate; // the address shown when privacy mode began, shown again after it
    ProfileData* m_storedData = nullptr;
    // The load asked for while the profile's cache was being cleared, started once it is over.
    std::function<void()> m_held;
    // The source fetch under way: asked for, then its download (null until the engine has it).
    struct SourceFetch {
        QString file;
        // The name the fetch's own download is asked under, known to no page: a download the
        // page starts meanwhile is never taken for it.
        QString name;
        qint64 limit = 0;
        std::function<void(bool)> done;
        QPointer<QWebEngineDownloadRequest> download;
        quint64 serial = 0;
    };
    SourceFetch m_source;
    quint64 m_sourceSerial = 0;
};

} // namespace pageview
