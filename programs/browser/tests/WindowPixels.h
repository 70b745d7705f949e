#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

// The pixels a process draws into its own top-level window, whatever lies over it. Tests share
// one display, and another test's window (often the same centred browser frame) can cover the
// window under test for as long as it likes, so a picture of the screen proves nothing. The
// window is redirected off screen through the composite extension, which keeps all of its
// pixels; without that extension the screen's pixels over the window are all there is.
class WindowPixels
{
public:
    WindowPixels();
    ~WindowPixels();
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    // Every viewable top-level window of process `pid` (the frame, its shadow, …), also inside a
    // window manager's frames.
    QList<QImage> Grab(qint64 pid);
    // Where those windows are on the screen.
    QList<QRect> Places(qint64 pid);
    // Their titles (_NET_WM_NAME), in the same order.
    QStringList Titles(qint64 pid);
    // Each of those windows with its place and title, asked together: a window that comes or
    // goes between two separate lists would pair one window's place with another's title.
    struct Shown
    {
        unsigned long id = 0; // the X window
        QRect place;
        QString title;
    };
    QList<Shown> Windows(qint64 pid);
    // The picture of one of them; null once it has gone.
    QImage GrabWindow(const Shown& window);
    // The picture of the first window of `pid` that has `size` (the frame, not its shadow), or of
    // `part` of it when given (a quick look at a few pixels); null when there is none.
    QImage GrabSized(qint64 pid, const QSize& size, const QRect& part = {});

    // Share of `image` (every other pixel of every other row) within a few steps of `colour`.
    static double Share(const QImage& image, const QColor& colour);
    // The largest share among the pictures.
    static double Share(const QList<QImage>& pictures, const QColor& colour);
    // Share of the pixels of `area` (every other pixel of every other row; the whole picture when
    // empty) that differ between two pictures; 1 when they cannot be compared.
    static double Differing(const QImage& a, const QImage& b, QRect area = {});

private:
    // The pictures of the viewable top-level windows of `pid`; with a valid `size`, only the
    // first window of that size.
    QList<QImage> Pictures(qint64 pid, const QSize& size, const QRect& part = {});
    QImage Picture(unsigned long window, const QRect& area);

    void* m_display = nullptr; // Display*
    bool m_composite = false;
    QSet<unsigned long> m_redirected;
};
