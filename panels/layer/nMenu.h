#pragma once

// nMenu: the overlay panel layer. One child widget laid over the page form that holds every
// pop-up card of the browser area. A card is a group of the layer's controls whose names share
// a prefix ("Msg_", "Nwd_", ...), so showing a card, hiding everything and the outside click
// are loops over one ordered registry of named controls.
//
// The layer paints the screen picture it was given at the last opening, so the page stands
// still behind the card. It never sizes or shows itself: it asks the host with ChangeSize and
// ChangeVisible, and the host does it before the signal returns.
//
// Every fade runs on the image controls' clock: the one given to the constructor (tests pass
// a clock they step by hand), else the default.
//
// Every card starts as a hidden placeholder carrier of its name, so the registry's order, which
// the outside click and Enter walk, is fixed before the card is built; the card takes its place.
//
// None of the cards is on view while the layer is hidden, so a host that shows its window before
// any card is needed may leave them unbuilt (Build::OnFirstNeed): they are built all at once, in
// the same order as ever, by BuildCards() or by the first member that needs one of them.

#include "panels/address/FavoriteEdits.h"
#include "panels/layer/WaitingOpenings.h"
#include "shell/messages/PanelLayerServices.h"

#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QMenu;

// Address box, history drop-down and bookmark card.
class QAction;
class QMenu;
namespace controls {
class Combo;
class RepeatingTimer;
class mTextBox;
} // namespace controls
namespace lists {
class kHisBox;
class mURLList;
} // namespace lists
namespace shell {
class BrowsingData;
}

namespace apps {
class mAppBox;
}

namespace imaging {
class OneShotTimer;
class PngImage;
class PngImageClock;
} // namespace imaging

namespace controls {
class mButton;
class mTimer;
class RepeatingTimer;
class mTextBox;
} // namespace controls

namespace lists {
class kHisList;
} // namespace lists

namespace shell {
class BrowsingData;
} // namespace shell

namespace panels {

class PictureBox;
class UrlSuggestions; // address box
class LayerCard;
class MessageBoxCard;
class NoticeBar;
class PagePropsCard;
class PrivacyBanner;
class SettingsTip;
class ThemeHint;
class ToolBoxCard;
class SearchChooserCard;
class DownloadPanel;
class NewDownloadCard;
class AddressBoxCard;
class HistoryCard;
class BookmarkCard;
class QuickLinkEditor;
class TileMenu;
class FourWayMenu;
class AppBoxPanel;
class InstallCard;

class nMenu : public QWidget, public shell::PanelLayerServices
{
    Q_OBJECT
public:
    enum class Build { Now, OnFirstNeed };
    explicit nMenu(QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr, Build build = Build::Now);
    ~nMenu() override;

    // Builds every card, unless that was done; the host calls it once its window is on the screen.
    void BuildCards();
    bool CardsBuilt() const { return m_cardsBuilt; }

    // The cards, each a class of its own; built with the others (BuildCards) on the first need.
    MessageBoxCard& MessageBox() const { EnsureCards(); return *m_messageBox; }
    NoticeBar& Notice() const { EnsureCards(); return *m_notice; }
    PagePropsCard& PageProps() const { EnsureCards(); return *m_pageProps; }
    PrivacyBanner& Privacy() const { EnsureCards(); return *m_privacy; }
    SettingsTip& SettingTip() const { EnsureCards(); return *m_settingTip; }
    ThemeHint& ThemeChange() const { EnsureCards(); return *m_themeChange; }
    ToolBoxCard& ToolBox() const { EnsureCards(); return *m_toolBox; }
    SearchChooserCard& SearchChooser() const { EnsureCards(); return *m_searchChooser; }
    // These two are there before the build: what the host sets on them builds nothing, and
    // what reads their lists builds the cards first.
    DownloadPanel& Downloads() const { return *m_downloads; }
    NewDownloadCard& NewDownload() const { return *m_newDownload; }
    AddressBoxCard& AddressBox() const { EnsureCards(); return *m_addressBox; }
    HistoryCard& History() const { EnsureCards(); return *m_history; }
    BookmarkCard& Bookmark() const { EnsureCards(); return *m_bookmark; }
    QuickLinkEditor& QlEditor() const { EnsureCards(); return *m_qlEditor; }
    TileMenu& Tiles() const { EnsureCards(); return *m_tileMenu; }
    FourWayMenu& FourWay() const { EnsureCards(); return *m_fourWay; }
    AppBoxPanel& AppPanel() const { EnsureCards(); return *m_appPanel; }
    InstallCard& Install() const { EnsureCards(); return *m_install; }

