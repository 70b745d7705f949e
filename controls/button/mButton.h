#pragma once

// mButton: the skinned push button. Its face is one of five state pictures (normal, hover,
// pressed, and the two looks a default button pulses between) stretched to the button's size;
// every change of look is a cross-fade driven by a 15 ms timer. Two picture sets are built in:
// light with black captions and blue with white captions; the caption "确认" picks the blue set.
//
// Hosts set Caption and Enabled, place the button and handle Click. A host that shows the
// button as its default button calls SetDisplayAsDefault; a host's access keys reach the button
// through AccessKeyPress (Enter and Space click it).

#include "controls/button/ButtonSkin.h"

#include <QFont>
#include <QImage>
#include <QWidget>
#include <memory>

namespace imaging {
class PngImageClock;
class PngImagePropertyBag;
} // namespace imaging

namespace controls {

class RepeatingTimer;

class mButton : public QWidget
{
    Q_OBJECT
public:
    explicit mButton(QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~mButton() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);
    qint32 Speed() const { return m_speed; }
    void SetSpeed(qint32 speed) { m_speed = speed; }
    qint32 ForeColor() const { return m_foreColor; }
    void SetForeColor(qint32 colour);
    QFont Font() const { return m_font; }
    void SetFont(const QFont& font);
    qint32 HotColor() const { return m_hotColor; }
    void SetHotColor(qint32 colour) { m_hotColor = colour; }
    qint32 PressedColor() const { return m_pressedColor; }
    void SetPressedColor(qint32 colour) { m_pressedColor = colour; }
    // Selects the blue (true) or light set and its caption colours; shown from the next rebuild.
    void OnFocus(bool blue);
    bool zOnFocus() const { return m_zOnFocus; }
    void SetzOnFocus(bool blue);

    // The host shows this button as its default button (or no longer does).
    void SetDisplayAsDefault(bool isDefault);
    bool DisplayAsDefault() const { return m_displayAsDefault; }
    // An access-key character passed on by the host: 13 and 32 click the button.
    void AccessKeyPress(int character);

    // A button newly placed on a host: caption from its object name, disabled, Speed 20.
    void InitProperties();
    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    // Introspection for tests and the look sheet.
    int TransitionState() const { return m_transition.State(); }
    int TransitionAlpha() const { return m_transition.Alpha(); }
    int LastState() const { return m_lastState; }
    bool TimerRunning() const;
    const QImage& Face() const { return m_face; }
    QColor TextColour() const { return m_textColour; }
    QRect TextRect() const { return m_textRect; }
    bool BlueSet() const { return m_blue; }

signals:
    void Click();
    void MouseOut();
    // Button and Shift are read back after the handlers return: a handler may change them.
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseUp(qint16& Button, qint16& Shift, float& X, float& Y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void BuildSkins();
    void BlendSkin(int surface, int alpha);
    void CommitFace() { m_base = m_face; }
    void DrawCaption();
    void LayoutCaption();
    void TimerTick();
    void ChooseResting();
    void Begin(int state);
    void PointerMove(qint16 button, qint16 shift, float x, float y);
    void SetTextColour(const QColor& colour);
    QColor RestTextColour() const;
    bool Inside(float x, float y) const;

    std::unique_ptr<RepeatingTimer> m_timer;
    QImage m_surfaces[5];
    QImage m_face;
    QImage m_base;
    ButtonSkin::Transition m_transition;
    float m_lastX = -1e9f;
    float m_lastY = -1e9f;
    QRect m_textRect;
    int m_lastState = 0;
    QString m_caption;
    qint32 m_speed = 20;
    bool m_displayAsDefault = false;
    qint32 m_foreColor = 0;
    qint32 m_hotColor = 0;
    qint32 m_pressedColor = 0;
    bool m_zOnFocus = false;
    bool m_blue = false; // the working set
    bool m_timerStarted = false; // the paint timer has been started once (by enabling)
    QFont m_font;
    QColor m_textColour = Qt::black;
    qint16 m_pressButton = 0;
    imaging::PngImageClock* m_clockCursor = nullptr;
};

} // namespace controls
