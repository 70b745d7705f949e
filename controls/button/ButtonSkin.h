#pragma once

// The push button's face rules that need no display: the two built-in sets of 6 x 32 state
// pictures, the nine-slice fill to the button's size with the thickened ring of the default
// looks, and the transition counter that the paint timer steps.

#include <QImage>
#include <QString>
#include <optional>

namespace controls {

namespace ButtonSkin {

enum State { Normal = 0, Hover = 1, Pressed = 2, DefaultA = 3, DefaultB = 4, Idle = 5 };

// State picture `index` (0..4) of the blue set (`blue`) or the light set: 6 x 32, opaque RGB.
QImage StatePicture(bool blue, int index);

// `source` (a 6 x 32 state picture) filled to W x H by nine slices with 2-pixel margins; the
// centre and the edges are stretched by whole source pixels, the corners copied.
QImage NineSlice(const QImage& source, int width, int height);

// Surfaces 3 and 4 (the default looks) get the ring inside the border doubled; surface 4 a
// third ring as well. Other surfaces are left alone.
void ThickenRing(QImage& surface, int index);

// The caption's line block, as the face lays it out: r = text width / W lines, each as tall as
// the text "1"; the block is centred vertically with the fraction dropped.
struct CaptionBlock
{
    int top = 0;
    int height = 0;
};
CaptionBlock LayoutCaption(double textWidth, double lineHeight, int width, int height);

// The caption with its access-key marks removed ("关闭(&C)" -> "关闭(C)", "&&" -> "&").
QString StripAccessKeys(const QString& caption);

// The host control's name with every "VADivud" removed: the caption of a newly placed button.
QString DefaultCaption(const QString& controlName);

// One running cross-fade. alpha counts up from 0 by the state's step at each tick; a fade ends
// at 255 or more, the default looks then swap A -> B -> A for as long as nothing else happens.
class Transition
{
public:
    struct Frame
    {
        int surface = 0; // the picture faded in
        int alpha = 0; // its opacity over the base, of 255
        bool finished = false; // the frame is the last one: the face becomes the new base
    };

    // Starts a fade into `state` from the face as it stands.
    void Begin(int state)
    {
        m_state = state;
        m_alpha = 0;
    }
    // The first fade into the default look runs three times faster.
    void SetFastStep(bool fast) { m_fast = fast; }
    bool FastStep() const { return m_fast; }
    int State() const { return m_state; }
    int Alpha() const { return m_alpha; }

    // The step of `state` for a hover/press speed `speed`. A speed of 0 or less counts as 1 so
    // that every fade reaches its end.
    static int Step(int state, int speed, bool fast);

    // One tick; nothing while idle.
    std::optional<Frame> Tick(int speed);

private:
    int m_state = Idle;
    int m_alpha = 0;
    bool m_fast = false;
};

} // namespace ButtonSkin

} // namespace controls