    // The message box's recorded answer.
    enum class Choice { None, Ok, Cancel };

public slots:
    // Public members, in slot order.
    void aHideAll();
    void aShowNwd(const QPixmap& mCutScreenPic, const QString& nURL, const QString& nText,
        const QString& cFlag, const QString& cTemp = QString());
    void aShowPagePPg(const QPixmap& mCutScreenPic, const QString& pTitle, const QString& pUrl);
    void aShowQLEdit(const QPixmap& mCutScreenPic, qint16 qIndex, const QString& qTitle, const QString& qUrl);
    void LoadList(bool lHis);
    void aShowQMMenu(
        const QPixmap& mCutScreenPic, qint16 iQLIndex, const QString& iQLUrl, const QString& iQLtitle);
    void aShowThemechange(const QPixmap& mCutScreenPic);
    void aShowSettingTip(const QPixmap& mCutScreenPic);
    void aShowSearchMenu(const QPixmap& mCutScreenPic, const QString& aSearchType);
    void aShowQMenu(const QPixmap& mCutScreenPic);
    void aShowAppBox(const QPixmap& mCutScreenPic);
    void aShowYSM(const QPixmap& mCutScreenPic);
    void aShowNewDw(const QPixmap& mCutScreenPic, const QString& iUrl, const QString& iPath = QString());
    void aShowHistory(const QPixmap& mCutScreenPic);
    void aShowDownload(const QPixmap& mCutScreenPic);
    void aShowToolBox(const QPixmap& mCutScreenPic, qint16 rType);
    // A choice names its two buttons by `okCaption` and `cancelCaption` (确认 and 取消 when empty).
    void aShowMsgBox(const QPixmap& mCutScreenPic, const QString& iMsgTitle, const QString& iMessage,
        bool uChoose = false, const QString& iChooseflag = QString(), const QString& okCaption = QString(),
        const QString& cancelCaption = QString());
    void aShowAddFav(const QPixmap& mCutScreenPic, const QString& iFavTitle, const QString& iFavUrl,
        bool iHave = false, qint16 iLeft = 0);
    void aShowUrlBox(const QPixmap& mCutScreenPic, qint16 InputboxWidth, const QString& InputText);
    // The question before a store's installer is fetched and run: 安装应用 (or 安装主题 for a
    // theme) naming `name` and who asks (`asker`: a page's site, an app, the address bar...),
    // with 取消 (which has the focus) and 安装 (which takes effect only once the card has stood a
    // quiet moment). The answer leaves by InstallQuestionAnswered; anything that takes the card
    // away unanswered answers no.
    void aShowInstallQuestion(const QPixmap& mCutScreenPic, bool theme, const QString& name, const QString& asker);
    // The page that asked went away (its tab closed or navigated): the card closes as 取消.
    void WithdrawInstallQuestion();
    void ToolSetSearchType();
    void LoadAppData() override;
    void HideControl();
    void ToolShowTip(qint16 iTop, const QString& iText);
    void GetDwnMessage(const QString& iMsg) override;
    QString DwnBasy();
    void aMD();
    void aHideQMenu();
    qint16 ReAppAllMsgNum();
    void SetAppMsgNum(const QString& appName, int mNum) override;
    void SetScroll(bool ScrollUp) override;
    void setOKCommand();

public:
    // The message hub's view: the layer's own visibility, which the host sets.
    bool IsVisible() const override { return !isHidden(); }

    // The outside click: closes the first shown card in the fixed order (see the .cpp).
    void OutsideClick();

    // Whether a box stands that awaits the person's answer (a message box, the new-download box,
    // the favourite card, the quick-link editor, the address box, the install question), from
    // its opening until it is answered.
    bool AwaitsAnswer() const;
    // Opens what no person asked for just then (a finished download's notice, a page's or an
    // app's request): at once while no box awaits an answer, else once the boxes before it are
    // answered, each in its turn. A box the person is answering is never taken away by it.
    // `page` is the page it stands for (0: none) and `kind` what it opens: a page's opening of a
    // kind it already waits for replaces that one, and the queue is bounded (WaitingOpenings).
    void ShowWhenFree(std::function<void()> open, PageKey page = 0, Opening kind = Opening::Other);
    int WaitingOpenings() const { return m_waitingOpenings.Size(); }
    int WaitingOpeningsOf(PageKey page) const { return m_waitingOpenings.CountOf(page); }
    // The page the open card stands for (the one it was opened from by ShowWhenFree); 0 when it
    // stands for none or no card is open.
    PageKey StandsFor() const { return isHidden() ? 0 : m_standsFor; }

