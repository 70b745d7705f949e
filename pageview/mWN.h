#pragma once

#include "pageview/PageEngine.h"
#include "pageview/PageServices.h"
#include "pageview/StoreLinks.h"

#include "pageview/PageDownloadGate.h"
#include "pageview/gestures/SmoothScroll.h"
#include "pageview/menus/CopyHistory.h"
#include "pageview/menus/PageMenus.h"
#include "pageview/panels/ErrorPanel.h"

#include <QPixmap>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

#include <QMenu>

class QTimer;

namespace shell {
class Settings;
}

namespace pageview {

class StartPanel;

// The page view: the content of one browser tab. It drives one web page through our own
// PageEngine, keeps what the tab strip and the address bar need to know (address, title,
// progress), recognises internal addresses, download links and store links, gates the
// windows a page opens, and covers the page with the start panel or the error panel.
//
// The start and error panels' contents (panels/), the browser's own context menus and the
// page commands (menus/), and gestures, touch and smooth scrolling (gestures/) each keep their
// part of this class in a source file of their own.
class mWN : public QWidget, private PageEngineClient
{
    Q_OBJECT
public:
    // The page menu's back and forward set from the page's history; done as the menu shows.
    void UpdateHistoryItems();
    // `engine` shows the page; the page view owns it. `settings` and `services` must outlive it.
    // A page view made ahead of its tab (`startNow` false) asks for its start page only when
    // `StartPage` is called, as the tab takes it.
    mWN(shell::Settings& settings, const PageServices& services, std::unique_ptr<PageEngine> engine,
        QWidget* parent = nullptr, bool startNow = true);
    void StartPage();
    ~mWN() override;

    // Stored properties the container keeps for each page view ("PageIndex", "aFocus"; keys
    // compared without regard to case; a missing key gives its default). Writing leaves out
    // values equal to their defaults.
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    // True on the tab on view. Setting it moves the keyboard focus into the page (a hidden page
    // view cannot take it).
    bool aFocus() const { return m_aFocus; }
    void setaFocus(bool focus);

    void DoZephLoadTheme();
    void uapplySearchsetting();
    void DoWebZephResize();
    // "gohome" opens the home page; "", "about:vtclose" (and a "gohome" without home page)
    // open the start page; anything else is opened as it stands.
    void OpenUrl(const QString& navUrl);
    // The browser itself was asked for a store link (typed, a favourite, a kept tab, an app's
    // message...): nothing is loaded and the person is asked, naming who asked
    // (shell::OpenedBy). False when `url` is no store link.
    bool AskForOpenedStoreLink(const QString& url);
    // The tab closes: its page goes and the view shows an empty page ("about:blank") instead.
    void ClosePage();
    void SetNormalSearchType(const QString& scName, const QString& scUrl);
    void PageGoBack();
    void PageGoForward();
    void PageRefresh();
    // False when the engine refused to stop.
    bool PageStop();
    QString GetUrl();
    QString GetTitle();
    qint16 PageIndex() const { return m_pageIndex; }
    void setPageIndex(qint16 index) { m_pageIndex = index; }
    // Page zoom in percent, applied now and to every document loaded later.
    void mPageZoom(qint16 zoom);
    qint16 ReZoom() const { return m_zoomPercent; }
    // True while the start panel or the error panel covers the page.
    bool zNoAnimation() const;
    // A fresh picture of the page view as it looks.
    QPixmap zGetPageScreenshot();
    // The start panel's tiles read the quick-link table again.
    void LoadQl();
    void RefreshMe();
    void setNoNav();
    // The person's answer to the store question of `ticket`: only a yes to the question still
    // standing for this page installs (a question of a page that has since navigated or closed
    // is no longer answered).
    void AnswerStoreQuestion(quint64 ticket, bool install);
    bool StoreQuestionPending() const { return m_storeAsk.ticket != 0; }
    // How this page's requests to download come to the person (see PageDownloadGate): the person's
    // presses and keys on the page and the page's leaving are told to it here, the host tells it
    // of the boxes.
    PageDownloadGate& DownloadGate() { return m_downloadGate; }
    // While ReFileDownload is emitted for the person's own command of the page menu (save the
    // link, download the picture): no request of the page's, so no gate of it.
    bool DownloadByMenu() const { return m_downloadByMenu; }
    // One line for the trace box.
    void Trace(const QString& line) const { m_services.Trace(line); }

    // State the neighbouring parts and tests read.
    QString PageTitle() const { return m_pageTitle; }
    QString PageUrl() const { return m_pageUrl; }
    // The page is shown in privacy mode's profile: it is never to be recorded.
    bool IsPrivate() const { return m_engine->IsPrivate(); }
    QString HoverLink() const { return m_hoverLink; }
    QString DownloadLink() const { return m_downloadLink; }
    QString SearchTemplate() const { return m_searchTemplate; }
    bool NavigatedOnce() const { return m_navigatedOnce; }
    // Captions of the selection-search menu items (set by the search settings).
    QString NormalSearchCaption() const { return m_normalSearchCaption; }
    QString SelectSearchCaption() const { return m_selectSearchCaption; }
    QPixmap BackPicture() const;
    bool CanGoBack() const;
    bool CanGoForward() const;

