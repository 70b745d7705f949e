#pragma once

#include <QLabel>

namespace installer {

// The close mark "✕" in the top right corner of a setup window, as the browser's skinned windows
// carry it: without a window manager (and so without its title bar) it is the way out of the
// setup. A click closes the window through its ordinary close, which keeps the setup's closing
// rules. It is a native child, so that it stays over the intro video's own window.
class CloseMark : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kSize = 24;
    static constexpr int kMargin = 8;

    explicit CloseMark(QWidget* window);

    // Back to the top right corner and over the window's other children.
    void KeepOnTop();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Look(bool hover);
};

} // namespace installer