    // The way out. The page `page` went (its tab closed): the card standing for it answers no
    // and goes at once, and all it waited to open goes with it. Any other card stays.
    void PageGone(PageKey page);
    // The window closes or the program ends: whatever stands answers no and goes at once, and
    // nothing waiting opens.
    void AnswerNoToAll();
    // The places of the host that take a press while a card stands, beside it or over it (the
    // window's close, the close of the tab whose page the card stands for): the press goes on
    // to the host's control there, which closes what it closes.
    void SetWayOut(std::function<bool(const QPoint& inLayer)> wayOut) { m_wayOut = std::move(wayOut); }

    // Introspection for the host and the tests.
    QWidget* Control(const QString& name) const;
    imaging::PngImage* Image(const QString& name) const;
    controls::mButton* Button(const QString& name) const;
    QLabel* Label(const QString& name) const;
    bool Shown(const QString& name) const;
    // The default button of the open card (message box, notice, new-download dialog): the one
    // Enter presses; nullptr while no such card is open.
    controls::mButton* DefaultButton() const;
    // Where the message box's face stands in the layer, empty while it is not on view: a dialog of the
    // browser's own, which the night tint leaves as it is.
    QRect MsgBoxArea() const;
    const QPixmap& Background() const { return m_picture; }
    const std::vector<QPointer<QWidget>>& Registry() const
    {
        EnsureCards();
        return m_registry;
    }
    Choice MsgChoice() const { return m_msgChoice; }
    QString MsgFlag() const { return m_msgFlag; }
    qint32 TolPendingCmd() const { return m_tolPendingCmd; }
    void SetTolPendingCmd(qint32 value) { m_tolPendingCmd = value; }
    qint32 TolSlideTarget() const { return m_tolSlideTarget; }
    bool QMenuClosing() const { return m_qMenuClosing; }

signals:
    // Events, in declared order.
    void ChangeSize();
    void ChangeVisible(bool enValue);
    void zOpenUrl(const QString& mUrl);
    void zChangeUrl(const QString& mUrl);
    void zOpenNewUrl(const QString& mUrl);
    void zToolCmdClick(qint16 Index);
    void zToolFindText(const QString& inpText);
    void zToolChangeBrsMode(qint16 iBrsType);
    void zToolPageZoom(qint16 IntPageZoom);
    void OpenHistoryURL(const QString& iUrl);
    void HisHide();
    void DwnHide();
    void ShowDwnManager();
    void DwnFinish(const QString& dFileName, const QString& dPath);
    void MsgBoxChoose(bool iValue, const QString& iflag);
    // The box's answer at the click itself, while the box is still on its way out (MsgBoxChoose
    // comes once it has gone).
    void MsgBoxAnswered(bool iValue, const QString& iflag);
    void YSMCancel();
    void REQMenuIndex(const QString& fIndex);
    void ReSchMenu(const QString& SchName);
    void FavEdit(const QString& cName, const QString& cUrl, const QString& cFolder);
    void FavDelete(const QString& cName);
    // `iAddTile`: the app box's add tile was chosen (its caption is the name), never an app folder
    // that carries the same name.
    void AppBoxClick(const QString& iAppName, bool iAddTile);
    void aReAppAllMsgNum(qint16 iAllNum);
    void QMMMenuClick(qint16 qIndex, qint16 mMenuIndex, const QPixmap& stdSC, const QString& rEditQLUrl,
        const QString& rEditQLTitle);
    void SetNewQl(qint16 nIndex, const QString& nURL, const QString& nTitle);
    void NewQlError(const QPixmap& stdSC);
    void NwdOpenNewPage(const QString& iflag, const QString& iUrl, const QString& iTemp);
    // The install question's answer, as it is given: true only for 安装.
    void InstallQuestionAnswered(bool install);
    // An opening no person asked for waits for a box's answer (`waits`), or comes now that it
    // was answered.
    void OpeningWaits(bool waits);
    // 安装 counts from now on (`armed`), with the keys on 取消 (`focus` 0) or 安装 (1); or it
    // waits again for a quiet moment.
    void InstallQuestionArmed(bool armed, int focus);
    // Where the install question's card, its 取消 and its 安装 stand, in the window.
    void InstallQuestionPlaced(const QRect& card, const QRect& cancel, const QRect& install);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Registry and building.
    template <class T> T* Add(T* control, const QString& name)
    {
        Register(control, name);
        return control;
    }
    void Register(QWidget* control, const QString& name);
    // The cards, built now if they were left for their first need.
    void EnsureCards() const
    {
        if (!m_cardsBuilt)
            const_cast<nMenu*>(this)->BuildCards();
    }
    imaging::PngImage* NewImage(
        QWidget* parent, const QString& name, const QImage& picture, bool stretch = false);
    // A card's picture made at its first opening; the control takes the picture's size now.
    imaging::PngImage* NewLazyImage(
        QWidget* parent, const QString& name, const std::function<QImage()>& make, bool stretch = false);
    QLabel* NewLabel(QWidget* parent, const QString& name, double points, const QColor& colour = Qt::black);
    controls::mButton* NewButton(QWidget* parent, const QString& name, const QString& caption);
    PictureBox* NewBox(const QString& name, int w, int h);
    void BuildPlaceholders();
    // A centred box card of the message box's look, its controls named with `prefix`: the card
    // ("Bj"), its content box under the logo ("Pic"), the title and message labels ("Label(0)",
    // "Label(1)", the message `messageHeight` high) and the close glyph ("Close"); the face is
    // `faceHeight` high, the card around it grows with it.
    struct BoxCard {
        imaging::PngImage* card = nullptr;
        PictureBox* box = nullptr;
        imaging::PngImage* close = nullptr;
    };
    BoxCard NewBoxCard(const QString& prefix, int messageHeight, int faceHeight = 174);
    // The box card of `prefix` in the middle of the layer, the veil over the whole layer.
    void PlaceBoxCard(const QString& prefix);
    void BuildMsgBox();
    void BuildNotice();
    void BuildPageProps();
    void BuildBanners();

