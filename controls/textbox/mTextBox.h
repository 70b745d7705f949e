#pragma once

// mTextBox: the single-line input field with a tip. In display mode a label shows the text, or
// the tip in light grey while the text is empty; on focus (or a press on the label) a live edit
// field takes the label's place with everything selected and the border turns blue. Leaving
// the field takes its text back and raises mExitfocus. With touch mode on, a press held still
// for about three quarters of a second becomes a right click (the edit field's own menu).
//
// The stored text is refreshed at every key release and on leaving the field, so a host that
// reads Text while the user types gets the text as of the last key release.

#include <QString>
#include <QPointer>
#include <QWindow>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace imaging {
class PngImageClock;
class PngImagePropertyBag;
} // namespace imaging

namespace controls {

class RepeatingTimer;

class mTextBox : public QWidget
{
    Q_OBJECT
public:
    explicit mTextBox(QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~mTextBox() override;

    // True: edit mode; false: display mode.
    void tChangeType(bool edit);
    void DoTextboxResize();
    QString Text() const { return m_text; }
    void SetText(const QString& text);
    QString TipText() const { return m_tip; }
    void SetTipText(const QString& tip);

    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    // The touch-mode setting ("开" is on), read at every long-press tick; the program installs
    // its settings reader once. Without one, touch mode counts as on, the setting's default.
    static void SetTouchModeSource(std::function<QString()> source);
    // What a long press does (a right click at the pointer unless replaced, for tests).
    void SetLongPressAction(std::function<void()> action) { m_longPress = std::move(action); }

    bool Editing() const { return m_editing; }
    QLabel* Label() const { return m_label; }
    QLineEdit* Edit() const { return m_edit; }
    QColor BorderColour() const;
    QColor LabelColour() const;

signals:
    // A character about to be typed; 0 swallows it, another value types that instead.
    void KeyPress(qint16& KeyAscii);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void mExitfocus();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ApplyTipRule();
    void StartLongPress();
    void LongPressTick();
    void FocusLeft();

    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    std::unique_ptr<RepeatingTimer> m_touchTimer;
    imaging::PngImageClock* m_clock = nullptr;
    std::function<void()> m_longPress;
    // The window that hears the release of a press on the label: the label hides at the press
    // (the line edit takes its place), so the release reaches the window instead.
    QPointer<QWindow> m_releaseWatch;
    QString m_text;
    QString m_tip;
    bool m_editing = false;
    qint16 m_lastX = 0;
    qint16 m_lastY = 0;
    qint16 m_stillCount = 0;
    qint32 m_border = 0xE0E0E0;
};

} // namespace controls