    // The panels over the page and the page's holder, for the parts that fill them.
    QWidget* StartPanel() const { return m_picBlank; }
    QWidget* ErrorPanel() const { return m_picError; }
    QWidget* PageHolder() const { return m_picWebZeph; }
    PageEngine& Engine() const { return *m_engine; }
    // The panels' parts, made on first use.
    pageview::StartPanel& StartPanelParts();
    pageview::ErrorPanel& ErrorPanelParts();

    // ---- context menus and page commands
    void AddCopyConfig(const QString& Text);
    const QStringList& CopyEntries() const { return m_copyHistory.Entries(); }
    // Prints the page; no printer here, so it goes into a PDF file the user picks.
    void mPrintPage();
    void mSavePage();
    void mShowPagecode();
    // Fetches the page's source into ViewCode.txt (of the private folder for a private page)
    // and opens it in a new tab.
    void mViewCode();
    void mFindText(const QString& fSearchText);
    QPixmap RePageSc() const { return m_imgScPic; }
    // Nothing outside hands the engine out.
    void SetNewPageObj(QObject*& NewZephObj) { NewZephObj = nullptr; }
    PageMenus& Menus() const { return *m_menus; }
    // The menu shown at the moment (null when none is open).
    QMenu* OpenMenu() const { return m_openMenu && m_openMenu->isVisible() ? m_openMenu.data() : nullptr; }
    // The right click the page reported last, which the menu commands act on.
    const ContextRequest& LastContext() const { return m_context; }

    // ---- gestures, touch and smooth scrolling
    void scUm();
    void scDm();
    void scUP();
    void scDP();
    const SmoothScroll& Scroll() const { return m_scroll; }
    bool GestureActive() const { return m_gestureActive; }
    // The timers, for tests that drive them by hand.
    QTimer* QMenuTimer() const { return m_timQMenu; }
    QTimer* TouchTimer() const { return m_timTouchClick; }
    QTimer* MoveTimer() const { return m_timPMove; }
    QTimer* DecayTimer() const { return m_timSCDown; }
    // One tick of each timer's work.
    void GestureTick();
    void TouchTick();
    void ScrollTick();
    void DecayTick();
    // Where the pointer is (replaceable for tests) and the right click a long press gives.
    std::function<QPoint()> PointerPosition;
    std::function<void()> TouchRightClick;

Q_SIGNALS:
    void RePageUrlAndTitle(const QString& PgeUrl, const QString& PgeTitle);
    void BeforeNav(const QString& PgeUrl, const QString& PgeTitle);
    void RePageNavProgress(const QString& NavType, float NavProgress);
    // The page's first picture after a finished load reached the window on screen.
    void LoadedPictureShown();
    void PageMouseDown(qint16 MouseButton);
    void ReSelectText(const QString& SelText);
    void AddFavorite(const QString& FavName, const QString& FavUrl);
    void TranslatePage(const QString& TsUrl);
    void ViewCode(const QString& VcUrl);
    void PageProperty(const QString& PrUrl, const QString& PrTitle);
    void NewPage(const QString& NewUrl, const QString& NewType, qint16 PageZoom);
    void QuickPageTitleChange(const QString& mText);
    void ReFileDownload(const QString& URL);
    void ShowQMenu(bool qValue);
    void QLClick(qint16 Button, const QString& URL, const QString& Title, qint16 mIndex);
    // The app `appName` is there already (or its folder could not be made): nothing is installed.
    void AppInstallError(const QString& appName);
    // A store link whose name is no install name (platform::IsInstallName): the link is no valid
    // install link, and nothing is installed.
    void StoreLinkRefused();
    void NewPage2(const QString& nURL);
    void NavButton(qint16 ButtonNumber);
    void ThemeChange(const QString& ThemeName);
    // A store link the person followed on a page of the maker's site asks before anything is
    // made, fetched or run: the host puts the question to the person and hands the answer back
    // with AnswerStoreQuestion(ticket, …). Withdrawn when the page goes away before the answer.
    // `asker` names who asked: the site of the page it was followed on, or the browser's own way
    // there (the address bar, a favourite, a kept tab, an app...).
    void StoreInstallAsked(quint64 ticket, bool theme, const QString& name, const QString& asker);
    void StoreQuestionWithdrawn(quint64 ticket);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool EngineBeforeNavigate(const QString& url, bool topLevel, bool followedByUser) override;
    bool EngineActsOnlyWhenFollowed(const QString& url) override;
    void EngineNavigateComplete(const QString& url) override;
    void EngineDocumentComplete(const QString& url) override;
    void EngineNavigateError(const QString& url) override;
    void EngineErrorPageComplete(const QString& failedUrl) override;
    void EngineProgressChange(int progress, int progressMax) override;
    void EngineTitleChange(const QString& title) override;
    void EngineStatusTextChange(const QString& text) override;
    void EngineNewWindow(const QString& url, bool userInitiated) override;
    void EngineDownloadRequested(const QString& url) override;
    void EngineContextMenu(const ContextRequest& request) override;
    void EngineMouseDown(int button, const QPoint& global) override;
    void EngineMouseUp(int button) override;
    void EngineKeyDown() override;
    bool EngineWheel() override;
    void EngineRendererGone(bool wasLoading) override;
    void EngineLoadedPictureShown() override { emit LoadedPictureShown(); }

