#pragma once

// FrmAbout: the about box. A small top-most window with the logo, the version, the about text
// and the result of the update check, which it runs in the background from the moment it is
// made (the browser makes it at start-up) and again at each activation. Its content panel can be
// dragged up and down and springs back to rest.

#include "platform/ProductVersion.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;

namespace pages {

class UpdateFetcher;

class FrmAbout : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        // Opens an address in a new tab at the end of the tab strip.
        std::function<void(const QString& url)> openNewPage;
    };

    static constexpr int kBoxWidth = 627;
    static constexpr int kBoxHeight = 400;
    static constexpr int kSpringMilliseconds = 15;

    // `version` is the running program's version; `versionPage` empty: the outside-address
    // table's version page.
    explicit FrmAbout(Actions actions, const QString& version = platform::kProductVersion,
        const QUrl& versionPage = QUrl(), QWidget* parent = nullptr);
    ~FrmAbout() override;

    QLabel* LbUpdate() const { return m_update; }
    QLabel* LbHome() const { return m_home; }
    QLabel* LbVerson() const { return m_version; }
    QLabel* LbLog(int index) const { return index == 0 ? m_log0 : m_log1; }
    QWidget* PicAbout() const { return m_panel; }
    QString AboutText() const { return m_aboutText; }
    QString UpdateAddress() const { return m_updateAddress; }
    bool CheckFailed() const { return m_failed; }
    bool UpdateFound() const;

    // Fetches the version page again (activation does this), unless the check failed.
    void RefreshCheck();
    void UpdateClick();
    void HomeClick();

    // The panel drag, in the panel's vertical positions (pixels), and one spring tick.
    void DragPress(double y);
    void DragMove(double y);
    void DragRelease();
    void SpringTick();
    bool Springing() const { return m_spring.isActive(); }
    double RestingTop() const { return m_restingTop; }

signals:
    // The check has a result (version found, up to date or failed).
    void CheckFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildPanel();
    void LoadCustomisation();
    void PageFetched(const QString& html);
    void PageFailed();
    void SetUnderline(QLabel* label, bool on);
    void MovePanel(double top);

    Actions m_actions;
    QUrl m_versionPage;
    UpdateFetcher* m_fetcher = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_band = nullptr;
    QLabel* m_update = nullptr;
    QLabel* m_home = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_log0 = nullptr;
    QLabel* m_log1 = nullptr;
    QLabel* m_close = nullptr;
    QString m_aboutText;
    QString m_updateAddress;
    bool m_failed = false;
    bool m_dragging = false;
    double m_dragStart = 0;
    double m_panelTop = 0;
    double m_restingTop = 0;
    QTimer m_spring;
};

} // namespace pages
