#pragma once

#include <QObject>

#include <array>

class QWidget;

namespace installer {

// A thin line of its own around a setup window: without a window manager's frame the white
// window would melt into a white desktop or page behind it. Four native strips, so that they
// stay over the intro video's own window as the close mark does.
class WindowEdge : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWidth = 1;

    explicit WindowEdge(QWidget* window);

    // Along the window's edges and over its other children.
    void KeepOnTop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::array<QWidget*, 4> m_strips{};
};

} // namespace installer
