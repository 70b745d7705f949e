#pragma once

#include "pages/welcome/WelcomeRules.h"
#include "pages/welcome/WelcomeSubPage.h"

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;

namespace imaging {
class PngImage;
}

namespace shell {
class Settings;
}

namespace welcome {

class WeatherSource;

// The Home sub-page of the welcome page: the wallpaper of the minute, the logo, the rounded
// address-and-search box with its drop-down (what the text will do, and one recently visited
// page), the go-home button, and the date that takes turns with the weather in the lower left.
// It never opens anything itself: it raises UrlGo and CmdGoHome for the welcome form.
class mWelpage : public WelcomeSubPage
{
    Q_OBJECT
public:
    static constexpr int kRowZeroTop = 93;
    static constexpr int kRowOneTop = 128;
    static inline const QString kPlaceholder = QStringLiteral("输入网址或搜索");

    // `settings` (theme, touch mode) outlives the page; `appPath` ends with '/'.
    mWelpage(shell::Settings& settings, const QString& appPath, QWidget* parent = nullptr);
    ~mWelpage() override;

    // ---- members of the sub-page ---------------------------------------------------------------
    void ChangeInputType(bool edit);
    void RefreshUrlBox();
    void DoLoadAnmi();
    void DoLoadTheme();
    void LoadDate();
    void setInputStr(const QString& text);
    bool InputType() const;
    void tSetBackColor(const QColor& colour) override;
    void ShowTpmPic(const QString& weather);

    // A key typed on the welcome page while the box edits but the text box lost the keyboard:
    // the text box takes the keyboard back and the character lands in it once.
    void TypeIntoBox(const QString& text);
    // Loads the date again when the day has changed since it was drawn (a page left open past
    // midnight); the welcome form asks at every activation.
    void RefreshDateIfStale();

    // Where the history suggestion looks: today, yesterday, before (read at each refresh).
    void SetHistorySource(std::function<std::vector<HistoryTable>()> source)
    {
        m_history = std::move(source);
    }
    // The weather page's reader (the hidden web page unless replaced) and its address.
    void SetWeatherSource(WeatherSource* source);
    void SetWeatherAddress(const QString& url) { m_weatherAddress = url; }
    // The clock the wallpaper and the date read (the system's unless replaced).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Reads the weather page's text (what a completed load of the weather page reports).
    void ReadWeatherText(const QString& text);

    // State, for the welcome form and for tests.
    bool IsSearchText() const { return m_isSearchText; }
    int MenuTargetTop() const { return m_menuTargetTop; }
    const QString& SuggestUrl() const { return m_suggestUrl; }
    bool DropDownShown() const;
    bool SuggestionShown() const;
    int WallpaperNumber() const { return m_wallpaper; }
    const DatePictures& DateShown() const { return m_dateShown; }
    QString WeatherPicture() const { return m_weatherCode; }
    bool WeatherStarted() const { return m_tabTimer.isActive() || m_weatherRead; }

    QLineEdit* TxUrl() const { return m_txUrl; }
    QLabel* LbUrl() const { return m_lbUrl; }
    QLabel* LbMenu(int i) const { return m_lbMenu[i]; }
    QLabel* LbCity() const { return m_lbCity; }
    QLabel* LbTp() const { return m_lbTp; }
    imaging::PngImage* ImgBj() const { return m_imgBj; }
    imaging::PngImage* ImgUrlBj() const { return m_imgUrlBj; }
    imaging::PngImage* ImgMenuBj() const { return m_imgMenuBj; }
    imaging::PngImage* OnMenu() const { return m_onMenu; }
    imaging::PngImage* ImgWeather() const { return m_imgWeather; }
    imaging::PngImage* ImgYear() const { return m_imgYear; }
    imaging::PngImage* ImgMonth() const { return m_imgMonth; }
    imaging::PngImage* ImgGoHome() const { return m_imgGoHome; }
    imaging::PngImage* ImgTitle() const { return m_imgTitle; }
    QWidget* DragSurface() const { return m_lbMove; }
    QMenu* TextMenu() const { return m_textMenu; }

    // Highlight and choose a row of the drop-down (pointer, keys, clicks).
    void HighlightRow(int row);
    void ChooseRow(int row);

signals:
    void UrlGo(const QString& text, bool isSearch);
    void CmdGoHome();
    void LoadFinish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void ConnectOpening();
    void ConnectBox();
    void ConnectDropDown();
    void ConnectWeather();
    void HideDropDown();
    void GlideTick();
    void TouchTick();
    void TabTick();
    void StartWeather();
    void RelayFromImage(imaging::PngImage* image, int kind, qint16 button, qint16 shift, float x, float y);
    void PopUpTextMenu();
    bool TxUrlKey(QEvent* event);
    QDateTime Now() const;

    shell::Settings& m_settings;
    QString m_appPath;

    imaging::PngImage* m_imgBj = nullptr;
    imaging::PngImage* m_imgDay[2] = { nullptr, nullptr };
    imaging::PngImage* m_imgMonth = nullptr;
    imaging::PngImage* m_imgTitle = nullptr;
    imaging::PngImage* m_imgYear = nullptr;
    QWidget* m_lbMove = nullptr;
    imaging::PngImage* m_imgMenuBj = nullptr;
    imaging::PngImage* m_onMenu = nullptr;
    imaging::PngImage* m_imgUrlBj = nullptr;
    QLabel* m_lbUrl = nullptr;
    imaging::PngImage* m_imgGoHome = nullptr;
    imaging::PngImage* m_imgHomeTip = nullptr;
    imaging::PngImage* m_icoMenu[2] = { nullptr, nullptr };
    QLabel* m_lbMenu[2] = { nullptr, nullptr };
    imaging::PngImage* m_imgNone = nullptr;
    imaging::PngImage* m_imgWeather = nullptr;
    QLabel* m_lbTp = nullptr;
    QLabel* m_lbCity = nullptr;
    QLineEdit* m_txUrl = nullptr;
    QMenu* m_textMenu = nullptr;

    QTimer m_menuGlide; // TimMenuCs
    QTimer m_touchTimer; // TimTouchClick
    QTimer m_showDay; // TimShowDay
    QTimer m_tabTimer; // TimTabTimTpm

    bool m_isSearchText = false;
    int m_menuTargetTop = kRowZeroTop;
    float m_menuPressY = 0; // where the last press on the drop-down's background fell
    QString m_suggestUrl;
    QPoint m_touchLast;
    int m_touchStillTicks = 0;
    int m_wallpaper = -1;
    // The wallpaper file on view as it was read (path, size and time of change): asked for
    // again unchanged, it is not read again.
    QString m_wallpaperFile;
    qint64 m_wallpaperSize = -1;
    QDateTime m_wallpaperChanged;
    QDate m_dateLoaded;
    DatePictures m_dateShown;
    QString m_weatherCode = QStringLiteral("SUN");
    bool m_weatherRead = false;
    bool m_weatherRequested = false;
    QString m_weatherAddress;
    WeatherSource* m_weather = nullptr;
    std::function<std::vector<HistoryTable>()> m_history;
    std::function<QDateTime()> m_now;
};

} // namespace welcome