    void ShowStartPanel();
    void ShowErrorPanel(ErrorPanel::Cause cause);
    void ApplyPanelBackgrounds();
    void LayoutPanels();
    void BuildMenus();
    void BuildPointer();
    void ShowContextMenu();
    QString MenuLink() const;
    void CopySelection();
    void SearchSelection();
    void CopyPicture(bool forDownload);
    void DropPictureHook();
    void PanelPress(int button, const QPoint& global);
    void PanelRelease();
    void ScrollNotch(SmoothScroll::Notch notch);

    // True when `file`, which the person chose for the page or its print, lies in the program
    // folder: then nothing is written, and the box titled `title` says why.
    // True when `file` lands in the program folder: a box says so, and once the person has
    // confirmed it `again` runs (the dialog comes back for another folder).
    bool RefusedInProgramFolder(const QString& title, const QString& file, std::function<void()> again);
    void DocumentCompleted(const QString& address, bool errorPage);
    // True when `url` is a store link: then it has been acted on (followed by the user on a page
    // of the maker's site) or refused.
    bool TakeStoreLink(const QString& url, bool followedByUser);
    // Asks the person about a followed store link, unless nothing is to be installed: a refused
    // name or an app that exists already (in any letter case) says so, and the default or an
    // installed theme is applied at once.
    void AskStoreLink(const StoreLink& store, const QString& asker, bool opened = false);
    void WithdrawStoreQuestion();
    void HandleAppStoreLink(const QString& name, const QString& installerUrl);
    void HandleThemeStoreLink(const QString& name, const QString& installerUrl);
    void ApplyTheme(const QString& name);
    void ApplyBackColor(const QColor& color);
    void PlaceEngineWidget();

    // The store question standing for this page (ticket 0: none).
    struct StoreAsk {
        quint64 ticket = 0;
        StoreLink link;
        bool opened = false; // asked for by the browser itself (OpenUrl), not by the page
    };
    StoreAsk m_storeAsk;
    PageDownloadGate m_downloadGate;
    bool m_downloadByMenu = false;
    void EmitMenuDownload(const QString& url);
    static quint64 s_storeTickets;

    shell::Settings& m_settings;
    const PageServices& m_services;
    std::unique_ptr<PageEngine> m_engine;

    QWidget* m_picWebZeph = nullptr;
    QWidget* m_picBlank = nullptr;
    QWidget* m_picError = nullptr;
    // The theme's background picture: the bytes read at the theme's load, decoded on first use.
    QString m_backPictureFile;
    QByteArray m_backPictureBytes;
    mutable QPixmap m_backPicture;
    mutable bool m_backPictureDecoded = true;

    QString m_pageTitle;
    QString m_pageUrl;
    QString m_searchTemplate;
    QString m_hoverLink;
    qint16 m_pageIndex = 0;
    qint16 m_zoomPercent = 100;
    QString m_downloadLink;
    bool m_navigatedOnce = false;
    bool m_skipStartPanel = false;
    bool m_aFocus = false;
    QString m_normalSearchCaption;
    QString m_selectSearchCaption;

    pageview::StartPanel* m_startPanel = nullptr;
    pageview::ErrorPanel* m_errorPanel = nullptr;
    bool m_themeApplied = false; // the panels' background is m_backPicture

    PageMenus* m_menus = nullptr;
    CopyHistory m_copyHistory;
    ContextRequest m_context;
    bool m_contextPending = false; // a menu waits for the right button's release
    bool m_rightDown = false;
    QPointer<QMenu> m_openMenu;
    QString m_lastFindText;
    QPixmap m_imgScPic;
    // "下载图片...": waits for the copied picture on the clipboard, once, for a few seconds.
    QMetaObject::Connection m_pictureHook;
    QTimer* m_pictureHookEnd = nullptr;

    bool m_gestureActive = false;
    QPoint m_press;
    QPoint m_touch;
    qint16 m_stillTicks = 0;
    SmoothScroll m_scroll;
    QTimer* m_timQMenu = nullptr;
    QTimer* m_timTouchClick = nullptr;
    QTimer* m_timPMove = nullptr;
    QTimer* m_timSCDown = nullptr;
};

} // namespace pageview
