/*
 * Shows a one-line question across the top of the layer and reports a yes to the host. Show stores
 * the request, lays the bar out and starts a fade; from there Fade acts on the opacity at which
 * each fade ends. Ending on 50 brings in the text and buttons and goes on to 100, ending on 49
 * takes them away and goes on to 1, and ending on 1 hides the layer. The address travels in the OK
 * button's tooltip, while the flag and extra text are kept as members, so Show has to run before
 * Ok.
 */
#include "panels/layer/NoticeBar.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QLabel>
#include <cmath>

namespace panels {

using imaging::PngImage;

void NoticeBar::Build()
{
    nMenu* layer = &Layer();
    auto* bar = NewImage(layer, QStringLiteral("Nwd_Bj"), pictures::NoticeBar(), true);
    connect(bar, &PngImage::FadeTerminated, this, &NoticeBar::Fade);
    QLabel* text = NewLabel(layer, QStringLiteral("Nwd_Text"), 10.5);
    text->installEventFilter(layer); // a press on the text is not a press beside the bar
    controls::mButton* ok = NewButton(layer, QStringLiteral("Nwd_Ok"), QStringLiteral("允许"));
    ok->resize(77, 33);
    controls::mButton* cancel = NewButton(layer, QStringLiteral("Nwd_Cancel"), QStringLiteral("拒绝"));
    cancel->resize(77, 33);
    connect(ok, &controls::mButton::Click, this, &NoticeBar::Ok);
    // Refusing sends no signal of its own: it closes the bar just as a press beside it does.
    connect(cancel, &controls::mButton::Click, layer, &nMenu::OutsideClick);
}

controls::mButton* NoticeBar::DefaultButton() const { return Button(QStringLiteral("Nwd_Ok")); }

bool NoticeBar::Filter(QObject* watched, QEvent* e)
{
    // The notice's text is no control: a press on it stays there.
    return e->type() == QEvent::MouseButtonPress && watched == Control(QStringLiteral("Nwd_Text"));
}

void NoticeBar::Show(
    const QPixmap& picture, const QString& url, const QString& text, const QString& flag, const QString& temp)
{
    nMenu& layer = Layer();
    SetPicture(picture);
    m_temp = temp;
    controls::mButton* ok = Button(QStringLiteral("Nwd_Ok"));
    controls::mButton* cancel = Button(QStringLiteral("Nwd_Cancel"));
    const bool download = flag == QLatin1String("download");
    ok->SetCaption(download ? QStringLiteral("打开") : QStringLiteral("允许"));
    cancel->SetCaption(download ? QStringLiteral("关闭") : QStringLiteral("拒绝"));
    ok->SetzOnFocus(true);
    ok->SetDisplayAsDefault(true);

    QString line = text;
    line.replace(QLatin1String("{URL}"), url);
    QLabel* label = Label(QStringLiteral("Nwd_Text"));
    label->setText(line);
    label->adjustSize();
    m_flag = flag;
    // Ok reads the address back from this tooltip, so changing the tip's text would change what
    // the host receives.
    ok->setToolTip(url);

    PngImage* bar = Image(QStringLiteral("Nwd_Bj"));
    bar->SetOpacity(0);
    emit layer.ChangeSize();
    // Laid out at the size the host has just given the layer, not the one of the last opening.
    bar->setGeometry(0, 64, int(std::nearbyint(layer.width() * 1.3)), 45);
    // The bar spans 64 to 109, so its middle is 86.5 and a 33-pixel button starts at 70. In a
    // layer 1000 wide, OK covers 827 to 904 and the other button 911 to 988, leaving a 7-pixel gap
    // and a 12-pixel margin.
    const double middle = bar->y() + bar->height() / 2.0;
    label->move(16, int(std::nearbyint(middle - label->height() / 2.0)));
    ok->move(layer.width() - 173, int(std::nearbyint(middle - ok->height() / 2.0)));
    cancel->move(ok->x() + 84, ok->y());

    emit layer.ChangeVisible(true);
    HideAll();
    bar->setVisible(true);
    bar->FadeInOut(50);
}

void NoticeBar::Fade(qint32 opacity)
{
    QWidget* text = Control(QStringLiteral("Nwd_Text"));
    controls::mButton* ok = Button(QStringLiteral("Nwd_Ok"));
    controls::mButton* cancel = Button(QStringLiteral("Nwd_Cancel"));
    // A fade that ends on 100 has no case: the bar then simply stands open.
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
        // This comes before the buttons are hidden and disabled, because Qt passes the focus on to
        // another widget once the focused one goes.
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
        HideLayer();
        break;
    default:
        break;
    }
}

void NoticeBar::Ok()
{
    // The signal goes out before the closing starts, while the flag, address and extra text still
    // belong to this request.
    emit Layer().NwdOpenNewPage(m_flag, Button(QStringLiteral("Nwd_Ok"))->toolTip(), m_temp);
    OutsideClick();
}

// ---- the layer's members for this card

void nMenu::aShowNwd(const QPixmap& mCutScreenPic, const QString& nURL, const QString& nText,
    const QString& cFlag, const QString& cTemp)
{
    Notice().Show(mCutScreenPic, nURL, nText, cFlag, cTemp);
}

} // namespace panels