    // Shared opening steps.
    void SetPicture(const QPixmap& picture);
    void ShowPrefix(const QString& prefix, const QStringList& except = {});
    void FadeTo(const QString& name, int opacity, int step = 10);
    // The card of `background` stands or is still fading in (not closing): opening it again
    // must leave its fade and its face as they are, so that a command repeated by an app
    // changes nothing on the screen.
    bool OpenOrOpening(const QString& background) const;

    // Answers are final. A card has given its answer once its background has begun to fade
    // out (every card closes by a fade below 50); until the next opening, presses and keys on
    // its controls are dropped and Enter passes it by, so nothing done during the fade-out can
    // turn the answer around.
    bool Answered(const QString& background) const;
    bool OnAnsweredCard(const QObject* control) const;
    bool DropInputOfAnsweredCard(QObject* watched, QEvent* e);
    // Once every card on the layer is on its way out, the layer stands only to finish the fade:
    // a press then goes to the form beneath, as it would a moment later with the layer gone,
    // instead of being taken as one more press beside a card that is already closing.
    void PassPressesWhileClosing();
    // The download panel, the notice bar and the settings tip leave the page in use: a press
    // beside them (anywhere, for the tip) closes them and goes on to what lies beneath (a page
    // link, the address bar, a window button), so that the person's first click counts. Beside
    // every other card (a question, the new-download dialog, a menu or box) the press stays on
    // the layer.
    bool PressesGoBeneath() const;
    void PressBeneath(QMouseEvent* e);
    // The keys of a card with a default button: the button takes the focus once the card
    // stands, so Space presses it; the layer takes the focus back before the card's content
    // goes, so no key wanders on to whatever widget would come next.
    void FocusDefaultButton();
    void KeepKeysFrom(const QWidget* content);

    // Card ladders and buttons.
    void MsgFade(qint32 opacity);
    void MsgAnswer(Choice choice);
    void MsgVeilPressed();
    void NwdFade(qint32 opacity);
    void NwdOk();
    void PgFade(qint32 opacity);
    void PgCopy();
    void YsmFade(qint32 opacity);
    void YsmCancelPressed();
    void SetNoneFade(qint32 opacity);
    void SetTipFade(qint32 opacity);

    imaging::PngImageClock* m_clock = nullptr;
    bool m_cardsBuilt = false;
    std::vector<QPointer<QWidget>> m_registry;
    QSet<QString> m_fadingOut;        // images last faded towards a closing opacity
    QPointer<QObject> m_droppedPress; // its release is dropped as well
    bool m_pressingBeneath = false;
    bool m_movingRelease = false;
    QPixmap m_picture;
    controls::mTimer* m_timToolTipUI = nullptr;
    panels::WaitingOpenings m_waitingOpenings;
    PageKey m_standsFor = 0;
    std::function<bool(const QPoint&)> m_wayOut;
    void ShowNextWaiting();
    // Opens `open` for `page`: the card it opens stands for that page.
    void OpenFor(const std::function<void()>& open, PageKey page);

