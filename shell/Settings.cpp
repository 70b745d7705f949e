#include "shell/Settings.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"
#include "shell/OutsideAddresses.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

const QString Settings::On = QStringLiteral("开");
const QString Settings::Off = QStringLiteral("关");

namespace {

const char* const kSettingsFile = "User\\Vt4Setting.dat";
const char* const kWindowFile = "User\\Vt4Run.dat";
const char kSearchUrlDefault[] = "\x01search";  // filled from the outside-address table
const char kHomePageDefault[] = "\x01home";

#define SETTING(name, def) {"<" #name ">", &Settings::name, def}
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
static_assert(kCount == 29, "the settings file holds 29 lines");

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

} // namespace

Settings::Settings()
{
    LoadDefaultSettings();
}

const Settings::Entry* Settings::Table(int* count)
{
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
    return platform::KeyValue(SettingsText, key + QLatin1Char('='));
}

void Settings::LoadSettings(platform::Trace* trace)
{
    bool exists = false;
    const QString settingsPath = platform::AppFile(QLatin1String(kSettingsFile));
    if (NoLoadMode || !QFileInfo(settingsPath).isFile()) {
        LoadDefaultSettings();
    } else {
        SettingsText = platform::ReadAnsiFile(settingsPath, &exists);
        for (const Entry& e : kTable) {
            // A key missing from a hand-edited file takes its default, never text from elsewhere.
            const auto value = platform::FindKeyValue(SettingsText, QString::fromUtf8(e.key) + QLatin1Char('='));
            this->*e.value = value ? *value : DefaultValue(e);
        }
        for (const WindowTag& t : kWindowTags)
            this->*t.value = QString();
        SettingsText.clear();
    }

    const QString windowPath = platform::AppFile(QLatin1String(kWindowFile));
    if (NoLoadMode || !QFileInfo(windowPath).isFile())
        return;
    SettingsText = platform::ReadAnsiFile(windowPath, &exists);
    for (const WindowTag& t : kWindowTags) {
        const QString tag = QString::fromLatin1(t.tag);
        const auto value = platform::TaggedValue(SettingsText, QLatin1Char('<') + tag + QLatin1Char('>'),
                                                 QLatin1String("</") + tag + QLatin1Char('>'));
        this->*t.value = value ? *value : QString::fromUtf8(t.defaultValue);
    }
    SettingsText.clear();
    if (trace) {
        trace->AddDebugLine(QLatin1String("x=") + WindowX + QLatin1String(";y=") + WindowY + QLatin1String(";w=")
                            + WindowW + QLatin1String(";h=") + WindowH + QLatin1String(";s=") + WindowS);
    }
}

QString Settings::SettingsFileText() const
{
    QString text;
    for (const Entry& e : kTable)
        text += QString::fromUtf8(e.key) + QLatin1Char('=') + this->*e.value + QLatin1String("\r\n");
    return text;
}

QString Settings::WindowStateFileText() const
{
    QString text;
    for (const WindowTag& t : kWindowTags) {
        const QString tag = QString::fromLatin1(t.tag);
        text += QLatin1Char('<') + tag + QLatin1Char('>') + this->*t.value + QLatin1String("</") + tag
                + QLatin1String(">\r\n");
    }
    return text;
}

bool Settings::SaveSettings() const
{
    if (NoLoadMode)
        return false;
    QDir().mkpath(platform::AppFile(QStringLiteral("User")));
    const bool settingsSaved = platform::WriteAnsiFile(platform::AppFile(QLatin1String(kSettingsFile)), SettingsFileText());
    const bool windowSaved = platform::WriteAnsiFile(platform::AppFile(QLatin1String(kWindowFile)), WindowStateFileText());
    return settingsSaved && windowSaved;
}

} // namespace shell
