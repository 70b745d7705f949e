/*
 * Shows a page's title, address and connection on a card and copies the first two on request.
 * Build makes the controls once; Show fills the labels and, unless the card is already open, lays
 * it out and starts the fade. Fade then drives the card by the opacity reached: 50 shows the
 * content box and continues to 100, 49 hides it and continues to 1, and 1 hides the layer. The
 * labels double as the store for the page's data, since Copy reads the title and address back from
 * them.
 */
#include "panels/layer/PagePropsCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>

namespace panels {

using imaging::PngImage;

void PagePropsCard::Build()
{
    nMenu* layer = &Layer();
    auto* bj = NewLazyImage(layer, QStringLiteral("Pg_Bj"), [] { return pictures::CardBackground(384, 422, 10); });
    connect(bj, &PngImage::FadeTerminated, this, &PagePropsCard::Fade);
    PictureBox* box = NewBox(QStringLiteral("Pg_Pic"), 356, 394);
    // The box calls this when it is painted and drops the picture when it is hidden, so a closed
    // card holds no pixels for it.
    box->SetPictureSource([] { return pictures::PagePropertiesBackground(356, 394); });
    struct Line
    {
        const char* name;
        int x, y;
        double points;
        const char* text;
    };
    // Positions are relative to the content box. Pg_Link starts empty because its text depends on
    // the address given to Show.
    const Line lines[] = { { "Pg_Lb(0)", 28, 72, 12, "基本信息" }, { "Pg_Lb(3)", 96, 76, 9, "复制信息" },
        { "Pg_Lb(1)", 26, 144, 12, "安全" }, { "Pg_Link", 34, 172, 9, "" },
        { "Pg_AQ", 34, 192, 9, "这个网页未经过审核" }, { "Pg_Lb(2)", 24, 218, 12, "其他" },
        { "Pg_App", 36, 246, 9, "应用权限：部分的" } };
    for (const Line& l : lines) {
        QLabel* label = NewLabel(box, QString::fromUtf8(l.name), l.points);
        label->setText(QString::fromUtf8(l.text));
        label->move(l.x, l.y);
        label->adjustSize();
    }
    QLabel* copy = Label(QStringLiteral("Pg_Lb(3)"));
    QFont underlined = copy->font();
    underlined.setUnderline(true);
    copy->setFont(underlined);
    QPalette pal = copy->palette();
    pal.setColor(QPalette::WindowText, QColor(108, 169, 223));
    copy->setPalette(pal);
    copy->setCursor(Qt::PointingHandCursor);
    // A label sends no click signal, so its presses are caught through the layer's event filter
    // and end up in Filter.
    copy->installEventFilter(layer);
    for (const char* name : { "Pg_Title", "Pg_Url" }) {
        QLabel* label = NewLabel(box, QLatin1String(name), 9);
        // The fourth character tells the two names apart: 'T' in "Pg_Title" puts that label at
        // 100, and "Pg_Url" goes to 120.
        label->setGeometry(36, name[3] == 'T' ? 100 : 120, 292, 17); // only what fits shows
    }
    PngImage* close = NewImage(box, QStringLiteral("Pg_Close"), pictures::CloseGlyph(30));
    close->move(319, 8);
    close->SetOpacity(30);
    close->SetGrayScale(6);
    // The shadow's colour and offsets are set once here; the mouse handlers below only switch it
    // on for a press and off again on release or exit.
    close->SetShadowColor(0);
    close->SetShadowOffsetX(-2);
    close->SetShadowOffsetY(-2);
    connect(close, &PngImage::MouseEnter, close, [close] { close->FadeInOut(50); });
    connect(close, &PngImage::MouseExit, close, [close] {
        close->SetShadowEnabled(false);
        close->FadeInOut(30);
    });
    connect(close, &PngImage::MouseDown, close, [close] {
        close->FadeInOut(50);
        close->SetShadowEnabled(true);
    });
    connect(close, &PngImage::MouseUp, close, [close] {
        close->SetShadowEnabled(false);
        close->FadeInOut(30);
        close->SetShadowEnabled(false);
    });
    connect(close, &PngImage::Click, this, [this] { OutsideClick(); });
    controls::mButton* close2 = NewButton(box, QStringLiteral("Pg_Close2"), QStringLiteral("关闭"));
    close2->setGeometry(228, 348, 113, 33);
    connect(close2, &controls::mButton::Click, layer, &nMenu::OutsideClick);
}

bool PagePropsCard::Filter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress || watched != Control(QStringLiteral("Pg_Lb(3)")))
        return false;
    Copy();
    // True marks the press as handled. The other labels are left alone: their presses pass up to
    // the PictureBox, which accepts them.
    return true;
}

