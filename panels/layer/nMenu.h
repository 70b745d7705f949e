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
// Cards that are not built yet are represented by hidden stand-in carriers of the right names,
// so the outside click and Enter already take them into account.

#include "shell/messages/PanelLayerServices.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;

namespace imaging {
class PngImage;
class PngImageClock;
} // namespace imaging

namespace controls {
class mButton;
class mTimer;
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

class nMenu : public QWidget, public shell::PanelLayerServices
{
    Q_OBJECT
public:
    explicit nMenu(QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~nMenu() override;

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
    void aShowMsgBox(const QPixmap& mCutScreenPic, const QString& iMsgTitle, const QString& iMessage,
        bool uChoose = false, const QString& iChooseflag = QString());
    void aShowAddFav(const QPixmap& mCutScreenPic, const QString& iFavTitle, const QString& iFavUrl,
        bool iHave = false, qint16 iLeft = 0);
    void aShowUrlBox(const QPixmap& mCutScreenPic, qint16 InputboxWidth, const QString& InputText);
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

    // Introspection for the host and the tests.
    QWidget* Control(const QString& name) const;
    imaging::PngImage* Image(const QString& name) const;
    controls::mButton* Button(const QString& name) const;
    QLabel* Label(const QString& name) const;
    bool Shown(const QString& name) const;
    const QPixmap& Background() const { return m_picture; }
    const std::vector<QPointer<QWidget>>& Registry() const { return m_registry; }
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
    void YSMCancel();
    void REQMenuIndex(const QString& fIndex);
    void ReSchMenu(const QString& SchName);
    void FavEdit(const QString& cName, const QString& cUrl, const QString& cFolder);
    void FavDelete(const QString& cName);
    void AppBoxClick(const QString& iAppName);
    void aReAppAllMsgNum(qint16 iAllNum);
    void QMMMenuClick(qint16 qIndex, qint16 mMenuIndex, const QPixmap& stdSC, const QString& rEditQLUrl,
        const QString& rEditQLTitle);
    void SetNewQl(qint16 nIndex, const QString& nURL, const QString& nTitle);
    void NewQlError(const QPixmap& stdSC);
    void NwdOpenNewPage(const QString& iflag, const QString& iUrl, const QString& iTemp);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Registry and building.
    template <class T> T* Add(T* control, const QString& name)
    {
        Register(control, name);
        return control;
    }
    void Register(QWidget* control, const QString& name);
    imaging::PngImage* NewImage(
        QWidget* parent, const QString& name, const QImage& picture, bool stretch = false);
    QLabel* NewLabel(QWidget* parent, const QString& name, double points, const QColor& colour = Qt::black);
    controls::mButton* NewButton(QWidget* parent, const QString& name, const QString& caption);
    PictureBox* NewBox(const QString& name, int w, int h);
    void BuildStandIns();
    void BuildMsgBox();
    void BuildNotice();
    void BuildPageProps();
    void BuildBanners();

    // Shared opening steps.
    void SetPicture(const QPixmap& picture);
    void ShowPrefix(const QString& prefix, const QStringList& except = {});
    void FadeTo(const QString& name, int opacity, int step = 10);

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
    std::vector<QPointer<QWidget>> m_registry;
    QPixmap m_picture;
    controls::mTimer* m_timToolTipUI = nullptr;

    Choice m_msgChoice = Choice::None;
    QString m_msgFlag;
    QString m_nwdFlag;
    QString m_nwdTemp;
    qint32 m_tolPendingCmd = -1;
    qint32 m_tolSlideTarget = 0;
    bool m_qMenuClosing = false;

    // Quick-link editor with its pick list, quick-link tile menu and four-way quick menu.
public:
    // The history and bookmark tables the pick list reads; none reads as empty tables.
    void SetBrowsingData(const shell::BrowsingData* data) { m_qlData = data; }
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
    void QMenuArmEnter(int arm);
    void QMenuItemEnter(int arm, int item);
    void QMenuItemExit(int arm, int item);
    void QMenuCentreEnter();
    void QMenuCentreFade(qint32 opacity);

    const shell::BrowsingData* m_qlData = nullptr;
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
};

} // namespace panels
