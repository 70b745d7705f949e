#pragma once

#include <QString>

namespace shell {

// Readers of a theme's "style.ini" and of the customisation files "Customize\CM.ini" and
// "Customize\About.ini". Each file is read once, at most its first 64 KiB (as an app's
// descriptor), and again only when it changes. A missing file, a read
// error or a missing key gives 0 (numbers) or the empty text, which callers take as "not set".
// The theme name "默认蓝雅" stands for the folder "default".

// The folder name under "Theme\" for a theme name.
QString ThemeFolderName(const QString& theme);
// Whether `theme` is the default theme: no name, its name, or the name of its folder (a store
// link may give either). Every part of the window takes it as the same theme, white.
bool IsDefaultTheme(const QString& theme);
// The theme's folder on disk, with a trailing '/'.
QString ThemeFolderPath(const QString& theme);

// Colours are 0x00BBGGRR (red in the lowest byte).
qint32 GetWelPageBackColor(const QString& theme);
qint32 GetWelPageBackColor2(const QString& theme);
qint32 GetWelTitleColor(const QString& theme);
qint32 GetWebPageBackColor(const QString& theme);
qint32 GetWebPageLineColor(const QString& theme);
qint32 GetWebPageFontColor(const QString& theme);
QString GetBackPicAlign(const QString& theme);

QString GetCustomBrowserName();
QString GetCustomUpdateUrl();
QString GetCustomTitleName();
QString GetCustomAbout();
QString GetCustomLogo();
QString GetAboutText();

// Deletes `folder` with everything in it, but only when it is a real sub-folder (not a link)
// strictly inside `within` — callers name the folder they mean (e.g. AppPath + "Apps/"), so an
// empty or "../" name can never reach further. Returns whether the folder is gone.
// `askConfirmation` is accepted for the callers' sake; the browser never asks here.
bool DeleteFolder(const QString& folder, bool askConfirmation, const QString& within);

} // namespace shell
