/*
 * Runs a text field that swaps between a label for display and a line edit for typing. tChangeType
 * does the swap both ways: focus or a press on the label opens the edit, and the event filter
 * closes it when focus leaves. The filter also turns the edit's key events into KeyPress and
 * KeyUp. m_text holds the real text, while the label may be showing the tip instead. A press
 * starts a 100 ms timer that counts ticks without pointer movement and then runs the long-press
 * action.
 */
#include "controls/textbox/mTextBox.h"
#include "imaging/control/InputCodes.h"

#include "controls/common/RepeatingTimer.h"
#include "controls/common/SkinCommon.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/PngImagePropertyBag.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace controls {

namespace {

using imaging::ShiftCode;
using imaging::ClassicKeyCode;

constexpr int kBoxHeight = 35;
constexpr int kLabelLeft = 8;
constexpr int kLabelTop = 8;
constexpr int kLabelHeight = 22;
constexpr qint32 kTipColour = 0xC0C0C0;
constexpr qint32 kButtonText = qint32(0x80000012);

// One source serves all boxes. Being built on first use, it is ready even for a call made during
// static initialisation.
std::function<QString()>& TouchModeSource()
{
    static std::function<QString()> source;
    return source;
}


} // namespace


void mTextBox::SetTouchModeSource(std::function<QString()> source)
{
    TouchModeSource() = std::move(source);
}

mTextBox::mTextBox(QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent)
    , m_clock(clock ? clock : imaging::PngImageClock::Default())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_label = new QLabel(this);
    m_label->setFont(InterfaceFont(9.75));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->installEventFilter(this);
    m_edit = new QLineEdit(this);
    m_edit->setFont(InterfaceFont(9.75));
    m_edit->setFrame(false);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; padding: 0px; }"));
    m_edit->hide();
    m_edit->installEventFilter(this);
    m_touchTimer = std::make_unique<RepeatingTimer>([this] { LongPressTick(); }, m_clock);
    m_longPress = [] { DoTouchRightClick(); };
    ApplyTipRule();
    resize(173, kBoxHeight);
    // A hidden widget gets its resize event only when it is shown, so the children are laid out
    // here directly.
    DoTextboxResize();
}

mTextBox::~mTextBox() = default;

QColor mTextBox::BorderColour() const
{
    return OleColour(m_border);
}

QColor mTextBox::LabelColour() const
{
    return m_label->palette().color(QPalette::WindowText);
}

void mTextBox::ApplyTipRule()
{
    // Only an empty label takes the tip. m_text is left alone, so Text() still returns an empty
    // string.
    if (m_label->text().isEmpty())
        m_label->setText(m_tip);
    // This compares what is shown, so a real text equal to the tip turns grey too.
    const bool tip = m_label->text() == m_tip && !m_tip.isEmpty();
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, OleColour(tip ? kTipColour : kButtonText));
    m_label->setPalette(pal);
}

void mTextBox::tChangeType(bool edit)
{
    if (edit) {
        m_label->hide();
        m_edit->setText(m_text);
        m_edit->show();
        // setText clears any selection, so the selecting has to come after it.
        m_edit->setSelection(0, int(m_text.size()));
        m_edit->setFocus(Qt::OtherFocusReason);
        m_editing = true;
        m_border = 0xE3A67D;
    } else {
        m_label->show();
        // The text comes from the edit and not from the label, which may be holding the tip.
        m_text = m_edit->text();
        m_label->setText(m_text);
        ApplyTipRule();
        m_edit->hide();
        m_editing = false;
        m_border = 0xE0E0E0;
    }
    update();
}

void mTextBox::SetText(const QString& text)
{
    m_text = text;
    m_label->setText(text);
    m_edit->setText(text);
    ApplyTipRule();
}

void mTextBox::SetTipText(const QString& tip)
{
    m_tip = tip;
    ApplyTipRule();
}

void mTextBox::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    m_text = bag.ReadProperty(QStringLiteral("Text"), QString()).toString();
    m_tip = bag.ReadProperty(QStringLiteral("TipText"), QString()).toString();
    // The label must hold the loaded text before the rule runs, or the rule would judge the old
    // one.
    m_label->setText(m_text);
    ApplyTipRule();
}

void mTextBox::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    // Each value goes with its default, which lets the bag leave out an empty text.
    bag.WriteProperty(QStringLiteral("Text"), m_text, QString());
    bag.WriteProperty(QStringLiteral("TipText"), m_tip, QString());
}

