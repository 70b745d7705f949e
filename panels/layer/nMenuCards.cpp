// The page-properties card, the privacy banner, the settings tip and the theme hint.

#include "controls/button/mButton.h"
#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/LayerCard.h"
#include "panels/layer/nMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <cmath>

namespace panels {

using imaging::PngImage;

namespace {
// Builds four overlay cards on one layer and runs their opening and closing. The Build methods
// create the controls under string names; the aShow methods look them up by those names, announce
// the layer through ChangeSize and ChangeVisible, hide what was up and bring in their own card.
// For the properties card and the privacy banner, FadeTerminated then drives the rest: the opacity
// at which a fade ends tells the handler which step comes next. The settings tip chains two fades
// to time itself, while the theme hint just fades in.
int Centre(int outer, int inner)
{
    // Halves go to the even neighbour under the default rounding mode: 801 and 384 give 208.5, so
    // 208, while 803 and 384 give 209.5, so 210. An inner size larger than the outer one gives a
    // negative offset, so the overhang is shared by both sides.
    return int(std::nearbyint(outer / 2.0 - inner / 2.0));
}
} // namespace

// ---- page properties -----------------------------------------------------------------------

void nMenu::BuildPageProps()
{
    auto* bj = NewLazyImage(this, QStringLiteral("Pg_Bj"), [] { return pictures::CardBackground(384, 422, 10); });
    connect(bj, &PngImage::FadeTerminated, this, &nMenu::PgFade);
    PictureBox* box = NewBox(QStringLiteral("Pg_Pic"), 356, 394);
    box->SetPictureSource([] { return pictures::PagePropertiesBackground(356, 394); });
    struct Line
    {
        const char* name;
        int x, y;
        double points;
        const char* text;
    };
    // Pg_Link is empty here because its text depends on the address; aShowPagePPg fills it and
    // sizes it again.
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
    // A QLabel has no click signal, so the layer watches this label's events through eventFilter.
    copy->installEventFilter(this);
    for (const char* name : { "Pg_Title", "Pg_Url" }) {
        QLabel* label = NewLabel(box, QLatin1String(name), 9);
        // The fourth letter tells Pg_Title from Pg_Url. The size is fixed so that a long address
        // cannot run off the card: 36 + 292 = 328, within the box's 356.
        label->setGeometry(36, name[3] == 'T' ? 100 : 120, 292, 17); // only what fits shows
    }
    PngImage* close = NewImage(box, QStringLiteral("Pg_Close"), pictures::CloseGlyph(30));
    close->move(319, 8);
    close->SetOpacity(30);
    close->SetGrayScale(6);
    close->SetShadowColor(0);
    close->SetShadowOffsetX(-2);
    close->SetShadowOffsetY(-2);
    // The glyph rests at 30 and rises to 50 under the pointer or a press, with the shadow marking
    // the press. These fades also end at 50, but PgFade is connected to Pg_Bj and not to this
    // image, so they do not move the card on.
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
    connect(close2, &controls::mButton::Click, this, &nMenu::OutsideClick);
}

bool nMenu::eventFilter(QObject* watched, QEvent* e)
{
    // While the download list waits for a press's release, the layer also watches the application.
    m_downloads->WatchRelease(e);
    // Returning true keeps the event from its target. A dropped event reaches no card, and the
    // first card that takes one ends the loop, so the order of m_cards matters.
    if (DropInputOfAnsweredCard(watched, e))
        return true;
    for (LayerCard* card : m_cards)
        if (card->Filter(watched, e))
            return true;
    return QWidget::eventFilter(watched, e);
}

void nMenu::aShowPagePPg(const QPixmap& mCutScreenPic, const QString& pTitle, const QString& pUrl)
{
    EnsureCards();
    // Open already: the card shows the page asked about now, without a new fade.
    const bool standing = OpenOrOpening(QStringLiteral("Pg_Bj"));
    if (!standing)
        SetPicture(mCutScreenPic);
    PngImage* bj = Image(QStringLiteral("Pg_Bj"));
    if (!standing)
        bj->SetOpacity(0);
    Label(QStringLiteral("Pg_Title"))->setText(QStringLiteral("网页标题：") + pTitle);
    Label(QStringLiteral("Pg_Url"))->setText(QStringLiteral("网页地址：") + pUrl);
    QLabel* copy = Label(QStringLiteral("Pg_Lb(3)"));
    // PgCopy may have left its confirmation here, and the two texts differ in width, hence the new
    // size.
    copy->setText(QStringLiteral("复制信息"));
    copy->adjustSize();
    QLabel* link = Label(QStringLiteral("Pg_Link"));
    // Decided by the address prefix alone, compared case-sensitively; an empty address gets the
    // "not encrypted" text.
    link->setText(pUrl.startsWith(QLatin1String("https://")) ? QStringLiteral("与网站之间的连接已加密")
                                                             : QStringLiteral("与网站之间的连接未加密"));
    link->adjustSize();
    if (standing)
        return;

    // ChangeSize goes out before the card is centred, so a directly connected receiver that
    // resizes the layer has done so before width() and height() are read.
    emit ChangeSize();
    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("Pg_"), { QStringLiteral("Pg_Pic") });
    bj->move(Centre(width(), bj->width()), Centre(height(), bj->height()));
    // The box is placed apart from its background: 14 pixels remain on the left and right, 10
    // above and 18 below.
    Control(QStringLiteral("Pg_Pic"))->move(bj->x() + 14, bj->y() + 10);
    bj->FadeInOut(50);
    Button(QStringLiteral("Pg_Close2"))->SetEnabled(true);
}