    // The cards: the protocol's order (the outside click's, Enter's, the way out's) and the
    // stacking order they are built in.
    friend class LayerCard;
    friend class MessageBoxCard;
    friend class NoticeBar;
    friend class PagePropsCard;
    friend class PrivacyBanner;
    friend class SettingsTip;
    friend class ThemeHint;
    friend class ToolBoxCard;
    friend class SearchChooserCard;
    friend class AddressBoxCard;
    friend class HistoryCard;
    friend class BookmarkCard;
    friend class QuickLinkEditor;
    friend class TileMenu;
    friend class FourWayMenu;
    friend class AppBoxPanel;
    friend class InstallCard;
    std::unique_ptr<MessageBoxCard> m_messageBox;
    std::unique_ptr<NoticeBar> m_notice;
    std::unique_ptr<PagePropsCard> m_pageProps;
    std::unique_ptr<PrivacyBanner> m_privacy;
    std::unique_ptr<SettingsTip> m_settingTip;
    std::unique_ptr<ThemeHint> m_themeChange;
    std::unique_ptr<ToolBoxCard> m_toolBox;
    std::unique_ptr<SearchChooserCard> m_searchChooser;
    std::unique_ptr<DownloadPanel> m_downloads;
    std::unique_ptr<NewDownloadCard> m_newDownload;
    std::unique_ptr<AddressBoxCard> m_addressBox;
    std::unique_ptr<HistoryCard> m_history;
    std::unique_ptr<BookmarkCard> m_bookmark;
    std::unique_ptr<QuickLinkEditor> m_qlEditor;
    std::unique_ptr<TileMenu> m_tileMenu;
    std::unique_ptr<FourWayMenu> m_fourWay;
    std::unique_ptr<AppBoxPanel> m_appPanel;
    std::unique_ptr<InstallCard> m_install;
    std::vector<LayerCard*> m_cards;
    LayerCard* CardOf(const QString& controlName) const;
    // The open card that Enter answers, if any.
    LayerCard* EnterCard() const;

    Choice m_msgChoice = Choice::None;
    QString m_msgFlag;
    QString m_nwdFlag;
    QString m_nwdTemp;
    qint32 m_tolPendingCmd = -1;
    qint32 m_tolSlideTarget = 0;
    bool m_qMenuClosing = false;

    // ---- tool box, zoom slider, find bar, browse-mode strip and search-engine chooser
public:
    // What the tool box reads of its host at an opening and during a zoom drag: the top of the
    // page area in the screen picture, the current page's zoom in percent, whether the page
    // view shows the start or error panel (nullopt: it cannot be asked), whether privacy mode
    // is on and the browse-mode state (0 normal, 1 eye-care, -1 night). Unset readers give
    // 0, 100, nullopt, false and 0.
    struct ToolBoxHost
    {
        std::function<int()> pageTop;
        std::function<qint16()> pageZoom;
        std::function<std::optional<bool>()> noAnimation;
        std::function<bool()> privacyOn;
        std::function<qint16()> browserMode;
    };
    void SetToolBoxHost(ToolBoxHost host) { m_toolHost = std::move(host); }
    bool TolPushMode() const { return m_tolPushMode; }
    qint32 TolZoomLevel() const { return m_tolZoomLevel; }
    bool TolZoomDragging() const { return m_tolZoomDragging; }
    QSize TolZoomTarget() const { return QSize(m_tolZoomWidth, m_tolZoomHeight); }
    qint32 TolTipTarget() const { return m_tolTipTarget; }
    bool TolSliding() const;
    QString FindText() const { return m_findText; }
    bool FindPending() const { return m_findPending; }
    qint32 BrowseModeChoice() const { return m_browseModeChoice; }
    qint32 SchMarkTarget() const { return m_schMarkTarget; }
    bool SchTimerOn() const;

private:
    void BuildToolBox();
    void BuildFindBar();
    void BuildSearchChooser();
    void DropPlaceholder(const QString& name);
    void TolRestartSlide();
    void TolSlideTick();
    void TolTipTick();
    void TolTipFade(qint32 opacity);
    void TolCmdClick(int index);
    void TolCmdEnter(int index);
    void TolCmdExit(int index);
    void TolCmdDown(int index, float y);
    void TolCmdMove(int index, qint16 button, float x, float y);
    void StripDragOver(float x, float y);
    void TolCmdUp(int index);
    void TolReport(int command);
    void TolBackdropPressed();
    int TolPanelOffset() const;
    qint16 TolPageZoom() const;
    void ZoomPress(float y);
    void ZoomDrag(float y);
    // Where the zoom preview's top left corner stands: the page's own, as it is once the box has gone.
    QPoint ZoomCorner() const;
    void ZoomRelease();
    void ZoomTick();
    void FindBarReset();
    void FindBarFade(qint32 opacity);
    void FindSetButton(bool clear);
    void FindCommand();
    void FindButtonClick();
    void FindKeyPress(qint16& keyAscii);
    void StripReset();
    void StripOpen();
    void StripEnter(int index);
    void StripExit(int index);
    void StripChoose(int index);
    void StripFade(int index, qint32 opacity);
    void StripShowTip();
    void StripEndCheck();
    void SchFade(qint32 opacity);
    void SchTick();