void mTextBox::DoTextboxResize()
{
    if (height() != kBoxHeight) {
        resize(width(), kBoxHeight);
        return; // the resize lays the control out again
    }
    // There are 8 pixels on each side, so a width of 150 gives 134; qMax keeps widths under 16
    // from going negative.
    m_label->setGeometry(kLabelLeft, kLabelTop, qMax(0, width() - 2 * kLabelLeft), kLabelHeight);
    m_edit->setGeometry(m_label->geometry());
    update();
}

void mTextBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    DoTextboxResize();
}

void mTextBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(OleColour(m_border));
    p.drawRect(QRectF(0.5, 0.5, width() - 1, kBoxHeight - 1));
}

void mTextBox::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (!m_editing)
        tChangeType(true);
}

void mTextBox::FocusLeft()
{
    // Store the text and leave edit mode first, so that a handler of mExitfocus reads the final
    // Text().
    tChangeType(false);
    emit mExitfocus();
}

void mTextBox::StartLongPress()
{
    m_stillCount = 0;
    m_touchTimer->Start(100);
}

// Acts once the count reaches 7. The first tick compares with the place stored by an earlier tick:
// if the pointer is elsewhere, that tick sets the count to 0 and the action comes at 800 ms,
// otherwise at 700 ms. With touch mode off a tick counts nothing, but the timer runs on until the
// release.
void mTextBox::LongPressTick()
{
    const QString mode = TouchModeSource() ? TouchModeSource()() : QStringLiteral("开");
    if (mode != QStringLiteral("开"))
        return;
    const QPoint p = m_clock->CursorPos();
    const qint16 x = qint16(p.x()), y = qint16(p.y());
    if (x == m_lastX && y == m_lastY)
        ++m_stillCount;
    else
        m_stillCount = 0;
    m_lastX = x;
    m_lastY = y;
    if (m_stillCount > 6) {
        // Stop first, so that one press gives at most one action.
        m_touchTimer->Stop();
        if (m_longPress)
            m_longPress();
    }
}

bool mTextBox::eventFilter(QObject* watched, QEvent* e)
{
    // The window is watched for a single release. Returning false lets the window handle the event
    // as usual.
    if (watched == m_releaseWatch && watched != nullptr) {
        if (e->type() == QEvent::MouseButtonRelease) {
            m_touchTimer->Stop();
            m_releaseWatch->removeEventFilter(this);
            m_releaseWatch = nullptr;
        }
        return false;
    }
    if (watched == m_label) {
        if (e->type() == QEvent::MouseButtonPress) {
            tChangeType(true);
            StartLongPress();
            // Let go over the edit that replaced the label, the press is over: no long press.
            if (QWindow* w = window()->windowHandle(); w && !m_releaseWatch) {
                // While this is set, another press does not install the filter again; as a
                // QPointer it clears itself if the window is destroyed.
                m_releaseWatch = w;
                w->installEventFilter(this);
            }
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            m_touchTimer->Stop();
            return true;
        }
        return false;
    }
    if (watched != m_edit)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            StartLongPress();
        break;
    case QEvent::MouseButtonRelease:
        m_touchTimer->Stop();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        const QString text = key->text();
        if (text.size() != 1 || (key->modifiers() & Qt::ControlModifier))
            break; // not a typed character (or a shortcut of the field's own)
        // Characters above 0x7FFF turn negative here, U+8000 into -32768; the cast to char16_t
        // below restores them.
        qint16 ascii = qint16(text.at(0).unicode());
        const qint16 before = ascii;
        emit KeyPress(ascii);
        if (ascii == 0)
            return true;
        if (ascii != before) {
            // The replacement is inserted by hand and the event held back, or the field would type
            // the original character as well.
            m_edit->insert(QString(QChar(char16_t(ascii))));
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->isAutoRepeat())
            break;
        // Refresh before the signal, so that a KeyUp handler reads the text with this key applied.
        m_text = m_edit->text();
        qint16 code = ClassicKeyCode(key->key());
        qint16 shift = ShiftCode(key->modifiers());
        emit KeyUp(code, shift);
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // The field's own menu and a switch to another window leave the field as it is.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        QWidget* next = QApplication::focusWidget();
        // Focus moving to the box itself or to one of its children is not leaving. m_editing
        // prevents a second mExitfocus once display mode is back.
        if (m_editing && next != this && !(next && isAncestorOf(next)))
            FocusLeft();
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace controls
