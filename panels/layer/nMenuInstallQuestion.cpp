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

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/InstallCardPlace.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"

#include <QWindow>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <optional>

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

// The quiet second as the events' own times tell it: a little shorter than the card's wait, whose
// timer may run a few hundredths early.
constexpr quint64 kQuietByEventTimes = nMenu::kInstallArmMs * 9 / 10;

bool ModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The keys the card answers to itself.
bool CardKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// The text on one line of `label`, cut with an ellipsis where it does not fit.
void SetOneLine(QLabel* label, const QString& text)
{
    label->setWordWrap(false);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
}

} // namespace

// The mark of the button with the card's keys: a ring in the buttons' own dark blue, around the
// button, over nothing it could hide (it takes no pointer).
class nMenu::InsFocusRing : public QWidget
{
public:
    explicit InsFocusRing(QWidget* parent)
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

// Watches the whole application's input: while the question stands the card must see input meant
// for anything else (the page, the toolbar, a window shortcut) to tell a stream from an answer.
class nMenu::InsInputWatch : public QObject
{
public:
    explicit InsInputWatch(nMenu* layer)
        : QObject(layer)
        , m_layer(layer)
    {
        qApp->installEventFilter(this);
    }
    ~InsInputWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override { return m_layer->InsInput(watched, e); }

private:
    nMenu* m_layer;
};

void nMenu::BuildInstallQuestion()
{
    const BoxCard parts = NewBoxCard(QStringLiteral("Ins_"), 18, kFaceHeight);
    connect(parts.card, &PngImage::FadeTerminated, this, &nMenu::InsFade);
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
    m_insRing = new InsFocusRing(parts.box);
    m_insRing->setObjectName(QStringLiteral("Ins_Ring"));
    QLabel* wait = NewLabel(parts.box, QStringLiteral("Ins_Wait"), 9, QColor(128, 128, 128));
    wait->setGeometry(install->x(), install->geometry().bottom() + kRingGap + 2, install->width(), 18);
    wait->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    wait->setText(QStringLiteral("请稍候…"));
    // The keys stay with the card, which moves its own focus between the two buttons. 安装 answers
    // from the card's watch over the input (InsMouse), never from its own click.
    for (controls::mButton* button : { cancel, install })
        button->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &controls::mButton::Click, this, [this] { InsAnswer(false); });
    connect(parts.close, &PngImage::Click, this, [this] { InsAnswer(false); });

    // While the question stands every key and press of the application passes the card first;
    // meanwhile the watch only notes when the latest came.
    m_insWatch = new InsInputWatch(this);

    imaging::PngImageClock* clock = m_clock ? m_clock : imaging::PngImageClock::Default();
    m_insArmTimer = clock->CreateTimer([this] { InsArm(); });
    m_insPressLately = clock->CreateTimer([] {});
}

void nMenu::aShowInstallQuestion(const QPixmap& mCutScreenPic, bool theme, const QString& name, const QString& asker)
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
    // Each on a line of its own, cut where it is too long: neither the asker nor the name can
    // push the warning off the card or write a line of their own.
    SetOneLine(Label(QStringLiteral("Ins_Label(1)")), QStringLiteral("请求来自：") + asker);
    SetOneLine(Label(QStringLiteral("Ins_Label(2)")), what + QStringLiteral("名称：") + name);
    Label(QStringLiteral("Ins_Label(3)"))
        ->setText(QStringLiteral("安装程序将会下载并在您的电脑上运行，请只安装您信任的%1。").arg(what));

    PlaceBoxCard(QStringLiteral("Ins_"));
    InsPlaceCard();

    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("Ins_"), { QStringLiteral("Ins_Pic") });
    veil->setVisible(true);

    m_insAsking = true;
    m_insStanding = false;
    m_insWindowAway = false;
    m_insPressOnInstall = false;
    m_insPointerCame = false;
    m_insPressLately->Stop();
    Button(QStringLiteral("Ins_Cancel"))->SetEnabled(true);
    InsSetFocus(0);
    InsRestartWait();
    setFocus(Qt::OtherFocusReason);

    Image(QStringLiteral("Ins_Bj"))->FadeInOut(50);
}

