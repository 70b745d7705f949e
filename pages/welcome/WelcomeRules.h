#pragma once

// The welcome page's rules without widgets: the wallpaper by the clock, the date pictures, the
// weather text, the address-or-search rule of the Home box, the history suggestion, and the
// slide, drag-release and page-switch tables. The widgets only apply what these return.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace welcome {

// Rounds to the nearest whole number with halves to the even neighbour (as every easing here).
int RoundHalfEven(double value);

// ---- wallpaper and date -------------------------------------------------------------------

// The wallpaper number (0 … 11) for the seconds of the current minute: each picture has five
// seconds, 58–59 and 0–2 give 0.
int WallpaperIndex(int seconds);
// The wallpaper file for a theme: the default theme ("默认蓝雅", empty or "default") reads
// Theme/default/, any other Theme/<theme>/. `appPath` ends with '/'.
QString WallpaperPath(const QString& appPath, const QString& theme, int index);

// The "DATE" picture names of a day: the year (its number), the month "M1" … "M12" and the two
// day digits "D0" … "D9" (the day always shows two digits).
struct DatePictures
{
    QString year;
    QString month;
    QString dayTens;
    QString dayUnits;
};
DatePictures DatePictureNames(const QDate& date);

// ---- weather --------------------------------------------------------------------------------

// What the weather widget's text says. The text must contain "切换"; the city runs up to
// "[切换]", the temperature from ")：" to "℃", the description from that "℃" to "取消". A missing
// end marker runs the part to the end; a missing start marker counts as found at the start.
struct WeatherReport
{
    QString city;
    QString description;
    QString temperature;
    QString cityLine() const { return city + QStringLiteral("，") + description; }
    QString temperatureLine() const { return temperature + QStringLiteral("℃"); }
};
std::optional<WeatherReport> ParseWeatherText(const QString& text);
// The "WEATHER" picture for a description ("SUN", "YIN", "CLD", "RIN", "THD", "FOG", "HAL"); the
// last word found in that fixed order wins. Empty when none is named.
QString WeatherPictureCode(const QString& description);
// The widget page's address on the weather service `base` (scheme and host, with or without a
// trailing '/'); empty when there is no service.
QString WeatherWidgetAddress(const QString& base);

// ---- the Home box ---------------------------------------------------------------------------

// True when the text is search words: not empty and none of "/", ".", "w." and "\" in it.
bool IsSearchWords(const QString& text);
// True when the box offers its drop-down for the text: two characters or more, not all spaces.
bool OffersDropDown(const QString& text);
// The history suggestion needs five characters or more (not all spaces).
bool LooksForSuggestion(const QString& text);

struct HistoryTable
{
    QStringList titles;
    QStringList urls;
};
struct Suggestion
{
    QString title;
    QString url;
};
// Today, yesterday, before: the first table with a match wins; within a table the entries are
// visited from the last to the first; an address matches when it contains the text, both in
// lower case.
std::optional<Suggestion> FindSuggestion(const QString& text, const std::vector<HistoryTable>& tables);

// One tick of the drop-down highlight: a third of the rounded remaining distance; `done` when
// the bar is on the target (snapped).
struct GlideTick
{
    int top;
    bool done;
};
GlideTick HighlightGlide(double top, int target);

// ---- sub-page switching ----------------------------------------------------------------------

enum class SubPage { History = 0, Home = 1, Navigate = 2 };

// One slide tick: a quarter of the rounded remaining distance, rounded; 0 ends the slide.
int SlideStep(double target, int left);

// The switch to sub-page `to` from `current`: where the incoming sub-page starts (relative to
// the window width W and its own width) and the markers' opacities. `valid` is false when `to`
// is already current.
struct SwitchPlan
{
    bool valid = false;
    int startLeft = 0;
    int markers[3] = { 30, 30, 30 };
};
SwitchPlan PlanSwitch(SubPage current, SubPage to, int windowWidth, int pageWidth);

// What the release of a dragged sub-page does: switch to a neighbour or glide back to the
// centre. Home released with an edge exactly on the window's edge glides back too.
struct ReleaseDecision
{
    bool switches = false;
    SubPage to = SubPage::Home;
};
ReleaseDecision DecideRelease(SubPage page, int left, int pageWidth, int windowWidth);

// The control name of a sub-page ("Page_History", "Page_Home", "Page_Navigate").
QString SubPageName(SubPage page);

} // namespace welcome
