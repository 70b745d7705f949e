#pragma once

// Helpers shared by the skinned controls: the interface font and classic colour values.

#include <QColor>
#include <QFont>
#include <QString>
namespace controls {

// The interface font "微软雅黑" at `points`; the family maps to the installed CJK sans
// (and "宋体" likewise, "Verdana" to DejaVu Sans) the first time any control asks.
QFont InterfaceFont(double points);
void RegisterFontSubstitutes();

// A classic colour value: 0x00BBGGRR, or a system colour (high bit set) from the fixed table
// of the image toolkit, so that the controls look the same on every desktop.
QColor OleColour(qint32 colour);
// The classic value of `colour` (0x00BBGGRR).
qint32 ToOleColour(const QColor& colour);

} // namespace controls
