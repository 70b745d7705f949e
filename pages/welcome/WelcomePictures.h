#pragma once

#include <QImage>
#include <QString>

namespace welcome {

// The pictures that belong to the welcome form and its Home sub-page themselves (not to the
// shared skin): drawn here in the "默认蓝雅" language, at their design size in pixels.
namespace pictures {

QImage WindowGlyph(int index); // 30 × 30: 0 minimise bar, 2 close cross (white)
QImage PressPlate(); // 30 × 60: behind a pressed window button
QImage MarkerBar(); // 65 × 10: one page marker
QImage BoxBackground(); // 404 × 64: the address-and-search box
QImage HighlightBar(); // 375 × 37: the drop-down's highlight
QImage ClockIcon(); // 41 × 36: row 1 of the drop-down (recently visited)
QImage GoHomeButton(); // 53 × 53
QImage HomeTip(); // 62 × 24: "打开主页"
QImage ProductLogo(); // 190 × 60
QImage YearPicture(int year); // 45 × 16, for a year the skin has no picture of
QImage BuiltInWallpaper(); // 900 × 563: shown until a theme's wallpaper is read

} // namespace pictures
} // namespace welcome