    ToolBoxHost m_toolHost;
    std::unique_ptr<controls::RepeatingTimer> m_timToolUI;
    std::unique_ptr<controls::RepeatingTimer> m_tolTipTimer;
    std::unique_ptr<controls::RepeatingTimer> m_timZoomPage;
    std::unique_ptr<controls::RepeatingTimer> m_schTimer;
    bool m_tolPushMode = false;
    qint32 m_tolTipTarget = 0;
    bool m_tolZoomDragging = false;
    qint32 m_tolZoomPressY = 0;
    qint32 m_tolZoomLevel = -1;
    qint32 m_tolZoomBaseWidth = 0;
    qint32 m_tolZoomBaseHeight = 0;
    qint32 m_tolZoomWidth = 0;
    qint32 m_tolZoomHeight = 0;
    QString m_findText;
    bool m_findPending = false;
    bool m_findReported = true;
    qint32 m_browseModeChoice = -1;
    bool m_stripChosen = false; // a strip button was chosen since the strip opened
    int m_stripDragHover = -1;
    qint32 m_schMarkTarget = 0;
    double m_schBarTop = 0;
    // ---- download panel and new-download dialog
Q_SIGNALS:
    // A download request for the manager; the host sends it with SendMessageToManager.
    void DwnSendToManager(const QString& text);
    // "开始下载" accepted this folder: the host keeps it as the DownloadPath setting.
    void DownloadPathAccepted(const QString& folder);
    // ---- address box (Url_, its text menu), history drop-down (His_) and bookmark card (Fav_)
public:
    // Where the suggestions, the history box and the folder chooser read the browsing data.
    void SetBrowsingData(const shell::BrowsingData* data);
    // The touch setting ("开" is on), read at every long-press tick; without one it is on.
    void SetTouchModeSource(std::function<QString()> source) { m_touchMode = std::move(source); }
    // The pointer's screen position read by each long-press tick, and what a long press does
    // (a right click at the pointer); tests replace both.
    void SetPointerSource(std::function<QPoint()> source) { m_pointer = std::move(source); }
    void SetLongPressAction(std::function<void()> action) { m_longPress = std::move(action); }

    qint16 UrlListIndex() const { return m_urlListIndex; }
    // Suggestion rows loaded (0 while no list shows) and row k of them.
    int UrlRowCount() const { return m_urlRowCount; }
    lists::mURLList* UrlRow(int k) const;
    QLineEdit* UrlText() const;
    // "W" (address) or "Q" (search): the picture in ImgIcon.
    QString UrlIconName() const { return m_urlIcon; }
    QMenu* TextMenu() const
    {
        EnsureCards();
        return m_mnTextMenu;
    }
    QAction* TextMenuItem(const QString& name) const;
    bool TouchTimerOn() const;
    qint16 TouchStillTicks() const { return m_touchStillTicks; }
    lists::kHisBox* HisBox() const
    {
        EnsureCards();
        return m_hisBox;
    }
    QLineEdit* FavTitleBox() const
    {
        EnsureCards();
        return m_favTitle;
    }
    controls::Combo* FavCombo() const
    {
        EnsureCards();
        return m_favCombo;
    }
    controls::mTextBox* NewFolderBox() const
    {
        EnsureCards();
        return m_newFld;
    }
    QString FavEditUrl() const { return m_favEditUrl; }
    // The stored name and address (folder tags included) the bookmark card was opened on, so
    // that the handler of FavEdit and FavDelete changes exactly that bookmark.
    QString FavStoredName() const { return m_favStoredName; }
    QString FavStoredUrl() const { return m_favStoredUrl; }
    // Those two, and whether they were a stored bookmark when the card opened.
    EditedFavorite FavOpenedOn() const { return { m_favStoredName, m_favStoredUrl, m_favWasStored }; }

private:
    void BuildAddressCards();
    void BuildUrlBox();
    void BuildTextMenu();
    void BuildHistory();
    void BuildBookmark();
    bool UrlTextEvent(QEvent* e);
    void UrlLayout();
    void UrlRebuild();
    void UrlIconRule();
    void UrlKeyUp(int key);
    void UrlRowClick(int k);
    void UrlRowEntered(int k);
    void TextMenuPopup(const QPoint& global);
    void TextMenuCommand(const QString& name);
    void TouchPress();
    void TouchRelease();
    void TouchTick();
    void HisFade(qint32 opacity);
    void HisListClick(const QString& section, int index);
    void FavFade(qint32 opacity);
    void FavOk();
    void FavDeletePressed();
    void FavTitleChanged();
    void FavComboClick();

