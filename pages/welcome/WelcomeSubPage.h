#pragma once

#include <QColor>
#include <QWidget>

namespace welcome {

// What the welcome form needs of each of its three sub-pages: a 900 × 563 surface that reports
// presses, moves and releases on itself (X and Y in twips of its surface, 15 per pixel) so that
// the form can drag it, and takes the form's title colour as its back colour.
class WelcomeSubPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 563;

    explicit WelcomeSubPage(QWidget* parent = nullptr);

    virtual void tSetBackColor(const QColor& colour);
    QColor BackColor() const { return m_back; }
    // The sub-page's own title slide-in (History and Navigation).
    virtual void mComicStart() { }
    // Refresh the history tiles (History).
    virtual void LoadHistory() { }

signals:
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    void MouseMove(qint16 button, qint16 shift, float x, float y);
    void MouseUp(qint16 button, qint16 shift, float x, float y);

protected:
    // Turns a mouse event on `source` (this page or one of its children) into the page's own
    // event in twips of the page's surface.
    void RelayMouse(QWidget* source, QEvent* event);
    static qint16 ButtonCode(Qt::MouseButtons buttons);
    static qint16 ShiftCode(Qt::KeyboardModifiers modifiers);

private:
    QColor m_back;
};

} // namespace welcome
