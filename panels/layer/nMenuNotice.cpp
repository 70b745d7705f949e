// The notice bar: a translucent bar across the top of the page picture with one line of text
// and two buttons; its OK reports the flag, the link and the extra text with NwdOpenNewPage.

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/nMenu.h"

#include <QLabel>
#include <cmath>

namespace panels {

using imaging::PngImage;

void nMenu::BuildNotice()
{
    auto* bar = NewImage(this, QStringLiteral("Nwd_Bj"), pictures::NoticeBar(), true);
    connect(bar, &PngImage::FadeTerminated, this, &nMenu::NwdFade);
    QLabel* text = NewLabel(this, QStringLiteral("Nwd_Text"), 10.5);
    text->installEventFilter(this); // a press on the text is not a press beside the bar
    controls::mButton* ok = NewButton(this, QStringLiteral("Nwd_Ok"), QStringLiteral("允许"));
    ok->resize(77, 33);
    controls::mButton* cancel = NewButton(this, QStringLiteral("Nwd_Cancel"), QStringLiteral("拒绝"));
    cancel->resize(77, 33);
    connect(ok, &controls::mButton::Click, this, &nMenu::NwdOk);
    connect(cancel, &controls::mButton::Click, this, &nMenu::OutsideClick);
}

void nMenu::aShowNwd(const QPixmap& mCutScreenPic, const QString& nURL, const QString& nText,
    const QString& cFlag, const QString& cTemp)
{
    EnsureCards();
    SetPicture(mCutScreenPic);
    m_nwdTemp = cTemp;
    controls::mButton* ok = Button(QStringLiteral("Nwd_Ok"));
    controls::mButton* cancel = Button(QStringLiteral("Nwd_Cancel"));
    const bool download = cFlag == QLatin1String("download");
    ok->SetCaption(download ? QStringLiteral("打开") : QStringLiteral("允许"));
    cancel->SetCaption(download ? QStringLiteral("关闭") : QStringLiteral("拒绝"));
    ok->SetzOnFocus(true);
    ok->SetDisplayAsDefault(true);

    QString text = nText;
    text.replace(QLatin1String("{URL}"), nURL);
    QLabel* label = Label(QStringLiteral("Nwd_Text"));
    label->setText(text);
    label->adjustSize();
    m_nwdFlag = cFlag;
    ok->setToolTip(nURL);

    PngImage* bar = Image(QStringLiteral("Nwd_Bj"));
    bar->SetOpacity(0);
    emit ChangeSize();
    // Laid out at the size the host has just given the layer, not the one of the last opening.
    bar->setGeometry(0, 64, int(std::nearbyint(width() * 1.3)), 45);
    const double middle = bar->y() + bar->height() / 2.0;
    label->move(16, int(std::nearbyint(middle - label->height() / 2.0)));
    ok->move(width() - 173, int(std::nearbyint(middle - ok->height() / 2.0)));
    cancel->move(ok->x() + 84, ok->y());

    emit ChangeVisible(true);
    aHideAll();
    bar->setVisible(true);
    bar->FadeInOut(50);
}

void nMenu::NwdFade(qint32 opacity)
{
    QWidget* text = Control(QStringLiteral("Nwd_Text"));
    controls::mButton* ok = Button(QStringLiteral("Nwd_Ok"));
    controls::mButton* cancel = Button(QStringLiteral("Nwd_Cancel"));
    switch (opacity) {
    case 50:
        text->setVisible(true);
        for (controls::mButton* b : { ok, cancel }) {
            b->setVisible(true);
            b->SetEnabled(true);
        }
        FocusDefaultButton();
        FadeTo(QStringLiteral("Nwd_Bj"), 100);
        break;
    case 49:
        KeepKeysFrom(ok);
        KeepKeysFrom(cancel);
        text->setVisible(false);
        for (controls::mButton* b : { ok, cancel }) {
            b->setVisible(false);
            b->SetEnabled(false);
        }
        FadeTo(QStringLiteral("Nwd_Bj"), 1);
        break;
    case 1:
        HideControl();
        break;
    default:
        break;
    }
}

void nMenu::NwdOk()
{
    emit NwdOpenNewPage(m_nwdFlag, Button(QStringLiteral("Nwd_Ok"))->toolTip(), m_nwdTemp);
    OutsideClick();
}

} // namespace panels