    const shell::BrowsingData* m_data = nullptr;
    QWidget* m_urlPic = nullptr;
    std::shared_ptr<UrlSuggestions> m_suggestions; // shared: the type is incomplete here
    std::vector<lists::mURLList*> m_urlRows;
    int m_urlRowCount = 0;
    qint16 m_urlListIndex = -1;
    QString m_urlIcon;
    QMenu* m_mnTextMenu = nullptr;
    std::shared_ptr<controls::RepeatingTimer> m_timTouchClick; // shared: the type is incomplete here
    std::function<QString()> m_touchMode;
    std::function<QPoint()> m_pointer;
    std::function<void()> m_longPress;
    QPoint m_touchLast;
    qint16 m_touchStillTicks = 0;
    lists::kHisBox* m_hisBox = nullptr;
    bool m_hisCmdPressed = false;
    QLineEdit* m_favTitle = nullptr;
    controls::Combo* m_favCombo = nullptr;
    controls::mTextBox* m_newFld = nullptr;
    QString m_favEditUrl;
    QString m_favStoredName;
    QString m_favStoredUrl;
    bool m_favWasStored = false;
    bool m_favFiltering = false;
    // Quick-link editor with its pick list, quick-link tile menu and four-way quick menu.
public:
    // The history and bookmark tables the pick list reads; none reads as empty tables.
    qint16 QleIndex() const { return m_qleIndex; }
    bool QleConfirmed() const { return m_qleConfirmed; }
    qint32 QleListTarget() const { return m_qleListTarget; }
    bool QleDragMoved() const { return m_qleDragMoved; }
    bool QleSliding() const;
    // Rows of the pick list in order, row 0 first.
    std::vector<lists::kHisList*> QleRows() const;
    controls::mTextBox* TextBox(const QString& name) const;
    qint16 QmChoice() const { return m_qmChoice; }
    qint32 QmBandTarget() const { return m_qmBandTarget; }
    bool QmBandSliding() const;
    QString QMenuCode() const { return m_qMenuCode; }

private:
    class Ticker;
    void BuildQuickLinks();
    void BuildQlEditor();
    void BuildQmMenu();
    void BuildQMenu();
    imaging::PngImage* Adopt(const QString& name, const QImage& picture);
    imaging::PngImage* AdoptLazy(const QString& name, const std::function<QImage()>& make);
    QPoint CursorInLayer() const;
    void QleFade(qint32 opacity);
    void QleOk();
    void QleCancel();
    void QleTab(int index);
    void QleCheckAddress();
    lists::kHisList* QleAppendRow();
    void ConnectQleRow(lists::kHisList* row);
    void QleRowClick(lists::kHisList* row);
    void QleRowDown(float y);
    void QleRowMove(float y);
    void QleRowUp();
    void QleSlideTick();
    void QleWheel(bool up);
    int QmRowAt(float y) const;
    void QmFade(qint32 opacity);
    void QmBandTick();
    bool QMenuChosen() const;
    void QMenuLeave();
    void QMenuArmEnter(int arm);
    void QMenuItemEnter(int arm, int item);
    void QMenuItemExit(int arm, int item);
    void QMenuCentreEnter();
    void QMenuCentreFade(qint32 opacity);
    void QMenuFollowPointer();

