#pragma once

#include "pages/welcome/WelcomeRules.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace imaging {
class PngImage;
}

namespace shell {
class Settings;
}

namespace welcome {

class WelcomeSubPage;
class mWelpage;
class mWelHistory;
class mWelNavigate;

// The welcome page: the browser's start page inside the main frame, with its own title bar and
// window buttons, three sub-pages side by side (History, Home, Navigation) of which one is on
// view, the page markers under them and the edge tips that lead to the neighbours. The sub-pages
// never open anything: the form turns their requests into OpenPage for the main frame.
class FrmWelPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 37;
    static inline const QString kDesignCaption = QStringLiteral("星澜浏览器4");

    // `settings` outlives the form; `appPath` (the program folder, ending with '/') holds the
    // themes and the customisation files. The History and Navigation sub-pages are the real ones
    // unless others are given.
    FrmWelPage(shell::Settings& settings, const QString& appPath, QWidget* parent = nullptr,
        WelcomeSubPage* history = nullptr, WelcomeSubPage* navigate = nullptr);
    ~FrmWelPage() override;

    // The history both the Home box's suggestions and the History tiles read (today's,
    // yesterday's and the earlier list, each oldest first).
    void SetHistorySource(std::function<std::vector<HistoryTable>()> source);
    // The message hub's history-tile picture reply ("veltranascreenshotback://ID=qh<i>…").
    void HistoryTileMessage(const QString& message);

    void DoWelResize();
    void DoLoadTheme();
    void ShowNav();

    // The message hub's "show the welcome page": asks the main frame for this page.
    void ShowWelcomePage();

    // The main frame's close while this page is on view: true lets the close go on; false means
    // the page asked for the frame's fade-out instead (FadeOutRequested). The page's own close
    // (the frame closes its page windows first) answers the same way.
    bool QueryUnload();
    // The end of the session: the next close goes on without the fade-out.
    void SetExitMe() { m_unloadAsked = true; }
    // The about box's update caption, read when the Home sub-page has shown its date.
    void SetUpdateCaptionSource(std::function<QString()> source) { m_updateCaption = std::move(source); }
    // The about box's check has a result. A result that comes after the date was shown still
    // gives the notice, once, when none was given in this run: a slow version page must not
    // keep the update from being fetched.
    void UpdateCheckFinished();

    // Switching (markers, tips and the release rules call these).
    void SwitchTo(SubPage page);
    std::optional<SubPage> CurrentSubPage() const { return m_curPage; }
    QString CurPage() const { return m_curPage ? SubPageName(*m_curPage) : QString(); }
    bool Sliding() const { return m_movePage.isActive(); }

    mWelpage* PageHome() const { return m_home; }
    WelcomeSubPage* PageHistory() const { return m_history; }
    WelcomeSubPage* PageNavigate() const { return m_navigate; }
    // The real sub-pages, or null where others were given.
    mWelHistory* HistoryTiles() const;
    mWelNavigate* NavigateDirectory() const;
    WelcomeSubPage* SubPageWidget(SubPage page) const;
    imaging::PngImage* WinCmd(int i) const { return m_winCmd[i]; }
    imaging::PngImage* MaximiseButton() const { return m_winCmd[1]; }
    imaging::PngImage* Marker(int i) const { return m_marker[i]; }
    imaging::PngImage* LTip() const { return m_lTip; }
    imaging::PngImage* RTip() const { return m_rTip; }
    QWidget* MarkerStrip() const { return m_markerStrip; }
    QLabel* Caption() const { return m_caption; }
    QColor TitleColour() const { return m_titleColour; }
    QColor FormColour() const { return m_formColour; }
    bool UnloadAsked() const { return m_unloadAsked; }

    // The edge zones (the left and right tenth of the form): what the pointer does over them.
    void EdgeEnter(int side);
    void EdgeExit(int side);

signals:
    // The main frame shows the page `frmName` ("frmpage", or "frmwelpage" for this page) and
    // opens `url` there (frmMain::ChangePage).
    void OpenPage(const QString& frmName, const QString& url);
    void DragWindow();
    void MinimiseWindow();
    void ToggleMaximise();
    // The close button: the main frame unloads (its close then asks QueryUnload).
    void CloseWindow();
    // QueryUnload turned the close into the frame's fade-out.
    void FadeOutRequested();
    // The update notice: a line for the debug log and the message for the manager.
    void DebugLine(const QString& line);
    void SendToManager(const QString& message);
    // The opening animation has ended: the page is fully drawn (wallpaper, box and date).
    void OpeningFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTitle();
    void BuildMarkersAndTips();
    void ConnectSubPage(WelcomeSubPage* page, SubPage which);
    void Activate();
    void PlaceTitleButtons();

    void PageMouseDown(WelcomeSubPage* page, float x);
    void PageMouseMove(WelcomeSubPage* page, float x);
    void PageMouseUp(WelcomeSubPage* page);
    void SlideTick();
    void TipTick();
    void TipDown(bool left);
    void TipUp(bool left);
    void TipLeftWhilePressed(bool left);
    void TrackPointer(const QPoint& globalPos);
    std::optional<SubPage> Which(const WelcomeSubPage* page) const;
    void OnUrlGo(const QString& text, bool isSearch);
    void OnLoadFinish();
    void NoticeIfNewerVersion();

    shell::Settings& m_settings;
    QString m_appPath;

    QWidget* m_title = nullptr; // PicTitle
    QLabel* m_caption = nullptr; // LbCaption
    QWidget* m_buttonHolder = nullptr; // PicWinBtl
    imaging::PngImage* m_winCmd[3] = { nullptr, nullptr, nullptr };
    imaging::PngImage* m_pressPlate = nullptr; // ImgWinBtlBj
    WelcomeSubPage* m_history = nullptr;
    mWelpage* m_home = nullptr;
    WelcomeSubPage* m_navigate = nullptr;
    QWidget* m_markerStrip = nullptr; // PicDoblt
    imaging::PngImage* m_marker[3] = { nullptr, nullptr, nullptr };
    imaging::PngImage* m_lTip = nullptr;
    imaging::PngImage* m_rTip = nullptr;

    QTimer m_movePage; // TimMovePage
    QTimer m_movTip; // TimMovTip

    std::optional<SubPage> m_curPage;
    double m_slideTarget = 0;
    QPointer<WelcomeSubPage> m_movingPage;
    QPointer<WelcomeSubPage> m_leavingPage;
    bool m_dragging = false;
    int m_dragStartX = 0;
    imaging::PngImage* m_tipCtl = nullptr;
    int m_tipTarget = 0;
    bool m_tipPressed = false;
    bool m_overEdge[2] = { false, false };
    bool m_overTip[2] = { false, false };
    bool m_unloadAsked = false;
    bool m_activated = false;

    QColor m_titleColour;
    QColor m_formColour;
    QColor m_captionColour;
    std::function<QString()> m_updateCaption;
    bool m_dateShown = false;
    bool m_noticeGiven = false;
};

} // namespace welcome
