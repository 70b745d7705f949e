#pragma once

#include <QColor>

// The colours of the default theme "默认蓝雅". README.md describes how they are used; the SVG
// sources use the same values.
namespace palette {

inline const QColor kBlue(0x3A, 0x8E, 0xE6);       // primary accent
inline const QColor kBlueDeep(0x2A, 0x6F, 0xC4);   // pressed / gradient end
inline const QColor kBlueLight(0x80, 0xB1, 0xE8);  // tab fill
inline const QColor kBluePale(0xE8, 0xF1, 0xFB);   // tinted surfaces
inline const QColor kInk(0x2B, 0x4A, 0x6B);        // glyphs on light surfaces
inline const QColor kInkSoft(0x7A, 0x8A, 0x9C);    // secondary text
inline const QColor kText(0x4A, 0x4A, 0x4A);       // body text
inline const QColor kLine(0xE3, 0xE8, 0xEF);       // hairlines
inline const QColor kBand(0xE7, 0xE6, 0xE6);       // grey entry band of the bookmark card
inline const QColor kNavy(0x1A, 0x25, 0x2F);       // welcome page back colour
inline const QColor kNavyTitle(0x29, 0x3C, 0x4B);  // welcome title bar

} // namespace palette
