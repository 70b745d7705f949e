#include "panels/layer/nMenu.h"

#include "controls/button/mButton.h"
#include "controls/common/RepeatingTimer.h"
#include "controls/common/SkinCommon.h"
#include "controls/timer/mTimer.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/AddressBoxCard.h"
#include "panels/layer/AppBoxPanel.h"
#include "panels/layer/BookmarkCard.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/FourWayMenu.h"
#include "panels/layer/HistoryCard.h"
#include "panels/layer/InstallCard.h"
#include "panels/layer/LayerCards.h"
#include "panels/layer/MessageBoxCard.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/NoticeBar.h"
#include "panels/layer/PagePropsCard.h"
#include "panels/layer/PrivacyBanner.h"
#include "panels/layer/QuickLinkEditor.h"
#include "panels/layer/SearchChooserCard.h"
#include "panels/layer/SettingsTip.h"
#include "panels/layer/ThemeHint.h"
#include "panels/layer/TileMenu.h"
#include "panels/layer/ToolBoxCard.h"
#include "controls/window/WindowUtils.h"
#include "platform/Trace.h"
#include "platform/StartMarks.h"
#include "platform/process/ProcessList.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

namespace panels {

using imaging::PngImage;

nMenu::nMenu(QWidget* parent, imaging::PngImageClock* clock, Build build)
    : QWidget(parent)
    , m_clock(clock)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setVisible(false); // until the first opening asks the host to show it
    // The layer measures in pixels: its image controls report mouse positions in pixels too.
    PngImage::MarkAsContainer(this);
    PngImage::SetContainerScaleMode(this, 3);
    m_cardSet = std::make_unique<LayerCards>(*this);
    m_cards = m_cardSet->protocolOrder;
    if (build == Build::Now)
        BuildCards();
}

nMenu::~nMenu() = default;

void nMenu::BuildCards()
{
    if (m_cardsBuilt)
        return;
    m_cardsBuilt = true;
    // Creation order is stacking order: the veil lies below everything else, the install question
    // above every other card.
    m_cardSet->messageBox->Build();
    BuildPlaceholders();
    for (LayerCard* card : m_cardSet->stackingOrder)
        card->Build();
    Control(QStringLiteral("Msg_Bj2"))->lower();
    platform::StartMark("panel cards made");
}

// ---- registry ------------------------------------------------------------------------------

void nMenu::EnsureCards() const
{
    if (!m_cardsBuilt)
        const_cast<nMenu*>(this)->BuildCards();
}

const std::vector<QPointer<QWidget>>& nMenu::Registry() const
{
    EnsureCards();
    return m_registry;
}

void nMenu::Register(QWidget* control, const QString& name)
{
    control->setObjectName(name);
    control->setVisible(false);
    control->installEventFilter(this); // its input passes the answered-card check
    m_registry.emplace_back(control);
}

QWidget* nMenu::Control(const QString& name) const
{
    EnsureCards();
    for (const auto& c : m_registry)
        if (c && c->objectName() == name)
            return c;
    return nullptr;
}

PngImage* nMenu::Image(const QString& name) const
{
    return qobject_cast<PngImage*>(Control(name));
}

controls::mButton* nMenu::Button(const QString& name) const
{
    return qobject_cast<controls::mButton*>(Control(name));
}

QLabel* nMenu::Label(const QString& name) const
{
    return qobject_cast<QLabel*>(Control(name));
}

bool nMenu::Shown(const QString& name) const
{
    if (!m_cardsBuilt)
        return false; // nothing of a card is on view before it is built
    const QWidget* c = Control(name);
    return c && !c->isHidden();
}

// Hidden carriers of the cards built elsewhere, under their own names, so that the outside
// click, Enter and the wheel already see every card in their fixed order.
// A card that is built takes the place of its hidden placeholder carrier.
void nMenu::DropPlaceholder(const QString& name)
{
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it) {
        if (*it && (*it)->objectName() == name) {
            delete it->data();
            m_registry.erase(it);
            return;
        }
    }
}

