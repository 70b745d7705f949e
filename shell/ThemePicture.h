#pragma once

#include <QImage>
#include <QString>

namespace shell {

// A theme's background picture as the windows lay it over the theme's colour: its sides that meet
// that colour (by the picture's alignment: "left" has its right side free, "center" both, any
// other its left) and its bottom fade out over a short ramp, so that the picture melts into the
// colour. A picture whose own ground is a shade off the colour (a designer's choice, or the JPEG
// coder's rounding) would otherwise end in a hard column through the tab row and the address bar.
// The result is premultiplied ARGB; a null picture stays null.
QImage MeltedThemePicture(const QImage& picture, const QString& align);

// How far the fade reaches into a side of `length` pixels.
int ThemePictureRamp(int length);

} // namespace shell