void nMenu::InsPlaceCard()
{
    PngImage* card = Image(QStringLiteral("Ins_Bj"));
    QWidget* box = Control(QStringLiteral("Ins_Pic"));
    const QRect install = Button(QStringLiteral("Ins_Ok"))->geometry().translated(kFaceInCard);
    // Clear of where 安装 stands on a centred card, where it stood the last time, and of the
    // pointer: none of them tells a page where it will be.
    const QPoint centred(int(std::nearbyint(width() / 2.0 - card->width() / 2.0)),
        int(std::nearbyint(height() / 2.0 - card->height() / 2.0)));
    QList<QRect> avoid = { install.translated(centred) };
    if (!m_insLastInstall.isEmpty())
        avoid << m_insLastInstall;
    imaging::PngImageClock* clock = m_clock ? m_clock : imaging::PngImageClock::Default();
    avoid << QRect(mapFromGlobal(clock->CursorPos()), QSize(1, 1));
    const int top = std::clamp(NewDownload().PageTop(), 0, height());
    const QPoint at = InstallCardPlace(QRect(0, top, width(), height() - top), card->size(), install, avoid,
        *QRandomGenerator::global());
    card->move(at);
    box->move(at + kFaceInCard);
    m_insLastInstall = install.translated(at);

    const auto inWindow = [this](const QWidget* w) { return QRect(w->mapTo(window(), QPoint(0, 0)), w->size()); };
    emit InstallQuestionPlaced(inWindow(box), inWindow(Button(QStringLiteral("Ins_Cancel"))),
        inWindow(Button(QStringLiteral("Ins_Ok"))));
}

