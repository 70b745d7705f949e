#pragma once

#include "controls/frame/FrmAppManager_Shadow.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace controls {
class mButton;
} // namespace controls
namespace imaging {
class PngImage;
class PngImageClock;
} // namespace imaging
namespace lists {
class kHisList;
}

namespace apps {

// The app manager window "应用管理": a list of the app extensions on the left (the running
// ones, or every app folder), the chosen app's details and permissions on the right, and the
// buttons that end its program or uninstall it. It lives, hidden, from browser start to exit and
// is shown inside its shadow frame; its timer follows the running apps while it is shown.
class FrmAppManager : public QWidget
{
    Q_OBJECT
public:
    static const QString& ManagerCaption();
    static const QString& RunningMark();
    static constexpr int kTimerMs = 400;
    // Where the end and uninstall buttons stand in a window of this height: at their designed
    // 272 px, or higher with a 12 px margin below them when the window is lower than designed.
    static int ButtonTop(int windowHeight);

    explicit FrmAppManager(QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~FrmAppManager() override;

    // Public members, in slot order.
    void LoadApp();
    void ShowManagerType(int tab);

    // Where the window reads the running apps (the configuration form's LstAppRun).
    void SetRunningSource(std::function<QStringList()> source) { m_running = std::move(source); }
    // The frame that carries the window; hidden with it and asked to drag.
    void SetFrame(controls::FrmAppManager_Shadow* frame) { m_frame = frame; }

    // 0: running view, 1: all-apps view.
    int CurrentView() const;
    int RowCount() const { return int(m_rows.size()); }
    lists::kHisList* Row(int i) const;
    QString SelectedApp() const;
    QString DetailsText() const;
    QString PermissionsText() const;
    controls::mButton* EndButton() const { return m_endRun; }
    controls::mButton* UninstallButton() const { return m_unInstall; }
    imaging::PngImage* CloseButton() const { return m_winCmd; }
    imaging::PngImage* AppIcon() const { return m_icoApp; }
    QWidget* Tab(int i) const;
    QTimer& TimApp() { return m_timApp; }

    // Step handlers, as the events run them.
    void SelectRow(int i);
    void TimerTick();
    void EndRunClick();
    void UnInstallClick();
    void WinCmdClick();

Q_SIGNALS:
    // A message for the background manager ("veltranasendtoapp://...").
    void SendToManager(const QString& text);
    // An app was uninstalled: the app box is to be rebuilt (the layer's LoadAppData).
    void AppsChanged();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Build();
    void ClearRows();
    // Removes the rows from index `count` on (never the manager row).
    void DropRowsFrom(size_t count);
    void ShowRunningRows(const QStringList& running);
    lists::kHisList* AddRow(const QString& caption, const QString& url);
    void Flash(int left, int width);
    void FlashOff(int step);

    imaging::PngImageClock* m_clock = nullptr;
    QPointer<controls::FrmAppManager_Shadow> m_frame;
    std::function<QStringList()> m_running;
    QWidget* m_picTitle = nullptr;
    QLabel* m_lbTitle = nullptr;
    QLabel* m_lbOn = nullptr;
    QLabel* m_cmdOn[2] = { nullptr, nullptr };
    QLabel* m_lbCmd[2] = { nullptr, nullptr };
    imaging::PngImage* m_flash = nullptr;
    imaging::PngImage* m_winCmd = nullptr;
    QWidget* m_picAppBox = nullptr;
    QWidget* m_picApp = nullptr;
    std::vector<lists::kHisList*> m_rows;
    imaging::PngImage* m_icoApp = nullptr;
    QLabel* m_lbAppName = nullptr;
    QLabel* m_lbUpdate = nullptr;
    QLabel* m_lbCompany = nullptr;
    QLabel* m_lbQx = nullptr;
    controls::mButton* m_endRun = nullptr;
    controls::mButton* m_unInstall = nullptr;
    QTimer m_timApp;
    // The chosen row: row 0 is the manager's own, told apart by its place, never by its caption
    // (an app folder may carry the same name).
    int m_selectedRow = 0;
};

} // namespace apps
