/*
 * Runs a push button widget whose picture is composed ahead of time in m_face and merely copied to
 * the screen by paintEvent. Property changes redraw the face at once through BuildSkins; mouse and
 * key events call Begin, and each timer tick then blends the target picture over m_base, draws the
 * caption on top and repaints. CommitFace makes the current face the base of later blends.
 * BuildSkins draws with m_textRect, m_textColour and m_blue, so these have to be up to date before
 * it runs.
 */
#include "controls/button/mButton.h"
#include "imaging/control/InputCodes.h"

#include "controls/common/RepeatingTimer.h"
#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/PngImagePropertyBag.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace controls {

namespace {

using imaging::ButtonCode;
using imaging::ButtonsCode;
using imaging::ShiftCode;

constexpr qint32 kGrayText = qint32(0x80000011);
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;




} // namespace

mButton::mButton(QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent)
    , m_font(InterfaceFont(9))
{
    m_timer = std::make_unique<RepeatingTimer>([this] { TimerTick(); }, clock);
    m_clockCursor = clock ? clock : imaging::PngImageClock::Default();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The base class call leaves m_timerStarted false, and until SetEnabled(true) sets it, Begin
    // does not arm the timer.
    QWidget::setEnabled(false);
    if (width() > 0 && height() > 0)
        BuildSkins();
}

// Defined here because the unique_ptr member needs RepeatingTimer to be complete, and the header
// only declares it.
mButton::~mButton() = default;

bool mButton::TimerRunning() const
{
    return m_timer->IsActive();
}

// ---- properties ----------------------------------------------------------------------------

QColor mButton::RestTextColour() const
{
    return OleColour(isEnabled() ? m_foreColor : kGrayText);
}

void mButton::SetTextColour(const QColor& colour)
{
    m_textColour = colour;
}

// The comparison picks the picture set and overwrites all three caption colours through OnFocus,
// so a host's own colours have to be set after the caption. RestTextColour then reads the colour
// just written.
void mButton::SetCaption(const QString& caption)
{
    m_caption = caption;
    LayoutCaption();
    OnFocus(caption == QStringLiteral("确认"));
    SetTextColour(RestTextColour());
    BuildSkins();
}

void mButton::SetEnabled(bool enabled)
{
    ChooseResting();
    if (enabled) {
        // ChooseResting has already chosen the state, but before the first enabling its Begin
        // could not arm the timer. Beginning the same state again, with the flag now set, does so.
        m_timerStarted = true;
        Begin(m_transition.State());
    }
    QWidget::setEnabled(enabled);
    SetTextColour(RestTextColour());
    BuildSkins();
}

void mButton::SetForeColor(qint32 colour)
{
    m_foreColor = colour;
    SetTextColour(RestTextColour());
    BuildSkins();
}

void mButton::SetFont(const QFont& font)
{
    m_font = font;
    LayoutCaption();
    BuildSkins();
}

void mButton::OnFocus(bool blue)
{
    m_blue = blue;
    const qint32 colour = blue ? 0xFFFFFF : 0;
    m_foreColor = m_hotColor = m_pressedColor = colour;
}

void mButton::SetzOnFocus(bool blue)
{
    m_zOnFocus = blue;
    OnFocus(blue);
}

void mButton::SetDisplayAsDefault(bool isDefault)
{
    m_displayAsDefault = isDefault;
    // The face on screen becomes the base, so the new fade starts from what is visible, even
    // halfway through another one.
    CommitFace();
    ChooseResting();
}

void mButton::AccessKeyPress(int character)
{
    if (character == 13 || character == 32)
        emit Click();
}

void mButton::InitProperties()
{
    m_speed = 20;
    m_caption = ButtonSkin::DefaultCaption(objectName());
    ChooseResting();
    LayoutCaption();
    SetTextColour(RestTextColour());
    BuildSkins();
}

void mButton::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    // The caption goes straight into the field, not through SetCaption, so here zOnFocus alone
    // picks the picture set.
    m_caption
        = bag.ReadProperty(QStringLiteral("Caption"), ButtonSkin::DefaultCaption(objectName())).toString();
    const bool enabled = bag.ReadProperty(QStringLiteral("Enabled"), false).toBool();
    m_speed = bag.ReadProperty(QStringLiteral("Speed"), QStringLiteral("20")).toInt();
    m_foreColor = bag.ReadProperty(QStringLiteral("ForeColor"), 0).toInt();
    m_hotColor = bag.ReadProperty(QStringLiteral("HotColor"), 0).toInt();
    m_pressedColor = bag.ReadProperty(QStringLiteral("PressedColor"), 0).toInt();
    m_zOnFocus = bag.ReadProperty(QStringLiteral("zOnFocus"), false).toBool();
    OnFocus(m_zOnFocus);
    const QVariant font = bag.ReadProperty(QStringLiteral("Font"), QVariant());
    if (font.canConvert<QFont>() && font.isValid())
        m_font = font.value<QFont>();
    if (m_displayAsDefault) {
        m_transition.Begin(ButtonSkin::DefaultA);
        m_transition.SetFastStep(true);
    }
    SetEnabled(enabled);
    SetTextColour(RestTextColour());
    // SetEnabled has rebuilt the face with the old text rectangle; the build below uses the one
    // laid out here.
    LayoutCaption();
    BuildSkins();
}

