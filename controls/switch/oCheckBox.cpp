/*
 * Puts the glide's numbers on screen and feeds it mouse events and timer ticks. A click call or
 * the end of a drag sets the target, reports the new side and starts a 15 ms timer; each tick
 * moves the knob and repaints until the glide ends and the timer stops. Pressing the knob also
 * stops the timer, so that glide and drag do not both move it.
 */
#include "controls/switch/oCheckBox.h"

#include "controls/common/RepeatingTimer.h"
#include "controls/common/SkinCommon.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace controls {

namespace {

constexpr int kBoxWidth = 65;
constexpr int kBoxHeight = 25;
// Lifts the picture so that its first drawn row, 12, falls on the widget's top row.
constexpr int kKnobTop = -12;
// The knob's drawn part (body and shadow) within its picture: presses elsewhere reach the track.
constexpr int kKnobHitLeft = 3;
constexpr int kKnobHitRight = 52;

} // namespace

oCheckBox::oCheckBox(QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent)
    , m_knob(KnobPicture())
{
    m_timer = std::make_unique<RepeatingTimer>([this] { Tick(); }, clock);
    setFixedSize(kBoxWidth, kBoxHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here because unique_ptr needs the complete RepeatingTimer to delete it, and the header
// only declares it.
oCheckBox::~oCheckBox() = default;

void oCheckBox::DocbResize()
{
    if (size() != QSize(kBoxWidth, kBoxHeight))
        resize(kBoxWidth, kBoxHeight);
}

bool oCheckBox::Gliding() const
{
    return m_timer->IsActive();
}

QRect oCheckBox::KnobRect() const
{
    return QRect(int(std::lround(m_glide.KnobLeft())), kKnobTop, m_knob.width(), m_knob.height());
}

void oCheckBox::aSetType(bool on)
{
    m_glide.SetType(on);
    update();
}

void oCheckBox::Report(bool value)
{
    // Handlers get a reference to this copy, so what they write there is lost.
    bool reported = value;
    emit ReTypeChange(reported);
}

void oCheckBox::aCheckBox_Click()
{
    Report(m_glide.Toggle());
    m_timer->Stop();
    m_timer->Start(15);
}

bool oCheckBox::OnKnob(const QPointF& p) const
{
    // Only x counts: with the knob at -11 the hit range runs from -8 up to, but not including, 41.
    const double x = p.x() - m_glide.KnobLeft();
    return x >= kKnobHitLeft && x < kKnobHitRight;
}

void oCheckBox::mousePressEvent(QMouseEvent* e)
{
    if (!OnKnob(e->position()))
        return;
    m_glide.Press(float(e->position().x()) - m_glide.KnobLeft());
    m_timer->Stop();
}

void oCheckBox::mouseMoveEvent(QMouseEvent* e)
{
    if (m_glide.Drag(float(e->position().x()) - m_glide.KnobLeft()))
        update();
}

void oCheckBox::mouseReleaseEvent(QMouseEvent*)
{
    // A release after a press on the track has no drag to end.
    if (!m_glide.Dragging())
        return;
    Report(m_glide.Release());
    update();
    m_timer->Stop();
    m_timer->Start(15);
}

void oCheckBox::Tick()
{
    if (!m_glide.Tick())
        m_timer->Stop();
    update();
}

void oCheckBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    DocbResize();
}

void oCheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), OleColour(0xE0E0E0));
    const int knob = int(std::lround(m_glide.KnobLeft()));
    // The fill's right end, at knob + 31, lies under the white body, which spans knob + 13 to knob
    // + 41.
    p.fillRect(QRect(knob - 22, 0, 53, 77), OleColour(0xF1CAA9));
    p.drawImage(knob, kKnobTop, m_knob);
    // The border lies over the knob, so the switch keeps a clean edge at both ends.
    p.setPen(OleColour(0xC0C0C0));
    p.drawRect(QRectF(0.5, 0.5, kBoxWidth - 1, kBoxHeight - 1));
}

} // namespace controls
