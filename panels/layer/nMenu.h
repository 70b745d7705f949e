#pragma once

// nMenu: the overlay panel layer, one child widget laid over the page form that hosts every pop-up
// card of the browser area. Each card is a class of its own (LayerCard and LayerCards.h); the
// layer owns them, keeps the registry of their named controls, paints the screen picture it was
// given at the last opening (so the page stands still behind the card), and holds the rules that
// are the same for every card, once: the outside click, answers being final, presses beside a
// card, Enter, the wheel, the queue of openings no person asked for and the way out.
//
// It never sizes or shows itself: it asks the host with ChangeSize and ChangeVisible, and the host
// does it before the signal returns. Every fade runs on the image controls' clock given to the
// constructor (tests step one by hand), else the default. Every card starts as a hidden placeholder
// carrier of its name, so the registry's order is fixed before the card is built. A host that shows
// its window before any card is needed may leave them unbuilt (Build::OnFirstNeed): they are built
// all at once, in stacking order, by BuildCards() or by the first member that needs one.

#include "panels/layer/LayerCards.h"
#include "panels/layer/WaitingOpenings.h"
#include "shell/messages/PanelLayerServices.h"

#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMouseEvent;

namespace controls {
class mButton;
}
namespace imaging {
class PngImage;
class PngImageClock;
} // namespace imaging
namespace shell {
class BrowsingData;
}

namespace panels {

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
    MessageBoxCard& MessageBox() const { EnsureCards(); return *m_cardSet->messageBox; }
    NoticeBar& Notice() const { EnsureCards(); return *m_cardSet->notice; }
    PagePropsCard& PageProps() const { EnsureCards(); return *m_cardSet->pageProps; }
    PrivacyBanner& Privacy() const { EnsureCards(); return *m_cardSet->privacy; }
    SettingsTip& SettingTip() const { EnsureCards(); return *m_cardSet->settingTip; }
    ThemeHint& ThemeChange() const { EnsureCards(); return *m_cardSet->themeChange; }
    ToolBoxCard& ToolBox() const { EnsureCards(); return *m_cardSet->toolBox; }
    SearchChooserCard& SearchChooser() const { EnsureCards(); return *m_cardSet->searchChooser; }
    // These two build nothing: the host sets them before the build, and what reads them builds.
    DownloadPanel& Downloads() const { return *m_cardSet->downloads; }
    NewDownloadCard& NewDownload() const { return *m_cardSet->newDownload; }
    AddressBoxCard& AddressBox() const { EnsureCards(); return *m_cardSet->addressBox; }
    HistoryCard& History() const { EnsureCards(); return *m_cardSet->history; }
    BookmarkCard& Bookmark() const { EnsureCards(); return *m_cardSet->bookmark; }
    QuickLinkEditor& QlEditor() const { EnsureCards(); return *m_cardSet->qlEditor; }
    TileMenu& Tiles() const { EnsureCards(); return *m_cardSet->tileMenu; }
    FourWayMenu& FourWay() const { EnsureCards(); return *m_cardSet->fourWay; }
    AppBoxPanel& AppPanel() const { EnsureCards(); return *m_cardSet->appPanel; }
    InstallCard& Install() const { EnsureCards(); return *m_cardSet->install; }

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
    // The question before a store's installer is fetched and run (InstallCard.h); its answer leaves
    // by InstallQuestionAnswered, and anything that takes the card away unanswered answers no.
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

    // Whether a card stands that awaits the person's answer, from its opening until it is answered.
    bool AwaitsAnswer() const;
    // Opens what no person asked for just then (a finished download's notice, a page's or an app's
    // request) at once while no card awaits an answer, else in its turn once they are answered: a
    // card the person is answering is never taken away by it. `page` is the page it stands for (0:
    // none), `kind` what it opens; the queue keeps one per page and kind, and is bounded.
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
    // The places of the host that take a press while a card stands (the window's close, the close
    // of the tab whose page the card stands for): the press goes on to the host's control there.
    void SetWayOut(std::function<bool(const QPoint& inLayer)> wayOut) { m_wayOut = std::move(wayOut); }

    // Introspection for the host and the tests.
    QWidget* Control(const QString& name) const;
    imaging::PngImage* Image(const QString& name) const;
    controls::mButton* Button(const QString& name) const;
    QLabel* Label(const QString& name) const;
    bool Shown(const QString& name) const;
    // The default button of the open card, the one Enter presses; nullptr while none is open.
    controls::mButton* DefaultButton() const;
    const QPixmap& Background() const { return m_picture; }
    const std::vector<QPointer<QWidget>>& Registry() const;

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
    // waits again for a quiet moment. `lastInputAt`: the display's time of the latest press,
    // release or key the card took (0: none), so that what it had taken when it armed is known.
    void InstallQuestionArmed(bool armed, int focus, quint64 lastInputAt);
    // Where the install question's card, its 取消 and its 安装 stand, in the window.
    void InstallQuestionPlaced(const QRect& card, const QRect& cancel, const QRect& install);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Registry and building: every control of a card is registered under its name.
    void Register(QWidget* control, const QString& name);
    void EnsureCards() const; // the cards, built now if they were left for their first need
    void BuildPlaceholders();

    // The rules every card follows (see the .cpp for each): shared opening steps, answers being
    // final, presses beside a card or while every card closes, the keys of a default button.
    void SetPicture(const QPixmap& picture);
    void ShowPrefix(const QString& prefix, const QStringList& except = {});
    void FadeTo(const QString& name, int opacity, int step = 10);
    bool OpenOrOpening(const QString& background) const;
    bool Answered(const QString& background) const;
    bool OnAnsweredCard(const QObject* control) const;
    bool DropInputOfAnsweredCard(QObject* watched, QEvent* e);
    void PassPressesWhileClosing();
    bool PressesGoBeneath() const;
    void PressBeneath(QMouseEvent* e);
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
    void OpenFor(const std::function<void()>& open, PageKey page); // the card stands for `page`

    // The cards, and their order for the rules (LayerCards.h).
    friend class LayerCard;
    std::unique_ptr<LayerCards> m_cardSet;
    std::vector<LayerCard*> m_cards;
    LayerCard* CardOf(const QString& controlName) const;
    LayerCard* EnterCard() const; // the open card Enter answers, if any
    void DropPlaceholder(const QString& name); // a built control takes its carrier's place

public:
    // What the host gives the cards, also before they are built (setting it builds none of them).
    void SetToolBoxHost(ToolBoxHost host);
    void SetBrowsingData(const shell::BrowsingData* data);
    void SetTouchModeSource(std::function<QString()> source);
    void SetAutoRunAppSource(std::function<QString()> source);

Q_SIGNALS:
    // A download request for the manager; the host sends it with SendMessageToManager.
    void DwnSendToManager(const QString& text);
    // "开始下载" accepted this folder: the host keeps it as the DownloadPath setting.
    void DownloadPathAccepted(const QString& folder);
    // A message of the app box for the manager; the host sends it with SendMessageToManager.
    void AppSendToManager(const QString& text);
    // The app box's manager button: the host shows the app manager's frame window.
    void AppShowManager();
    // A build of the app box refilled the search-extension tables (SchName, SchUrl).
    void AppSearchTables(const QStringList& names, const QStringList& urls);
};

} // namespace panels
