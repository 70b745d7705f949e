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
class QKeyEvent;
class QMouseEvent;
class QMenu;

namespace imaging {
class PngImage;
class PngImageClock;
} // namespace imaging

namespace controls {
class mButton;
class mTimer;
class RepeatingTimer;
class mTextBox;
} // namespace controls

namespace shell {
class BrowsingData;
} // namespace shell

namespace panels {

class PictureBox;
class LayerCard;
class MessageBoxCard;
class NoticeBar;
class PagePropsCard;
class PrivacyBanner;
class SettingsTip;
class ThemeHint;
class ToolBoxCard;
struct ToolBoxHost;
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
    const QPixmap& Background() const { return m_picture; }
    const std::vector<QPointer<QWidget>>& Registry() const
    {
        EnsureCards();
        return m_registry;
    }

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
    // The install question still builds its box card here; the cards build theirs through LayerCard.
    struct BoxCard {
        imaging::PngImage* card = nullptr;
        PictureBox* box = nullptr;
        imaging::PngImage* close = nullptr;
    };
    BoxCard NewBoxCard(const QString& prefix, int messageHeight, int faceHeight = 174);
    void PlaceBoxCard(const QString& prefix);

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

    imaging::PngImageClock* m_clock = nullptr;
    bool m_cardsBuilt = false;
    std::vector<QPointer<QWidget>> m_registry;
    QSet<QString> m_fadingOut;        // images last faded towards a closing opacity
    QPointer<QObject> m_droppedPress; // its release is dropped as well
    bool m_pressingBeneath = false;
    bool m_movingRelease = false;
    QPixmap m_picture;
    panels::WaitingOpenings m_waitingOpenings;
    PageKey m_standsFor = 0;
    std::function<bool(const QPoint&)> m_wayOut;
    void ShowNextWaiting();
    // Opens `open` for `page`: the card it opens stands for that page.
    void OpenFor(const std::function<void()>& open, PageKey page);

    // The cards: the protocol's order (the outside click's, Enter's, the way out's) and the
    // stacking order they are built in.
    friend class LayerCard;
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


    // The card's control takes the place of its placeholder in the registry.
    void DropPlaceholder(const QString& name);

public:
    // What the tool box reads of its host (ToolBoxCard.h); setting it leaves the cards unbuilt.
    void SetToolBoxHost(ToolBoxHost host);
Q_SIGNALS:
    // A download request for the manager; the host sends it with SendMessageToManager.
    void DwnSendToManager(const QString& text);
    // "开始下载" accepted this folder: the host keeps it as the DownloadPath setting.
    void DownloadPathAccepted(const QString& folder);
    // ---- what the host gives the address box, the history drop-down and the bookmark card; the
    // cards take it whether they are built or not
public:
    // The browsing data they list (the quick-link pick list reads it too).
    void SetBrowsingData(const shell::BrowsingData* data);
    // The touch setting of the address box's long press ("开" is on), read at every tick.
    void SetTouchModeSource(std::function<QString()> source);

private:
    const shell::BrowsingData* m_data = nullptr; // the quick-link pick list's
    // ---- app box panel (App_Bj, App_Box)
public:
    // Where the app box reads the "AutoRunApp" setting ("开" is on); the host sets it before the
    // cards are built, and it builds none of them.
    void SetAutoRunAppSource(std::function<QString()> source);

Q_SIGNALS:
    // A message of the app box for the manager; the host sends it with SendMessageToManager.
    void AppSendToManager(const QString& text);
    // The app box's manager button: the host shows the app manager's frame window.
    void AppShowManager();
    // A build of the app box refilled the search-extension tables (SchName, SchUrl).
    void AppSearchTables(const QStringList& names, const QStringList& urls);

};

} // namespace panels
