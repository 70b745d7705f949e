// The bookmark card: the name of one bookmark and the folder it lies in, chosen from the
// existing folders or made on the spot. The card writes nothing itself: OK reports the title,
// the untagged address and the folder tag with FavEdit, the bin reports the title with
// FavDelete, and the host changes the favourites (FavStoredName/FavStoredUrl tell it which).

#include "panels/layer/BookmarkCard.h"

#include "controls/combo/Combo.h"
#include "controls/common/SkinCommon.h"
#include "controls/textbox/mTextBox.h"
#include "imaging/control/PngImage.h"
#include "panels/address/AddressPictures.h"
#include "panels/address/EventHook.h"
#include "panels/address/FavoriteTag.h"
#include "panels/layer/AddressBoxCard.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"
#include "shell/data/BrowsingData.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace panels {

using imaging::PngImage;

namespace {

const QString kNewFolder = QStringLiteral("创建新目录...");
const QPoint kContentOffset(17, 23);
const QSize kContentSize(217, 206);
constexpr int kButtonRest = 30;
constexpr int kButtonHover = 50;

// The card's skin picture: the pointer at the top left (under the toolbar) or at the bottom
// middle (over the favourites bar).
QImage CardPicture(bool edit)
{
    return QImage(QStringLiteral(":/res/TOOL/%1.png").arg(QLatin1String(edit ? "FAVEDIT" : "FAVNORMAL")));
}

} // namespace

void BookmarkCard::Build()
{
    for (const char* name : { "Fav_Bj", "Fav_Pic" })
        DropPlaceholder(QLatin1String(name));
    PngImage* bj = NewImage(&Layer(), QStringLiteral("Fav_Bj"), QImage());
    bj->resize(251, 262);
    connect(bj, &PngImage::FadeTerminated, this, &BookmarkCard::Fade);
    auto* pic = Add(new PictureBox(&Layer()), QStringLiteral("Fav_Pic"));
    pic->resize(kContentSize);
    pic->SetPicture(CardPicture(false).copy(QRect(kContentOffset, kContentSize)));

    m_favTitle = new QLineEdit(pic);
    m_favTitle->setObjectName(QStringLiteral("FavTitle"));
    m_favTitle->setGeometry(14, 88, 143, 21);
    m_favTitle->setFrame(false);
    m_favTitle->setFont(controls::InterfaceFont(10.5));
    m_favTitle->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(231,230,230); padding: 0px; }"));
    connect(m_favTitle, &QLineEdit::textChanged, this, &BookmarkCard::TitleChanged);
    // The title box has the address box's long press.
    new EventHook(m_favTitle, [this](QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            Layer().AddressBox().TouchPress();
        else if (e->type() == QEvent::MouseButtonRelease)
            Layer().AddressBox().TouchRelease();
        return false;
    });

    const struct
    {
        const char* name;
        QImage picture;
        QPoint at;
        int gray;
    } buttons[] = {
        { "Fav_Ok", pictures::FavConfirm(), QPoint(156, 84), 7 },
        { "Fav_Close", pictures::FavDelete(), QPoint(184, 83), 6 },
        { "Fav_CloseT", pictures::FavClose(), QPoint(184, 8), 6 },
    };
    for (const auto& b : buttons) {
        PngImage* button = NewImage(pic, QLatin1String(b.name), b.picture);
        button->setGeometry(QRect(b.at, QSize(30, 30)));
        button->SetGrayScale(b.gray);
        button->SetOpacity(kButtonRest);
        button->SetShadowColor(0);
        button->OffsetShadow(-2, -2);
        connect(button, &PngImage::MouseEnter, button, [button] { button->FadeInOut(kButtonHover); });
        connect(button, &PngImage::MouseExit, button, [button] { button->FadeInOut(kButtonRest); });
        connect(button, &PngImage::MouseDown, button, [button](qint16, qint16, float, float) {
            button->FadeInOut(kButtonHover);
            button->SetShadowEnabled(true);
        });
        connect(button, &PngImage::MouseUp, button, [button](qint16, qint16, float, float) {
            button->FadeInOut(kButtonRest);
            button->SetShadowEnabled(false);
        });
    }
    connect(Image(QStringLiteral("Fav_Ok")), &PngImage::Click, this, [this](qint16) { Ok(); });
    connect(Image(QStringLiteral("Fav_Close")), &PngImage::Click, this, [this](qint16) { DeletePressed(); });
    connect(Image(QStringLiteral("Fav_CloseT")), &PngImage::Click, this, [this](qint16) { OutsideClick(); });

    m_favCombo = Add(new controls::Combo(pic), QStringLiteral("Fav_Combo"));
    m_favCombo->move(12, 156);
    m_favCombo->SetSizeTwips(193 * 15, 29 * 15);
    m_favCombo->SetFont(controls::InterfaceFont(9));
    // A chooser left disabled greys its text and ignores presses on it: the card's is live.
    m_favCombo->SetForeColor(qint32(0x80000012)); // the system's button text
    m_favCombo->SetEnabled(true);
    connect(m_favCombo, &controls::Combo::Click, this, &BookmarkCard::ComboClick);

    m_newFld = new controls::mTextBox(pic, Clock());
    m_newFld->setObjectName(QStringLiteral("mNewFld"));
    m_newFld->setGeometry(12, 153, 194, 35);
    m_newFld->SetTipText(QStringLiteral("请输入新收藏目录名称"));
    m_newFld->hide();
    m_newFld->raise();
}

