#pragma once

// mOptBtn: one row of the settings page: a title, an optional grey tip under it and, on the
// right, a value area that depends on the row's kind: 0 a command (value text and chevron;
// a click reports OptClick), 1 a text (a text box), 2 a choice (the value text; a click opens
// a list of fixed choices), 3 a switch (value "开" or "关"). Any other kind shows only the value
// text. The texts live in the labels; every change the user makes raises ValueChange.

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;

namespace imaging {
class PngImage;
class PngImagePropertyBag;
} // namespace imaging

namespace controls {

class mTextBox;
class oCheckBox;

class mOptBtn : public QWidget
{
    Q_OBJECT
public:
    explicit mOptBtn(QWidget* parent = nullptr);
    ~mOptBtn() override;

    void AddComboBox(const QString& addListName);
    void DoChangeValue();
    void DoOptResize();
    QString aCaption() const;
    void SetaCaption(const QString& caption);
    qint16 aValue() const { return m_kind; }
    void SetaValue(qint16 kind);
    QString aTipText() const;
    void SetaTipText(const QString& tip);
    QString aReValue() const;
    void SetaReValue(const QString& value);

    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    // The parts, for hosts' tests and the look sheet.
    QLabel* TitleLabel() const { return m_title; }
    QLabel* TipLabel() const { return m_tip; }
    QLabel* ValueLabel() const { return m_value; }
    imaging::PngImage* Chevron() const { return m_chevron; }
    imaging::PngImage* RowHighlight() const { return m_rowLight; }
    imaging::PngImage* ValueHighlight() const { return m_editLight; }
    mTextBox* TextBox() const { return m_textBox; }
    QComboBox* ComboBox() const { return m_combo; }
    oCheckBox* Switch() const { return m_switch; }
    bool ListOpen() const;

signals:
    void OptClick();
    void ValueChange(QString Value);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void RowClick();
    void ToggleDropDown();
    void SetValueLabel(const QString& value);
    void ApplySwitchValue();

    imaging::PngImage* m_editLight = nullptr;
    imaging::PngImage* m_rowLight = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_tip = nullptr;
    QLabel* m_value = nullptr;
    imaging::PngImage* m_chevron = nullptr;
    mTextBox* m_textBox = nullptr;
    QComboBox* m_combo = nullptr;
    oCheckBox* m_switch = nullptr;
    qint16 m_kind = 0;
    bool m_pressed = false;
};

} // namespace controls
