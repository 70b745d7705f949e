/*
 * Builds a fixed-size link tile from stacked image layers, labels and a search box, and turns
 * pointer and key input into signals for its host. The setters store a value and then refresh the
 * child widgets; type and address together decide m_template, and the search box opens only while
 * that is not empty. Set the type before the address, since Setql_Type does no template lookup,
 * and the address before the picture, since zSetPic shows a placeholder while the address is
 * empty. Events of the search box and its children arrive through eventFilter. Fades, lost focus
 * and the pointer entering or leaving the tile all end in HideSearchBox.
 */
#include "controls/quicklink/mQuickLink.h"
#include "imaging/control/InputCodes.h"

#include "controls/common/SkinCommon.h"
#include "controls/quicklink/QuickLinkSites.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "imaging/control/SkinResource.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace controls {

namespace {

using imaging::ButtonCode;

constexpr int kWidth = 200;
constexpr int kHeight = 140;
const QString kTipText = QStringLiteral("输入关键字字在这个网站搜索");

// Makes an image layer that takes no mouse input, so a press over it goes to what lies beneath:
// the tile for the page and strip, the search box for its background and small magnifier. A click
// on that magnifier therefore runs the search through the box's own release handling.
imaging::PngImage* MakeLayer(QWidget* parent, const QRect& geometry)
{
    auto* img = new imaging::PngImage(parent);
    img->setAttribute(Qt::WA_TransparentForMouseEvents);
    img->SetScaleMethod(1);
    img->setGeometry(geometry);
    return img;
}

QLabel* MakeLabel(QWidget* parent, const QRect& geometry, double points, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setFont(InterfaceFont(points));
    // Plain text keeps a caption that holds HTML tags from being rendered; it is shown letter for
    // letter.
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

// A skin picture with every pixel made white, its alpha kept.
QImage WhiteGlyph(const QString& type, const QString& name)
{
    // ARGB32 gives four bytes a pixel with the colour not multiplied by alpha, which the QRgb row
    // access and the plain white below both need. Data that yields no image leaves the height at
    // 0, and a null image is returned.
    QImage img
        = QImage::fromData(imaging::ReadSkinResource(type, name)).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Only the alpha survives: 0x80336699 becomes 0x80FFFFFF, so soft edges stay soft.
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgba(255, 255, 255, qAlpha(row[x]));
    }
    return img;
}


} // namespace

