#pragma once

#include <QString>

namespace platform {

// The longest name an app or a theme may have, in characters (code points).
constexpr int kInstallNameMaxLength = 32;

// Whether `name` may name an app or a theme that is installed: the name becomes a folder under
// Apps/ or Theme/, a setting and the text of the browser's own question, so the browser, the
// manager and the download worker take it by this one rule. Letters and digits of any script
// (with the marks their letters are written with), '-', '_', '.', and single spaces between
// them; at most kInstallNameMaxLength characters. Never a leading '.', never "..", never a
// space at either end or two in a row, and nothing a reader cannot see or that turns the text
// around: no control, format, bidi, separator or otherwise invisible character.
bool IsInstallName(const QString& name);

// The spelling a name from outside (a link, a message) is taken in: Unicode's composed form, so
// that "é" typed as one character and as "e" with its accent give one folder.
QString InstallNameSpelling(const QString& name);

// Whether two install names name one app or theme: compared in their compatibility form with
// case folded, so that neither the way a letter is composed, nor full-width letters, nor letter
// case make a second one that looks the same.
bool SameInstallName(const QString& a, const QString& b);

// True when `name` is one plain element of a path: not empty, not "." or "..", and free of
// separators ('/' and '\') and NUL. Download file names and the hand-over files of the runtime
// folder go through it before they become part of a path; every install name is one.
bool IsPathElement(const QString& name);

// The disk path of an app's or a theme's installer when `path` (either separator) names its one
// place: "installapp.exe" directly in Apps/<name>/ of the program folder, "installtheme.exe" in
// Theme/<name>/, <name> an install name, the folder there, and neither Apps/ (Theme/), the
// folder nor the file a symbolic link; "" for any other path. The download worker fetches an
// installer only to that place and the browser runs one only from there.
QString InstallerPlace(bool theme, const QString& path);

} // namespace platform
