/*
 * Keeps the browser's settings and window state as text members and moves them to and from two
 * files in the User folder. Two tables drive it all: kTable ties a key to a member and a default,
 * kWindowTags does the same for the window's tags, and defaults, loading and saving all loop over
 * them. Loading falls back to defaults value by value. Saving strips line breaks and anything that
 * looks like a key or tag, so a value cannot be read back as another setting. NoLoadMode turns off
 * both reading and writing.
 */
#include "shell/Settings.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"
#include "shell/OutsideAddresses.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace shell {

// These words are what the settings file stores, and kTable spells them again as literals.
// Changing them means changing both, and files already saved would still hold the old words.
const QString Settings::On = QStringLiteral("开");
const QString Settings::Off = QStringLiteral("关");

namespace {

const char* const kSettingsFile = "User\\Vt4Setting.dat";
const char* const kWindowFile = "User\\Vt4Run.dat";
// DefaultValue recognises these two by their address, not their text, so the table must name the
// arrays themselves and not repeat the literals. The escape ends after 01 because neither "s" nor
// "h" is a hex digit.
const char kSearchUrlDefault[] = "\x01search";  // filled from the outside-address table
const char kHomePageDefault[] = "\x01home";

// Makes the key from the member's name: SETTING(Theme, …) gives the key "<Theme>" and
// &Settings::Theme. Renaming a member therefore changes the key, and values saved under the old
// one are no longer found.
#define SETTING(name, def) {"<" #name ">", &Settings::name, def}
// The order here is the order of the lines in the saved file.
const Settings::Entry kTable[] = {
    SETTING(SearchName, "百度搜索"),
    SETTING(SearchUrl, kSearchUrlDefault),
    SETTING(SearchPage, "开"),
    SETTING(AutoNavigate, "开"),
    SETTING(PageSafe, "仅提醒"),
    SETTING(HomePage, kHomePageDefault),
    SETTING(StartPage, "欢迎页面"),
    SETTING(ExitRemind, "开"),
    SETTING(Theme, "默认蓝雅"),
    SETTING(TouchMode, "开"),
    SETTING(LockBrowser, ""),
    SETTING(NoAutoNewpage, "开"),
    SETTING(AddCmd, "快速链接"),
    SETTING(NoSilent, "开"),
    SETTING(SaveRAM, "开"),
    SETTING(ComicPage, "开"),
    SETTING(MouseSign, "开"),
    SETTING(AutoRunApp, "开"),
    SETTING(AutoUpdataApp, "开"),
    SETTING(WebApp, "开"),
    SETTING(AppAllPower, "关"),
    SETTING(TestAppSafe, "开"),
    SETTING(AutoUpDataVt, "开"),
    SETTING(NightOnciont, "66"),
    SETTING(NightAI, "开"),
    SETTING(ClosePageType, "滚轮中键和双击关闭"),
    SETTING(ShowFav, "关"),
    SETTING(QuickReView, "关"),
    SETTING(DownloadPath, ""),
};
#undef SETTING
constexpr int kCount = sizeof(kTable) / sizeof(kTable[0]);
// Adding or removing a setting stops the build until the number here is changed as well.
static_assert(kCount == 29, "the settings file holds 29 lines");

// The tag is kept without brackets; reading and writing build "<x>" and "</x>" around it.
struct WindowTag {
    const char* tag;
    QString Settings::*value;
    const char* defaultValue;
};
// File order: x, y, w, h, s.
const WindowTag kWindowTags[] = {
    {"x", &Settings::WindowX, ""},
    {"y", &Settings::WindowY, ""},
    {"w", &Settings::WindowW, ""},
    {"h", &Settings::WindowH, ""},
    {"s", &Settings::WindowS, "F"},
};

// Removes every occurrence of the markers, again and again, since a removal can join the
// text around it into a new one.
QString WithoutMarkers(QString text, const QStringList& markers)
{
    // Line breaks go first, since taking one out can close up a marker that was split across it.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // With the marker "<Theme>=", the text "<The<Theme>=me>=" shrinks to "<Theme>=" and needs
    // another pass to become empty. The loop ends because each repeat follows a pass that
    // shortened the text.
    for (bool removed = true; removed;) {
        removed = false;
        for (const QString& marker : markers) {
            if (text.contains(marker)) {
                text.remove(marker);
                removed = true;
            }
        }
    }
    return text;
}

const QStringList& SettingMarkers()
{
    // Built once, at first use. The "=" is part of the marker, so a value may hold "<Theme>" as
    // long as no "=" follows it.
    static const QStringList markers = [] {
        QStringList list;
        for (const Settings::Entry& e : kTable)
            list << QString::fromUtf8(e.key) + QLatin1Char('=');
        return list;
    }();
    return markers;
}

const QStringList& WindowMarkers()
{
    static const QStringList markers = [] {
        QStringList list;
        for (const WindowTag& t : kWindowTags) {
            list << QLatin1Char('<') + QLatin1String(t.tag) + QLatin1Char('>');
            list << QLatin1String("</") + QLatin1String(t.tag) + QLatin1Char('>');
        }
        return list;
    }();
    return markers;
}

// The text written for NightOnciont: a number is kept inside the alpha range; other text
// (a hand-edited file) is written back cleaned, for the readers to pass over as before.
QString NightText(const QString& value)
{
    int n = 0;
    if (Settings::ParseClamped(value, Settings::kNightMin, Settings::kNightMax, &n))
        return QString::number(n);
    return Settings::CleanText(value);
}

} // namespace

