/*
 * Answers the main frame service calls with ordinary QWidget calls alone, keeping no state beyond
 * what Qt holds for the window.
 */
#include "shell/startup/PlainMainFrame.h"

#include <QApplication>
#include <QScreen>

namespace shell {

PlainMainFrame::PlainMainFrame(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("星澜浏览器"));
    resize(1000, 680);
}

bool PlainMainFrame::IsActiveWindow() const
{
    return QApplication::activeWindow() == this;
}

void PlainMainFrame::SetWindowStateNormal()
{
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void PlainMainFrame::SetFormAlpha(int alpha)
{
    // Clamping comes before scaling: 300 gives opacity 1.0 and -5 gives 0.0.
    setWindowOpacity(qBound(0, alpha, 255) / 255.0);
}

void PlainMainFrame::CentreOnScreen()
{
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect area = where->geometry();
    move(area.center().x() - width() / 2, area.center().y() - height() / 2);
}

void PlainMainFrame::ShowFrmmain()
{
    // Undoes an earlier SetFormAlpha, which could otherwise leave the shown window invisible.
    setWindowOpacity(1.0);
    show();
    raise();
    activateWindow();
}

} // namespace shell
