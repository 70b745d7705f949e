/*
 * Turns plain inputs (seconds, dates, texts, positions) into values and decisions, and leaves
 * acting on them to the caller. No function keeps state between calls, so the order of calls does
 * not matter. RoundHalfEven is the common base of the wallpaper choice, the highlight and the
 * slide, which is why their steps agree on halves.
 */
#include "pages/welcome/WelcomeRules.h"

#include <cfenv>
#include <cmath>

namespace welcome {

int RoundHalfEven(double value)
{
    // nearbyint follows the thread's current rounding mode, so the mode is set first and put back
    // afterwards for the caller. 2.5 gives 2 and 3.5 gives 4. The result must fit an int.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    return static_cast<int>(rounded);
}

int WallpaperIndex(int seconds)
{
    // s / 5 never ends in a half, so plain rounding is exact here.
    const int n = RoundHalfEven(seconds / 5.0);
    // 57 seconds give 11.4 and so picture 11; 58 give 11.6, which rounds to 12 and wraps to 0.
    // Negative seconds also give 0.
    return n >= 12 ? 0 : qMax(0, n);
}

QString WallpaperPath(const QString& appPath, const QString& theme, int index)
{
    const bool builtIn
        = theme.isEmpty() || theme == QStringLiteral("默认蓝雅") || theme == QLatin1String("default");
    const QString folder = builtIn ? QStringLiteral("default") : theme;
    return appPath + QStringLiteral("Theme/") + folder + QStringLiteral("/wallpaper") + QString::number(index)
        + QStringLiteral(".jpg");
}

DatePictures DatePictureNames(const QDate& date)
{
    DatePictures names;
    names.year = QString::number(date.year());
    names.month = QStringLiteral("M") + QString::number(date.month());
    const int day = date.day();
    // The 7th gives "D0" and "D7", the 31st "D3" and "D1".
    names.dayTens = QStringLiteral("D") + QString::number(day / 10);
    names.dayUnits = QStringLiteral("D") + QString::number(day % 10);
    return names;
}

namespace {

// The widget's text comes with line breaks inside the parts; they are not part of the words.
QString Clean(QString part)
{
    part.remove(QStringLiteral("\r\n"));
    part.remove(QLatin1Char('\n'));
    part.remove(QLatin1Char('\r'));
    return part.trimmed();
}

// The text after `start` up to `end`. A missing start marker counts as found at position 0 of a
// 1-based search, so the part begins at index (marker length − 1); a missing end runs to the end.
QString Cut(const QString& text, const QString& start, const QString& end)
{
    int from = 0;
    if (!start.isEmpty()) {
        const int at = text.indexOf(start);
        // Without its marker the temperature starts at index 1, as ")：" has two characters, and
        // the description at index 0, as "℃" has one.
        from = at >= 0 ? at + start.size() : start.size() - 1;
    }
    // The search starts behind the start marker, so an end marker that stands earlier in the text
    // is not taken.
    const int stop = text.indexOf(end, from);
    return Clean(stop >= 0 ? text.mid(from, stop - from) : text.mid(from));
}

} // namespace

std::optional<WeatherReport> ParseWeatherText(const QString& text)
{
    if (!text.contains(QStringLiteral("切换")))
        return std::nullopt;
    WeatherReport report;
    // "北京[切换](周一)：5℃晴取消" gives the city 北京, the description 晴 and the temperature 5. The check
    // above wants only the bare word, so a text without the brackets around it becomes the city as
    // a whole.
    report.city = Cut(text, QString(), QStringLiteral("[切换]"));
    report.description = Cut(text, QStringLiteral("℃"), QStringLiteral("取消"));
    report.temperature = Cut(text, QStringLiteral(")："), QStringLiteral("℃"));
    return report;
}

QString WeatherPictureCode(const QString& description)
{
    static const struct
    {
        const char* word;
        const char* code;
    } kWords[] = {
        { "晴", "SUN" },
        { "阴", "YIN" },
        { "云", "CLD" },
        { "雨", "RIN" },
        { "雷", "THD" },
        { "雾", "FOG" },
        { "雹", "HAL" },
    };
    QString code;
    // There is no break, so a later match overwrites an earlier one: "多云转雷雨" sets CLD, then RIN,
    // and ends as THD.
    for (const auto& entry : kWords) {
        if (description.contains(QString::fromUtf8(entry.word)))
            code = QString::fromLatin1(entry.code);
    }
    return code;
}

QString WeatherWidgetAddress(const QString& base)
{
    QString host = base.trimmed();
    if (host.isEmpty())
        return QString();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host
        + QStringLiteral(
            "/plugin/widget/index.htm?s=3&z=1&t=1&v=0&d=1&k=&f=1&q=1&e=0&a=1&c=54511&w=317&h=28");
}

bool IsSearchWords(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const char* mark : { "/", ".", "w.", "\\" }) {
        if (text.contains(QLatin1String(mark)))
            return false;
    }
    return true;
}

