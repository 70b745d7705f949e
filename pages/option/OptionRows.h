#pragma once

#include "shell/Settings.h"

#include <QString>
#include <QStringList>

namespace pages {

// The settings page's rows as data: one entry per row of the four tabs, with the setting it
// edits. GUI-free so that the whole table and its value rules can be checked without a window.
struct OptionRow
{
    enum Kind : qint16 { Command = 0, Text = 1, Choice = 2, Switch = 3 };

    int tab;            // 0 基本设置, 1 页面设置, 2 扩展设置, 3 安全和其他
    int index;          // index in the tab's row list
    const char* caption;
    const char* tip;    // empty: a row without a tip line
    Kind kind;
    const char* designValue;
    // The setting the row loads and saves; null for command rows and the night level, which
    // go through their own rules.
    QString shell::Settings::*setting;
    QStringList choices() const;
    bool hidden() const { return tab == 3 && index == 3; }
};

// The 30 rows in tab order (tab 0 rows 0..7, tab 1 rows 0..7, tab 2 rows 0..6, tab 3 rows 0..7).
const OptionRow* OptionRows(int* count);
// The row of a tab, or null.
const OptionRow* FindOptionRow(int tab, int index);

namespace OptionRowIds {
constexpr int kTheme = 3;        // tab 0
constexpr int kSearchName = 4;   // tab 0
constexpr int kNightLevel = 4;   // tab 1
constexpr int kAllApps = 2;      // tab 2
constexpr int kRunningApps = 3;  // tab 2
constexpr int kLockPassword = 3; // tab 3, never shown
constexpr int kDefaultBrowser = 4;
constexpr int kEngineOptions = 5;
constexpr int kFeedback = 6;
} // namespace OptionRowIds

// The night level's name for a stored strength: 99 or more (and anything that is not a number)
// "极暗", 34..98 "中等", 33 or less "较亮".
QString NightLevelName(const QString& strength);
// The strength stored for a level name; empty for a text that is not one of the three.
QString NightLevelValue(const QString& levelName);

// The search template for an engine name, with the hosts of the outside-address table; empty for
// a name that is not one of the five engines.
QString SearchTemplateFor(const QString& engineName);

// Addresses the command rows open.
QString ThemePageAddress();
QString FeedbackPageAddress();

// The texts of the default-browser row.
inline const QString kIsDefaultBrowserText = QStringLiteral("星澜浏览器已经是默认浏览器");
inline const QString kSetDefaultBrowserText = QStringLiteral("设置");

} // namespace pages
