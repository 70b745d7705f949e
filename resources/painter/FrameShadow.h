#pragma once

#include <QImage>
#include <QVector>

// The frame skins are soft black shadows whose alpha ramps the frame windows stretch and copy
// piece by piece; every ramp runs from the outer edge inwards.
struct ShadowRamps
{
    QVector<int> left;
    QVector<int> top;
    QVector<int> right;
    QVector<int> bottom;
};

// Ramps of THEME/101 (main window) and THEME/102 (app manager).
ShadowRamps MainFrameRamps();
ShadowRamps ManagerFrameRamps();

// A transparent picture of `width` × `height` with the ramps along its edges. Where two ramps
// meet (the corners) the alpha is their product over the stronger inner value, which rounds
// the corner off softly and meets both ramps exactly at the inner edge.
QImage PaintFrameShadow(int width, int height, const ShadowRamps& ramps);
