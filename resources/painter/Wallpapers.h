#pragma once

#include <QImage>

// The default theme's pictures that live as files in Theme/default/: the welcome page's
// wallpapers (900 × 563) and the page background picture. Abstract, drawn from fixed seeds, so
// every build makes the same pictures.
QImage PaintWallpaper(int index);
QImage PaintBackPicture();

constexpr int kWallpaperCount = 12;