void PagePropsCard::Show(const QPixmap& picture, const QString& title, const QString& url)
{
    nMenu& layer = Layer();
    // Open already: the card shows the page asked about now, without a new fade.
    const bool standing = OpenOrOpening(QStringLiteral("Pg_Bj"));
    if (!standing)
        SetPicture(picture);
    PngImage* bj = Image(QStringLiteral("Pg_Bj"));
    if (!standing)
        bj->SetOpacity(0);
    Label(QStringLiteral("Pg_Title"))->setText(QStringLiteral("网页标题：") + title);
    Label(QStringLiteral("Pg_Url"))->setText(QStringLiteral("网页地址：") + url);
    QLabel* copy = Label(QStringLiteral("Pg_Lb(3)"));
    // Copy replaces this caption with a longer confirmation, so each call of Show puts the wording
    // and the size back, also on a card that is already open.
    copy->setText(QStringLiteral("复制信息"));
    copy->adjustSize();
    QLabel* link = Label(QStringLiteral("Pg_Link"));
    link->setText(url.startsWith(QLatin1String("https://")) ? QStringLiteral("与网站之间的连接已加密")
                                                            : QStringLiteral("与网站之间的连接未加密"));
    link->adjustSize();
    if (standing)
        return;

    // The host sizes the layer first, since the centring below reads its width and height.
    emit layer.ChangeSize();
    emit layer.ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Pg_"), { QStringLiteral("Pg_Pic") });
    bj->move(Centre(layer.width(), bj->width()), Centre(layer.height(), bj->height()));
    // The box is a sibling of the background, not its child, so it has to be moved along with it.
    // Its width of 356 leaves 14 pixels on either side of a 384-pixel card.
    Control(QStringLiteral("Pg_Pic"))->move(bj->x() + 14, bj->y() + 10);
    bj->FadeInOut(50);
    Button(QStringLiteral("Pg_Close2"))->SetEnabled(true);
}

void PagePropsCard::Fade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Pg_Pic"));
    // The box appears and vanishes at the half-way stop, so it is never on view while the
    // background is nearly transparent.
    if (opacity == 50) {
        FadeTo(QStringLiteral("Pg_Bj"), 100);
        box->setVisible(true);
    } else if (opacity == 49) {
        FadeTo(QStringLiteral("Pg_Bj"), 1);
        box->setVisible(false);
    } else if (opacity == 1) {
        HideLayer();
    }
}

void PagePropsCard::Copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The labels include their captions, so the clipboard gets "网页标题：" with the title, two spaces,
    // then "网页地址：" with the address.
    clipboard->setText(Label(QStringLiteral("Pg_Title"))->text() + QStringLiteral("  ")
        + Label(QStringLiteral("Pg_Url"))->text());
    QLabel* copy = Label(QStringLiteral("Pg_Lb(3)"));
    copy->setText(QStringLiteral("已经复制标题和地址"));
    copy->adjustSize();
}

// ---- the layer's members for this card

void nMenu::aShowPagePPg(const QPixmap& mCutScreenPic, const QString& pTitle, const QString& pUrl)
{
    PageProps().Show(mCutScreenPic, pTitle, pUrl);
}

} // namespace panels