QString Settings::CleanText(const QString& value)
{
    return WithoutMarkers(value, SettingMarkers());
}

// Accepts an optional sign and plain digits with space around them, and pulls the number into low
// to high. On false, *value is left untouched. The caller must pass a real pointer and a low that
// is not above high.
bool Settings::ParseClamped(const QString& text, int low, int high, int* value)
{
    const QString t = text.trimmed();
    int at = 0;
    bool negative = false;
    if (at < t.size() && (t[at] == QLatin1Char('+') || t[at] == QLatin1Char('-'))) {
        negative = t[at] == QLatin1Char('-');
        ++at;
    }
    // Empty text and a lone sign both end here.
    if (at == t.size())
        return false;
    qint64 n = 0;
    for (; at < t.size(); ++at) {
        const QChar c = t[at];
        // Only the ASCII digits count; full-width ones are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // Past any int the value is only ever clamped, so it stops growing there.
        n = std::min<qint64>(n * 10 + (c.unicode() - '0'), qint64(1) << 40);
    }
    // A capped number stays far outside the int range after the sign is applied, so a long
    // negative one still clamps to low.
    if (negative)
        n = -n;
    *value = int(std::clamp<qint64>(n, low, high));
    return true;
}

bool Settings::SetNightOnciont(const QString& text)
{
    int n = 0;
    if (!ParseClamped(text, kNightMin, kNightMax, &n))
        return false;
    // Stores the number written afresh, so "+066" is kept as "66" if 66 is in range. Text that is
    // no number leaves the old value in place.
    NightOnciont = QString::number(n);
    return true;
}

Settings::Settings()
{
    LoadDefaultSettings();
}

const Settings::Entry* Settings::Table(int* count)
{
    // The count is optional; the table returned is static and must not be freed.
    if (count)
        *count = kCount;
    return kTable;
}

QString Settings::DefaultValue(const Entry& entry)
{
    if (entry.defaultValue == kSearchUrlDefault)
        return OutsideAddress("search") + OutsideAddress("searchpath");
    if (entry.defaultValue == kHomePageDefault)
        return OutsideAddress("home");
    return QString::fromUtf8(entry.defaultValue);
}

void Settings::LoadDefaultSettings()
{
    for (const Entry& e : kTable)
        this->*e.value = DefaultValue(e);
    for (const WindowTag& t : kWindowTags)
        this->*t.value = QString::fromUtf8(t.defaultValue);
    BrowserModeState = 0;
}

QString Settings::GetSettingValue(const QString& key) const
{
    // The "=" is added here, so the key is passed as the table spells it, such as "<Theme>".
    return platform::KeyValue(SettingsText, key + QLatin1Char('='));
}

