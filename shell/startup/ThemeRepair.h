#pragma once

#include <QString>

namespace shell {

// The default theme's name.
inline const QString DefaultThemeName = QStringLiteral("默认蓝雅");

// The theme to use when `theme` may have gone missing: when Theme/<theme>/style.ini does not
// exist, an empty Theme/<theme>/ folder is removed and the default theme is chosen. Only a checked
// name is ever turned into a folder; no other folder (not even Theme/ itself) is touched.
QString RepairTheme(const QString& theme);

} // namespace shell
