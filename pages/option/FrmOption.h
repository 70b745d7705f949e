#pragma once

// FrmOption: the settings page, the main frame's third page ("frmoption"). Four tabs of option
// rows copy the settings into their rows whenever the page is opened and copy them back (and
// write the settings file) only when the user leaves with the back button "返回浏览".

#include "pages/option/DefaultBrowser.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace controls {
class mOptBtn;
}
namespace imaging {
class PngImage;
}
namespace shell {
class Settings;
}

namespace pages {

class FrmOption : public QWidget
{
    Q_OBJECT
public:
    // What the page asks of the rest of the browser.
    struct Actions
    {
        std::function<void(const QString& page, const QString& url)> changePage; // frmMain.ChangePage
        std::function<void(int type)> showAppManager; // 1 all apps, 0 running apps
        std::function<void()> setShowSettingTip;      // the page form's settings tip
        std::function<void()> drag;                   // drags the main frame
        std::function<void()> saveSettings;           // empty: Settings::SaveSettings
    };

    static constexpr int kTitleHeight = 41;
    static constexpr int kSlideMilliseconds = 15;
    static constexpr int kTabCount = 4;

    // `settings` outlives the page.
    FrmOption(shell::Settings& settings, Actions actions, QWidget* parent = nullptr,
        DefaultBrowser defaultBrowser = DefaultBrowser());
    ~FrmOption() override;

    // Selects tab 0, lays the page out, reloads the rows and tests the default browser; the
    // main frame calls it right after showing the page.
    void optRefreshMe();
    void NormalWebB();
    void DoOptPageResize();
    void AddComboBoxList();
    void LoadSetting();
    void SaveSetting();

    // A click on tab i, and one tick of the tab slide.
    void CmdOnClick(int index);
    void SlideTick();
    // A click on the back button.
    void BackClick();

    int CurrentTab() const { return m_current; }
    int PreviousTab() const { return m_previous; }
    bool Sliding() const { return m_slide.isActive(); }
    controls::mOptBtn* Row(int tab, int index) const;
    QWidget* Page(int tab) const { return m_pages[tab]; }
    QWidget* TitleStrip() const { return m_title; }
    QWidget* BackButton() const { return m_back; }
    QRect TabRect(int tab) const;
    QRect MarkerRect() const { return m_marker; }
    QColor TabCaptionColour(int tab) const;
    imaging::PngImage* PressGlow() const { return m_glow; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class TitleBar;
    class BackPlate;
    friend class TitleBar;
    friend class BackPlate;

    void BuildRows();
    void RowAction(int tab, int index);
    void LayoutRows(int tab);
    void TabPressed(int tab);
    void TabReleased(int tab, bool inside);

    shell::Settings& m_settings;
    Actions m_actions;
    DefaultBrowser m_defaultBrowser;
    QWidget* m_title = nullptr;
    QWidget* m_back = nullptr;
    imaging::PngImage* m_glow = nullptr;
    QWidget* m_pages[kTabCount] = {};
    std::vector<controls::mOptBtn*> m_rows[kTabCount];
    QRect m_marker;
    int m_current = 0;
    int m_previous = 0;
    float m_slideTarget = 0;
    float m_currentLeft = 0;
    float m_previousLeft = 0;
    QTimer m_slide;
};

} // namespace pages