// The defaults match the fallbacks in ReadProperties and have to change with them. Font falls back
// to the font already held, which on a new button is InterfaceFont(9).
void mButton::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Caption"), m_caption, ButtonSkin::DefaultCaption(objectName()));
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), false);
    bag.WriteProperty(QStringLiteral("Speed"), m_speed, 20);
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor, 0);
    bag.WriteProperty(QStringLiteral("HotColor"), m_hotColor, 0);
    bag.WriteProperty(QStringLiteral("PressedColor"), m_pressedColor, 0);
    bag.WriteProperty(QStringLiteral("zOnFocus"), m_zOnFocus, false);
    bag.WriteProperty(QStringLiteral("Font"), m_font, InterfaceFont(9));
}

// ---- faces ---------------------------------------------------------------------------------

void mButton::LayoutCaption()
{
    const int w = width(), h = height();
    const QFontMetrics fm(m_font);
    const QString plain = ButtonSkin::StripAccessKeys(m_caption);
    ButtonSkin::CaptionBlock block
        = ButtonSkin::LayoutCaption(fm.horizontalAdvance(plain), fm.height(), w, h);
    // Fonts differ from the ones the block rule was made for: a caption that wraps to more lines
    // than the width ratio says gets the room it needs, so no line is ever cut.
    if (!plain.isEmpty() && w > 0) {
        // Take w = 80, h = 30 and 17-pixel lines: text 150 wide has a ratio of 1.875, so two lines
        // and 34 pixels. If word wrap needs three lines, needed is 51 and the block starts at (30
        // - 51) / 2 = -10.
        const int needed = fm.boundingRect(QRect(0, 0, w, 100000), kTextFlags, m_caption).height();
        if (needed > block.height)
            block = ButtonSkin::CaptionBlock { (h - needed) / 2, needed };
    }
    m_textRect = QRect(0, block.top, w, block.height);
}

// Ends on the Normal picture whatever state is running; a fade in progress keeps its alpha and
// goes on from this new base. Without an area both images become null, which BlendSkin,
// DrawCaption and paintEvent take as nothing to do.
void mButton::BuildSkins()
{
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) {
        m_face = m_base = QImage();
        return;
    }
    for (int i = 0; i < 5; ++i) {
        m_surfaces[i] = ButtonSkin::NineSlice(ButtonSkin::StatePicture(m_blue, i), w, h);
        ButtonSkin::ThickenRing(m_surfaces[i], i);
    }
    m_face = m_surfaces[0].copy();
    DrawCaption();
    CommitFace();
    update();
}

void mButton::BlendSkin(int surface, int alpha)
{
    if (m_base.isNull() || surface < 0 || surface > 4)
        return;
    // Starting from the base at each tick keeps opacity from piling up: at alpha 51 the picture
    // counts 0.2, so a base channel of 200 under a picture channel of 100 gives about 180. The
    // base's caption is faded over too, so the caller draws it again.
    m_face = m_base.copy();
    QPainter p(&m_face);
    p.setOpacity(qBound(0, alpha, 255) / 255.0);
    p.drawImage(0, 0, m_surfaces[surface]);
}

void mButton::DrawCaption()
{
    if (m_face.isNull() || m_caption.isEmpty())
        return;
    QPainter p(&m_face);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_textColour);
    p.drawText(m_textRect, kTextFlags, m_caption);
}

// ---- transitions ---------------------------------------------------------------------------

void mButton::Begin(int state)
{
    m_transition.Begin(state);
    // The timer is only armed while a fade runs: an idle tick does nothing anyway.
    if (m_timerStarted && state != ButtonSkin::Idle && !m_timer->IsActive())
        m_timer->Start(15);
}

void mButton::ChooseResting()
{
    if (m_displayAsDefault) {
        Begin(ButtonSkin::DefaultA);
        m_transition.SetFastStep(true);
    } else {
        Begin(ButtonSkin::Normal);
    }
}

