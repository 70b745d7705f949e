#pragma once

// HotLabel: a transparent label that reports presses, moves (with or without a button held)
// and releases, and a click only when the press is released over the label itself.

#include <QLabel>

namespace panels {

class HotLabel : public QLabel
{
    Q_OBJECT
public:
    explicit HotLabel(QWidget* parent = nullptr);

signals:
    void MouseDown();
    void MouseMove();
    void MouseUp();
    void Click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_pressed = false;
};

} // namespace panels
