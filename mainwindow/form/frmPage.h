#pragma once

#include "mainwindow/tabs/TabModel.h"
#include "mainwindow/window/CloseDecision.h"

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <memory>

class QLabel;
class QMenu;

namespace imaging {
class PngImage;
class PngImageClock;
}
namespace pageview {
class mWB;
}
namespace panels {
class nMenu;
}

namespace mainwindow {

// The browser's tabbed page: the tab strip, the toolbar row, the window buttons, the page
// container in the page area and the panel layer over it. Lays out in pixels.
class frmPage : public QWidget, private TabHost
{
    Q_OBJECT
public:
    // Takes `fWeb` as its page container (it becomes the form's child).
    explicit frmPage(pageview::mWB* fWeb, QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~frmPage() override;

    void DofPageResize();
    void DofTabResize();

    // The frame's inner width in twips; the strip's budget follows it rather than the form's.
    void SetFrameWidthTwips(int twips);
    void SetShowFav(bool shown) { m_showFav = shown; }

    // Tabs: the records and their operations.
    TabModel& Tabs() { return m_tabs; }
    QStringList TabTitles() const { return m_tabs.Captions(); }
    void SelectTab(int position);
    void CloseTab(int position);
    void CloseAllPage();
    // Left button: reopen the newest closed page; the form reports it to open as typed text.
    void TabBackClick(int button);
    // The "最近关闭" menu, oldest entry on top; choosing an entry opens and removes it.
    // Null when nothing can be reopened. Rebuilt at each call.
    QMenu* ClosedPagesMenu();

    // The address-bar icon and the page type from the current tab's address: the lock for
    // "https://" (exact case), else the favourite star.
    void DecidePageType(const QString& url);
    const QString& PageTypeTag() const { return m_pageTypeTag; }
    // The star's look from the favourites' addresses; kept for the next decisions.
    void ShowFavCmd();
    void SetFavouriteUrls(const QStringList& favUrls);

    CloseDecision& ExitDecision() { return m_exit; }
    // The form's part of the main frame's unload: returns true to cancel it. A question goes
    // up as the panel layer's message box; its answer asks for the close again.
    bool Unload(const CloseDecision::Situation& situation, CloseDecision::Action* taken = nullptr);
    // A picture of the form for a panel's background.
    QPixmap Snapshot();

    // Controls by the names they carry in the design (for the form's own code and its tests).
    pageview::mWB* fWeb() const { return m_fWeb; }
    panels::nMenu* mMenu() const { return m_mMenu; }
    imaging::PngImage* WinCmd(int i) const { return m_winCmd[i]; }
    imaging::PngImage* WinCmdBj() const { return m_winCmdBj; }
    imaging::PngImage* CmdTool(int i) const { return m_cmdTool[i]; }
    imaging::PngImage* UrlBj() const { return m_urlBj; }
    imaging::PngImage* CmdAdd() const { return m_cmdAdd; }
    imaging::PngImage* TabBack() const { return m_tabBack; }
    imaging::PngImage* TabBj(int i) const { return m_strip.value(i).bj; }
    imaging::PngImage* TabClose(int i) const { return m_strip.value(i).close; }
    imaging::PngImage* TabIco(int i) const { return m_strip.value(i).ico; }
    QLabel* TabCap(int i) const { return m_strip.value(i).cap; }
    QWidget* Tabline(int i) const { return m_strip.value(i).line; }
    QLabel* LbUrl() const { return m_lbUrl; }
    QLabel* LbAppMsgNum() const { return m_lbAppMsgNum; }
    QWidget* LineBj(int i) const { return m_lineBj[i]; }
    QWidget* LineBjH(int i) const { return m_lineBjH[i]; }
    imaging::PngImage* ImgPix() const { return m_imgPix; }

Q_SIGNALS:
    void MinimiseRequested();
    void MaximiseToggled();
    void CloseRequested();
    void AppBoxRequested();
    void DownloadListRequested();
    void WelcomePageRequested();
    // A reopened page, to go through the address rule (in this tab when it is empty).
    void OpenRequested(const QString& url);
    // The close decision wants the main window to fade out (and end or hide).
    void FadeOutRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TabControls
    {
        imaging::PngImage* bj = nullptr;
        QLabel* cap = nullptr;
        imaging::PngImage* close = nullptr;
        imaging::PngImage* ico = nullptr;
        QWidget* line = nullptr;
        int fadeTarget = 0;
    };

    imaging::PngImage* Image(int x, int y, int w, int h);
    QWidget* Line(QWidget*& slot, const QColor& colour);
    void BuildControls();
    void BuildWindowButtons();
    void AddTabControls();
    void RemoveLastTabControls();
    void SyncStrip();
    void OpenPendingUrl();
    void ShowWindowButtonHover(int i);

    // TabHost
    void ChangePage(int pageIndex, int direction, const QString& url) override;
    void OpenUrl(const QString& url, int pageIndex) override;
    void LoadNewIndex(int pageIndex) override;
    void Zoom(int percent, int pageIndex) override;
    void ShowWelcomePage() override;

    imaging::PngImageClock* m_clock = nullptr;
    pageview::mWB* m_fWeb = nullptr;
    panels::nMenu* m_mMenu = nullptr;
    imaging::PngImage* m_winCmd[4] {};
    imaging::PngImage* m_winCmdBj = nullptr;
    imaging::PngImage* m_cmdTool[6] {};
    imaging::PngImage* m_urlBj = nullptr;
    imaging::PngImage* m_imgPix = nullptr;
    imaging::PngImage* m_cmdAdd = nullptr;
    imaging::PngImage* m_tabBack = nullptr;
    imaging::PngImage* m_tabBackBj = nullptr;
    QLabel* m_lbUrl = nullptr;
    QLabel* m_lbAppMsgNum = nullptr;
    QWidget* m_lineBj[3] {};
    QWidget* m_lineBjH[2] {};
    QVector<TabControls> m_strip;
    QPointer<QMenu> m_closedMenu;

    TabModel m_tabs;
    CloseDecision m_exit;
    int m_frameWidthTwips = 0;
    QString m_pageTypeTag;
    QStringList m_favUrls;
    bool m_showFav = false;

    // Wiring
public:
    // The theme the next DoLoadTheme applies (the settings' "Theme").
    void SetTheme(const QString& theme) { m_wiringTheme = theme; }
    // Applies the theme's colours (its style.ini, when the theme brings its background picture)
    // to the separators, the tab captions and the background, lets every page view apply it and
    // lays the form out again.
    void DoLoadTheme();
    QColor BackgroundColour() const;

private:
    QString m_wiringTheme;
};

} // namespace mainwindow
