// The install question: before a store's installer is fetched and run, the person is asked in the
// browser's own card, over the veil the message box uses. Nothing the page does can answer it: the
// card covers the browser area and holds every key, 取消 has the focus, and 安装 counts only once
// the card has stood a second with no press, release or key in that time, with the window active
// and nothing over the card. Input on its way never answers: a press or key before that second
// starts the wait again, and so does one that comes within half a second of the one before it (a
// game's clicks, typing, a held key), however long the card has stood. The card stands at a place
// drawn for each question, so a page cannot pace clicks to where 安装 will be; and a click counts
// only when the pointer came onto the armed 安装 (a pointer resting there since before does not)
// and both its press and its release were on it. The keys reach 安装 only by a Tab made once the
// card is armed, after which 安装 needs a quiet second of its own, and any key that is not the
// card's own sends the focus back to 取消; Enter and Space answer the button with the keys, which
// wears a ring. Until 安装 counts the card says so under it. Every way out other than 安装 (取消,
// Esc, the close glyph, the page's tab closing or navigating, another card taking the layer)
// answers no. The answer leaves as it is given; the card fades out after it.

#include "panels/layer/InstallCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "panels/layer/InstallCardPlace.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/ToolBoxCard.h"
#include "panels/layer/nMenu.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace panels {

using imaging::PngImage;

namespace {

// The lines of the card's face, inside its 354 px box: who asks, what, and the warning, which
// keeps two whole lines of its own below them whatever the name, with room before the buttons;
// under 安装 the line that says it does not count yet.
constexpr int kTextLeft = 24;
constexpr int kTextWidth = 311;
constexpr int kFaceHeight = 206;
constexpr int kButtonsTop = 142;
// The face within the card's picture (which draws its shadow around it).
const QPoint kFaceInCard(29, 20);
// The focus ring lies this far outside the button it marks.
constexpr int kRingGap = 3;

// The text on one line of `label`, cut with an ellipsis where it does not fit.
void SetOneLine(QLabel* label, const QString& text)
{
    label->setWordWrap(false);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
}

// The mark of the button with the card's keys: a ring in the buttons' own dark blue, around the
// button, over nothing it could hide (it takes no pointer).
class FocusRing : public QWidget
{
public:
    explicit FocusRing(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x48, 0x88, 0xb7), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

} // namespace

InstallCard::InstallCard(nMenu& layer)
    : LayerCard(layer, QStringLiteral("Ins_"))
{
}

InstallCard::~InstallCard()
{
    // The watch over the application's input goes before the layer's controls do.
    delete m_watch;
}

void InstallCard::Build()
{
    const BoxCard parts = NewBoxCard(QStringLiteral("Ins_"), 18, kFaceHeight);
    connect(parts.card, &PngImage::FadeTerminated, this, &InstallCard::Fade);
    Label(QStringLiteral("Ins_Label(1)"))->setGeometry(kTextLeft, 50, kTextWidth, 18);
    QLabel* name = NewLabel(parts.box, QStringLiteral("Ins_Label(2)"), 9, Qt::black);
    name->setGeometry(kTextLeft, 70, kTextWidth, 18);
    QLabel* warning = NewLabel(parts.box, QStringLiteral("Ins_Label(3)"), 9, QColor(64, 64, 64));
    warning->setGeometry(kTextLeft, 92, kTextWidth, 36);
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    controls::mButton* cancel = NewButton(parts.box, QStringLiteral("Ins_Cancel"), QStringLiteral("取消"));
    cancel->setGeometry(6, kButtonsTop, 169, 37);
    controls::mButton* install = NewButton(parts.box, QStringLiteral("Ins_Ok"), QStringLiteral("安装"));
    install->setGeometry(179, kButtonsTop, 169, 37);
    // Neither looks like a default button: the ring shows which one Enter and Space answer.
    m_ring = new FocusRing(parts.box);
    m_ring->setObjectName(QStringLiteral("Ins_Ring"));
    QLabel* wait = NewLabel(parts.box, QStringLiteral("Ins_Wait"), 9, QColor(128, 128, 128));
    wait->setGeometry(install->x(), install->geometry().bottom() + kRingGap + 2, install->width(), 18);
    wait->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    wait->setText(QStringLiteral("请稍候…"));
    // The keys stay with the card, which moves its own focus between the two buttons. 安装 answers
    // from the card's watch over the input (Mouse), never from its own click.
    for (controls::mButton* button : { cancel, install })
        button->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &controls::mButton::Click, this, [this] { Answer(false); });
    connect(parts.close, &PngImage::Click, this, [this] { Answer(false); });