// Opening runs 0 to 50, shows the box, then goes on to 100. Closing is told apart by one point: a
// fade ending at 49 hides the box and goes on to 1, where the layer is put away. An end at 100
// needs no step, so the card stays.
void nMenu::PgFade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Pg_Pic"));
    if (opacity == 50) {
        FadeTo(QStringLiteral("Pg_Bj"), 100);
        box->setVisible(true);
    } else if (opacity == 49) {
        FadeTo(QStringLiteral("Pg_Bj"), 1);
        box->setVisible(false);
    } else if (opacity == 1) {
        HideControl();
    }
}

void nMenu::PgCopy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Copies the labels' whole text, prefixes included, even where the card shows it cut off.
    clipboard->setText(Label(QStringLiteral("Pg_Title"))->text() + QStringLiteral("  ")
        + Label(QStringLiteral("Pg_Url"))->text());
    QLabel* copy = Label(QStringLiteral("Pg_Lb(3)"));
    copy->setText(QStringLiteral("已经复制标题和地址"));
    copy->adjustSize();
}

// ---- privacy banner --------------------------------------------------------------------------

void nMenu::BuildBanners()
{
    auto* ysm = NewImage(this, QStringLiteral("YSM_Bj"), pictures::PrivacyBanner());
    connect(ysm, &PngImage::FadeTerminated, this, &nMenu::YsmFade);
    controls::mButton* cmd = NewButton(this, QStringLiteral("YSM_Cmd"), QStringLiteral("退出隐私模式"));
    cmd->resize(138, 41);
    cmd->SetFont(controls::InterfaceFont(9));
    connect(cmd, &controls::mButton::Click, this, &nMenu::YsmCancelPressed);

    // The tip only tells; a press on it is a press on the bare layer, which goes on beneath.
    auto* tip = NewImage(this, QStringLiteral("Set_Tip"), pictures::SettingsTip());
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(tip, &PngImage::FadeTerminated, this, &nMenu::SetTipFade);
    // An invisible image used as a clock: the end of its fade starts the tip's own.
    auto* timer = NewImage(this, QStringLiteral("Set_None"), pictures::Transparent(16));
    timer->setAttribute(Qt::WA_TransparentForMouseEvents);
    timer->move(772, 724);
    connect(timer, &PngImage::FadeTerminated, this, &nMenu::SetNoneFade);

    NewImage(this, QStringLiteral("Theme_Change"), pictures::ThemeHint());
}

