#pragma once

#include <QString>

namespace installer {

// The value of a desktop entry's Exec key that starts `program` with `fieldCode` (e.g. "%u")
// as its argument. A path with none of the characters the entry format reserves is written as
// it stands; one that has some is quoted, with '"', '`', '$' and '\' escaped inside the quotes,
// and started through "env" (menus and "xdg-mime" take the first word up to a blank as the
// program, quotes and all). Percent signs are doubled, and the string escapes of the format
// (backslash, newline, tab, return) applied last.
QString DesktopExecValue(const QString& program, const QString& fieldCode);

} // namespace installer