void nMenu::InsFade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Ins_Pic"));
    switch (opacity) {
    case 50:
        box->setVisible(true);
        // The card stands from now on: 安装 counts once it has stood its quiet second.
        m_insStanding = m_insAsking;
        if (m_insAsking)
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

void nMenu::InsRestartWait()
{
    // Said for every restart, so that what the card took of a stream can be followed.
    if (m_insArmed || m_insAsking)
        emit InstallQuestionArmed(false, m_insFocus);
    m_insArmed = false;
    m_insPressOnInstall = false;
    m_insPointerCame = false;
    Button(QStringLiteral("Ins_Ok"))->SetEnabled(false);
    Label(QStringLiteral("Ins_Wait"))->setVisible(true);
    // With the keys on 安装 the wait is longer than a second and drawn each time: keys paced to
    // a second, or to any one pace, meet 安装 before it counts.
    const int wait = m_insFocus == 1
        ? kInstallKeyArmMs + int(QRandomGenerator::global()->bounded(kInstallKeyArmMaxMs - kInstallKeyArmMs + 1))
        : kInstallArmMs;
    if (m_insStanding)
        m_insArmTimer->Start(wait);
    else
        m_insArmTimer->Stop();
}

void nMenu::InsArm()
{
    if (!m_insAsking)
        return;
    // Covered or without the keys: the wait begins again once the card is back in front.
    if (!InsUnobstructed()) {
        m_insArmTimer->Start(kInstallArmMs);
        return;
    }
    m_insArmed = true;
    // A pointer already resting on 安装 came there before the card counted anything: only once
    // it has been off 安装 does a press there count.
    imaging::PngImageClock* clock = m_clock ? m_clock : imaging::PngImageClock::Default();
    m_insPointerCame = !InsOnInstall(QPointF(clock->CursorPos()));
    emit InstallQuestionArmed(true, m_insFocus);
    Button(QStringLiteral("Ins_Ok"))->SetEnabled(true);
    Label(QStringLiteral("Ins_Wait"))->setVisible(false);
}

bool nMenu::InsUnobstructed() const
{
    // The window is away once it lost the keys, until it has them back; no other window of ours
    // may hold them meanwhile. (A window that never had the keys, as under no window manager
    // until the first click, is not away: the keys still come to it.)
    const QWidget* top = window();
    const QWidget* active = QApplication::activeWindow();
    return m_insStanding && isVisible() && !m_insWindowAway && (!active || active == top)
           && !QApplication::activePopupWidget()
           && (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == top);
}

bool nMenu::InsOnInstall(const QPointF& global) const
{
    const controls::mButton* install = Button(QStringLiteral("Ins_Ok"));
    return install->isVisible() && install->rect().contains(install->mapFromGlobal(global.toPoint()));
}

bool nMenu::InsInput(QObject* watched, QEvent* e)
{
    if (!m_insAsking) {
        // The times of the latest input, so that what follows the click or key that brought the
        // question is known for part of the same stream, however late the browser takes it.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            if (const quint64 at = static_cast<QInputEvent*>(e)->timestamp())
                m_insLastPressAt = m_insLastInputAt = at;
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            if (const quint64 at = static_cast<QInputEvent*>(e)->timestamp())
                m_insLastInputAt = at;
            break;
        default:
            break;
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Input for another window of ours (a window of its own, not the browser's) reaches it; it
    // still counts as input, and that window has the keys meanwhile, so 安装 waits.
    const bool ours = widget && widget->window() == window();
    switch (e->type()) {
    case QEvent::ShortcutOverride: {
        // Asked of the window first, then of the widget with the keys (none, at times).
        if (!ours && !(watched->isWindowType() && watched == window()->windowHandle()))
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (CardKey(key)) {
            // The card's own keys come to it as key presses, never to a window shortcut (Enter's
            // would act on every repeat of a held key).
            e->accept();
            return true;
        }
        // Any other key is typing meant for something else, also when a browser command (Ctrl+W,
        // say) takes it.
        if (!ModifierOnly(key)) {
            InsNoteInput(static_cast<QKeyEvent*>(e), true);
            InsSetFocus(0);
            InsRestartWait();
        }
        return false;
    }
    case QEvent::KeyPress:
        if (!widget)
            return false;
        if (!ours) {
            InsRestartWait();
            return false;
        }
        return InsKeyPress(static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
        if (!widget)
            return false;
        if (!ModifierOnly(static_cast<QKeyEvent*>(e)->key()) && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            // A release belongs to the key's press: the Tab that moved to 安装 starts its wait
            // again, and so does any other.
            InsNoteInput(static_cast<QKeyEvent*>(e), false);
            InsRestartWait();
        }
        return ours;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (!widget)
            return false;
        if (!ours) {
            InsRestartWait();
            return false;
        }
        return InsMouse(static_cast<QMouseEvent*>(e), e->type() != QEvent::MouseButtonRelease);
    case QEvent::MouseMove:
        // The pointer off 安装: once it comes onto it, a press there is the person's.
        if (m_insArmed && !InsOnInstall(static_cast<QMouseEvent*>(e)->globalPosition()))
            m_insPointerCame = true;
        return false;
    case QEvent::Leave:
        if (m_insArmed && watched == Button(QStringLiteral("Ins_Ok")))
            m_insPointerCame = true;
        return false;
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        InsNoteInput(static_cast<QInputEvent*>(e), true);
        InsRestartWait();
        return false;
    case QEvent::WindowDeactivate:
    case QEvent::WindowActivate:
        if (watched == window())
            m_insWindowAway = e->type() == QEvent::WindowDeactivate;
        [[fallthrough]];
    case QEvent::Hide:
    case QEvent::Show:
        // The browser's window lost or took the keys, or something of ours came or went over
        // the card: the wait starts again.
        if (widget && widget->isWindow())
            InsRestartWait();
        return false;
    case QEvent::FocusOut:
        if (watched == this)
            InsRestartWait();
        return false;
    default:
        return false;
    }
}

bool nMenu::InsNoteInput(const QInputEvent* e, bool press)
{
    // Two clocks tell a stream: the card's own (the last press or key came less than half a
    // second ago as the card saw it), and the times the system gave the events themselves, which
    // tell what came close together also when the browser took them late, all at once.
    const quint64 at = e->timestamp();
    const auto since = [at](quint64 before) -> std::optional<quint64> {
        if (at == 0 || before == 0)
            return std::nullopt;
        return at >= before ? at - before : 0;
    };
    if (!press) {
        if (at != 0)
            m_insLastInputAt = at;
        return false;
    }
    const auto sincePress = since(m_insLastPressAt);
    const auto sinceInput = since(m_insLastInputAt);
    const auto* key = e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride
        ? static_cast<const QKeyEvent*>(e) : nullptr;
    // With the keys on 安装 their own longer wait holds by the events' times too, however late
    // the browser took them.
    const quint64 quiet = m_insFocus == 1 ? quint64(kInstallKeyArmMs) * 9 / 10 : kQuietByEventTimes;
    const bool stream = m_insPressLately->IsActive() || (key && key->isAutoRepeat())
        || (sincePress && *sincePress < kInstallStreamMs) || (sinceInput && *sinceInput < quiet);
    m_insPressLately->Start(kInstallStreamMs);
    if (at != 0) {
        m_insLastPressAt = at;
        m_insLastInputAt = at;
    }
    return m_insArmed && !stream;
}

bool nMenu::InsMouse(QMouseEvent* e, bool press)
{
    if (!press) {
        // The release of the press that was on the armed 安装, also on it: the answer.
        const bool answers = m_insPressOnInstall && m_insArmed && InsOnInstall(e->globalPosition());
        InsNoteInput(e, false);
        m_insPressOnInstall = false;
        if (answers) {
            InsAnswer(true);
            return false; // the button shows its release
        }
        if (!m_insArmed)
            InsRestartWait();
        return false;
    }
    const bool counts = InsNoteInput(e, true);
    const bool onInstall = InsOnInstall(e->globalPosition());
    // A press on 安装 from a pointer that rested there since before it counted is no answer (a
    // rhythm of clicks at one place); it starts the wait again like any input.
    if (e->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && onInstall && counts
        && m_insPointerCame) {
        m_insPressOnInstall = true;
        return false;
    }
    InsRestartWait();
    // A press on 安装 that does not count is not shown as a press either.
    return onInstall;
}

bool nMenu::InsKeyPress(QKeyEvent* e)
{
    const int key = e->key();
    if (ModifierOnly(key))
        return true;
    if (key == Qt::Key_Escape) {
        InsAnswer(false);
        return true;
    }
    const bool counts = InsNoteInput(e, true);
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (counts)
            InsSetFocus(1 - m_insFocus);
        InsRestartWait();
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!counts) {
            InsRestartWait();
            return true;
        }
        InsAnswer(m_insFocus == 1);
        return true;
    default:
        // Typing meant for something else: the focus goes back to 取消.
        InsSetFocus(0);
        InsRestartWait();
        return true;
    }
}

void nMenu::InsEndAsking()
{
    m_insAsking = false;
    m_insStanding = false;
    m_insArmed = false;
    m_insPressOnInstall = false;
    m_insArmTimer->Stop();
}

void nMenu::InsAnswer(bool install)
{
    if (!m_insAsking || Answered(QStringLiteral("Ins_Bj")))
        return;
    const bool yes = install && m_insArmed;
    InsEndAsking();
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
    const QWidget* focused = Button(button == 1 ? QStringLiteral("Ins_Ok") : QStringLiteral("Ins_Cancel"));
    m_insRing->setGeometry(focused->geometry().adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap));
    m_insRing->raise();
    m_insRing->setVisible(true);
}

bool nMenu::InsKey(QKeyEvent*)
{
    // The answered card swallows what comes while it fades out; while it asks, its watch has
    // taken every key before any widget sees it.
    return Shown(QStringLiteral("Ins_Bj"));
}

QRect nMenu::InstallQuestionArea() const
{
    if (isHidden() || !Shown(QStringLiteral("Ins_Bj")))
        return {};
    return Image(QStringLiteral("Ins_Bj"))->geometry().adjusted(14, 14, -14, -14);
}

} // namespace panels
