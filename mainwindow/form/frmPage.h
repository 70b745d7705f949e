#pragma once

#include "mainwindow/tabs/TabModel.h"
#include "mainwindow/window/CloseDecision.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QShortcut;

namespace controls {
class mScreenshot;
class mTimer;
}
namespace imaging {
class PngImage;
class PngImageClock;
}
namespace lists {
class mFavorite;
}
namespace pageview {
class mWB;
class mWN;
}
namespace panels {
class nMenu;
}
namespace shell {
class BrowsingData;
class Settings;
}

namespace mainwindow {

// The browser's tabbed page: the tab strip, the toolbar row, the window buttons, the page
// container in the page area, the favourites bar under it and the panel layer over it. Lays
// out in pixels. Each time the form is shown it runs its activation (theme, manager check,
// settings tip).
class frmPage : public QWidget, private TabHost
{
    Q_OBJECT
public:
    // Takes `fWeb` as its page container (it becomes the form's child).
    explicit frmPage(pageview::mWB* fWeb, QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~frmPage() override;

    // The program's settings (theme, favourites bar, close gestures, search template). Until
    // this is called the form works on default settings of its own.
    void SetSettings(shell::Settings* settings);
    shell::Settings& Settings() const { return *m_settings; }
    // The favourites for the bar and the star (not owned; may be null).
    // The favourites are also edited through it (the star, the bookmark card, the bar's menu).
    void SetBrowsingData(shell::BrowsingData* data);
    // Whether the manager program runs; the activation asks it (defaults to the process list).
    void SetManagerCheck(std::function<bool()> running) { m_managerRunning = std::move(running); }

    // ---- public operations, in slot order
    void OpenDwmBox();
    void OpenAppBox();
    void OpenHisBox();
    void DoLoadTheme();
    // The form's background colour as the theme left it.
    QColor BackgroundColour() const;
    void DofPageResize();
    void DofTabResize();
    // The address-bar icon and the page type from the current tab's address: the lock for
    // "https://" (exact case), else the favourite star.
    void DecidePageType(const QString& url);
    // A search-result page (known by its engine's title suffix) keeps its search words as the
    // tab's address and shows the engine's logo; any other page shows the plain icon.
    void mDecideSearchType(int position, const QString& title);
    void SetShowSettingTip() { m_showSettingTipPending = true; }
    void SetExitChooseZero() { m_exit.SetExitChooseZero(); }
    void SetExitMe() { m_exit.SetExitMe(); }
    void CloseAllPage();
    // The star's look from the favourites' addresses.
    void ShowFavCmd();
    // Opens an address or searches for words (the URL-or-search rule): in the current tab when
    // the address bar shows its prompt or nothing, else in a new tab at the end. The current
    // tab's record, caption and address text take the text at once.
    void aOpenURL(const QString& url);
    void AppAddNewFav(const QString& iUrl, const QString& iTitle);
    // Privacy mode: on exactly while the badge on the toolbar shows. While it is on, no page
    // enters the history or the closed-pages list.
    bool PrivacyMode() const;
    void SetPrivacyMode(bool on);
    void ShowProperty(const QString& spTitle, const QString& spUrl);
    // Only while the page form is the shown page.
    void ShowMessageBox(const QString& mTitle, const QString& mText);
    // The same; `confirmed` runs once the person has answered the box with 确定.
    void ShowMessageBox(const QString& mTitle, const QString& mText, std::function<void()> confirmed);
    void MsgUpdateFinish();

    // The activation: theme, current page name, close choice reset, manager check, settings
    // tip. Runs when the form is shown.
    void Activate();

    // The frame's inner width in twips; the strip's budget follows it rather than the form's.
    void SetFrameWidthTwips(int twips);
    // Overrides the stored ShowFav setting ("开" / "关").
    void SetShowFav(bool shown);
    // Favourites for the star when no browsing data is given.
    void SetFavouriteUrls(const QStringList& favUrls);

    // Tabs: the records and their operations.
    TabModel& Tabs() { return m_tabs; }
    QStringList TabTitles() const { return m_tabs.Captions(); }
    void SelectTab(int position);
    // A tab for `url` (empty: a start page) under `caption` whose page is loaded only once the
    // tab first comes on view (or is refreshed by its title); meanwhile it is kept and listed
    // with that address and caption. The first tab takes it when `intoFirstTab`.
    void AddWaitingTab(const QString& url, const QString& caption, bool intoFirstTab = false);
    // Whatever the tab's page shows or asks (its card, its dialogs, what it waits to open) answers
    // no and goes with it; a dialog of the page still on the page's own call closes first.
    void CloseTab(int position);
    // The window closes or the program ends: every card and every page dialog answers no, and
    // nothing waiting opens.
    void AnswerNoToAll();
    // Left button: reopen the newest closed page; right button: the "最近关闭" menu.
    void TabBackClick(int button);
    // The "最近关闭" menu, oldest entry on top; choosing an entry opens and removes it.
    // Null when nothing can be reopened. Rebuilt at each call.
    QMenu* ClosedPagesMenu();
    const QString& PageTypeTag() const { return m_pageTypeTag; }
    const QString& SearchEngineKey() const { return m_searchEngineKey; }
    bool PageLoading() const { return m_pageLoading; }
    void SetPageLoading(bool loading) { m_pageLoading = loading; }

    // Load-progress strip: the width it eases towards; restart the timer after setting it.
    int ProgressTarget() const { return m_progressTarget; }
    void SetProgressTarget(int width) { m_progressTarget = width; }
    controls::mTimer& TimPagePixUI() const { return *m_timPagePixUI; }
    void ProgressTick();

    // Favourites bar: slides up into view or down out of it; its end stores ShowFav.
    void SlideFavBar(bool show);
    int FavBarTarget() const { return m_favBarTarget; }
    QTimer& TimFavSH() { return m_timFavSH; }
    void FavBarTick();

    CloseDecision& ExitDecision() { return m_exit; }
    // The form's part of the main frame's unload: returns true to cancel it. A question goes
    // up as the panel layer's message box; its answer asks for the close again.
    bool Unload(const CloseDecision::Situation& situation, CloseDecision::Action* taken = nullptr);
    // A picture of the form for a panel's background.
    QPixmap Snapshot();
    // Runs `then` now, or once the page slide that runs has ended: a card over a picture of the
    // window taken meanwhile would stand over the slide's passing frame instead of the page.
    void AfterSlide(std::function<void()> then);

    // Controls by the names they carry in the design (for the form's own code and its tests).
    pageview::mWB* fWeb() const { return m_fWeb; }
    panels::nMenu* mMenu() const { return m_mMenu; }
    // What the form leaves until its first page is on the screen, since the first picture does
    // not show it: the panel layer's cards and the places of the favourites past the bar's end.
    void FinishStartUp();
    controls::mScreenshot* mSC() const { return m_mSC; }
    lists::mFavorite* mFav() const { return m_mFav; }
    imaging::PngImage* WinCmd(int i) const { return m_winCmd[i]; }
    imaging::PngImage* WinCmdBj() const { return m_winCmdBj; }
    imaging::PngImage* CmdTool(int i) const { return m_cmdTool[i]; }
    imaging::PngImage* UrlBj() const { return m_urlBj; }
    imaging::PngImage* CmdAdd() const { return m_cmdAdd; }
    imaging::PngImage* TabBack() const { return m_tabBack; }
    imaging::PngImage* TabBackBj() const { return m_tabBackBj; }
    imaging::PngImage* TabBj(int i) const { return m_strip.value(i).bj; }
    imaging::PngImage* TabClose(int i) const { return m_strip.value(i).close; }
    imaging::PngImage* TabIco(int i) const { return m_strip.value(i).ico; }
    QLabel* TabCap(int i) const { return m_strip.value(i).cap; }
    QWidget* Tabline(int i) const { return m_strip.value(i).line; }
    QLabel* LbUrl() const { return m_lbUrl; }
    QLabel* LbAppMsgNum() const { return m_lbAppMsgNum; }
    QWidget* LineBj(int i) const { return m_lineBj[i]; }
    QWidget* LineBjH(int i) const { return m_lineBjH[i]; }
    imaging::PngImage* ImgPix() const { return m_imgPix; }
    QLabel* ImgBj() const { return m_imgBj; }
    imaging::PngImage* SettingYanChi() const { return m_settingYanChi; }
    imaging::PngImage* CmdBack() const { return m_cmdBack; }
    QMenu* MnTextMenu() const { return m_mnTextMenu; }

    // ---- the address bar, the toolbar and the routing of the container's and layer's events
    // A press on the address text (or the field, or the progress strip): right button the
    // address menu at the pointer, any other the address box with the current text.
    void UrlBarPress(int button);
    // The layer's address box asks to open text in the current tab / a new tab, or gives it back.
    void OpenInCurrentTab(const QString& text);
    void OpenInNewTab(const QString& text);
    void ChangeUrlText(const QString& text);
    // Back: left button goes back, right button opens the history box.
    void BackClick(int button);
    // Forward, home, address icon, tool box, refresh/stop, privacy badge.
    void ToolClick(int index);
    // The new-tab button: right button opens the clipboard text by the URL-or-search rule.
    void NewTabPress(int button);
    // The page's "add to favourites": adds the current page, or opens the card on its favourite.
    void AddFavReaction();
    // Mouse gestures of the four-way menu ("u", "l2", ...).
    void GestureChosen(const QString& code);
    // Tool-box commands that open nothing of their own.
    void ToolCommand(int index);
    // Switch the search engine by key and search the address text again.
    void SwitchSearchEngine(const QString& key);

Q_SIGNALS:
    void MinimiseRequested();
    void MaximiseToggled();
    void CloseRequested();
    // A press on the form's background or its background picture: the window follows the
    // pointer.
    void DragRequested();
    // The only tab was closed: the main frame shows the welcome page.
    void WelcomePageRequested();
    // The start panel's navigation button: the welcome page comes up on its Navigation
    // sub-page (the listener hides the Home sub-page, makes Navigation current, then shows the
    // welcome page).
    void NavigationPageRequested();
    // The close decision wants the main window to fade out (and end or hide).
    void FadeOutRequested();
    // The person chose to end the browser in the exit or downloads box (its 确认, at the click).
    void EndConfirmed();
    // A text for the manager program (a click on a tab's icon sends "成功").
    void ManagerMessage(const QString& text);
    // The theme was applied to the form and its pages.
    void ThemeApplied();
    // The tool box asks for the settings page / the about box.
    void SettingsPageRequested();
    void AboutRequested();
    // The browse mode chosen in the tool box: 1 eye-care, -1 night, 0 normal.
    void BrowseModeChosen(int state);
    // Privacy mode went on or off (off: the engine's cache is to be emptied).
    void PrivacyModeChanged(bool on);
    // The tabs changed: one opened, closed or chosen, or a page reported its address or title.
    void TabsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    pageview::mWN* TabPage(int position) const;
    int PositionOfPage(const QWidget* page) const;
    // A press of the layer that goes on to the host: the window's close, or the close of the tab
    // whose page the open card stands for.
    bool IsWayOut(const QPoint& at) const;

    struct TabControls
    {
        imaging::PngImage* bj = nullptr;
        QLabel* cap = nullptr;
        imaging::PngImage* close = nullptr;
        imaging::PngImage* ico = nullptr;
        QWidget* line = nullptr;
        int fadeTarget = 0;
    };

    imaging::PngImage* Image(int x, int y, int w, int h);
    imaging::PngImage* Skin(int x, int y, int w, int h, const char* name);
    QWidget* Line(QWidget*& slot, const QColor& colour);
    void BuildControls();
    void BuildWindowButtons();
    void BuildShortcuts();
    void BuildRouting();
    void BuildAddressMenu();
    void RouteContainer();
    void RouteLayer();
    // A page's requests to download (frmPageDownloads.cpp): one new-download box at a time for
    // each page, and the question once when it asks for more.
    void RoutePageDownloads();
    void OnPageDownload(pageview::mWN* page, const QString& url);
    void ShowPageDownloadBox(pageview::mWN* page, const QString& url);
    void AskAboutPageDownloads(pageview::mWN* page);
    void AnswerPageDownloads(bool allow);
    // What the layer did since: a page's box or question that went, a page whose turn has come.
    void SettlePageDownloads();
    void SettlePageDownloadsSoon();
    // A box of the browser's own takes the layer: no page's box stands any more.
    void ForgetPageDownloadBox();
    void ToolLook(int index, bool enter);
    void OnBeforeNavigate(const QString& url);
    // A page handed an address on as a download: the bar and the tab show that page again.
    void ShowPageAfterDownload(const QString& url);
    void OnNavProgress(const QString& type, float progress, int pageIndex);
    void PasteAndOpen(bool newTab);
    void SetAddressText(const QString& text);
    QString SearchOrAddress(const QString& text) const;
    bool CurrentTabShowsNothing() const;
    // A store link the browser is asked to open is asked about by the page on view, which stays
    // as it is: no tab is made or changed for it. False when it is no store link, or no page is
    // on view yet (the page that opens it then asks).
    bool AskedAsStoreLink(const QString& address);
    // The page's store question goes: answered no through its card, or dropped unseen while it
    // waited for a box before it.
    void WithdrawStoreQuestion();
    int FavouriteIndexOf(const QString& url) const;
    void FavouritesChanged();
    void WinCmdClick(int i, int button);
    void AddTabControls();
    void RemoveLastTabControls();
    void SyncStrip();
    void FadeTab(int position, int opacity, int step = 10);
    void TabEnterLook(int position);
    void TabExitLook(int position);
    void TabPress(int position, int button);
    void TabDoubleClick();
    void ShowSelection();
    void OnPageReport(int pageIndex, const QString& url, const QString& title);
    void OnQuickTitle(int pageIndex, const QString& title);
    void OpenPendingUrl();
    // Opens a page taken from the closed-pages list.
    void Reopen(const QString& url);
    void TakePageAddress(int position);
    void ShowWindowButtonHover(int i);
    void ReopenButtonLook(bool hover);
    int ClientHeight() const { return height(); }
    QStringList FavouriteUrls() const;
    bool FavBarShown() const;

    // TabHost
    void ChangePage(int pageIndex, int direction, const QString& url) override;
    void OpenUrl(const QString& url, int pageIndex) override;
    void LoadNewIndex(int pageIndex) override;
    void Zoom(int percent, int pageIndex) override;
    void ShowWelcomePage() override;
    void ReleasePage(int pageIndex) override;

    imaging::PngImageClock* m_clock = nullptr;
    std::unique_ptr<shell::Settings> m_ownSettings;
    shell::Settings* m_settings = nullptr;
    shell::BrowsingData* m_data = nullptr;
    std::function<bool()> m_managerRunning;
    // What follows a box's 确定, by the box's flag.
    QHash<QString, std::function<void()>> m_afterConfirmed;
    int m_confirmedBoxes = 0;
    pageview::mWB* m_fWeb = nullptr;
    panels::nMenu* m_mMenu = nullptr;
    // Takes the form's picture that a card shows behind itself while it fades in.
    controls::mScreenshot* m_mSC = nullptr;
    lists::mFavorite* m_mFav = nullptr;
    imaging::PngImage* m_cmdBack = nullptr;
    imaging::PngImage* m_cmdBackBj = nullptr;
    imaging::PngImage* m_winCmd[4] {};
    imaging::PngImage* m_winCmdBj = nullptr;
    imaging::PngImage* m_cmdTool[6] {};
    imaging::PngImage* m_cmdToolBj = nullptr;
    imaging::PngImage* m_urlBj = nullptr;
    imaging::PngImage* m_imgPix = nullptr;
    imaging::PngImage* m_cmdAdd = nullptr;
    imaging::PngImage* m_tabBack = nullptr;
    imaging::PngImage* m_tabBackBj = nullptr;
    imaging::PngImage* m_settingYanChi = nullptr;
    QLabel* m_imgBj = nullptr;
    QImage m_themePicture; // the theme's picture as read, before it is melted for its place
    QLabel* m_lbUrl = nullptr;
    QLabel* m_lbAppMsgNum = nullptr;
    QWidget* m_lineBj[3] {};
    QWidget* m_lineBjH[2] {};
    QVector<TabControls> m_strip;
    QPointer<QMenu> m_closedMenu;
    QMenu* m_mnTextMenu = nullptr;
    QShortcut* m_enterKey = nullptr;
    QShortcut* m_returnKey = nullptr;

    controls::mTimer* m_timPagePixUI = nullptr;
    QTimer m_timFavSH;
    double m_favTop = 0;
    double m_fWebHeight = 0;

    // The browsing data's closed-pages list as the tabs see it (null: the tabs' own list).
    std::unique_ptr<ClosedPages> m_sharedClosed;
    TabModel m_tabs;
    CloseDecision m_exit;
    int m_frameWidthTwips = 0;
    int m_progressTarget = 0;
    int m_favBarTarget = 0;
    bool m_showSettingTipPending = false;
    // From the activation that schedules the settings tip until the tip's time.
    class InputWatch;
    QPointer<InputWatch> m_settingTipWatch;
    bool m_pageLoading = false;
    // The back button: pressed and not yet moved away, where it was pressed (the button's
    // pixels), and whether this press dragged the window.
    bool m_backPressed = false;
    QPoint m_backPressPoint;
    bool m_backDragged = false;
    // What the tab showed before an address was typed into it, until a page comes for it: an
    // address that turns out to be a download gives the tab back its page.
    struct TypedAddress {
        int pageIndex = -1;
        QString text;
        QString url;
        QString caption;
    };
    TypedAddress m_typed;
    // The store question on the panel layer and the page that asked it; one at a time.
    struct StoreQuestion {
        QPointer<pageview::mWN> page;
        quint64 ticket = 0;
    };
    StoreQuestion m_storeQuestion;
    void AskStoreQuestion(pageview::mWN* page, quint64 ticket, bool theme, const QString& name, const QString& asker);
    void StoreQuestionAnswered(bool install);
    int m_downloadsHandedOn = 0;
    // Pages with a box or question in the layer or downloads held; whose box and whose question
    // stand on view.
    std::vector<QPointer<pageview::mWN>> m_downloadPages;
    QPointer<pageview::mWN> m_downloadBoxPage;
    QPointer<pageview::mWN> m_downloadAskPage;
    bool m_downloadSettleDue = false;
    QString m_pageTypeTag;
    QString m_searchEngineKey;
    QStringList m_favUrls;
    QColor m_lineColour { 231, 231, 231 };
    QColor m_tabLineColour { 223, 221, 221 };
    QColor m_captionColour { Qt::black };
};

} // namespace mainwindow
