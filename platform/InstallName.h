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

} // namespace platform
