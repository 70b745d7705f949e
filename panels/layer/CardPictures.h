#pragma once

// The pictures the cards carry: drawn here from a few parameters rather than stored, so that
// every card shares one look (white faces with soft grey shadows, the blue of "默认蓝雅").

#include <QImage>
#include <QString>

namespace panels::pictures {

// A card face of `size` with a soft shadow inside its margins: the face is the picture less
// `margin` pixels on every side, rounded by `radius`.
QImage CardBackground(int width, int height, int margin, int radius = 6);
// A content box's background: the card's face colour, opaque, so text on it is crisp.
QImage ContentBackground(int width, int height);
// The message box's content background: the face with the logo before the title's place.
QImage MessageBackground(int width, int height);
// The page-properties card's content background: the face under a header (logo, the card's
// name, a hairline) above the first section.
QImage PagePropertiesBackground(int width, int height);
// The message box's veil: black at 20 % alpha (30 × 30, stretched by the control).
QImage Veil();
// The notice bar: grey (208, 208, 208) at alpha 44 (500 × 30, stretched by the control).
QImage NoticeBar();
// A close glyph (a thin ×) in dark grey on transparency.
QImage CloseGlyph(int size);
// A fully transparent picture (the settings tip's timer).
QImage Transparent(int size);
// The privacy-mode banner (230 × 219), the settings tip (253 × 78) and the theme hint (254 × 77).
QImage PrivacyBanner();
QImage SettingsTip();
QImage ThemeHint();

} // namespace panels::pictures