namespace {

bool AllSpaces(const QString& text)
{
    // Only the plain space counts, not a tab. An empty text would pass as all spaces, but both
    // callers test the length first.
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace

bool OffersDropDown(const QString& text)
{
    return text.size() >= 2 && !AllSpaces(text);
}

bool LooksForSuggestion(const QString& text)
{
    return text.size() >= 5 && !AllSpaces(text);
}

std::optional<Suggestion> FindSuggestion(const QString& text, const std::vector<HistoryTable>& tables)
{
    const QString wanted = text.toLower();
    for (const HistoryTable& table : tables) {
        for (int i = int(table.urls.size()) - 1; i >= 0; --i) {
            const QString& url = table.urls.at(i);
            // An empty search text would match the first non-empty address visited. value(i) gives
            // an empty title when the titles list is shorter than the addresses.
            if (!url.isEmpty() && url.toLower().contains(wanted))
                return Suggestion { table.titles.value(i), url };
        }
    }
    return std::nullopt;
}

GlideTick HighlightGlide(double top, int target)
{
    if (RoundHalfEven(top) == target)
        return { target, true };
    const int distance = RoundHalfEven(target - top);
    const int step = RoundHalfEven(distance / 3.0);
    // One pixel to go gives 1 / 3, which rounds to 0; without this snap the bar would stay there
    // and never report done. From 0 to 37 the bar passes 12, 20, 26, 30, 32, 34, 35 and 36 before
    // it lands.
    if (step == 0)
        return { target, true };
    return { RoundHalfEven(top + step), false };
}

int SlideStep(double target, int left)
{
    const int distance = RoundHalfEven(target - left);
    // A distance of 2 gives 0.5 and rounds to 0, while 3 gives 1. So 0 means the slide is over,
    // not that `left` equals `target`.
    return RoundHalfEven(distance / 4.0);
}

SwitchPlan PlanSwitch(SubPage current, SubPage to, int windowWidth, int pageWidth)
{
    SwitchPlan plan;
    if (current == to)
        return plan;
    plan.valid = true;
    // A neighbour to the right enters from the right edge, one to the left from beyond the left.
    const bool fromRight = static_cast<int>(to) > static_cast<int>(current);
    // The comparison above relies on the SubPage values running from left to right. With both
    // widths 900, Home to Navigate starts at 900 and Home to History at -900.
    plan.startLeft = fromRight ? windowWidth : -pageWidth;
    plan.markers[static_cast<int>(to)] = 100;
    return plan;
}

ReleaseDecision DecideRelease(SubPage page, int left, int pageWidth, int windowWidth)
{
    // With both widths 900, a page released at left = -1 has its right edge at 899, which is
    // enough to count as past the left edge: there is no minimum distance. Home then gives way to
    // Navigate and History to Home, while Navigate, having no right neighbour, glides back.
    const int right = left + pageWidth;
    const bool pastLeftEdge = left < 0 && windowWidth > right;
    const bool pastRightEdge = left > 0 && windowWidth < right;
    switch (page) {
    case SubPage::History:
        if (pastLeftEdge)
            return { true, SubPage::Home };
        break;
    case SubPage::Navigate:
        if (pastRightEdge)
            return { true, SubPage::Home };
        break;
    case SubPage::Home:
        if (pastLeftEdge)
            return { true, SubPage::Navigate };
        if (pastRightEdge)
            return { true, SubPage::History };
        break;
    }
    return {};
}

QString SubPageName(SubPage page)
{
    switch (page) {
    case SubPage::History:
        return QStringLiteral("Page_History");
    case SubPage::Home:
        return QStringLiteral("Page_Home");
    case SubPage::Navigate:
        return QStringLiteral("Page_Navigate");
    }
    return QString();
}

} // namespace welcome
