/*
 * Moves a slide switch's knob as plain numbers, with no widget or timer. Toggle and Release choose
 * a target from where the knob stands, and the caller must then call Tick until it returns false.
 * Drag is refused unless Press has come first.
 */
#include "controls/switch/SwitchGlide.h"

#include <cmath>

namespace controls {

bool SwitchGlide::Toggle()
{
    const bool value = m_left < kMidpoint;
    m_target = value ? kOn : kOff;
    return value;
}

void SwitchGlide::Press(float xInKnob)
{
    m_pressX = xInKnob;
    m_dragging = true;
}

bool SwitchGlide::Drag(float xInKnob)
{
    if (!m_dragging)
        return false;
    // Since xInKnob is measured from the knob's present edge, the difference is the whole step:
    // grabbed at 20 with the edge at -11, a move to 35 adds 15 and gives 4.
    if (m_left >= kOff && m_left <= 22.0f)
        m_left += xInKnob - m_pressX;
    if (m_left < kOff)
        m_left = kOff;
    if (m_left > kOn)
        m_left = kOn;
    return true;
}

bool SwitchGlide::Release()
{
    const bool value = m_left >= kMidpoint;
    m_target = value ? kOn : kOff;
    m_dragging = false;
    return value;
}

bool SwitchGlide::Tick()
{
    const float step = (m_target - m_left) / 4.0f;
    m_left += step;
    // Each tick covers a quarter of the distance. Under 4 pixels the step truncates to 0 and the
    // knob snaps, as quartering alone would only creep closer.
    if (std::trunc(step) == 0.0f) {
        m_left = m_target;
        return false;
    }
    return true;
}

QImage KnobPicture()
{
    QImage img(55, 50, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so clear them first.
    img.fill(Qt::transparent);
    const int leftShadow[8] = { 37, 26, 18, 11, 7, 4, 2, 1 }; // columns 10 down to 3
    const int rightShadow[8] = { 38, 28, 19, 12, 7, 4, 2, 1 }; // columns 44 up to 51
    for (int y = 12; y <= 37; ++y) {
        for (int x = 13; x <= 41; ++x)
            img.setPixel(x, y, qRgba(255, 255, 255, 255));
        img.setPixel(12, y, qRgba(252, 252, 252, 243));
        img.setPixel(42, y, qRgba(252, 252, 252, 243));
        img.setPixel(11, y, qRgba(61, 61, 61, 58));
        img.setPixel(43, y, qRgba(59, 59, 59, 60));
        for (int i = 0; i < 8; ++i) {
            img.setPixel(10 - i, y, qRgba(0, 0, 0, leftShadow[i]));
            img.setPixel(44 + i, y, qRgba(0, 0, 0, rightShadow[i]));
        }
    }
    return img;
}

} // namespace controls