void nMenu::BuildPlaceholders()
{
    const QStringList images = { "Fav_Bj", "Fav_Pic", "His_Bj", "Tol_Pic", "Tol_SearchTextBj", "Url_Pic",
        "Dwn_Bj", "Ndw_Bj", "Msr_U", "Msr_D", "Msr_L", "Msr_R", "Msr_N", "App_Bj", "Sch_Bj", "Qm_Bj", "Qm_tp",
        "Qm_Up", "Qle_Bj" };
    const auto carrier = [this](const QString& name) {
        auto* img = new PngImage(this);
        if (m_clock)
            img->SetClock(m_clock);
        Register(img, name);
    };
    for (const QString& name : images)
        carrier(name);
    for (int i = 0; i < 3; ++i)
        for (const char* arm : { "Msr_Um", "Msr_Lm", "Msr_Rm", "Msr_Dm" })
            carrier(QStringLiteral("%1(%2)").arg(QLatin1String(arm)).arg(i));
    Register(new QLineEdit(this), QStringLiteral("Url_Txt"));
}

// ---- drawing and input ---------------------------------------------------------------------

void nMenu::SetPicture(const QPixmap& picture)
{
    // While the layer is up it covers the page form: a picture taken of the form now is a picture
    // of the layer with its open card, and that card would stay on screen under the new one. The
    // page behind is still the picture the layer holds.
    if (!isHidden() && !m_picture.isNull())
        return;
    m_picture = picture;
    update();
}

void nMenu::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
}

void nMenu::mousePressEvent(QMouseEvent* e)
{
    if (m_pressingBeneath)
        return; // the press given again found the layer once more: it stops here
    // A way out (the window's close, the tab's close) is never covered by a card.
    if (m_wayOut && e->buttons() == e->button() && m_wayOut(e->position().toPoint())) {
        PressBeneath(e);
        return;
    }
    // The veil covers the whole layer while it is shown: a press anywhere is the veil's.
    if (Shown(QStringLiteral("Msg_Bj2"))) {
        m_cardSet->messageBox->VeilPressed();
        return;
    }
    const bool beneath = PressesGoBeneath() && e->buttons() == e->button();
    OutsideClick();
    if (beneath)
        PressBeneath(e);
}

// A card that leaves the page in use (the download panel, the notice bar, the settings tip): a press
// beside it closes it and goes on to what lies beneath (a page link, the address bar, a window
// button), so that the person's first click counts. Beside every other card (a question, the
// new-download dialog, a menu or box) the press stays on the layer.
bool nMenu::PressesGoBeneath() const
{
    bool passing = false;
    for (const auto& c : m_registry) {
        if (!c || c->isHidden() || c->isWindow() || c->parentWidget() != this)
            continue;
        const LayerCard* card = CardOf(c->objectName());
        if (!card || !card->LeavesPageInUse())
            return false;
        passing = true;
    }
    return passing;
}

void nMenu::PressBeneath(QMouseEvent* e)
{
    QWidget* top = window();
    QWindow* handle = top != this ? top->windowHandle() : nullptr;
    if (!handle)
        return;
    // Given again to the window with the layer out of the way, the press is the toolkit's own
    // press on the widget beneath: that widget takes the moves and the release that follow, also
    // when the layer hides before them, and the focus as a click gives it.
    const bool transparent = testAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const QPointF at = top->mapFromGlobal(e->globalPosition());
    QMouseEvent again(QEvent::MouseButtonPress, at, at, e->globalPosition(), e->button(), e->buttons(), e->modifiers(),
        e->pointingDevice());
    again.setTimestamp(e->timestamp()); // a double click is told from two clicks by the times
    m_pressingBeneath = true;
    QCoreApplication::sendEvent(handle, &again);
    m_pressingBeneath = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
}

void nMenu::keyPressEvent(QKeyEvent* e)
{
    for (LayerCard* card : m_cards)
        if (card->KeyPress(e))
            return;
    QWidget::keyPressEvent(e);
}

bool nMenu::focusNextPrevChild(bool next)
{
    // A card that owns its keys moves its own focus, and Tab never leaves it.
    for (const LayerCard* card : m_cards)
        if (card->OwnsKeys())
            return true;
    return QWidget::focusNextPrevChild(next);
}

LayerCard* nMenu::CardOf(const QString& controlName) const
{
    for (LayerCard* card : m_cards)
        if (controlName.startsWith(card->Prefix()))
            return card;
    return nullptr;
}

void nMenu::ShowPrefix(const QString& prefix, const QStringList& except)
{
    for (const auto& c : m_registry) {
        if (!c)
            continue;
        const QString name = c->objectName();
        if (name.startsWith(prefix) && !except.contains(name))
            c->setVisible(true);
    }
}

void nMenu::FadeTo(const QString& name, int opacity, int step)
{
    PngImage* img = Image(name);
    if (!img)
        return;
    if (opacity < 50)
        m_fadingOut.insert(name);
    else
        m_fadingOut.remove(name);
    img->FadeInOut(opacity, step);
    PassPressesWhileClosing();
}