void mButton::TimerTick()
{
    // Read before Tick, which may already move on to the next state, so the caption colour belongs
    // to the frame drawn below.
    const int state = m_transition.State();
    switch (state) {
    case ButtonSkin::Normal:
        SetTextColour(RestTextColour());
        break;
    case ButtonSkin::Hover:
        SetTextColour(OleColour(m_hotColor));
        break;
    case ButtonSkin::Pressed:
        SetTextColour(OleColour(m_pressedColor));
        break;
    case ButtonSkin::DefaultA:
    case ButtonSkin::DefaultB:
        SetTextColour(OleColour(m_foreColor));
        break;
    default:
        break;
    }
    const auto frame = m_transition.Tick(m_speed);
    if (!frame) {
        m_timer->Stop();
        return;
    }
    BlendSkin(frame->surface, frame->alpha);
    DrawCaption();
    if (frame->finished)
        CommitFace();
    // Fades into Normal, Hover and Pressed end in Idle; the default looks do not, and keep the
    // timer running.
    if (m_transition.State() == ButtonSkin::Idle)
        m_timer->Stop();
    update();
}

// ---- input ---------------------------------------------------------------------------------

bool mButton::Inside(float x, float y) const
{
    // The far edges count as inside: at a width of 80, x = 80 still passes.
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

void mButton::PointerMove(qint16 button, qint16 shift, float x, float y)
{
    // A repeated position is dropped. The release handlers shift m_lastX by 1 so that a pointer
    // that has not moved is still heard.
    if (x == m_lastX && y == m_lastY)
        return;
    m_lastX = x;
    m_lastY = y;
    if (Inside(x, y)) {
        // The signal passes these locals by reference, so the tests below use the button value a
        // slot leaves behind. Checking m_lastState starts a fade once per change of look rather
        // than at each move.
        emit MouseMove(button, shift, x, y);
        if (button == 0 && m_lastState != ButtonSkin::Hover) {
            Begin(ButtonSkin::Hover);
            m_lastState = ButtonSkin::Hover;
        } else if (button == 1 && m_lastState != ButtonSkin::Pressed) {
            Begin(ButtonSkin::Pressed);
            m_lastState = ButtonSkin::Pressed;
            CommitFace();
        }
        return;
    }
    // Sent for each new position outside, as during a drag, while the look returns to rest only
    // once.
    emit MouseOut();
    if (m_lastState == ButtonSkin::Hover || m_lastState == ButtonSkin::Pressed) {
        ChooseResting();
        m_lastState = m_transition.State();
        CommitFace();
    }
}

void mButton::mousePressEvent(QMouseEvent* e)
{
    qint16 button = ButtonCode(e->button());
    qint16 shift = ShiftCode(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    m_lastX = x;
    m_lastY = y;
    // Stored before the signal, so the release is matched against the real button, whereas the
    // pressed look below follows the value a slot leaves.
    m_pressButton = button;
    emit MouseDown(button, shift, x, y);
    if (button == 1) {
        Begin(ButtonSkin::Pressed);
        m_lastState = ButtonSkin::Pressed;
        CommitFace();
    }
}

void mButton::mouseMoveEvent(QMouseEvent* e)
{
    PointerMove(ButtonsCode(e->buttons()), ShiftCode(e->modifiers()), float(e->position().x()),
        float(e->position().y()));
}

void mButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    // Without a button held the pointer is not captured: its leaving is the move outside.
    if (m_pressButton == 0)
        PointerMove(0, 0, -1.0f, -1.0f);
}

void mButton::mouseReleaseEvent(QMouseEvent* e)
{
    qint16 button = ButtonCode(e->button());
    qint16 shift = ShiftCode(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    const qint16 pressed = m_pressButton;
    m_pressButton = 0;
    emit MouseUp(button, shift, x, y);
    // Taken from the event again, as a MouseUp slot may have changed x and y.
    const bool inside = Inside(float(e->position().x()), float(e->position().y()));
    if (inside) {
        Begin(ButtonSkin::Hover);
    } else {
        ChooseResting();
        m_lastState = m_transition.State();
    }
    CommitFace();
    m_lastX += 1;
    // Click comes last, when fade, base and pointer state are settled. It needs a release inside
    // of the same button that was pressed, 1 or 2.
    if (inside && (pressed == 1 || pressed == 2) && pressed == ButtonCode(e->button()))
        emit Click();
}

void mButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Held down, the key repeats: each repeat restarts the pressed fade and clicks again.
    Begin(ButtonSkin::Pressed);
    m_lastState = ButtonSkin::Pressed;
    CommitFace();
    emit Click();
}

void mButton::keyReleaseEvent(QKeyEvent* e)
{
    // Key repeat produces releases as well; only the real one ends the pressed look.
    if (e->key() != Qt::Key_Space || e->isAutoRepeat()) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    // The pointer decides the look once the key is up: a point inside fades to Hover, one outside
    // emits MouseOut and returns to rest.
    const QPoint p = mapFromGlobal(m_clockCursor->CursorPos());
    m_lastX += 1;
    Begin(m_transition.State());
    PointerMove(0, 0, float(p.x()), float(p.y()));
}

// ---- painting ------------------------------------------------------------------------------

void mButton::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutCaption();
    BuildSkins();
}

void mButton::paintEvent(QPaintEvent*)
{
    if (m_face.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, m_face);
}

} // namespace controls
