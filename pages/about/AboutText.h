#pragma once

#include <QString>
#include <optional>

namespace pages {

// The about box's built-in base text and closing line.
QString BuiltInAboutText();
QString AboutClosingLine();

// The composed about text (lines end in CR LF): the base text, the product and version block,
// the program folder, the engine block and the closing line.
QString ComposeAboutText(const QString& baseText, const QString& version, const QString& appPath);

// Where the dragged panel comes to rest after a release at `top`, with `innerHeight` the box's
// inner height and `panelHeight` the panel's; nothing when it stays where it was dropped.
std::optional<double> PanelRestingTop(double top, double innerHeight, double panelHeight);

} // namespace pages
