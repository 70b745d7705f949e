#pragma once

// oCheckBox: the slide switch, 65 x 25 pixels. A white knob sits left (off) or right (on) of
// a grey track with a light-blue fill following it; the user drags the knob and it glides to
// the nearer side when let go. aCheckBox_Click toggles with a glide and reports the new value;
// aSetType places the knob at once without a report.

#include "controls/switch/SwitchGlide.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace imaging {
class PngImageClock;
}

namespace controls {

class RepeatingTimer;

class oCheckBox : public QWidget
{
    Q_OBJECT
public:
    explicit oCheckBox(QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~oCheckBox() override;

    void DocbResize();
    void aCheckBox_Click();
    void aSetType(bool on);

    // The knob's left edge (the value: 5 or more is on) and the fill's, in pixels.
    float KnobLeft() const { return m_glide.KnobLeft(); }
    float FillLeft() const { return m_glide.FillLeft(); }
    bool Value() const { return m_glide.Value(); }
    bool Gliding() const;
    // The knob's picture rectangle within the switch.
    QRect KnobRect() const;

signals:
    // The side the knob is about to glide to; a handler that changes Value changes nothing.
    void ReTypeChange(bool& Value);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Tick();
    void Report(bool value);
    bool OnKnob(const QPointF& p) const;

    SwitchGlide m_glide;
    std::unique_ptr<RepeatingTimer> m_timer;
    QImage m_knob;
};

} // namespace controls