void BookmarkCard::Close()
{
    if (QWidget* pic = Control(QStringLiteral("Fav_Pic")))
        pic->setVisible(false);
    FadeTo(QStringLiteral("Fav_Bj"), 49);
}

void BookmarkCard::Show(const QPixmap& picture, const QString& title, const QString& url, bool stored, qint16 left)
{
    PngImage* bj = Image(QStringLiteral("Fav_Bj"));
    const QImage card = CardPicture(stored);
    const QSize size = card.isNull() ? bj->size() : card.size();
    const int width = Layer().width();
    const int height = Layer().height();
    const QPoint place = stored ? QPoint(qBound(0, int(left), qMax(0, width - size.width())), height - size.height())
                                : QPoint(61, 41);
    // The same bookmark asked for again, at the same place, while its card opens or stands: what
    // the person may already have typed into it stays.
    if (OpenOrOpening(QStringLiteral("Fav_Bj")) && title == m_favStoredName && url == m_favStoredUrl
        && bj->pos() == place && bj->size() == size)
        return;
    SetPicture(picture);
    emit Layer().ChangeSize();
    auto* pic = static_cast<PictureBox*>(Control(QStringLiteral("Fav_Pic")));
    if (!card.isNull()) {
        bj->LoadImage_FromStdPicture(card);
        bj->resize(card.size());
        pic->SetPicture(card.copy(QRect(kContentOffset, kContentSize)));
    }
    bj->move(place);
    pic->move(bj->pos() + kContentOffset);
    bj->SetOpacity(0);

    const FavoriteParts parts = SplitFavoriteTag(title, url);
    m_favStoredName = title;
    m_favStoredUrl = url;
    m_favWasStored = false;
    if (m_data) {
        const shell::PairedList& fav = m_data->Fav();
        for (int i = 0; i < fav.Count() && !m_favWasStored; ++i)
            m_favWasStored = fav.Name(i) == title && fav.Url(i) == url;
    }
    m_favTitle->setText(parts.title);
    m_favEditUrl = parts.address;

    emit Layer().ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Fav_"), { QStringLiteral("Fav_Pic") });
    pic->raise();

    m_favCombo->Clear();
    m_favCombo->AddItem(RootFolderName());
    if (m_data)
        for (const QString& folder : m_data->FavPathName())
            m_favCombo->AddItem(folder);
    m_favCombo->AddItem(kNewFolder);
    m_newFld->hide();
    m_newFld->SetText(QString());
    m_favCombo->SetText(parts.folder);
    bj->FadeInOut(50);
}

void BookmarkCard::Fade(qint32 opacity)
{
    QWidget* pic = Control(QStringLiteral("Fav_Pic"));
    switch (opacity) {
    case 50:
        FadeTo(QStringLiteral("Fav_Bj"), 100); // the content waits for the full card
        break;
    case 100:
        pic->setVisible(true);
        m_favTitle->setFocus(Qt::OtherFocusReason);
        m_favTitle->end(false);
        break;
    case 49:
        FadeTo(QStringLiteral("Fav_Bj"), 0);
        break;
    case 0:
        pic->setVisible(false);
        HideLayer();
        break;
    default:
        break;
    }
}

void BookmarkCard::TitleChanged()
{
    if (m_favFiltering)
        return;
    const QString text = m_favTitle->text();
    const QString clean = FilterFavoriteText(text);
    if (clean == text)
        return;
    // The caret keeps its place among the characters that stay.
    const int caret = int(FilterFavoriteText(text.left(m_favTitle->cursorPosition())).size());
    m_favFiltering = true;
    m_favTitle->setText(clean);
    m_favTitle->setCursorPosition(qMin(caret, int(clean.size())));
    m_favFiltering = false;
}

void BookmarkCard::ComboClick()
{
    if (m_favCombo->Text() != kNewFolder)
        return;
    m_newFld->show();
    m_newFld->raise();
    m_newFld->tChangeType(true);
}

void BookmarkCard::Ok()
{
    QString tag;
    if (!m_newFld->isHidden()) {
        // A new folder's name obeys the title's rule; left empty it means the root folder.
        if (m_newFld->Editing())
            m_newFld->tChangeType(false);
        tag = FolderTag(FilterFavoriteText(m_newFld->Text()));
    } else {
        tag = FolderTag(m_favCombo->Text());
    }
    const QString title = m_favTitle->text();
    OutsideClick();
    emit Layer().FavEdit(title, m_favEditUrl, tag);
}

void BookmarkCard::DeletePressed()
{
    const QString title = m_favTitle->text();
    OutsideClick();
    emit Layer().FavDelete(title);
}

// ---- the layer's members for this card

void nMenu::aShowAddFav(
    const QPixmap& mCutScreenPic, const QString& iFavTitle, const QString& iFavUrl, bool iHave, qint16 iLeft)
{
    Bookmark().Show(mCutScreenPic, iFavTitle, iFavUrl, iHave, iLeft);
}

} // namespace panels