void Settings::LoadSettings(platform::Trace* trace)
{
    bool exists = false;
    const QString settingsPath = platform::AppFile(QLatin1String(kSettingsFile));
    // This branch fills in the window values as well, so they hold their defaults even if the
    // method returns before the second file.
    if (NoLoadMode || !QFileInfo(settingsPath).isFile()) {
        LoadDefaultSettings();
    } else {
        SettingsText = platform::ReadAnsiFile(settingsPath, &exists);
        for (const Entry& e : kTable) {
            // A key missing from a hand-edited file takes its default, never text from elsewhere.
            const auto value = platform::FindKeyValue(SettingsText, QString::fromUtf8(e.key) + QLatin1Char('='));
            this->*e.value = value ? *value : DefaultValue(e);
        }
        // Once a settings file has been read, the window values start out blank. If there is no
        // window file they stay so, and WindowS is then empty, not "F".
        for (const WindowTag& t : kWindowTags)
            this->*t.value = QString();
        SettingsText.clear();
    }

    const QString windowPath = platform::AppFile(QLatin1String(kWindowFile));
    if (NoLoadMode || !QFileInfo(windowPath).isFile())
        return;
    // SettingsText serves as the buffer for the second file too, and is cleared again after use.
    SettingsText = platform::ReadAnsiFile(windowPath, &exists);
    for (const WindowTag& t : kWindowTags) {
        const QString tag = QString::fromLatin1(t.tag);
        const auto value = platform::TaggedValue(SettingsText, QLatin1Char('<') + tag + QLatin1Char('>'),
                                                 QLatin1String("</") + tag + QLatin1Char('>'));
        this->*t.value = value ? *value : QString::fromUtf8(t.defaultValue);
    }
    SettingsText.clear();
    // The trace may be null; the line is written only when a window file has been read.
    if (trace) {
        trace->AddDebugLine(QLatin1String("x=") + WindowX + QLatin1String(";y=") + WindowY + QLatin1String(";w=")
                            + WindowW + QLatin1String(";h=") + WindowH + QLatin1String(";s=") + WindowS);
    }
}

QString Settings::SettingsFileText() const
{
    // Windows and pages assign the values directly; whatever they hold, each stays on its own
    // line here and can never stand for another key.
    QString text;
    for (const Entry& e : kTable) {
        const QString& value = this->*e.value;
        // NightOnciont is picked out by its member pointer, as the one setting whose number is
        // brought into range on the way out.
        text += QString::fromUtf8(e.key) + QLatin1Char('=')
                + (e.value == &Settings::NightOnciont ? NightText(value) : CleanText(value)) + QLatin1String("\r\n");
    }
    return text;
}

QString Settings::WindowStateFileText() const
{
    QString text;
    for (const WindowTag& t : kWindowTags) {
        const QString tag = QString::fromLatin1(t.tag);
        // Only the window tags are stripped here, because the settings' keys mean nothing in this
        // file.
        text += QLatin1Char('<') + tag + QLatin1Char('>') + WithoutMarkers(this->*t.value, WindowMarkers())
                + QLatin1String("</") + tag + QLatin1String(">\r\n");
    }
    return text;
}

bool Settings::SaveSettings() const
{
    // Without this, a session that skipped loading would write its defaults over the person's
    // saved settings.
    if (NoLoadMode)
        return false;
    QDir().mkpath(platform::AppFile(QStringLiteral("User")));
    const bool settingsSaved = platform::WriteAnsiFile(platform::AppFile(QLatin1String(kSettingsFile)), SettingsFileText());
    const bool windowSaved = platform::WriteAnsiFile(platform::AppFile(QLatin1String(kWindowFile)), WindowStateFileText());
    // Both files are written before the results are joined, so a failure of the first does not
    // keep the second from being saved.
    return settingsSaved && windowSaved;
}

// Writes the window file alone and leaves the settings file as it is on disk.
bool Settings::SaveWindowState() const
{
    if (NoLoadMode)
        return false;
    QDir().mkpath(platform::AppFile(QStringLiteral("User")));
    return platform::WriteAnsiFile(platform::AppFile(QLatin1String(kWindowFile)), WindowStateFileText());
}

} // namespace shell
