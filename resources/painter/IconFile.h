#pragma once

#include <QByteArray>
#include <QList>
#include <QImage>

// A Windows icon file holding `images` (square, 1 to 256 pixels) as 32-bit bitmaps with their
// AND masks, the form every icon reader understands. Empty when an image cannot be stored.
QByteArray BuildIconFile(const QList<QImage>& images);