// Once every card on the layer is on its way out, the layer stands only to finish the fade: a press
// then goes to the form beneath, as it would a moment later with the layer gone, instead of being
// taken as one more press beside a card that is already closing.
void nMenu::PassPressesWhileClosing()
{
    // The backgrounds the cards close by: each fades below 50 as its card goes. A card that closes
    // otherwise (the tool box's slide, the address box at once) keeps the layer while it shows.
    bool closing = false;
    for (const LayerCard* card : m_cards) {
        const QString name = card->Background();
        if (!card->ClosesByFade() || name.isEmpty() || !Shown(name))
            continue;
        if (!m_fadingOut.contains(name)) {
            closing = false;
            break;
        }
        closing = true;
    }
    for (const LayerCard* card : m_cards)
        if (closing && !card->ClosesByFade() && Shown(card->OpenBy()))
            closing = false;
    if (testAttribute(Qt::WA_TransparentForMouseEvents) != closing)
        setAttribute(Qt::WA_TransparentForMouseEvents, closing);
}

// The card of `background` stands or is still fading in (not closing): opening it again must leave
// its fade and its face as they are, so that a command repeated by an app changes nothing on the
// screen.
bool nMenu::OpenOrOpening(const QString& background) const
{
    return !isHidden() && Shown(background) && !m_fadingOut.contains(background);
}

// ---- answers are final -----------------------------------------------------------------------

// Answers are final. A card has given its answer once its background has begun to fade out (every
// card closes by a fade below 50); until the next opening, presses and keys on its controls are
// dropped and Enter passes it by, so nothing done during the fade-out can turn the answer around.
bool nMenu::Answered(const QString& background) const
{
    return m_fadingOut.contains(background) && Shown(background);
}

bool nMenu::OnAnsweredCard(const QObject* control) const
{
    const auto* widget = qobject_cast<const QWidget*>(control);
    if (!widget || !isAncestorOf(widget))
        return false;
    // A card's controls share its prefix; its background says whether it has answered.
    const QString name = widget->objectName();
    if (name.indexOf(QLatin1Char('_')) <= 0)
        return false;
    const LayerCard* card = CardOf(name);
    return card && !card->Background().isEmpty() && Answered(card->Background());
}

bool nMenu::DropInputOfAnsweredCard(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!OnAnsweredCard(watched))
            return false;
        m_droppedPress = watched; // the control never saw the press: it sees no release either
        return true;
    case QEvent::MouseButtonRelease: {
        auto* release = static_cast<QMouseEvent*>(e);
        if (m_droppedPress && watched == m_droppedPress) {
            if (release->buttons() == Qt::NoButton)
                m_droppedPress = nullptr;
            return true;
        }
        if (m_movingRelease || !OnAnsweredCard(watched))
            return false;
        // Pressed before the answer, let go after it: the release ends the press off the
        // control, so that it clicks nothing.
        const QPointF off(-10000, -10000);
        QMouseEvent moved(QEvent::MouseButtonRelease, off, release->globalPosition() + off - release->position(),
            release->button(), release->buttons(), release->modifiers(), release->pointingDevice());
        m_movingRelease = true;
        QCoreApplication::sendEvent(watched, &moved);
        m_movingRelease = false;
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return OnAnsweredCard(watched);
    default:
        return false;
    }
}

bool nMenu::eventFilter(QObject* watched, QEvent* e)
{
    // While the download list waits for a press's release, the layer also watches the application.
    m_cardSet->downloads->WatchRelease(e);
    if (DropInputOfAnsweredCard(watched, e))
        return true;
    for (LayerCard* card : m_cards)
        if (card->Filter(watched, e))
            return true;
    return QWidget::eventFilter(watched, e);
}

// ---- members of the protocol ---------------------------------------------------------------

void nMenu::aHideAll()
{
    if (!m_cardsBuilt)
        return; // no card to hide
    for (LayerCard* card : m_cards)
        card->Hidden();
    m_fadingOut.clear(); // every card closed: the next opening takes a new answer
    m_standsFor = 0;     // the next card stands for the page it is opened for
    for (const auto& c : m_registry) {
        if (!c || c->objectName().startsWith(QLatin1String("Mn")))
            continue;
        if (!c->isHidden())
            c->setVisible(false);
    }
    PassPressesWhileClosing(); // nothing is closing now: the next card takes the presses again
}