mQuickLink::mQuickLink(QWidget* parent)
    : QWidget(parent)
{
    // With this attribute Qt does not clear the background, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on the tile takes the focus from the search field, whose FocusOut then closes the
    // search box.
    setFocusPolicy(Qt::ClickFocus);
    imaging::PngImage::MarkAsContainer(this);
    imaging::PngImage::SetContainerScaleMode(this, 3);
    m_tipRightClick = [] { DoTouchRightClick(); };

    // From the bottom of the stacking order up.
    m_page = MakeLayer(this, QRect(-1, -1, kWidth + 2, kHeight + 2));
    m_page->SetOpacity(90);
    m_page->SetShadowOpacity(30);
    m_page->SetShadowOffsetX(0);
    m_page->SetShadowOffsetY(0);
    m_page->SetShadowDepth(4);

    // The strip starts at 110 and is 34 high, so its last 4 pixels fall below the tile's edge at
    // 140 and are cut off.
    m_strip = MakeLayer(this, QRect(0, 110, kWidth, 34));
    // Alpha 179 of 255 is about 70 percent black in the picture itself. The layer's opacity, 35 at
    // rest and 70 under the pointer, applies on top of it.
    QImage dark(4, 4, QImage::Format_ARGB32);
    dark.fill(QColor(0, 0, 0, 179));
    m_strip->LoadImage_FromStdPicture(dark);
    m_strip->SetOpacity(35);

    m_captionLabel = MakeLabel(this, QRect(12, 113, 177, 20), 10.5, Qt::white);
    // Lies at 144, below the 140 high tile, so it is not seen. Its text still matters: it is the
    // address that the click signals carry.
    m_urlLabel = MakeLabel(this, QRect(16, 144, 172, 17), 8.25, QColor(0xE0, 0xE0, 0xE0));

    // Not built by MakeLayer, because this icon has to receive the mouse: hovering or clicking it
    // opens the search box.
    m_searchIcon = new imaging::PngImage(this);
    m_searchIcon->setGeometry(176, 118, 14, 14);
    m_searchIcon->SetScaleMethod(1);
    // The glass in white: it stands on the dark strip.
    m_searchIcon->LoadImage_FromStdPicture(
        WhiteGlyph(QStringLiteral("CONTROLS"), QStringLiteral("QLSEARCH")));
    m_searchIcon->SetOpacity(20);
    m_searchIcon->hide();
    connect(m_searchIcon, &imaging::PngImage::MouseEnter, this, &mQuickLink::ShowSearchBox);
    connect(m_searchIcon, &imaging::PngImage::Click, this, [this](qint16) { ShowSearchBox(); });

    // The site search box over the strip.
    m_searchBox = new QWidget(this);
    m_searchBox->setGeometry(0, 110, kWidth, 30);
    m_searchBox->setAutoFillBackground(true);
    QPalette boxPal = m_searchBox->palette();
    boxPal.setColor(QPalette::Window, Qt::white);
    m_searchBox->setPalette(boxPal);
    m_searchBox->installEventFilter(this);
    m_searchBox->hide();
    m_searchBack = MakeLayer(m_searchBox, QRect(0, 0, kWidth, 30));
    m_searchBack->SetOpacity(100);
    // A fade that ends at any other opacity, such as the fade back to 100, leaves the box open.
    connect(m_searchBack, &imaging::PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity == 0)
            HideSearchBox();
    });
    m_searchIcon2 = MakeLayer(m_searchBox, QRect(176, 8, 14, 14));
    m_searchIcon2->LoadImage_FromResource(QStringLiteral("CONTROLS"), QStringLiteral("QLSEARCH"));
    m_searchIcon2->SetOpacity(50);
    m_searchText = new QLineEdit(m_searchBox);
    m_searchText->setGeometry(8, 6, 161, 18);
    m_searchText->setFont(InterfaceFont(9));
    m_searchText->setFrame(false);
    m_searchText->setStyleSheet(QStringLiteral("QLineEdit { background: white; padding: 0px; }"));
    m_searchText->installEventFilter(this);
    m_searchText->setMouseTracking(true);
    connect(m_searchText, &QLineEdit::textChanged, this, &mQuickLink::UpdateSearchTip);
    // The tip covers most of the empty field and so takes the pointer input meant for it.
    // eventFilter hands the focus on to the field.
    m_searchTip = new QWidget(m_searchBox);
    m_searchTip->setGeometry(11, 4, 157, 20);
    m_searchTip->setAutoFillBackground(true);
    m_searchTip->setPalette(boxPal);
    m_searchTip->installEventFilter(this);
    m_searchTip->setMouseTracking(true);
    m_searchTipLabel = new QLabel(kTipText, m_searchTip);
    m_searchTipLabel->setGeometry(0, 2, 156, 17);
    m_searchTipLabel->setFont(InterfaceFont(9));
    QPalette tipPal = m_searchTipLabel->palette();
    tipPal.setColor(QPalette::WindowText, OleColour(0xE0E0E0));
    m_searchTipLabel->setPalette(tipPal);
    m_searchTipLabel->installEventFilter(this);
    m_searchTipLabel->setMouseTracking(true);

    setFixedSize(kWidth, kHeight);
    // Runs once the child widgets exist, as it writes to the labels, strip and page. With caption
    // and address still empty it starts the tile in the unfilled look.
    Ql_ChangeType();
}

mQuickLink::~mQuickLink() = default;

// ---- properties ----------------------------------------------------------------------------

void mQuickLink::Setql_Url(const QString& url)
{
    m_url = url;
    CmdSchDetermineType();
    Ql_ChangeType();
}

// Changes the placeholder picture but leaves the search template as it is; the next change of
// address or caption looks it up under the new type.
void mQuickLink::Setql_Type(const QString& type)
{
    m_type = type;
    ShowPlaceholder();
}

void mQuickLink::Setql_Caption(const QString& caption)
{
    m_caption = caption;
    Ql_ChangeType();
}

// Fills the three fields directly instead of through the setters, so the template lookup runs when
// type and address are both known.
void mQuickLink::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    m_caption = bag.ReadProperty(QStringLiteral("ql_Caption"), QString()).toString();
    m_url = bag.ReadProperty(QStringLiteral("ql_Url"), QString()).toString();
    m_type = bag.ReadProperty(QStringLiteral("ql_Type"), QString()).toString();
    Ql_ChangeType();
    CmdSchDetermineType();
    ShowPlaceholder();
}

