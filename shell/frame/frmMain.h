#pragma once

#include "shell/messages/MainFrameServices.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace controls {
class FirstPictureHold;
}

namespace shell {

class MainFramePages;
class Settings;
class frmMain_Shadow;

// The browser's main window: a borderless window whose client area holds the three page windows
// and shows one of them at a time. Its drop shadow, drag, snapping and sizing belong to the
// layered shadow frame around it, made at the first activation. The frame also fades in and
// out, stays resident when the quick-return setting asks for it, and runs the shutdown.
class frmMain : public QWidget, public MainFrameServices
{
    Q_OBJECT
public:
    static constexpr int kFadeMilliseconds = 15;
    static constexpr int kFadeStep = 17;
    // The working set is trimmed this long after the last activity that frees memory.
    static constexpr int kTrimMilliseconds = 3000;
    // With an address given at the start, the shadow frame shows and start-up's trim follows once
    // the page's first picture after its load has reached the window (PageDrawn). A page whose
    // load ended with no new picture after it (it was drawn before its end and holds still) lets
    // them follow this long after its load; a page whose load never ends, this long after the
    // window first showed.
    static constexpr int kStartPageDrawMilliseconds = 3000;
    static constexpr int kStartPageWaitMilliseconds = 15000;

    // `settings` outlives the frame.
    explicit frmMain(Settings& settings, QWidget* parent = nullptr);
    ~frmMain() override;

    // The page windows (children of this frame) and the address the command line gave.
    void SetPages(MainFramePages* pages) { m_pages = pages; }
    MainFramePages* Pages() const { return m_pages; }
    void SetStartUrl(const QString& url) { m_startUrl = url; }
    // Opens the pages left open at the end of the last session (the start choice "打开未关闭的网页").
    void SetLastPagesOpener(std::function<void()> open) { m_openLastPages = std::move(open); }
    // Runs after the settings were saved at shutdown: closes the browser's other windows and
    // ends the process. Without one the application's event loop is left.
    void SetShutdownSteps(std::function<void()> steps) { m_shutdownSteps = std::move(steps); }
    // Empties today's history (the shadow frame's timer calls it at midnight).
    void SetMidnightClear(std::function<void()> clear) { m_midnightClear = std::move(clear); }
    const std::function<void()>& MidnightClear() const { return m_midnightClear; }

    // Keeps the window bare: no caption, system menu or sizing border.
    void DoNoShape();
    // Shows the first page after the command line and the start-page setting.
    void LoadFrms();
    // Shows the page named "frmwelpage", "frmpage" or "frmoption" and hides the others; any
    // other name shows none. "frmpage" with an address opens it in the current tab.
    void ChangePage(const QString& frmName, const QString& sOpenUrl = QString());
    // Starts the fade-out; at its end the browser shuts down or stays resident.
    void UnloadFrmmain();

    // MainFrameServices.
    bool IsActiveWindow() const override;
    void RestoreWindowState() override;
    void SetFormAlpha(int alpha) override;
    // The hand-over's re-centre: keeps the place the user gave the window, on the screen.
    void CentreOnScreen() override;
    // Starts the fade-in and makes the frame visible.
    void ShowFrmmain() override;
    bool OnView() const override;
    void BringForward() override;

    // Trims the working set once, kTrimMilliseconds after the last call: after a page has
    // loaded or a tab closed, a page switch, the window hidden, and once after start-up. An idle
    // browser frees nothing, so it is not trimmed again and again.
    void TrimSoon();
    bool TrimPending() const { return m_trimTimer.isActive(); }

    // Window state normal: neither minimised nor maximised.
    void SetWindowStateNormal();

    // Page buttons and title areas.
    void Drag();
    void ToggleMaximised();
    void Minimise();

    bool Activated() const { return m_activated; }
    qint16 FadeAlpha() const { return m_fadeAlpha; }
    bool FadeOut() const { return m_fadeOut; }
    bool FadeRunning() const { return m_fadeTimer.isActive(); }
    // One tick of the fade timer.
    void FadeTick();
    // The first-activation work (queued from the first show or activation).
    void FirstActivation();
    // The shadow frame around the window (made by the first activation unless made before). Made
    // before the window first shows, it puts the window in its place first: a window moved
    // after it was mapped would be drawn twice, and seen to jump.
    void MakeShadow();
    // A page of the page form has loaded (or failed to): with an address given at the start,
    // the first one lets start-up's trim follow (see FinishStart).
    void PageLoaded();
    // The current page's first picture after its load has reached the window on the screen: with
    // an address given at the start, start-up finishes (see FinishStart).
    void PageDrawn();
    // Whether start-up has finished: the first page is on the screen (see FinishStart).
    bool StartFinished() const { return m_startFinished; }

    frmMain_Shadow* Shadow() const { return m_shadow.get(); }
    Settings& settings() { return m_settings; }

Q_SIGNALS:
    // Start-up has finished (once).
    void StartHasFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void QueueFirstActivation();
    void ShowPageWindow(QWidget* page);
    void LayoutPages();
    void TrimWorkingSet();
    // Once the first page is on the screen: the shadow frame held back for it shows, and what
    // start-up left behind is trimmed.
    void FinishStart();

    Settings& m_settings;
    MainFramePages* m_pages = nullptr;
    QString m_startUrl;
    bool m_startPageLoaded = false;
    bool m_startPageDrawn = false;
    std::function<void()> m_openLastPages;
    std::function<void()> m_shutdownSteps;
    std::function<void()> m_midnightClear;
    std::unique_ptr<frmMain_Shadow> m_shadow;
    // Holds the window's drawing while the server takes in its first picture; gone after.
    QPointer<controls::FirstPictureHold> m_firstPicture;
    bool m_activated = false;
    bool m_activationQueued = false;
    bool m_startFinished = false;
    bool m_shuttingDown = false;
    qint16 m_fadeAlpha = 255;
    bool m_fadeOut = false;
    QTimer m_fadeTimer;
    QTimer m_trimTimer;
};

} // namespace shell