void nMenu::aShowYSM(const QPixmap& mCutScreenPic)
{
    EnsureCards();
    // Unlike the properties card, an open banner has nothing to update, so a repeated call changes
    // nothing.
    if (OpenOrOpening(QStringLiteral("YSM_Bj")))
        return;
    SetPicture(mCutScreenPic);
    emit ChangeSize();
    PngImage* bj = Image(QStringLiteral("YSM_Bj"));
    controls::mButton* cmd = Button(QStringLiteral("YSM_Cmd"));
    // The image reaches 7 pixels past the layer's right edge.
    bj->move(width() - bj->width() + 7, 49);
    // The button is a child of the layer, not of the image, so its place has to be worked out from
    // the image's.
    cmd->move(bj->x() + 45, bj->y() + 156);
    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("YSM_"), { QStringLiteral("YSM_Cmd") });
    bj->SetOpacity(0);
    bj->FadeInOut(50);
    cmd->SetEnabled(true);
}

void nMenu::YsmFade(qint32 opacity)
{
    QWidget* cmd = Control(QStringLiteral("YSM_Cmd"));
    if (opacity == 50) {
        FadeTo(QStringLiteral("YSM_Bj"), 100);
        cmd->setVisible(true);
    } else if (opacity == 49) {
        // The button does not fade with the image, so it goes at the halfway point, as it came.
        cmd->setVisible(false);
        FadeTo(QStringLiteral("YSM_Bj"), 1);
    } else if (opacity == 1) {
        HideControl();
    }
}

void nMenu::YsmCancelPressed()
{
    // OutsideClick has returned before any directly connected YSMCancel receiver runs.
    OutsideClick();
    emit YSMCancel();
}

// ---- settings tip and theme hint ---------------------------------------------------------------

void nMenu::aShowSettingTip(const QPixmap& mCutScreenPic)
{
    EnsureCards();
    SetPicture(mCutScreenPic);
    emit ChangeSize();
    emit ChangeVisible(true);
    aHideAll();
    PngImage* tip = Image(QStringLiteral("Set_Tip"));
    tip->move(Centre(width(), tip->width()), Centre(height(), tip->height()));
    // The previous run ended with both images at 0, so each is set back to full before it is
    // shown.
    tip->SetOpacity(100);
    tip->setVisible(true);
    PngImage* timer = Image(QStringLiteral("Set_None"));
    timer->SetOpacity(100);
    timer->setVisible(true);
    // Set_None reaching 0 makes SetNoneFade fade the tip, and the tip reaching 0 makes SetTipFade
    // call OutsideClick.
    timer->FadeInOut(0, 5); // how long the tip stays
}

void nMenu::SetNoneFade(qint32 opacity)
{
    if (opacity == 0)
        FadeTo(QStringLiteral("Set_Tip"), 0, 5);
}

void nMenu::SetTipFade(qint32 opacity)
{
    if (opacity == 0)
        OutsideClick();
}

void nMenu::aShowThemechange(const QPixmap& mCutScreenPic)
{
    EnsureCards();
    SetPicture(mCutScreenPic);
    emit ChangeSize();
    emit ChangeVisible(true);
    aHideAll();
    PngImage* hint = Image(QStringLiteral("Theme_Change"));
    hint->move(Centre(width(), hint->width()), Centre(height(), hint->height()));
    // Starting from 0 makes a repeated call fade in afresh; no handler is connected to the end of
    // this fade.
    hint->SetOpacity(0);
    hint->setVisible(true);
    hint->FadeInOut(100);
}

} // namespace panels
