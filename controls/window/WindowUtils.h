#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace controls {

// Small routines that many windows of the browser share. Each acts on a top-level widget and
// ignores every failure (a widget without a native window, a null pointer).

// Joins the topmost band without moving or resizing; the window is shown again if it was visible,
// since changing the flag re-creates the native window.
void SetFormTopmost(QWidget* form);
// The same, for windows that must not be repainted by the call.
void SetTopMost(QWidget* form);
// Constant opacity 0 (transparent) … 255 (opaque); values outside are clamped to that byte.
void SetFormAlpha(QWidget* form, int alpha);
// The opacity last given by SetFormAlpha (255 for a window never given one).
int FormAlpha(const QWidget* form);

// True when `part` occurs in `text`, letter case ignored. An empty part is never contained and
// an empty text contains nothing.
bool ContainsText(const QString& text, const QString& part);

// Size limits of one window, in pixels of outer window size, laid out as the classic record.
struct MinMaxInfo
{
    QSize ptReserved;
    QSize ptMaxSize; // the maximised size
    QPoint ptMaxPosition; // where the maximised window stands
    QSize ptMinTrackSize;
    QSize ptMaxTrackSize;
};

// Fills the window's size-limit record (a maximum of 0 stands for the primary screen's width or
// height; 6 pixels are added to each maximum and the maximised position is (-3, -3), room for a
// 3-pixel border). The limits bind the user's resizing only (the frames' own size loop); code
// may still place the window at any size, as the side snaps do. One record per window, dropped
// with the window.
void SetWindowSizeLimits(QWidget* window, int minWidth, int minHeight, int maxWidth, int maxHeight);
// The window's record; false when it has none.
bool WindowSizeLimits(const QWidget* window, MinMaxInfo* info);
// `size` held within the window's tracking limits (unchanged for a window without a record).
QSize ClampToSizeLimits(const QWidget* window, QSize size);

// Asks the user for a folder, starting in `startFolder` (the home folder when it is empty or no
// folder); "" when cancelled. No trailing separator is added.
QString BrowseFolder(QWidget* owner, const QString& prompt, const QString& startFolder = QString());

// One right click (press and release) at the pointer's current place, delivered to the widget
// under it; the pointer does not move.
void DoTouchRightClick();
// The same click at the screen point `global` (the pointer itself is not moved).
void DoTouchRightClickAt(const QPoint& global);

// The primary screen's size and work area in pixels (empty when there is no screen).
QRect PrimaryScreenRect();
QRect WorkArea();

// `frame` brought inside `area`: a size above the area's is reduced to it, then the frame is
// moved the least way that puts it wholly inside (a frame already inside is returned as it is).
QRect FitInside(const QRect& frame, const QRect& area);

// A compositing manager runs on the display's screen (see CompositorWatch to follow it).
bool CompositorRunning();
// A window manager that follows the desktop conventions runs (it names its own check window).
bool WindowManagerRunning();
// Without a window manager nobody draws a dialog's title bar or frame: the dialog then draws a
// hairline on its own edge, over its background and under its children.
void FrameWhereNoWindowManager(QWidget* dialog);
// Asks the window manager to maximise the top-level `window` or to end its maximised state
// (_NET_WM_STATE); the window's state changes when the manager has done it.
void AskWindowManagerToMaximise(QWidget* window, bool maximised);
// Puts the top-level `window` directly below the top-level `above` in the screen's stacking
// order: a window manager is asked (as the desktop conventions say), else the display itself.
void StackBelow(QWidget* window, QWidget* above);
// Whether the top-level `lower` lies below the top-level `upper` on the screen (both shown);
// false when either is not on the screen.
bool StacksBelow(QWidget* lower, QWidget* upper);
// Takes the top-level `window` out of its program's window group before it is first shown: a
// window manager stacks a window that belongs to no other window but to the group (as a tool
// window does) above every window of the group, so a frame that lies around another window of
// the program would cover it.
void LeaveWindowGroup(QWidget* window);

} // namespace controls

namespace controls {

// Twips of a window's position and size: 15 to the pixel.
constexpr int kTwipsPerPixel = 15;
inline qint64 PixelsToTwips(int pixels)
{
    return qint64(pixels) * kTwipsPerPixel;
}
// Nearest pixel, a value exactly halfway going to the even neighbour.
int TwipsToPixels(double twips);

// The pointer's place on the screen and whether its left button is down, read from the display
// itself so that it is right also while another window or the window manager holds the pointer.
// False when the display cannot be asked.
bool QueryPointer(QPoint* global, bool* leftDown);

} // namespace controls
