// The install question: before a store's installer is fetched and run, the person is asked in the
// browser's own card, over the veil the message box uses. Nothing the page does can answer it: the
// card covers the browser area and holds the keys, 取消 has the focus, and 安装 takes effect only
// once the card has stood a moment, so a click or a key already on its way as the card came
// answers nothing. Every way out other than 安装 (取消, Esc, the close glyph, the page's tab
// closing or navigating, another card taking the layer) answers no. The answer leaves as it is
// given; the card fades out after it.

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"

#include <QKeyEvent>
#include <QLabel>
#include <cmath>

namespace panels {

using imaging::PngImage;

void nMenu::BuildInstallQuestion()
{
    const BoxCard parts = NewBoxCard(QStringLiteral("Ins_"), 70);
    connect(parts.card, &PngImage::FadeTerminated, this, &nMenu::InsFade);
    controls::mButton* cancel = NewButton(parts.box, QStringLiteral("Ins_Cancel"), QStringLiteral("取消"));
    cancel->setGeometry(6, 131, 169, 37);
    controls::mButton* install = NewButton(parts.box, QStringLiteral("Ins_Ok"), QStringLiteral("安装"));
    install->setGeometry(179, 131, 169, 37);
    // The keys stay with the layer, which moves the card's own focus between the two buttons: a
    // click on a button answers at once and gives it nothing to keep.
    for (controls::mButton* button : { cancel, install })
        button->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &controls::mButton::Click, this, [this] { InsAnswer(false); });
    connect(install, &controls::mButton::Click, this, [this] {
        if (m_insArmed)
            InsAnswer(true);
    });
    connect(parts.close, &PngImage::Click, this, [this] { InsAnswer(false); });

    m_insArmTimer = (m_clock ? m_clock : imaging::PngImageClock::Default())->CreateTimer([this] {
        if (!m_insAsking)
            return;
        m_insArmed = true;
        // Blue once it counts.
        controls::mButton* install = Button(QStringLiteral("Ins_Ok"));
        install->SetzOnFocus(true);
        install->SetEnabled(true);
    });
}

void nMenu::aShowInstallQuestion(const QPixmap& mCutScreenPic, bool theme, const QString& name, const QString& host)
{
    EnsureCards();
    // One question at a time: another while one stands neither opens nor changes it.
    if (m_insAsking)
        return;
    SetPicture(mCutScreenPic);
    emit ChangeSize();
    m_tolPendingCmd = -1;
    PngImage* veil = Image(QStringLiteral("Msg_Bj2"));
    veil->SetOpacity(0);

    QLabel* title = Label(QStringLiteral("Ins_Label(0)"));
    title->setText(theme ? QStringLiteral("安装主题") : QStringLiteral("安装应用"));
    title->adjustSize();
    const QString what = theme ? QStringLiteral("主题") : QStringLiteral("应用");
    Label(QStringLiteral("Ins_Label(1)"))
        ->setText(QStringLiteral("网站 %1 请求安装%2“%3”。\n安装程序将会下载并在您的电脑上运行，请只安装您信任的%2。")
                      .arg(host, what, name));

    PlaceBoxCard(QStringLiteral("Ins_"));

    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("Ins_"), { QStringLiteral("Ins_Pic") });
    veil->setVisible(true);

    m_insAsking = true;
    m_insArmed = false;
    m_insArmTimer->Stop();
    Button(QStringLiteral("Ins_Cancel"))->SetEnabled(true);
    controls::mButton* install = Button(QStringLiteral("Ins_Ok"));
    install->SetzOnFocus(false);
    install->SetEnabled(false);
    InsSetFocus(0);
    // From the opening on the keys are the card's, never the page's.
    setFocus(Qt::OtherFocusReason);

    Image(QStringLiteral("Ins_Bj"))->FadeInOut(50);
}

void nMenu::InsFade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Ins_Pic"));
    switch (opacity) {
    case 50:
        box->setVisible(true);
        // The card stands from now on: 安装 counts once it has stood a moment.
        m_insArmTimer->Start(kInstallArmMs);
        FadeTo(QStringLiteral("Ins_Bj"), 100);
        break;
    case 100:
        FadeTo(QStringLiteral("Msg_Bj2"), 100);
        break;
    case 49:
        box->setVisible(false);
        FadeTo(QStringLiteral("Ins_Bj"), 0);
        break;
    case 0:
        // Unless another card has taken the layer meanwhile.
        if (Shown(QStringLiteral("Ins_Bj")))
            HideControl();
        break;
    default:
        break;
    }
}

void nMenu::InsAnswer(bool install)
{
    if (!m_insAsking || Answered(QStringLiteral("Ins_Bj")))
        return;
    const bool yes = install && m_insArmed;
    m_insAsking = false;
    m_insArmed = false;
    m_insArmTimer->Stop();
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
    FadeTo(QStringLiteral("Ins_Bj"), 49);
    // The answer is final from here on; the page needs not wait for the card's fade.
    QMetaObject::invokeMethod(this, [this, yes] { emit InstallQuestionAnswered(yes); }, Qt::QueuedConnection);
}

void nMenu::WithdrawInstallQuestion()
{
    InsAnswer(false);
}

void nMenu::InsSetFocus(int button)
{
    m_insFocus = button;
    Button(QStringLiteral("Ins_Cancel"))->SetDisplayAsDefault(button == 0);
    Button(QStringLiteral("Ins_Ok"))->SetDisplayAsDefault(button == 1);
}

void nMenu::InsPressFocused()
{
    if (m_insFocus == 1) {
        if (m_insArmed)
            InsAnswer(true);
    } else {
        InsAnswer(false);
    }
}

bool nMenu::InsKey(QKeyEvent* e)
{
    if (!Shown(QStringLiteral("Ins_Bj")))
        return false;
    if (!m_insAsking)
        return true; // the answer stands: the fading card swallows what comes
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        InsSetFocus(1 - m_insFocus);
        return true;
    case Qt::Key_Space:
        if (!e->isAutoRepeat())
            InsPressFocused();
        return true;
    case Qt::Key_Escape:
        InsAnswer(false);
        return true;
    default:
        // No other key goes on to whatever lies under the card.
        return true;
    }
}

QRect nMenu::InstallQuestionArea() const
{
    if (isHidden() || !Shown(QStringLiteral("Ins_Bj")))
        return {};
    return Image(QStringLiteral("Ins_Bj"))->geometry().adjusted(14, 14, -14, -14);
}

} // namespace panels
