#pragma once

#include "resources/ResourceList.h"

#include <QImage>

// Draws the skin pictures that are not plain SVG drawings: pictures with text (date, edge tips,
// bookmark card, tile placeholders) and pictures whose pixels are fixed (frame shadows, tab fill).
// `scale` 2 gives the double-density copy of the same design.
class SkinPainter
{
public:
    // The picture, or a null image when this painter does not know the entry.
    QImage Paint(const resources::ResourceEntry& entry, qreal scale) const;
};
