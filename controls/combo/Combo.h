#pragma once

// Combo: the skinned drop-down list. A drawn face shows one line of text with a drop button at
// its right end, over an inner list that holds the entries and drops below the control. In tag
// mode items are added as "code=text": the list shows the text and the code goes into a table
// of 100 slots parallel to the first 100 entries (see ComboModel). A list can be saved to and
// read from a plain text file.
//
// The control lays itself out in twips, as its hosts place it: 15 twips to the pixel.

#include "controls/combo/ComboModel.h"

#include <QFont>
#include <QWidget>

class QComboBox;

namespace imaging {
class PngImagePropertyBag;
}

namespace controls {

class Combo : public QWidget
{
    Q_OBJECT
public:
    explicit Combo(QWidget* parent = nullptr);
    ~Combo() override;

    QString Text() const { return m_model.ShownText(); }
    void SetText(const QString& text);
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    void ResetPic();
    void UpdateItem(QString& Item, int Index);
    void AddItem(QString& Item, std::optional<int> Index = std::nullopt);
    void AddItem(const QString& Item, std::optional<int> Index = std::nullopt);
    QString GetItem(std::optional<int> Index = std::nullopt) const { return m_model.GetItem(Index); }
    bool RemoveItem(std::optional<int> Index = std::nullopt);
    void SaveToFile();
    bool LoadedFromFile();
    QString GetTagCode() const { return m_model.GetTagCode(); }
    bool SetTagCode(const QString& TgCode, int& StartingFromIndex);
    qint32 BackColor() const { return m_backColor; }
    void SetBackColor(qint32 colour);
    void Clear();
    QFont Font() const { return m_font; }
    void SetFont(const QFont& font);
    qint32 ForeColor() const { return m_foreColor; }
    void SetForeColor(qint32 colour);
    qint16 ListIndex() const { return qint16(m_model.ListIndex()); }
    bool SetListIndex(qint16 index);
    qint16 ListCount() const { return qint16(m_model.ListCount()); }
    QString ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString& text);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name) { m_fieldName = name; }
    bool TagCode() const { return m_model.TagMode(); }
    void SetTagCode(bool on) { m_model.SetTagMode(on); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    void ShowImg(bool show);
    QString FontName() const { return m_font.family(); }
    void SetFontName(const QString& name);
    float FontSize() const { return float(m_font.pointSizeF()); }
    void SetFontSize(float size);
    void ShowItem() { ToggleDropDown(); }

    // Position and size in twips (the control's outer size after its snapping rules).
    void SetSizeTwips(int width, int height);
    QSize SizeTwips() const { return m_twips; }

    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    const ComboModel& Model() const { return m_model; }
    QComboBox* InnerList() const { return m_list; }
    bool ListOpen() const;
    bool Hovered() const { return m_hover; }
    // 0 normal, 1 hover, 2 pressed, 3 disabled.
    int ButtonPicture() const { return m_buttonPic; }
    QRect LabelRect() const;
    QRect ButtonRect() const;

signals:
    void Click();
    void CbClick();
    void Change();
    void MouseMove(qint16& Button, qint16& Shift, float& X, float& Y);
    void MouseDown(qint16& Button, qint16& Shift, float& X, float& Y);
    void KeyPress(qint16& KeyAscii);
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void KeyUp(qint16& KeyCode, qint16& Shift);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void LayoutCombo();
    // Opens the list when it is closed, else closes it; `pressHeld` when a press opens it.
    void ToggleDropDown(bool pressHeld = false);
    void SyncList();
    void SetButtonPicture(int picture);

    ComboModel m_model;
    QComboBox* m_list = nullptr;
    QSize m_twips { 1800, 440 };
    QString m_fileName;
    QString m_toolTip;
    QString m_fieldName;
    QFont m_font;
    qint32 m_backColor = 0xFFFFFF;
    qint32 m_foreColor = qint32(0x80000008);
    bool m_enabled = false;
    bool m_hover = false;
    bool m_showMiddle = true;
    int m_buttonPic = 0;
    bool m_syncing = false;
    bool m_openingPress = false; // the list was dropped by a press whose release is to come
};

} // namespace controls
