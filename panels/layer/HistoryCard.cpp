// The history drop-down: a tall panel at the top-left corner of the layer, headed "最近访问",
// with the history box listing today's, yesterday's and earlier visits. Choosing a page opens it
// (OpenHistoryURL) and closes the card; the corner button or a press beside the card closes it.

#include "panels/layer/HistoryCard.h"

#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/address/AddressPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"
#include "shell/data/BrowsingData.h"

#include <QLabel>

namespace panels {

using imaging::PngImage;

namespace {
// The layout in Build assumes the full design height, so the history box starts out 1660 - 72 - 5
// = 1583 high; Show fits it to the layer's real height at each opening.
constexpr int kBoxTop = 72;
constexpr int kBoxBottomGap = 5;
constexpr int kDesignHeight = 1660;
} // namespace

void HistoryCard::Build()
{
    DropPlaceholder(QStringLiteral("His_Bj"));
    PngImage* bj = NewLazyImage(&Layer(), QStringLiteral("His_Bj"), [] { return pictures::HistoryPanel(kDesignHeight); }, true);
    // Each finished fade reports the opacity it reached, and Fade takes that number as the step to
    // do next.
    connect(bj, &PngImage::FadeTerminated, this, &HistoryCard::Fade);
    NewImage(&Layer(), QStringLiteral("His_CmdBack"), pictures::HistoryBackCorner());

    PictureBox* pic = NewBox(QStringLiteral("His_Pic"), lists::kHisBox::kWidth, kDesignHeight);
    QLabel* title = NewLabel(pic, QStringLiteral("His_Title"), 12, QColor(0x40, 0x40, 0x40));
    title->setText(QStringLiteral("最近访问"));
    title->setGeometry(93, 21, 90, 24);
    // The grey copy is made before the button at the same place, so it lies beneath and shows
    // through when the button is half faded.
    PngImage* cmdBj = NewImage(pic, QStringLiteral("His_CmdBj"), pictures::HistoryClockCorner());
    cmdBj->SetGrayScale(1);
    cmdBj->move(0, 0);
    PngImage* cmd = NewImage(pic, QStringLiteral("His_Cmd"), pictures::HistoryClockCorner());
    cmd->move(0, 0);
    m_hisBox = Add(new lists::kHisBox(pic), QStringLiteral("His_Box"));
    m_hisBox->setGeometry(0, kBoxTop, lists::kHisBox::kWidth, kDesignHeight - kBoxTop - kBoxBottomGap);
    // Hands over data that came before the box existed; m_data is still null if SetBrowsingData
    // has not been called.
    m_hisBox->SetData(m_data);
    connect(m_hisBox, &lists::kHisBox::ListClick, this, &HistoryCard::ListClick);

    // The corner button's press look: half faded over its grey copy, with a shadow.
    connect(cmd, &PngImage::MouseDown, this, [this, cmd, cmdBj](qint16, qint16, float, float) {
        cmd->FadeInOut(50);
        cmdBj->SetGrayScale(1);
        cmd->SetShadowEnabled(true);
        m_hisCmdPressed = true;
    });
    connect(cmd, &PngImage::MouseUp, this, [this, cmd, cmdBj](qint16, qint16, float, float) {
        // Entering or leaving the button clears the flag, so a release counts here only if the
        // pointer stayed on the button since the press.
        if (!m_hisCmdPressed)
            return;
        m_hisCmdPressed = false;
        cmd->FadeInOut(100);
        cmdBj->SetGrayScale(3);
        cmd->SetShadowEnabled(false);
    });
    connect(cmd, &PngImage::MouseEnter, this, [this, cmd] {
        cmd->FadeInOut(100);
        m_hisCmdPressed = false;
    });
    connect(cmd, &PngImage::MouseExit, this, [this, cmd, cmdBj] {
        cmd->FadeInOut(100);
        cmdBj->SetGrayScale(3);
        cmd->SetShadowEnabled(false);
        m_hisCmdPressed = false;
    });
    connect(cmd, &PngImage::Click, this, [this](qint16) { OutsideClick(); });
}

void HistoryCard::SetBrowsingData(const shell::BrowsingData* data)
{
    // Kept even when the box is not built yet: Build passes it on, and ListClick reads the
    // addresses from it.
    m_data = data;
    if (m_hisBox)
        m_hisBox->SetData(data);
}

void HistoryCard::Wheel(bool up)
{
    if (m_hisBox)
        m_hisBox->iSetScroll(up);
}

void HistoryCard::Show(const QPixmap& picture)
{
    // Open already: the list was loaded at this opening and keeps where it was scrolled to.
    if (OpenOrOpening(QStringLiteral("His_Bj")))
        return;
    SetPicture(picture);
    // Comes before the layer's height is read below, so that a resize made in answer to this
    // signal is already counted.
    emit Layer().ChangeSize();
    PngImage* bj = Image(QStringLiteral("His_Bj"));
    Control(QStringLiteral("His_CmdBack"))->move(0, 0);
    bj->SetOpacity(0);
    Image(QStringLiteral("His_Cmd"))->SetOpacity(100);
    const int height = Layer().height();
    bj->setGeometry(0, 0, bj->width(), height);
    QWidget* pic = Control(QStringLiteral("His_Pic"));
    pic->setGeometry(0, 0, pic->width(), height);
    // For a layer 600 high the box gets 600 - 72 - 5 = 523; below 77 the result would be negative
    // and is held at 0.
    m_hisBox->resize(m_hisBox->width(), qMax(0, height - m_hisBox->y() - kBoxBottomGap));
    m_hisBox->DoLoadlist();
    emit Layer().ChangeVisible(true);
    HideAll();
    // His_Pic stays hidden for now; Fade shows it once the background has reached 50.
    ShowPrefix(QStringLiteral("His_"), { QStringLiteral("His_Pic") });
    bj->FadeInOut(50);
}

// The opacity reached tells the direction: opening runs 0, 50, 100 and closing runs 49, 0. Because
// 49 differs from 50, a half-faded card knows whether to show its contents or hide them.
void HistoryCard::Fade(qint32 opacity)
{
    QWidget* pic = Control(QStringLiteral("His_Pic"));
    switch (opacity) {
    case 50:
        pic->setVisible(true);
        pic->raise();
        FadeTo(QStringLiteral("His_Bj"), 100);
        break;
    case 100:
        m_hisBox->doHisListBoxResize();
        m_hisBox->doHisListBoxHeightResize();
        break;
    case 49:
        pic->setVisible(false);
        FadeTo(QStringLiteral("His_Bj"), 0);
        break;
    case 0:
        emit Layer().HisHide();
        HideLayer();
        break;
    default:
        break;
    }
}

// The index counts within the named section's own list. With no data or an unknown section nothing
// is opened, but the card still closes.
void HistoryCard::ListClick(const QString& section, int index)
{
    const shell::PairedList* list = nullptr;
    if (m_data) {
        if (section == QLatin1String("today"))
            list = &m_data->HisToday();
        else if (section == QLatin1String("yesterday"))
            list = &m_data->HisYesterday();
        else if (section == QLatin1String("before"))
            list = &m_data->HisBefore();
    }
    if (list) {
        const QString address = list->Url(index);
        if (address.isEmpty())
            return; // the placeholder row of an empty history
        // The address is a copy taken from the list, and it is sent out before the card starts to
        // close.
        emit Layer().OpenHistoryURL(address);
    }
    OutsideClick();
}

// ---- the layer's members for this card

void nMenu::aShowHistory(const QPixmap& mCutScreenPic) { History().Show(mCutScreenPic); }

} // namespace panels
