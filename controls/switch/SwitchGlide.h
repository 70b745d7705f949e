#pragma once

// The slide switch's rules that need no display: where the knob stands (its left edge is the
// value: below 5 off, 5 or more on), the drag with its clamps, the glide that eases the knob to
// its side, and the knob picture.

#include <QImage>

namespace controls {

class SwitchGlide
{
public:
    static constexpr float kOff = -11.0f;
    static constexpr float kOn = 21.0f;
    static constexpr float kMidpoint = 5.0f;
    static constexpr float kFillOffset = -22.0f;

    float KnobLeft() const { return m_left; }
    float FillLeft() const { return m_left + kFillOffset; }
    float Target() const { return m_target; }
    bool Dragging() const { return m_dragging; }
    bool Value() const { return m_left >= kMidpoint; }

    // Places the knob at once; a running glide goes on towards its old target.
    void SetType(bool on) { m_left = on ? kOn : kOff; }
    // Toggles: the new value, and the glide starts towards it.
    bool Toggle();
    // A press at `xInKnob` on the knob stops a glide and starts a drag.
    void Press(float xInKnob);
    // A drag move to `xInKnob`; false when not dragging.
    bool Drag(float xInKnob);
    // Letting go: the side the knob glides to (the value reported).
    bool Release();
    // One glide tick; false once the knob has snapped onto its target.
    bool Tick();

private:
    float m_left = -12.0f; // before the first positioning
    float m_target = kOff;
    float m_pressX = 0.0f;
    bool m_dragging = false;
};

// The knob: 55 x 50, a white 29-pixel body with soft edges and a fading shadow on rows 12-37.
QImage KnobPicture();

} // namespace controls
