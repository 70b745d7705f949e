#include "shell/ThemeFiles.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "shell/data/AppFolderList.h"

#include <QDir>
#include <QFileInfo>

namespace shell {
namespace {

// Theme and customisation files are read once and again only when they change, and only so much
// of them as of an app's descriptor: a huge style.ini costs one short read, not one whole read
// per colour asked for.
constexpr qint64 kThemeFileMaxBytes = kAppDescriptorMaxBytes;

QString ThemeFileText(const QString& path)
{
    return CachedKeyFileText(path, kThemeFileMaxBytes);
}

QString StyleValue(const QString& theme, const char* key)
{
    const QString text = ThemeFileText(ThemeFolderPath(theme) + QStringLiteral("style.ini"));
    return platform::KeyValue(text, QString::fromLatin1(key));
}

// The platform's text-to-number conversion: blanks around the digits are fine, anything
// else (or a number out of range) gives 0.
qint32 ToNumber(const QString& value)
{
    bool ok = false;
    const qint32 n = value.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString CustomValue(const char* key)
{
    const QString text = ThemeFileText(platform::AppFile(QStringLiteral("Customize\\CM.ini")));
    return platform::KeyValue(text, QString::fromLatin1(key));
}

} // namespace

QString ThemeFolderName(const QString& theme)
{
    return theme == QStringLiteral("默认蓝雅") ? QStringLiteral("default") : theme;
}

bool IsDefaultTheme(const QString& theme)
{
    return theme.isEmpty() || ThemeFolderName(theme) == QLatin1String("default");
}

QString ThemeFolderPath(const QString& theme)
{
    return platform::AppFile(QStringLiteral("Theme\\") + ThemeFolderName(theme) + QLatin1Char('/'));
}

qint32 GetWelPageBackColor(const QString& theme) { return ToNumber(StyleValue(theme, "wellpagebackcolor=")); }
qint32 GetWelPageBackColor2(const QString& theme) { return ToNumber(StyleValue(theme, "wellpagebackcolor2=")); }
qint32 GetWelTitleColor(const QString& theme) { return ToNumber(StyleValue(theme, "welltitlecolor=")); }
qint32 GetWebPageBackColor(const QString& theme) { return ToNumber(StyleValue(theme, "webpagebackcolor=")); }
qint32 GetWebPageLineColor(const QString& theme) { return ToNumber(StyleValue(theme, "webpagelinecolor=")); }
qint32 GetWebPageFontColor(const QString& theme) { return ToNumber(StyleValue(theme, "webpagefontcolor=")); }
QString GetBackPicAlign(const QString& theme) { return StyleValue(theme, "backpicalign="); }

QString GetCustomBrowserName() { return CustomValue("BrowserName="); }
QString GetCustomUpdateUrl() { return CustomValue("UpdateUrl="); }
QString GetCustomTitleName() { return CustomValue("TitleName="); }
QString GetCustomAbout() { return CustomValue("About="); }
QString GetCustomLogo() { return CustomValue("logo="); }

QString GetAboutText()
{
    return ThemeFileText(platform::AppFile(QStringLiteral("Customize\\About.ini")));
}

bool DeleteFolder(const QString& folder, bool askConfirmation, const QString& within)
{
    Q_UNUSED(askConfirmation);
    const QFileInfo target(platform::ToDiskPath(folder));
    const QFileInfo root(platform::ToDiskPath(within));
    if (folder.trimmed().isEmpty() || within.trimmed().isEmpty() || !root.isDir())
        return false;
    if (!target.exists())
        return true;
    if (target.isSymLink() || !target.isDir())
        return false;
    const QString rootPath = root.canonicalFilePath() + QLatin1Char('/');
    const QString targetPath = target.canonicalFilePath();
    if (targetPath.isEmpty() || !targetPath.startsWith(rootPath) || targetPath.size() <= rootPath.size())
        return false;
    // Let a read-only folder go, as the user would expect from "delete".
    QFile::setPermissions(targetPath, QFile::permissions(targetPath) | QFile::WriteOwner | QFile::ExeOwner);
    QDir(targetPath).removeRecursively();
    return !QFileInfo::exists(targetPath);
}

} // namespace shell
