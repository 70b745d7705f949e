/*
 * Builds, shows and fades out a message card with one button or two, and reports how it was
 * answered. Show fills in the texts and starts a fade of the card. From there each finished fade
 * calls Fade, which starts the next step, so opening and closing run as a chain of opacities. An
 * answer is kept in m_choice until the closing chain reaches 0, where it goes out together with
 * the caller's flag.
 */
#include "panels/layer/MessageBoxCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/ToolBoxCard.h"
#include "panels/layer/nMenu.h"

#include <QLabel>

namespace panels {

using imaging::PngImage;

namespace {
// Serves as a marker as well as a title: NewDownloadCard opens its duplicate notice with this same
// text, and Fade compares the title with it, so the two literals must stay identical.
const QString kWrongDownload = QStringLiteral("错误的下载地址");
}

void MessageBoxCard::Build()
{
    // The new-download dialog fades this same veil by its name.
    auto* veil = NewImage(&Layer(), QStringLiteral("Msg_Bj2"), pictures::Veil(), true);
    veil->setAttribute(Qt::WA_TransparentForMouseEvents); // the layer takes presses for it

    const BoxCard parts = NewBoxCard(QStringLiteral("Msg_"), 65);
    // Only the card's fade drives the steps; the veil's end is not listened to here.
    connect(parts.card, &PngImage::FadeTerminated, this, &MessageBoxCard::Fade);
    controls::mButton* ok = NewButton(parts.box, QStringLiteral("Msg_Ok"), QStringLiteral("确定"));
    ok->setGeometry(88, 126, 180, 37);
    controls::mButton* ok2 = NewButton(parts.box, QStringLiteral("Msg_Ok2"), QStringLiteral("确认"));
    ok2->setGeometry(179, 131, 169, 37);
    ok2->SetzOnFocus(true);
    ok2->SetDisplayAsDefault(true);
    controls::mButton* cancel = NewButton(parts.box, QStringLiteral("Msg_Cancel"), QStringLiteral("取消"));
    cancel->setGeometry(6, 131, 169, 37);
    connect(ok, &controls::mButton::Click, this, [this] { Answer(Choice::Ok); });
    connect(ok2, &controls::mButton::Click, this, [this] { Answer(Choice::Ok); });
    connect(cancel, &controls::mButton::Click, this, [this] { Answer(Choice::Cancel); });
    // Bypasses Answer, so no choice is recorded; while m_choice is None, Fade(0) sends no
    // MsgBoxChoose.
    connect(parts.close, &PngImage::Click, this, [this] { OutsideClick(); });
}

controls::mButton* MessageBoxCard::DefaultButton() const
{
    // With OK and Cancel the blue OK is the default, with OK alone that one.
    controls::mButton* ok2 = Button(QStringLiteral("Msg_Ok2"));
    // isHidden reads the button's own flag, so the answer is right even while the surrounding box
    // is still hidden.
    return ok2 && !ok2->isHidden() ? ok2 : Button(QStringLiteral("Msg_Ok"));
}

void MessageBoxCard::Close()
{
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
    // Stops at 49, not 50, so Fade can tell closing from opening.
    FadeTo(QStringLiteral("Msg_Bj"), 49);
}

void MessageBoxCard::Show(const QPixmap& picture, const QString& title, const QString& message, bool choose,
    const QString& flag, const QString& okCaption, const QString& cancelCaption)
{
    nMenu& layer = Layer();
    SetPicture(picture);
    emit layer.ChangeSize();
    layer.ToolBox().SetTolPendingCmd(-1); // a tool box still sliding away reports no command
    PngImage* veil = Image(QStringLiteral("Msg_Bj2"));
    PngImage* bj = Image(QStringLiteral("Msg_Bj"));
    veil->SetOpacity(0);
    // Clears the previous answer, which Fade(0) would otherwise report for this question.
    m_choice = Choice::None;

    QLabel* titleLabel = Label(QStringLiteral("Msg_Label(0)"));
    titleLabel->setText(title);
    titleLabel->adjustSize();
    Label(QStringLiteral("Msg_Label(1)"))->setText(message); // keeps its 311 × 65 box

    PlaceBoxCard(QStringLiteral("Msg_"));

    emit layer.ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Msg_"), { QStringLiteral("Msg_Pic") });

    controls::mButton* ok = Button(QStringLiteral("Msg_Ok"));
    controls::mButton* ok2 = Button(QStringLiteral("Msg_Ok2"));
    controls::mButton* cancel = Button(QStringLiteral("Msg_Cancel"));
    ok->SetEnabled(true);
    ok2->SetEnabled(true);
    cancel->SetEnabled(true);
    m_flag = flag;
    // Set after ShowPrefix has dealt with the Msg_ controls, so that this selection is the one
    // that stands.
    ok->setVisible(!choose);
    ok2->setVisible(choose);
    cancel->setVisible(choose);
    // Captions are set on each showing, so none is left over from an earlier question.
    ok2->SetCaption(okCaption.isEmpty() ? QStringLiteral("确认") : okCaption);
    cancel->SetCaption(cancelCaption.isEmpty() ? QStringLiteral("取消") : cancelCaption);

    bj->FadeInOut(50); // from where it stands: 0 after a completed closing
}

// Opening runs 50, 100, then the veil; closing runs 49, then 0.
void MessageBoxCard::Fade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Msg_Pic"));
    switch (opacity) {
    case 50:
        // Shown before focusing, as a hidden widget cannot take the keys.
        box->setVisible(true);
        FocusDefaultButton();
        FadeTo(QStringLiteral("Msg_Bj"), 100);
        break;
    case 100:
        FadeTo(QStringLiteral("Msg_Bj2"), 100); // the page darkens only once the box stands
        break;
    case 49:
        KeepKeysFrom(box);
        box->setVisible(false);
        FadeTo(QStringLiteral("Msg_Bj"), 0);
        break;
    case 0:
        // This notice leads on to the download panel: the layer stays up and no MsgBoxChoose is
        // sent, whatever the button.
        if (Label(QStringLiteral("Msg_Label(0)"))->text() == kWrongDownload) {
            Layer().aShowDownload(Layer().Background());
            return;
        }
        // Hidden before the signals, so a box opened by a receiver is not hidden again.
        HideLayer();
        if (m_choice == Choice::Cancel)
            emit Layer().MsgBoxChoose(false, m_flag);
        else if (m_choice == Choice::Ok)
            emit Layer().MsgBoxChoose(true, m_flag);
        break;
    default:
        break;
    }
}

