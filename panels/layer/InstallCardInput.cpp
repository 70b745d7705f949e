// The install question's watch over the application's input: what of it is a stream, what an
// answer, and when 安装 counts.

#include "controls/button/mButton.h"
#include "imaging/control/PngImageClock.h"
#include "panels/layer/InstallCard.h"
#include "panels/layer/nMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QWindow>
#include <optional>

namespace panels {

namespace {

// The quiet second as the events' own times tell it: a little shorter than the card's wait, whose
// timer may run a few hundredths early.
constexpr quint64 kQuietByEventTimes = InstallCard::kInstallArmMs * 9 / 10;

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

} // namespace

// Watches the whole application's input: while the question stands the card must see input meant
// for anything else (the page, the toolbar, a window shortcut) to tell a stream from an answer.
class InstallCard::InputWatch : public QObject
{
public:
    InputWatch(InstallCard& card, QObject* layer)
        : QObject(layer)
        , m_card(card)
    {
        qApp->installEventFilter(this);
    }
    ~InputWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override { return m_card.Input(watched, e); }

private:
    InstallCard& m_card;
};

void InstallCard::WatchInput() { m_watch = new InputWatch(*this, &Layer()); }

void InstallCard::RestartWait()
{
    // Said for every restart, so that what the card took of a stream can be followed.
    if (m_armed || m_asking)
        emit Layer().InstallQuestionArmed(false, m_focus, m_lastInputAt);
    m_armed = false;
    m_pressOnInstall = false;
    m_pointerCame = false;
    Button(QStringLiteral("Ins_Ok"))->SetEnabled(false);
    Label(QStringLiteral("Ins_Wait"))->setVisible(true);
    // With the keys on 安装 the wait is longer than a second and drawn each time: keys paced to
    // a second, or to any one pace, meet 安装 before it counts.
    const int wait = m_focus == 1
        ? kInstallKeyArmMs + int(QRandomGenerator::global()->bounded(kInstallKeyArmMaxMs - kInstallKeyArmMs + 1))
        : kInstallArmMs;
    if (m_standing)
        m_armTimer->Start(wait);
    else
        m_armTimer->Stop();
}

void InstallCard::Arm()
{
    if (!m_asking)
        return;
    // Covered or without the keys: the wait begins again once the card is back in front.
    if (!Unobstructed()) {
        m_armTimer->Start(kInstallArmMs);
        return;
    }
    m_armed = true;
    // A pointer already resting on 安装 came there before the card counted anything: only once
    // it has been off 安装 does a press there count.
    imaging::PngImageClock* clock = Clock() ? Clock() : imaging::PngImageClock::Default();
    m_pointerCame = !OnInstall(QPointF(clock->CursorPos()));
    emit Layer().InstallQuestionArmed(true, m_focus, m_lastInputAt);
    Button(QStringLiteral("Ins_Ok"))->SetEnabled(true);
    Label(QStringLiteral("Ins_Wait"))->setVisible(false);
}

bool InstallCard::Unobstructed() const
{
    // The window is away once it lost the keys, until it has them back; no other window of ours
    // may hold them meanwhile. (A window that never had the keys, as under no window manager
    // until the first click, is not away: the keys still come to it.)
    const QWidget* top = Layer().window();
    const QWidget* active = QApplication::activeWindow();
    return m_standing && Layer().isVisible() && !m_windowAway && (!active || active == top)
           && !QApplication::activePopupWidget()
           && (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == top);
}

bool InstallCard::OnInstall(const QPointF& global) const
{
    const controls::mButton* install = Button(QStringLiteral("Ins_Ok"));
    return install->isVisible() && install->rect().contains(install->mapFromGlobal(global.toPoint()));
}

bool InstallCard::Input(QObject* watched, QEvent* e)
{
    if (!m_asking) {
        // The times of the latest input, so that what follows the click or key that brought the
        // question is known for part of the same stream, however late the browser takes it.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            if (const quint64 at = static_cast<QInputEvent*>(e)->timestamp())
                m_lastPressAt = m_lastInputAt = at;
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            if (const quint64 at = static_cast<QInputEvent*>(e)->timestamp())
                m_lastInputAt = at;
            break;
        default:
            break;
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Input for another window of ours (a window of its own, not the browser's) reaches it; it
    // still counts as input, and that window has the keys meanwhile, so 安装 waits.
    const bool ours = widget && widget->window() == Layer().window();
    switch (e->type()) {
    case QEvent::ShortcutOverride: {
        // Asked of the window first, then of the widget with the keys (none, at times).
        if (!ours && !(watched->isWindowType() && watched == Layer().window()->windowHandle()))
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
            NoteInput(static_cast<QKeyEvent*>(e), true);
            SetFocus(0);
            RestartWait();
        }
        return false;
    }
    case QEvent::KeyPress:
        if (!widget)
            return false;
        if (!ours) {
            RestartWait();
            return false;
        }
        return KeyOnCard(static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
        if (!widget)
            return false;
        if (!ModifierOnly(static_cast<QKeyEvent*>(e)->key()) && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            // A release belongs to the key's press: the Tab that moved to 安装 starts its wait
            // again, and so does any other.
            NoteInput(static_cast<QKeyEvent*>(e), false);
            RestartWait();
        }
        return ours;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (!widget)
            return false;
        if (!ours) {
            RestartWait();
            return false;
        }
        return Mouse(static_cast<QMouseEvent*>(e), e->type() != QEvent::MouseButtonRelease);
    case QEvent::MouseMove:
        // The pointer off 安装: once it comes onto it, a press there is the person's.
        if (m_armed && !OnInstall(static_cast<QMouseEvent*>(e)->globalPosition()))
            m_pointerCame = true;
        return false;
    case QEvent::Leave:
        if (m_armed && watched == Button(QStringLiteral("Ins_Ok")))
            m_pointerCame = true;
        return false;
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        NoteInput(static_cast<QInputEvent*>(e), true);
        RestartWait();
        return false;
    case QEvent::WindowDeactivate:
    case QEvent::WindowActivate:
        if (watched == Layer().window())
            m_windowAway = e->type() == QEvent::WindowDeactivate;
        [[fallthrough]];
    case QEvent::Hide:
    case QEvent::Show:
        // The browser's window lost or took the keys, or something of ours came or went over
        // the card: the wait starts again.
        if (widget && widget->isWindow())
            RestartWait();
        return false;
    case QEvent::FocusOut:
        if (watched == &Layer())
            RestartWait();
        return false;
    default:
        return false;
    }
}

bool InstallCard::NoteInput(const QInputEvent* e, bool press)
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
            m_lastInputAt = at;
        return false;
    }
    const auto sincePress = since(m_lastPressAt);
    const auto sinceInput = since(m_lastInputAt);
    const auto* key = e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride
        ? static_cast<const QKeyEvent*>(e) : nullptr;
    // With the keys on 安装 their own longer wait holds by the events' times too, however late
    // the browser took them.
    const quint64 quiet = m_focus == 1 ? quint64(kInstallKeyArmMs) * 9 / 10 : kQuietByEventTimes;
    const bool stream = m_pressLately->IsActive() || (key && key->isAutoRepeat())
        || (sincePress && *sincePress < kInstallStreamMs) || (sinceInput && *sinceInput < quiet);
    m_pressLately->Start(kInstallStreamMs);
    if (at != 0) {
        m_lastPressAt = at;
        m_lastInputAt = at;
    }
    return m_armed && !stream;
}

bool InstallCard::Mouse(QMouseEvent* e, bool press)
{
    if (!press) {
        // The release of the press that was on the armed 安装, also on it: the answer.
        const bool answers = m_pressOnInstall && m_armed && OnInstall(e->globalPosition());
        NoteInput(e, false);
        m_pressOnInstall = false;
        if (answers) {
            Answer(true);
            return false; // the button shows its release
        }
        if (!m_armed)
            RestartWait();
        return false;
    }
    const bool counts = NoteInput(e, true);
    const bool onInstall = OnInstall(e->globalPosition());
    // A press on 安装 from a pointer that rested there since before it counted is no answer (a
    // rhythm of clicks at one place); it starts the wait again like any input.
    if (e->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && onInstall && counts
        && m_pointerCame) {
        m_pressOnInstall = true;
        return false;
    }
    RestartWait();
    // A press on 安装 that does not count is not shown as a press either.
    return onInstall;
}

bool InstallCard::KeyOnCard(QKeyEvent* e)
{
    const int key = e->key();
    if (ModifierOnly(key))
        return true;
    if (key == Qt::Key_Escape) {
        Answer(false);
        return true;
    }
    const bool counts = NoteInput(e, true);
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (counts)
            SetFocus(1 - m_focus);
        RestartWait();
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!counts) {
            RestartWait();
            return true;
        }
        Answer(m_focus == 1);
        return true;
    default:
        // Typing meant for something else: the focus goes back to 取消.
        SetFocus(0);
        RestartWait();
        return true;
    }
}


} // namespace panels
