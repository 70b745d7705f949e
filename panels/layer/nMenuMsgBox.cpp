// The message box: a centred card with a title, a message and OK (or OK and Cancel) over a veil
// that dims the page picture; its answer reaches the host with MsgBoxChoose once it has faded out.

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/ToolBoxCard.h"
#include "panels/layer/nMenu.h"

#include <QLabel>
#include <cmath>

namespace panels {

using imaging::PngImage;

namespace {
// MsgFade compares the title label's text with this: a box with exactly this title leads on to the
// download dialog when it closes, and reports no choice.
const QString kWrongDownload = QStringLiteral("错误的下载地址");
}

// Builds what the message box and the install question have in common, each part named with the
// prefix so that Image, Label and Control find it later. The caller adds its buttons and connects
// the card's FadeTerminated and the glyph's Click itself.
nMenu::BoxCard nMenu::NewBoxCard(const QString& prefix, int messageHeight, int faceHeight)
{
    BoxCard parts;
    // The picture is larger than the face to leave room for the shadow: 412 is 354 plus 29 on each
    // side, and the 57 extra rows are 20 above and 37 below. A face of 206 gets a picture 263
    // high.
    parts.card = NewLazyImage(this, prefix + QStringLiteral("Bj"),
        [faceHeight] { return pictures::CardBackground(412, faceHeight + 57, 14); });
    parts.card->SetOpacity(0); // the opening fades on from where the last closing left it
    parts.box = NewBox(prefix + QStringLiteral("Pic"), 354, faceHeight);
    parts.box->SetPictureSource([faceHeight] { return pictures::MessageBackground(354, faceHeight); });
    QLabel* title = NewLabel(parts.box, prefix + QStringLiteral("Label(0)"), 14.25);
    title->move(76, 12);
    QLabel* message = NewLabel(parts.box, prefix + QStringLiteral("Label(1)"), 9, QColor(64, 64, 64));
    message->setGeometry(24, 52, 311, messageHeight);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PngImage* close = NewImage(parts.box, prefix + QStringLiteral("Close"), pictures::CloseGlyph(16));
    close->move(324, 14);
    close->SetOpacity(20);
    connect(close, &PngImage::MouseEnter, close, [close] { close->FadeInOut(50); });
    connect(close, &PngImage::MouseExit, close, [close] { close->FadeInOut(20); });
    connect(close, &PngImage::MouseDown, close, [close] { close->FadeInOut(50); });
    connect(close, &PngImage::MouseUp, close, [close] { close->FadeInOut(20); });
    parts.close = close;
    return parts;
}

// Centres the card over the layer, so the layer must have its final size first. Halves round to
// even in the default rounding mode: a layer 1001 wide gives 294.5, so left is 294. The install
// question calls this too, then moves its card elsewhere but keeps the veil set here.
void nMenu::PlaceBoxCard(const QString& prefix)
{
    PngImage* card = Image(prefix + QStringLiteral("Bj"));
    const int left = int(std::nearbyint(width() / 2.0 - card->width() / 2.0));
    const int top = int(std::nearbyint(height() / 2.0 - card->height() / 2.0));
    card->move(left, top);
    // Card and face are moved separately; this offset must agree with the margins in NewBoxCard
    // and with kFaceInCard of the install question.
    Control(prefix + QStringLiteral("Pic"))->move(left + 29, top + 20);
    Control(QStringLiteral("Msg_Bj2"))
        ->setGeometry(0, 0, int(std::nearbyint(width() * 1.3)), int(std::nearbyint(height() * 1.3)));
}

void nMenu::BuildMsgBox()
{
    // Made before the card because Qt stacks later siblings above earlier ones. The install
    // question fades this same veil.
    auto* veil = NewImage(this, QStringLiteral("Msg_Bj2"), pictures::Veil(), true);
    veil->setAttribute(Qt::WA_TransparentForMouseEvents); // the layer takes presses for it

    const BoxCard parts = NewBoxCard(QStringLiteral("Msg_"), 65);
    connect(parts.card, &PngImage::FadeTerminated, this, &nMenu::MsgFade);
    controls::mButton* ok = NewButton(parts.box, QStringLiteral("Msg_Ok"), QStringLiteral("确定"));
    ok->setGeometry(88, 126, 180, 37);
    controls::mButton* ok2 = NewButton(parts.box, QStringLiteral("Msg_Ok2"), QStringLiteral("确认"));
    ok2->setGeometry(179, 131, 169, 37);
    ok2->SetzOnFocus(true);
    ok2->SetDisplayAsDefault(true);
    controls::mButton* cancel = NewButton(parts.box, QStringLiteral("Msg_Cancel"), QStringLiteral("取消"));
    cancel->setGeometry(6, 131, 169, 37);
    connect(ok, &controls::mButton::Click, this, [this] { MsgAnswer(Choice::Ok); });
    connect(ok2, &controls::mButton::Click, this, [this] { MsgAnswer(Choice::Ok); });
    connect(cancel, &controls::mButton::Click, this, [this] { MsgAnswer(Choice::Cancel); });
    // The glyph goes past MsgAnswer, so no choice is recorded here and MsgBoxAnswered is not
    // emitted.
    connect(parts.close, &PngImage::Click, this, [this] { OutsideClick(); });
}

void nMenu::aShowMsgBox(const QPixmap& mCutScreenPic, const QString& iMsgTitle, const QString& iMessage,
    bool uChoose, const QString& iChooseflag, const QString& okCaption, const QString& cancelCaption)
{
    EnsureCards();
    SetPicture(mCutScreenPic);
    emit ChangeSize();
    ToolBox().SetTolPendingCmd(-1); // a tool box still sliding away reports no command
    PngImage* veil = Image(QStringLiteral("Msg_Bj2"));
    PngImage* bj = Image(QStringLiteral("Msg_Bj"));
    veil->SetOpacity(0);
    // Cleared for each box, or one closed without a button would report the choice of the box
    // before it.
    m_msgChoice = Choice::None;

    QLabel* title = Label(QStringLiteral("Msg_Label(0)"));
    title->setText(iMsgTitle);
    title->adjustSize();
    Label(QStringLiteral("Msg_Label(1)"))->setText(iMessage); // keeps its 311 × 65 box

    PlaceBoxCard(QStringLiteral("Msg_"));

    emit ChangeVisible(true);
    aHideAll();
    // The face is left out here; MsgFade shows it once the card has faded to 50.
    ShowPrefix(QStringLiteral("Msg_"), { QStringLiteral("Msg_Pic") });

    controls::mButton* ok = Button(QStringLiteral("Msg_Ok"));
    controls::mButton* ok2 = Button(QStringLiteral("Msg_Ok2"));
    controls::mButton* cancel = Button(QStringLiteral("Msg_Cancel"));
    ok->SetEnabled(true);
    ok2->SetEnabled(true);
    cancel->SetEnabled(true);
    m_msgFlag = iChooseflag;
    // Must follow ShowPrefix, which works on the whole prefix: either the single button or the
    // pair stays visible.
    ok->setVisible(!uChoose);
    ok2->setVisible(uChoose);
    cancel->setVisible(uChoose);
    ok2->SetCaption(okCaption.isEmpty() ? QStringLiteral("确认") : okCaption);
    cancel->SetCaption(cancelCaption.isEmpty() ? QStringLiteral("取消") : cancelCaption);

    bj->FadeInOut(50); // from where it stands: 0 after a completed closing
}

// Drives the box by the opacity at which each fade ends: opening runs 0, 50, 100 and closing runs
// 49, 0. The closing stops at 49 rather than 50 so that the two directions can be told apart.
void nMenu::MsgFade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Msg_Pic"));
    switch (opacity) {
    case 50:
        box->setVisible(true);
        FocusDefaultButton();
        FadeTo(QStringLiteral("Msg_Bj"), 100);
        break;
    case 100:
        FadeTo(QStringLiteral("Msg_Bj2"), 100); // the page darkens only once the box stands
        break;
    case 49:
        // Done before the box is hidden, since Qt passes the focus of a hidden widget on to
        // another.
        KeepKeysFrom(box);
        box->setVisible(false);
        FadeTo(QStringLiteral("Msg_Bj"), 0);
        break;
    case 0:
        if (Label(QStringLiteral("Msg_Label(0)"))->text() == kWrongDownload) {
            aShowDownload(m_picture);
            return;
        }
        // The layer is hidden before the answer goes out, so a handler that opens another card at
        // once does not have it hidden again. Choice::None emits nothing.
        HideControl();
        if (m_msgChoice == Choice::Cancel)
            emit MsgBoxChoose(false, m_msgFlag);
        else if (m_msgChoice == Choice::Ok)
            emit MsgBoxChoose(true, m_msgFlag);
        break;
    default:
        break;
    }
}

// The install question is asked about first; with neither card shown the result is an empty
// rectangle. Trimming 14 from each side turns the 412 wide picture into an area 384 wide.
QRect nMenu::MsgBoxArea() const
{
    if (const QRect question = InstallQuestionArea(); !question.isEmpty())
        return question;
    if (isHidden() || !Shown(QStringLiteral("Msg_Bj")))
        return {};
    // The box's face, inside the shadow drawn around it (which is tinted as the page under it).
    return Image(QStringLiteral("Msg_Bj"))->geometry().adjusted(14, 14, -14, -14);
}

// Reports twice with the same flag: MsgBoxAnswered at once, MsgBoxChoose when the fade reaches 0.
// The choice is stored before the closing starts because MsgFade reads it at the end.
void nMenu::MsgAnswer(Choice choice)
{
    m_msgChoice = choice;
    Q_EMIT MsgBoxAnswered(choice == Choice::Ok, m_msgFlag);
    OutsideClick();
}

void nMenu::MsgVeilPressed()
{
    // While the box or the install question is shown the veil only blocks; for the new-download
    // dialog it closes.
    if (!Shown(QStringLiteral("Msg_Bj")) && !Shown(QStringLiteral("Ins_Bj")))
        OutsideClick();
}

} // namespace panels