QRect MessageBoxCard::MsgBoxArea() const
{
    if (const QRect question = Layer().Install().InstallQuestionArea(); !question.isEmpty())
        return question;
    if (Layer().isHidden() || !Shown(QStringLiteral("Msg_Bj")))
        return {};
    // The box's face, inside the shadow drawn around it (which is tinted as the page under it).
    return Image(QStringLiteral("Msg_Bj"))->geometry().adjusted(14, 14, -14, -14);
}

void MessageBoxCard::Answer(Choice choice)
{
    // Stored before closing starts, because Fade(0) reads it; MsgBoxAnswered goes out at once,
    // MsgBoxChoose only after the fade.
    m_choice = choice;
    Q_EMIT Layer().MsgBoxAnswered(choice == Choice::Ok, m_flag);
    OutsideClick();
}

void MessageBoxCard::VeilPressed()
{
    // While the box or the install question is shown the veil only blocks; for the new-download
    // dialog it closes.
    if (!Shown(QStringLiteral("Msg_Bj")) && !Shown(QStringLiteral("Ins_Bj")))
        OutsideClick();
}

// ---- the layer's members for this card

void nMenu::aShowMsgBox(const QPixmap& mCutScreenPic, const QString& iMsgTitle, const QString& iMessage,
    bool uChoose, const QString& iChooseflag, const QString& okCaption, const QString& cancelCaption)
{
    MessageBox().Show(mCutScreenPic, iMsgTitle, iMessage, uChoose, iChooseflag, okCaption, cancelCaption);
}

} // namespace panels
