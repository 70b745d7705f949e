#pragma once

#include "pageview/panels/RepairProgress.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

namespace controls {
class mButton;
}
namespace shell {
class Settings;
}

namespace pageview {

// The error panel's contents, built into the page view's error surface: what went wrong,
// a reload button and the network repair (offered only for a page that could not be loaded). A repair asks the manager for the repair worker,
// then follows the worker's reports (kept by the message hub in the settings' RepairStatus)
// until DNS is repaired, each step and the result held long enough to be read
// (RepairProgress), cleans up the worker's files and reloads.
class ErrorPanel : public QObject
{
    Q_OBJECT
public:
    // What the panel needs of the page view.
    struct Hooks {
        std::function<void(const QString&)> SendToManager;
        std::function<void()> Reload;
    };

    static const QString kRepairRequest; // "veltranarepairnet://TYPE=all\\\"

    // What the panel stands in for: a page whose load failed, or a page whose renderer process
    // died under it (no network fault: the repair is not offered).
    enum class Cause { LoadFailed, RendererGone };

    ErrorPanel(QWidget* surface, shell::Settings& settings, Hooks hooks);

    void SetBackground(const QPixmap& picture);
    // Words and buttons for `cause`; a repair under way keeps its face.
    void ShowCause(Cause cause);
    Cause ShownCause() const { return m_cause; }
    void Layout(const QString& align);

    // The two buttons' work.
    void ReloadClicked();
    void RepairClicked();
    // One poll of the repair status (the 25-ms timer's work).
    void RepairTick();
    // Milliseconds on a steady clock; tests that drive the ticks by hand set the time.
    std::function<qint64()> Clock;

    bool Repairing() const;
    QString ProgressText() const;
    QTimer* RepairTimer() const { return m_timRpGs; }
    controls::mButton* ReloadButton() const { return m_reload; }
    controls::mButton* RepairButton() const { return m_repair; }
    QString TitleText() const;
    QString ExplanationText() const;
    QLabel* Background() const { return m_back; }

Q_SIGNALS:
    void SurfacePress(int button, const QPoint& global);
    void SurfaceRelease(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRepairFace(bool repairing);

    QWidget* m_surface;
    shell::Settings& m_settings;
    Hooks m_hooks;
    QLabel* m_back;
    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_tip;
    QLabel* m_repairing;
    QLabel* m_progress;
    controls::mButton* m_reload;
    controls::mButton* m_repair;
    QTimer* m_timRpGs;
    QElapsedTimer m_steady;
    RepairProgress m_progressSteps;
    Cause m_cause = Cause::LoadFailed;
};

} // namespace pageview
