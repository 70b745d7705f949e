#pragma once

namespace shell {

// What the message hub asks of the main frame and its layered shadow frame (frmMain implements it).
//
// Start-up shows the frame before it applies the defaults of a "noload" start, so the frame's
// first-activation work (choosing the first page from StartUrl and StartPage) is queued to run
// after start-up has returned; the user then always gets a page.
class MainFrameServices
{
public:
    virtual ~MainFrameServices() = default;

    // True when the browser's active window is the main frame.
    virtual bool IsActiveWindow() const = 0;
    // Takes the window out of the minimised state; a maximised window stays maximised (as
    // MaximizedFlag says), a normal one stays at its normal place and size.
    virtual void RestoreWindowState() = 0;
    // Constant opacity 0 (transparent) to 255 (opaque).
    virtual void SetFormAlpha(int alpha) = 0;
    // Centres the shadow frame on the screen, size unchanged.
    virtual void CentreOnScreen() = 0;
    // Starts the fade-in and makes the frame visible.
    virtual void ShowFrmmain() = 0;
    // True while the frame stands on the screen at full strength: shown, not minimised, and
    // neither fading in nor out.
    virtual bool OnView() const = 0;
    // Raises a frame that is on view and gives it the keys, with no fade.
    virtual void BringForward() = 0;
};

} // namespace shell