    // While the question stands every key and press of the application passes the card first;
    // meanwhile the watch only notes when the latest came.
    WatchInput();

    imaging::PngImageClock* clock = Clock() ? Clock() : imaging::PngImageClock::Default();
    m_armTimer = clock->CreateTimer([this] { Arm(); });
    m_pressLately = clock->CreateTimer([] {});
}

void InstallCard::Show(const QPixmap& mCutScreenPic, bool theme, const QString& name, const QString& asker)
{
    // One question at a time: another while one stands neither opens nor changes it.
    if (m_asking)
        return;
    SetPicture(mCutScreenPic);
    emit Layer().ChangeSize();
    Layer().ToolBox().SetTolPendingCmd(-1);
    PngImage* veil = Image(QStringLiteral("Msg_Bj2"));
    veil->SetOpacity(0);

    QLabel* title = Label(QStringLiteral("Ins_Label(0)"));
    title->setText(theme ? QStringLiteral("安装主题") : QStringLiteral("安装应用"));
    title->adjustSize();
    const QString what = theme ? QStringLiteral("主题") : QStringLiteral("应用");
    // Each on a line of its own, cut where it is too long: neither the asker nor the name can
    // push the warning off the card or write a line of their own.
    SetOneLine(Label(QStringLiteral("Ins_Label(1)")), QStringLiteral("请求来自：") + asker);
    SetOneLine(Label(QStringLiteral("Ins_Label(2)")), what + QStringLiteral("名称：") + name);
    Label(QStringLiteral("Ins_Label(3)"))
        ->setText(QStringLiteral("安装程序将会下载并在您的电脑上运行，请只安装您信任的%1。").arg(what));

    PlaceBoxCard(QStringLiteral("Ins_"));
    PlaceCard();

    emit Layer().ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Ins_"), { QStringLiteral("Ins_Pic") });
    veil->setVisible(true);

    m_asking = true;
    m_standing = false;
    m_windowAway = false;
    m_pressOnInstall = false;
    m_pointerCame = false;
    m_pressLately->Stop();
    Button(QStringLiteral("Ins_Cancel"))->SetEnabled(true);
    SetFocus(0);
    RestartWait();
    Layer().setFocus(Qt::OtherFocusReason);

    Image(QStringLiteral("Ins_Bj"))->FadeInOut(50);
}

void InstallCard::PlaceCard()
{
    PngImage* card = Image(QStringLiteral("Ins_Bj"));
    QWidget* box = Control(QStringLiteral("Ins_Pic"));
    const QRect install = Button(QStringLiteral("Ins_Ok"))->geometry().translated(kFaceInCard);
    // Every answer of the card (取消 and the close glyph too) clear of where 安装 stands on a
    // centred card, where it stood the last time, and of the pointer: none of them tells a page
    // where 安装 will be, and a click already on its way, or a page's rhythm paced to those places,
    // lands beside the card's answers and answers nothing.
    const QList<QRect> answers = { install, Button(QStringLiteral("Ins_Cancel"))->geometry().translated(kFaceInCard),
        Image(QStringLiteral("Ins_Close"))->geometry().translated(kFaceInCard) };
    const QPoint centred(int(std::nearbyint(Layer().width() / 2.0 - card->width() / 2.0)),
        int(std::nearbyint(Layer().height() / 2.0 - card->height() / 2.0)));
    QList<QRect> avoid = { install.translated(centred) };
    if (!m_lastInstall.isEmpty())
        avoid << m_lastInstall;
    imaging::PngImageClock* clock = Clock() ? Clock() : imaging::PngImageClock::Default();
    avoid << QRect(Layer().mapFromGlobal(clock->CursorPos()), QSize(1, 1));
    const int top = std::clamp(PageTop(), 0, Layer().height());
    const QPoint at = InstallCardPlace(QRect(0, top, Layer().width(), Layer().height() - top), card->size(), answers,
        avoid, *QRandomGenerator::global());
    card->move(at);
    box->move(at + kFaceInCard);
    m_lastInstall = install.translated(at);

    const QWidget* window = Layer().window();
    const auto inWindow = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    emit Layer().InstallQuestionPlaced(inWindow(box), inWindow(Button(QStringLiteral("Ins_Cancel"))),
        inWindow(Button(QStringLiteral("Ins_Ok"))));
}