void nMenu::HideControl()
{
    // A focused box hidden with its card would pass the keys to the next widget of the window
    // (the page, which then loses them again to the page view): the box lets go first, and
    // the keys go once, to the page.
    if (QWidget* focused = window()->focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    aHideAll();
    emit ChangeVisible(false);
    // From here on the page and the window's own buttons take the clicks the layer took.
    if (platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("layer hidden"));
    // An opening that waited for the answer comes now, once this event is done.
    if (!m_waitingOpenings.Empty())
        QMetaObject::invokeMethod(this, &nMenu::ShowNextWaiting, Qt::QueuedConnection);
}

bool nMenu::AwaitsAnswer() const
{
    if (!m_cardsBuilt || isHidden())
        return false;
    for (const LayerCard* card : m_cards)
        if (card->AwaitsAnswer())
            return true;
    return false;
}

void nMenu::ShowWhenFree(std::function<void()> open, PageKey page, Opening kind)
{
    if (!AwaitsAnswer() && m_waitingOpenings.Empty()) {
        OpenFor(open, page);
        return;
    }
    if (m_waitingOpenings.Add(std::move(open), page, kind))
        emit OpeningWaits(true);
}

void nMenu::OpenFor(const std::function<void()>& open, PageKey page)
{
    open();
    m_standsFor = isHidden() ? 0 : page;
}

void nMenu::ShowNextWaiting()
{
    if (m_waitingOpenings.Empty() || AwaitsAnswer())
        return;
    const panels::WaitingOpenings::Entry next = m_waitingOpenings.Take();
    emit OpeningWaits(false);
    OpenFor(next.open, next.page);
    // One at a time: the next comes when the layer goes again, or now if this one opened nothing.
    if (!m_waitingOpenings.Empty() && isHidden())
        QMetaObject::invokeMethod(this, &nMenu::ShowNextWaiting, Qt::QueuedConnection);
}

void nMenu::PageGone(PageKey page)
{
    if (page == 0)
        return;
    m_waitingOpenings.DropPage(page);
    if (StandsFor() == page)
        HideControl(); // at once: the next page's click must not find the gone page's card
}

void nMenu::AnswerNoToAll()
{
    m_waitingOpenings.Clear();
    if (!isHidden())
        HideControl();
}

void nMenu::OutsideClick()
{
    EnsureCards();
    for (LayerCard* card : m_cards) {
        const QString open = card->OpenBy();
        if (!open.isEmpty() && Shown(open)) {
            card->Close();
            return;
        }
    }
    // Nothing open, or a hint without a way out of its own: were it left up, the layer would take
    // every press and the page could not be used.
    HideControl();
}

LayerCard* nMenu::EnterCard() const
{
    for (LayerCard* card : m_cards)
        if (card->TakesEnter() && Shown(card->Background()))
            return card;
    return nullptr;
}

controls::mButton* nMenu::DefaultButton() const
{
    const LayerCard* card = EnterCard();
    return card ? card->DefaultButton() : nullptr;
}

// The keys of a card with a default button: the button takes the focus once the card stands, so
// Space presses it; the layer takes the focus back before the card's content goes (KeepKeysFrom),
// so no key wanders on to whatever widget would come next.
void nMenu::FocusDefaultButton()
{
    controls::mButton* button = DefaultButton();
    if (!button || !button->isVisible())
        return;
    // A text box the user is typing in keeps the keys.
    if (QWidget* focused = window()->focusWidget(); focused && isAncestorOf(focused) && focused->isVisible()
        && focused != button && !qobject_cast<controls::mButton*>(focused))
        return;
    button->setFocus(Qt::OtherFocusReason);
}

void nMenu::KeepKeysFrom(const QWidget* content)
{
    QWidget* focused = window()->focusWidget();
    if (focused && content && (focused == content || content->isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
}

void nMenu::setOKCommand()
{
    // Enter is the access key of the open card's default button; a card that has already
    // answered keeps its answer.
    for (const LayerCard* card : m_cards)
        if (card->OwnsKeys())
            return; // it takes Enter as a key of its own, never through the shortcut
    if (LayerCard* card = EnterCard(); card && !Answered(card->Background()))
        card->Enter();
}

void nMenu::SetScroll(bool ScrollUp)
{
    if (!m_cardsBuilt)
        return; // no list card open
    // Each list card takes the notch on its own, only when fully open.
    const auto open = [this](const QString& name) {
        PngImage* img = Image(name);
        return img && !img->isHidden() && img->Opacity() == 100;
    };
    for (LayerCard* card : m_cards)
        if (!card->Background().isEmpty() && open(card->Background()))
            card->Wheel(ScrollUp);
}

} // namespace panels