// An empty string equals the default given as the third argument; a tile with all three values
// empty leaves the store empty.
void mQuickLink::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("ql_Caption"), m_caption, QString());
    bag.WriteProperty(QStringLiteral("ql_Url"), m_url, QString());
    bag.WriteProperty(QStringLiteral("ql_Type"), m_type, QString());
}

// Brings the labels, the strip and the search state in line with the stored fields. Only the label
// gets the shortened caption; m_caption keeps the full text for WriteProperties.
void mQuickLink::Ql_ChangeType()
{
    m_captionLabel->setText(
        QFontMetrics(m_captionLabel->font()).elidedText(m_caption, Qt::ElideRight, m_captionLabel->width()));
    m_urlLabel->setText(m_url);
    // Either text is enough for the filled look, while the hover fades ask for both (see
    // BothLabelsHoldText).
    m_filled = !(m_caption.isEmpty() && m_url.isEmpty());
    m_strip->setVisible(m_filled);
    m_urlLabel->setVisible(m_filled);
    m_captionLabel->setVisible(m_filled);
    m_page->show();
    update();
    CmdSchDetermineType();
}

void mQuickLink::ShowPlaceholder()
{
    // Any other type, the empty one included, matches neither branch and keeps the picture already
    // loaded.
    if (m_type == QStringLiteral("history"))
        m_page->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("HISTORY"));
    else if (m_type == QStringLiteral("quicklink"))
        m_page->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("ADDQL"));
    DoQLResize();
}

// A resize made here raises resizeEvent, which calls this method again; the size check ends the
// loop at the second pass. The page is laid out one pixel past each edge, which gives 202 x 142 at
// (-1, -1).
void mQuickLink::DoQLResize()
{
    if (size() != QSize(kWidth, kHeight))
        resize(kWidth, kHeight);
    m_page->setGeometry(-1, -1, width() + 2, height() + 2);
}

void mQuickLink::zSetPic(const QImage& picture)
{
    // The given picture is dropped, not kept for later, so a host that sets the address afterwards
    // has to pass it again.
    if (m_url.isEmpty()) {
        ShowPlaceholder();
        return;
    }
    m_page->LoadImage_FromStdPicture(picture);
    DoQLResize();
    update();
}

// Looks up the site template for the address. A known site shows the magnifier; an unknown one
// clears the template and also closes a search box that is still open for the earlier site.
void mQuickLink::CmdSchDetermineType()
{
    if (m_type != QStringLiteral("quicklink"))
        return;
    if (const auto templ = SearchTemplateFor(m_url)) {
        m_searchIcon->show();
        m_template = *templ;
        return;
    }
    m_template.clear();
    m_searchIcon->hide();
    HideSearchBox();
}

// ---- site search ---------------------------------------------------------------------------

bool mQuickLink::SearchBoxOpen() const
{
    // isHidden asks about the box itself, so the answer does not depend on whether the tile or its
    // window is on screen.
    return !m_searchBox->isHidden();
}

void mQuickLink::ShowSearchBox()
{
    if (m_template.isEmpty())
        return;
    // An earlier fade may have left the background at 0, so it is set back before the box shows.
    m_searchBack->SetOpacity(100);
    m_searchBox->show();
    m_searchBox->raise();
    // The field keeps its last keyword while the box is hidden, and no textChanged comes on
    // reopening, so the tip is set by hand.
    UpdateSearchTip(m_searchText->text());
    m_searchText->setFocus(Qt::OtherFocusReason);
}

void mQuickLink::HideSearchBox()
{
    m_searchBox->hide();
}

// An empty keyword closes the box without a signal. Otherwise the finished address goes to the
// host and the box stays open for another search.
void mQuickLink::RunSearch()
{
    const QString keyword = m_searchText->text();
    if (keyword.isEmpty()) {
        HideSearchBox();
        return;
    }
    emit mqlSearchText(SiteSearchAddress(m_template, keyword));
}

void mQuickLink::UpdateSearchTip(const QString& text)
{
    m_searchTip->setVisible(text.isEmpty());
}

// Turns back a fade towards 0 when the pointer returns; if that fade ran out, its end would close
// the box under the pointer.
void mQuickLink::MakeSearchBoxOpaque()
{
    m_searchBack->FadeInOut(100);
    m_searchBack->SetOpacity(100);
}

