#pragma once

#include "pageview/tint/TintFade.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QTimer;

namespace shell {
class Settings;
}

namespace pageview {

// The night and eye-care tint: a click-through overlay laid over the main window as its child
// (it needs no compositor and covers the panels too). It follows the browse mode by itself:
// night tints the whole window black with the night strength, eye-care tints the page area
// green while the page form shows and no panel is open; anything else fades it out. It follows
// at the fade's pace (15 ms), and rests after an unload until it is shown again.
class FrmBrowserMode : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        // Whether the panel layer shows a panel over the pages.
        std::function<bool()> PanelLayerVisible;
        // The top of the page container inside the main window, in pixels.
        std::function<int()> PageContainerTop;
        // Whether the main window is the program's active window; unset: asks the application.
        std::function<bool()> MainWindowActive;
        // Where a dialog of the browser's own stands (the message box), in the main window's
        // coordinates; empty while none is on view. The tint leaves it as it is.
        std::function<QRect()> OwnDialogArea;
    };

    static const QColor kEyeCareColour; // red 133, green 216, blue 143
    static constexpr qint16 kEyeCareAlpha = 60;
    // The corner radius of a dialog's face left untinted.
    static constexpr int kDialogRadius = 6;

    // `mainWindow` and `settings` must outlive the overlay.
    FrmBrowserMode(QWidget* mainWindow, shell::Settings& settings, Inputs inputs);

    // Follow the main window and choose colour, area and target alpha.
    void RefreshSize();
    void GAlpha(qint16 nNum);
    void aUnloadMe() { GAlpha(0); }
    // Unloading: the overlay fades out and then rests, following nothing, until it is shown
    // again; showing it makes it follow the browse mode once more.
    void Unload();
    void Show();
    bool Resting() const;
    // One fade tick (the 15-ms timer's work).
    void FadeTick();

    // Starts the refresh and fade timers; false stops them (tests then drive the ticks).
    void SetTimersRunning(bool running);
    const TintFade& Fade() const { return m_fade; }
    qint16 AppliedAlpha() const { return m_alpha; }
    QColor Colour() const { return m_colour; }
    // The part left untinted for a dialog of the browser's own, in the overlay's coordinates.
    QRect LeftOut() const { return m_dialog; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool MainActive() const;

    QWidget* m_main;
    shell::Settings& m_settings;
    Inputs m_inputs;
    TintFade m_fade;
    qint16 m_alpha = 0;
    QColor m_colour = Qt::black;
    QRect m_dialog; // left untinted, in the overlay's coordinates
    QTimer* m_timRefresh;
    QTimer* m_timAlpha;
    bool m_timersAllowed = true;
    bool m_unloaded = false;
};

} // namespace pageview