void InstallCard::Fade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Ins_Pic"));
    switch (opacity) {
    case 50:
        box->setVisible(true);
        // The card stands from now on: 安装 counts once it has stood its quiet second.
        m_standing = m_asking;
        if (m_asking)
            m_armTimer->Start(kInstallArmMs);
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
            HideLayer();
        break;
    default:
        break;
    }
}

void InstallCard::EndAsking()
{
    m_asking = false;
    m_standing = false;
    m_armed = false;
    m_pressOnInstall = false;
    m_armTimer->Stop();
}

void InstallCard::Answer(bool install)
{
    if (!m_asking || Answered(QStringLiteral("Ins_Bj")))
        return;
    const bool yes = install && m_armed;
    EndAsking();
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
    FadeTo(QStringLiteral("Ins_Bj"), 49);
    // The answer is final from here on; the page needs not wait for the card's fade.
    QMetaObject::invokeMethod(this, [this, yes] { emit Layer().InstallQuestionAnswered(yes); }, Qt::QueuedConnection);
}

void InstallCard::Withdraw()
{
    Answer(false);
}

void InstallCard::SetFocus(int button)
{
    m_focus = button;
    const QWidget* focused = Button(button == 1 ? QStringLiteral("Ins_Ok") : QStringLiteral("Ins_Cancel"));
    m_ring->setGeometry(focused->geometry().adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap));
    m_ring->raise();
    m_ring->setVisible(true);
}

QRect InstallCard::InstallQuestionArea() const
{
    if (Layer().isHidden() || !Shown(QStringLiteral("Ins_Bj")))
        return {};
    return Image(QStringLiteral("Ins_Bj"))->geometry().adjusted(14, 14, -14, -14);
}


void InstallCard::Close() { Answer(false); }

bool InstallCard::AwaitsAnswer() const { return m_asking; }

// Tab moves between its two buttons and never out of the card; Enter is a key of its own.
bool InstallCard::OwnsKeys() const { return Shown(QStringLiteral("Ins_Bj")); }

bool InstallCard::KeyPress(QKeyEvent*)
{
    // The answered card swallows what comes while it fades out; while it asks, its watch has
    // taken every key before any widget sees it.
    return Shown(QStringLiteral("Ins_Bj"));
}

void InstallCard::Hidden()
{
    if (!m_asking)
        return;
    // Another card takes the layer before the question was answered: that is a no.
    EndAsking();
    nMenu& layer = Layer();
    QMetaObject::invokeMethod(&layer, [&layer] { emit layer.InstallQuestionAnswered(false); }, Qt::QueuedConnection);
}

bool InstallCard::Filter(QObject* watched, QEvent* e)
{
    return e->type() == QEvent::KeyPress && m_asking && Layer().isAncestorOf(qobject_cast<QWidget*>(watched))
        && KeyPress(static_cast<QKeyEvent*>(e));
}

// ---- the layer's members for this card

void nMenu::aShowInstallQuestion(const QPixmap& mCutScreenPic, bool theme, const QString& name, const QString& asker)
{
    Install().Show(mCutScreenPic, theme, name, asker);
}

// Without building the cards: no question stands before they are built.
void nMenu::WithdrawInstallQuestion() { m_cardSet->install->Withdraw(); }

} // namespace panels