    qint16 m_qleIndex = 0;
    bool m_qleConfirmed = false;
    bool m_qleDragging = false;
    qint16 m_qleDragY = 0;
    bool m_qleDragMoved = false;
    qint32 m_qleListTarget = 0;
    double m_qleListTop = 0; // the content's Top with the fractions of the slide kept
    std::vector<QPointer<lists::kHisList>> m_qleRows;
    Ticker* m_timQlELst = nullptr;
    qint16 m_qmIndex = 0;
    QString m_qmUrl;
    QString m_qmTitle;
    qint16 m_qmChoice = 0;
    qint32 m_qmBandTarget = 0;
    Ticker* m_timQm = nullptr;
    QString m_qMenuCode;
    // The gesture's button stays down on the page, whose view keeps the pointer's events: the
    // menu follows the pointer itself and shows its place to the control under it.
    Ticker* m_timQMenuPointer = nullptr;
    QPoint m_qMenuPointer;
    // ---- app box panel (App_Bj, App_Box)
public:
    apps::mAppBox* AppBox() const
    {
        EnsureCards();
        return m_appBox;
    }
    QString ChosenAppName() const { return m_chosenAppName; }
    // Where the app box reads the "AutoRunApp" setting ("开" is on).
    void SetAutoRunAppSource(std::function<QString()> source);

Q_SIGNALS:
    // A message of the app box for the manager; the host sends it with SendMessageToManager.
    void AppSendToManager(const QString& text);
    // The app box's manager button: the host shows the app manager's frame window.
    void AppShowManager();
    // A build of the app box refilled the search-extension tables (SchName, SchUrl).
    void AppSearchTables(const QStringList& names, const QStringList& urls);

private:
    void BuildAppBox();
    void AppFade(qint32 opacity);

    apps::mAppBox* m_appBox = nullptr;
    std::function<QString()> m_autoRunSource; // given to the box when it is built
    QString m_chosenAppName;
    bool m_chosenAddTile = false;
    // ---- install question (Ins_)
public:
    // 安装 counts only once the card has stood this long with no press, release or key, and
    // with the browser's window active and nothing of ours over it: input already on its way
    // as the card came, or still coming, answers nothing.
    static constexpr int kInstallArmMs = 1000;
    // A key or press this soon after the one before it is part of a stream (a game's clicks,
    // typing, a held key): it is never an answer and starts the wait again.
    static constexpr int kInstallStreamMs = 500;
    // With the keys on 安装 (a Tab made once armed), 安装 counts after a quiet wait drawn anew
    // each time between these.
    static constexpr int kInstallKeyArmMs = 1500;
    static constexpr int kInstallKeyArmMaxMs = 2500;
    bool InstallQuestionOpen() const { return m_insAsking; }
    bool InstallArmed() const { return m_insArmed; }
    // The button the keys act on: 0 取消, 1 安装.
    int InstallFocus() const { return m_insFocus; }
    QRect InstallQuestionArea() const;

private:
    class InsInputWatch;
    class InsFocusRing;
    void BuildInstallQuestion();
    // The card somewhere in the page area, and its parts' places for the trace.
    void InsPlaceCard();
    void InsFade(qint32 opacity);
    void InsAnswer(bool install);
    void InsEndAsking();
    void InsSetFocus(int button);
    // Every press, release and key of the application while the question stands; true when it
    // is taken (it reaches nothing else).
    bool InsInput(QObject* watched, QEvent* e);
    // Notes a press or key (`press`) as the latest input and restarts the stream's half second;
    // returns whether it may answer: 安装 stands armed and nothing came lately. A release
    // (`!press`) is only noted.
    bool InsNoteInput(const QInputEvent* e, bool press);
    bool InsMouse(QMouseEvent* e, bool press);
    bool InsKeyPress(QKeyEvent* e);
    // Input came, or the card was covered or lost the keys: 安装 counts again only after a
    // whole quiet wait, with 取消 focused unless the input was the Tab that moved to 安装.
    void InsRestartWait();
    void InsArm();
    // Whether the card may count an answer now: it stands, the window holds the keys and
    // nothing of ours (a menu, a dialog) is open over it.
    bool InsUnobstructed() const;
    bool InsOnInstall(const QPointF& global) const;
    // The keys while the answered card fades out: it swallows them.
    bool InsKey(QKeyEvent* e);

    QObject* m_insWatch = nullptr; // a child of the layer
    QWidget* m_insRing = nullptr; // the focus mark, around the button with the keys
    std::unique_ptr<imaging::OneShotTimer> m_insArmTimer;
    std::unique_ptr<imaging::OneShotTimer> m_insPressLately; // running: a key or press came lately
    bool m_insAsking = false; // from the opening until the answer has left
    bool m_insStanding = false; // the card has faded in
    bool m_insWindowAway = false; // the window lost the keys and has not had them back
    bool m_insArmed = false;
    bool m_insPressOnInstall = false; // the armed 安装 was pressed; its release answers
    // Since 安装 was armed the pointer has been off it: a press on it is one that came onto it.
    bool m_insPointerCame = false;
    QRect m_insLastInstall; // where 安装 stood for the question before, in the layer
    quint64 m_insLastPressAt = 0; // the system's time of the latest press or key (0: none)
    quint64 m_insLastInputAt = 0; // ... of the latest press, release or key
    int m_insFocus = 0;
};

} // namespace panels
