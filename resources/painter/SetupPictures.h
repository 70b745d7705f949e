#pragma once

#include <QImage>
#include <QString>

// The setup program's pictures (type SETUP): welcome and finish pictures, the folder page,
// its buttons and the eight agreement lines. A null image for a name it does not know.
QImage PaintSetupPicture(const QString& name, int width, int height, qreal scale);