bool mQuickLink::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (watched == m_searchText) {
        if (t == QEvent::MouseMove || t == QEvent::Enter) {
            MakeSearchBoxOpaque();
        } else if (t == QEvent::KeyPress) {
            UpdateSearchTip(m_searchText->text()); // the text as it was before the key
            const auto* key = static_cast<QKeyEvent*>(e);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !m_searchText->text().isEmpty()) {
                RunSearch();
                // Consuming the key keeps the line edit from handling Return as well.
                return true;
            }
        } else if (t == QEvent::KeyRelease) {
            UpdateSearchTip(m_searchText->text());
        } else if (t == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // The field's context menu takes the focus with the popup reason, and switching
            // windows with the window reason. Neither may close the box, or the menu would lose
            // the field it belongs to.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                HideSearchBox();
        }
        return false;
    }
    if (watched == m_searchTip || watched == m_searchTipLabel) {
        if (t == QEvent::MouseMove || t == QEvent::Enter) {
            MakeSearchBoxOpaque();
        } else if (t == QEvent::MouseButtonPress) {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (watched == m_searchTipLabel && m->button() == Qt::RightButton) {
                // With the tip gone, the right click sent on release lands on the field beneath
                // it.
                m_searchTip->hide();
            } else if (watched == m_searchTip || m->button() == Qt::LeftButton) {
                m_searchText->setFocus(Qt::MouseFocusReason);
            }
            return true;
        } else if (t == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (watched == m_searchTipLabel && m->button() == Qt::RightButton && m_tipRightClick)
                m_tipRightClick();
            // Consumed because an unhandled release travels up to the search box, where RunSearch
            // would find an empty field and close the box.
            return true;
        }
        return false;
    }
    if (watched == m_searchBox) {
        if (t == QEvent::Leave) {
            // From 100 down in steps of 5 takes 20 steps, which leaves the pointer time to come
            // back.
            m_searchBack->FadeInOut(0, 5);
        } else if (t == QEvent::Enter) {
            MakeSearchBoxOpaque();
        } else if (t == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(e);
            // A press that began in the box but ended outside it starts no search.
            if (m_searchBox->rect().contains(m->position().toPoint()))
                RunSearch();
            return true;
        } else if (t == QEvent::MouseButtonPress) {
            // Stops the press here, so the tile beneath shows no pressed look and sends no
            // mqlMouseDown.
            return true;
        }
    }
    return false;
}

// ---- the tile's own pointer input ----------------------------------------------------------

bool mQuickLink::BothLabelsHoldText() const
{
    return !m_caption.isEmpty() && !m_url.isEmpty();
}

void mQuickLink::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    if (BothLabelsHoldText()) {
        m_searchIcon->FadeInOut(80);
        m_strip->FadeInOut(70);
    }
    // Sent once per entry and ahead of mqlMouseEnter, not for every movement of the pointer.
    emit mqlMouseMove();
    emit mqlMouseEnter();
    HideSearchBox();
}

void mQuickLink::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_page->SetShadowEnabled(false);
    if (BothLabelsHoldText()) {
        m_searchIcon->FadeInOut(20);
        m_strip->FadeInOut(35);
    }
    emit mqlMouseExit();
    HideSearchBox();
}

// Remembers the button, so the release can tell a real click from a button that went down
// elsewhere.
void mQuickLink::mousePressEvent(QMouseEvent* e)
{
    m_pressButton = ButtonCode(e->button());
    m_page->SetShadowEnabled(true);
    emit mqlMouseDown(m_pressButton, float(e->position().x()), float(e->position().y()));
}

void mQuickLink::mouseReleaseEvent(QMouseEvent* e)
{
    const qint16 button = ButtonCode(e->button());
    m_page->SetShadowEnabled(false);
    emit mqlMouseUp(button, float(e->position().x()), float(e->position().y()));
    // A click needs the same button and a release inside the tile. Left pressed at (30, 40) and
    // released at (250, 40) gives mqlMouseUp but no mqlClick, as x ends at 199.
    const bool click = button == m_pressButton && rect().contains(e->position().toPoint());
    m_pressButton = 0;
    if (!click)
        return;
    // Code 1 is the left button and 2 the right; a middle click sends down and up but neither
    // click signal.
    if (button == 1)
        emit mqlClick(m_urlLabel->text());
    else if (button == 2)
        emit mqlRClick(m_urlLabel->text());
}

void mQuickLink::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    DoQLResize();
}

void mQuickLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // White behind a filled tile, light grey behind an empty one. m_filled comes from
    // Ql_ChangeType, which asks for the repaint.
    p.fillRect(rect(), m_filled ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF9, 0xF9, 0xF9));
}

} // namespace controls
